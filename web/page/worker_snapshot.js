// The worker's snapshot operations, over the module's `guidedump --json`
// output as it streams out: the shows become the table's columns in chunks, the rest
// of the object the view's summary and rules.
'use strict';

const k_quote = 0x22;
const k_backslash = 0x5c;
const k_open_brace = 0x7b;
const k_close_brace = 0x7d;
const k_open_bracket = 0x5b;
const k_close_bracket = 0x5d;
const k_comma = 0x2c;
const k_shows_key = new TextEncoder().encode('"shows":');

// Cuts guidedump's one-line JSON object, fed in chunks, into the elements
// of its "shows" array (each to on_show as bytes) and the rest, which
// finish() gives back parsed with "shows" an empty array.
function make_json_splitter(on_show) {
  let depth = 0;
  let in_string = false;
  let escape = false;
  let in_shows = false;
  const head = [];
  let head_tail = new Uint8Array(0);  // the head's last bytes, to spot "shows":
  let show_parts = null;  // the pieces of the show being read, or null

  function ends_with_shows_key(chunk, at) {
    const need = k_shows_key.length;
    const joined = new Uint8Array(need);
    let filled = 0;
    for (let i = at - 1; i >= 0 && filled < need; --i) joined[need - 1 - filled++] = chunk[i];
    for (let i = head_tail.length - 1; i >= 0 && filled < need; --i) joined[need - 1 - filled++] = head_tail[i];
    if (filled < need) return false;
    for (let i = 0; i < need; ++i) if (joined[i] !== k_shows_key[i]) return false;
    return true;
  }

  function keep_head(piece) {
    if (piece.length === 0) return;
    head.push(piece.slice());
    const tail = new Uint8Array(Math.min(k_shows_key.length, head_tail.length + piece.length));
    const combined = head_tail.length + piece.length;
    for (let i = 0; i < tail.length; ++i) {
      const from = combined - tail.length + i;
      tail[i] = from < head_tail.length ? head_tail[from] : piece[from - head_tail.length];
    }
    head_tail = tail;
  }

  return {
    add: function (chunk) {
      let head_from = in_shows ? -1 : 0;
      let show_from = show_parts ? 0 : -1;
      for (let i = 0; i < chunk.length; ++i) {
        const c = chunk[i];
        if (in_string) {
          if (escape) escape = false;
          else if (c === k_backslash) escape = true;
          else if (c === k_quote) in_string = false;
          continue;
        }
        if (c === k_quote) {
          in_string = true;
        } else if (c === k_open_brace || c === k_open_bracket) {
          if (in_shows && depth === 2) {
            show_parts = [];
            show_from = i;
          }
          ++depth;
          if (depth === 2 && c === k_open_bracket && ends_with_shows_key(chunk, i)) {
            keep_head(chunk.subarray(head_from, i + 1));
            head_from = -1;
            in_shows = true;
          }
        } else if (c === k_close_brace || c === k_close_bracket) {
          --depth;
          if (in_shows && depth === 2 && show_parts) {
            show_parts.push(chunk.subarray(show_from, i + 1));
            on_show(show_parts.length === 1 ? show_parts[0] : concat_bytes(show_parts));
            show_parts = null;
            show_from = -1;
          } else if (in_shows && depth === 1) {
            in_shows = false;
            head_from = i;
          }
        }
      }
      if (show_parts && show_from >= 0) show_parts.push(chunk.slice(show_from));
      if (head_from >= 0) keep_head(chunk.subarray(head_from));
    },
    finish: function () {
      const text = bytes_text(concat_bytes(head)).trim();
      return text.length === 0 ? null : JSON.parse(text);
    },
  };
}

function concat_bytes(parts) {
  let size = 0;
  for (const part of parts) size += part.length;
  const joined = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    joined.set(part, at);
    at += part.length;
  }
  return joined;
}

// The shows' table in columns, filled a show at a time and sent to the
// page in chunks: starts (seconds since 1970) and minutes as numbers, NaN
// where a show has none; channel, title, episode, flags and rating as
// numbers into one table of strings, each string sent once. The rating is
// a movie's MPAA rating or the program's TV rating flag, which the flags
// then leave out.
const k_text_columns = ['channel', 'title', 'episode', 'flags', 'rating'];

function make_column_chunker() {
  const numbers = new Map();
  let strings = [];
  let capacity = 0;
  let used = 0;
  let columns = null;

  function string_number(text) {
    let number = numbers.get(text);
    if (number === undefined) {
      number = numbers.size;
      numbers.set(text, number);
      strings.push(text);
    }
    return number;
  }

  function start(size) {
    capacity = size;
    used = 0;
    columns = {start: new Float64Array(size), minutes: new Float64Array(size)};
    for (const name of k_text_columns) columns[name] = new Int32Array(size);
  }

  return {
    used: function () { return used; },
    full: function () { return used === capacity; },
    add: function (show) {
      const program = show.program && show.program.fixed_program_record;
      const channel = show.channel && show.channel.headend_channel;
      const names = program && program.flags ? program.flags.names : [];
      const tv = names.filter(function (name) { return name.startsWith('TV-'); });
      const movie = program && program.movie;
      const ratings = movie ? movie.mpaa_rating.names.concat(tv) : tv;
      const epoch = program ? program.event_time.epoch : null;
      const minutes = program ? program.minutes : null;
      if (used === capacity) start(Math.max(capacity, 200));
      columns.start[used] = epoch === null ? NaN : epoch;
      columns.minutes[used] = minutes === null ? NaN : minutes;
      columns.channel[used] = string_number(channel ? channel.name : '');
      columns.title[used] = string_number(program ? program.title : '');
      columns.episode[used] = string_number(program ? program.episode : '');
      columns.flags[used] = string_number(names.filter(function (name) { return !name.startsWith('TV-'); }).join(', '));
      columns.rating[used] = string_number(ratings.join(', '));
      ++used;
    },
    // The chunk of shows added since the last one, its arrays to transfer,
    // and the next chunk's size.
    take: function (next_size) {
      const chunk = {count: used, strings: strings};
      const transfer = [];
      for (const name in columns) {
        chunk[name] = columns[name].subarray(0, used);
        transfer.push(columns[name].buffer);
      }
      strings = [];
      start(next_size);
      return {chunk: chunk, transfer: transfer};
    },
  };
}

// A file small enough keeps its shows' JSON for the detail; a large one's
// detail is read again from a new run.
const k_kept_detail_bytes = 16 << 20;
const k_details = {};

// Streams the snapshot's shows as columns (chunks of 200, then 5000); the
// result is the rest of the JSON object, the messages and the status.
register_operation('snapshot_open', function (request, reply) {
  const snapshot = snapshot_file(request.name);
  const keep = snapshot.size <= k_kept_detail_bytes;
  const details = [];
  const chunker = make_column_chunker();
  let count = 0;
  const splitter = make_json_splitter(function (show_bytes) {
    const text = bytes_text(show_bytes);
    if (keep) details.push(text);
    chunker.add(JSON.parse(text));
    ++count;
    if (chunker.full()) {
      const taken = chunker.take(5000);
      reply.chunk(taken.chunk, taken.transfer);
    }
  });
  const result = snapshot.run('json', function (chunk) { splitter.add(chunk); });
  if (chunker.used() > 0) {
    const taken = chunker.take(0);
    reply.chunk(taken.chunk, taken.transfer);
  }
  k_details[request.name] = keep ? details : null;
  reply.done({status: result.status, messages: message_lines(result), json: splitter.finish(), shows: count});
});

// The JSON text of the snapshot's show number index, as --json writes it.
register_operation('snapshot_show', function (request, reply) {
  const kept = k_details[request.name];
  if (kept) return reply.done(kept[request.index]);
  let count = 0;
  let found = null;
  const splitter = make_json_splitter(function (show_bytes) {
    if (count++ === request.index) found = bytes_text(show_bytes);
  });
  snapshot_file(request.name).run('json', function (chunk) { splitter.add(chunk); });
  reply.done(found);
});

// The module's output forms that write a file, for the downloads.
register_operation('snapshot_forms', function (request, reply) {
  reply.done(k_module_instance.outputForms().filter(function (row) { return row.type !== ''; }));
});

// The program's whole output of a form ('listing', 'json', 'xmltv') as a
// Blob of its type, with the run's status and messages.
register_operation('snapshot_download', function (request, reply) {
  const row = k_module_instance.outputForms().find(function (row) { return row.form === request.form; });
  const collector = make_blob_collector(row.type);
  const result = snapshot_file(request.name).run(request.form, function (chunk) { collector.add(chunk); });
  reply.done({blob: collector.finish(), status: result.status, messages: message_lines(result)});
});
