// The byte map: every byte of an input in exactly one line, in order, for
// whole, damaged, cut and padded snapshots in both modes; each number the
// one its bytes hold; each value the JSON form's at its path; messages at
// the record they were made in; the sample's whole map.
#include "guidedump/core/snapshot_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_sink.h"
#include "guidedump/cli/driver.h"
#include "guidedump/cli/input_reader.h"
#include "guidedump/core/map_output.h"
#include "guidedump/core/output_factors.h"
#include "guidedump/core/output_forms.h"
#include "guidedump/testing/descriptor_testing.h"
#include "guidedump/testing/listing_testing.h"
#include "guidedump/testing/map_checks_testing.h"
#include "guidedump/testing/snapshot_testing.h"
#include "guidedump/testing/worst_case_snapshots.h"
#include "tests/support/run_program.h"

namespace guidedump {

namespace {

using map_checks::map_line;

// What one run leaves behind: the map as written to the byte sink, and the text of the messages
// the form passed on to the next sink.
struct mapped {
  std::string map;
  std::string messages;
};

// Gives bytes to form as file mode does (the bytes in memory), or as
// standard-input mode reads them, and ends it.
template <typename Form>
void feed(Form& form, const std::vector<std::uint8_t>& bytes, bool stream) {
  if (stream) {
    form.begin_input("stdin");
    // The reader gets only the bare descriptor number, so fd has to stay in scope until
    // dump_stream has returned.
    const orvane::unique_fd fd = fd_holding(bytes);
    input_reader in(fd.get());
    dump_stream(in, form);
    form.end_input();
  } else {
    dump_input(form, "stdin", bytes);
  }
  // finish also flushes, so it must run before a caller reads the sink; 0 means that no write
  // failed.
  EXPECT_EQ(form.finish(), 0);
}

// The map of bytes as file mode makes it (the bytes in memory, as the
// page and a regular file give them), or as standard-input mode does.
mapped map_of(const std::vector<std::uint8_t>& bytes, bool stream = false, bool paths = false) {
  orvane::memory_sink out;
  collected_messages messages;
  {
    // The form holds references to out and messages, so it lives in a block of its own and is gone
    // before either is read for the result.
    map_output form(out, paths, messages);
    feed(form, bytes, stream);
  }
  return {out.bytes(), messages.text()};
}

// Takes the same stream switch as map_of, so that a map is compared with the JSON of the same
// parser.
std::string json_of(const std::vector<std::uint8_t>& bytes, bool stream = false) {
  orvane::memory_sink out;
  collected_messages messages;
  {
    json_output form(out, messages);
    feed(form, bytes, stream);
  }
  return out.bytes();
}

// A map that can't be split is reported here, and the lines found up to then still go to the
// caller. Each caller keeps the map in a named variable for as long as it uses the lines.
std::vector<map_line> lines_of(const std::string& map) {
  std::vector<map_line> lines;
  EXPECT_EQ(map_checks::split_map(map, lines), "");
  return lines;
}

std::vector<std::uint8_t> sample() {
  const std::string text = read_file(GUIDEDUMP_SAMPLE);
  EXPECT_FALSE(text.empty());
  return {text.begin(), text.end()};
}

// Works on its own copy, so one sample serves for many damaged inputs. The value goes in most
// significant byte first, with shifts of 24, 16, 8 and 0: 0x00030002 at 0 writes 00 03 00 02.
// Nothing checks the range, so at + 4 must not pass the end of bytes.
std::vector<std::uint8_t> with_u32(std::vector<std::uint8_t> bytes, std::size_t at,
                                   std::uint32_t value) {
  for (int k = 0; k < 4; ++k)
    bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
  return bytes;
}

// The name is more than a label, since the tests choose by it: check_map looks for "sample", "text
// lengths that wrap" and the prefix "corpus", and the comparison of the two modes skips "corpus",
// "more " and "channel counts differ". Renaming an input can change what is checked on it.
struct named_input {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The sample, generated snapshots of several sizes, the worst cases,
// damaged and padded copies of the sample, and the fuzz corpus.
std::vector<named_input> inputs() {
  std::vector<named_input> all;
  const std::vector<std::uint8_t> s = sample();
  all.push_back({"sample", s});
  // The list given to snapshot_with has one entry for each channel, the number of its shows, so an
  // empty list makes a snapshot without channels.
  all.push_back({"no channels", build_snapshot(snapshot_with({}))});
  all.push_back({"one channel", build_snapshot(snapshot_with({2}))});
  all.push_back(
      {"channels with and without shows", build_snapshot(snapshot_with({0, 0, 3, 0, 1}))});
  all.push_back({"many shows", build_snapshot(snapshot_with({300, 0, 500, 24}))});
  all.push_back({"categories worst case", build_snapshot(category_heavy_snapshot(3))});
  all.push_back({"credits worst case", build_snapshot(credits_heavy_snapshot(20))});
  std::vector<std::uint8_t> padded = s;
  padded.insert(padded.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  all.push_back({"bytes after the last show", padded});
  // The expected version is 0x00030001, so this fails a soft check only and the parse goes on
  // through the whole input.
  all.push_back({"version", with_u32(s, 0, 0x00030002)});
  all.push_back({"header struct size", with_u32(s, 4, 40)});
  all.push_back({"channel counts differ", with_u32(s, 12, 3)});
  all.push_back({"group data offset", with_u32(s, 16, 40)});
  all.push_back({"flags word", with_u32(s, 28, 0xFFFFFFFF)});
  all.push_back({"more channels than the file holds", with_u32(s, 8, 9)});
  all.push_back({"more shows than the file holds", with_u32(s, 808 + 20, 40)});
  all.push_back({"group struct size", with_u32(s, 32, 1)});
  all.push_back({"too many categories", with_u32(s, 36, 70)});
  all.push_back({"name offset past the pool", with_u32(s, 32 + 136, 600)});
  // The first show of the show section: its channel record, program
  // record and packed data damaged.
  const std::size_t show = 808 + 624 * 4;
  all.push_back({"channel record", with_u32(s, show + 24, 81)});
  all.push_back(
      {"empty channel record holding bytes", with_u32(with_u32(s, show + 24, 0), show + 32, 0)});
  all.push_back({"program record", with_u32(s, show + 104 + 4, 2)});
  all.push_back({"record length", with_u32(s, show + 120 + 16, 0x00000005)});
  all.push_back({"text lengths that wrap", with_u32(s, show + 120 + 20, 0xF0F0F0F0)});
  all.push_back({"parts and movie flags", with_u32(s, show + 120, 0x60)});
  all.push_back({"tmsid", with_u32(s, show + 120 + 8, 1)});
  std::vector<std::uint8_t> text_after_zero = s;
  text_after_zero[808 + 68 + 40] = 'x';  // in channel 0's label, after its end
  all.push_back({"label bytes after its end", text_after_zero});
  const std::filesystem::path corpus =
      std::filesystem::path(GUIDEDUMP_REPOSITORY_DIR) / "fuzz/corpus/fuzz_guidedump_file";
  // The iterator gives the files in no fixed order, so the file name in the trace is what
  // identifies a failing one.
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string text = read_file(entry.path().string());
    all.push_back({"corpus " + entry.path().filename().string(), {text.begin(), text.end()}});
  }
  return all;
}

// The fault functions return a description of the first thing wrong, and an empty string when they
// find nothing, so each comparison with "" prints the fault itself when it fails.
void check_map(const named_input& input) {
  SCOPED_TRACE(input.name);
  const mapped file = map_of(input.bytes);
  std::vector<map_line> lines = lines_of(file.map);
  EXPECT_EQ(map_checks::coverage_fault(lines, input.bytes.size(), input.bytes), "");
  const std::vector<std::string_view> quoted = {"space_allocated", "index_size", "mpeg_size"};
  EXPECT_EQ(map_checks::numbers_fault(lines, input.bytes, {"header.flags"}, quoted), "");
  // Texts that overlap are mapped from where an earlier one ends.
  if (!input.name.starts_with("corpus") && input.name != "text lengths that wrap") {
    EXPECT_EQ(map_checks::texts_fault(lines, input.bytes, quoted), "");
  }
  std::size_t compared = 0;
  EXPECT_EQ(map_checks::json_fault(lines, json_of(input.bytes), compared), "");
  // json_fault would also find no fault if it matched no paths at all. The count it leaves in
  // compared shows that the sample's values really were compared.
  if (input.name == "sample") {
    EXPECT_GT(compared, 800u);
  }
  EXPECT_LE(file.map.size(), output_bound(k_map_factor, input.bytes.size(), 5));

  // The stream's map is held against the stream's own JSON, not the file's, because the two
  // parsers can stop at different places in a damaged input and so hold different records.
  const mapped stream = map_of(input.bytes, true);
  EXPECT_EQ(map_checks::map_fault(stream.map, input.bytes.size()), "");
  EXPECT_EQ(map_checks::json_fault(lines_of(stream.map), json_of(input.bytes, true), compared), "");
}

TEST(SnapshotMap, EveryByteInOneLineInOrderAndEachValueAsItsBytesAndTheJsonHaveIt) {
  for (const named_input& input : inputs()) check_map(input);
}

// The checkers above find a line that is missing, a number that is not
// its bytes' and a value that is not the JSON's.
TEST(SnapshotMap, TheCheckersFindAMapThatIsWrong) {
  const std::vector<std::uint8_t> s = sample();
  const std::string map = map_of(s).map;
  // Changes the first match in a fresh copy, so the changes don't add up. If from isn't in the
  // map, find gives npos and replace throws, so a change of the map's format can't turn these
  // cases into tests of an unchanged map.
  const auto with = [&](std::string_view from, std::string_view to) {
    std::string changed = map;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  const std::string missing = with("0x00000004\t4\theader.struct_size\t32\n", "");
  EXPECT_EQ(map_checks::map_fault(missing, s.size()), "line 3: starts at 8, not 4");
  // 196609 is 0x00030001. The one wrong number must be caught twice, once against the bytes and
  // once against the JSON.
  const std::string wrong = with("header.version\t196609", "header.version\t196610");
  const std::vector<map_line> lines = lines_of(wrong);
  EXPECT_EQ(map_checks::numbers_fault(lines, s, {}, {}),
            "header.version is 196610, its bytes hold 196609");
  std::size_t compared = 0;
  EXPECT_EQ(map_checks::json_fault(lines, json_of(s), compared),
            "header.version: 196610, JSON has 196609");
  // The number 1 stays right and only the name beside it changes, so this fault shows in the
  // comparison with the JSON's names, not in the number.
  const std::string renamed = with("1 [\"Recurring\"]", "1 [\"Theme\"]");
  const std::vector<map_line> names = lines_of(renamed);
  EXPECT_EQ(map_checks::json_fault(names, json_of(s), compared),
            "channels[0].channel_type: names [\"Theme\"], JSON has \"Recurring\"");
}

TEST(SnapshotMap, EveryCutOfTheSampleIsCoveredInBothModes) {
  const std::vector<std::uint8_t> s = sample();
  // Runs from the empty input up to and including the whole sample, so each record is cut at each
  // of its bytes. The assertions end the test at the first bad length.
  for (std::size_t size = 0; size <= s.size(); ++size) {
    SCOPED_TRACE(size);
    const std::vector<std::uint8_t> cut(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(size));
    const mapped file = map_of(cut);
    std::vector<map_line> lines = lines_of(file.map);
    ASSERT_EQ(map_checks::coverage_fault(lines, size, cut), "");
    ASSERT_EQ(map_checks::map_fault(map_of(cut, true).map, size), "");
  }
}

// Whole snapshots map the same in both modes; the channel position the
// standard-input parser keeps in num_channels_2 is the file's count when it
// ends.
TEST(SnapshotMap, StandardInputGivesTheFileModesMapOfAWholeSnapshot) {
  for (const named_input& input : inputs()) {
    // The two "more " inputs end before the counts they claim, so the position kept in
    // num_channels_2 has not reached the file's count. Where the counts differ, the 3 stored at 12
    // is not what the standard-input parser leaves there.
    if (input.name.starts_with("corpus") || input.name.starts_with("more ") ||
        input.name == "channel counts differ")
      continue;
    SCOPED_TRACE(input.name);
    const mapped file = map_of(input.bytes);
    const mapped stream = map_of(input.bytes, true);
    std::vector<map_line> a = lines_of(file.map);
    std::vector<map_line> b = lines_of(stream.map);
    // Only file mode checks the sections' positions.
    std::erase_if(a, [](const map_line& l) {
      return l.path == "!" && l.value.starts_with("Unexpected p == ");
    });
    // Dropped from the stream's lines only: if file mode made such a message too, the sizes below
    // would differ.
    std::erase_if(
        b, [](const map_line& l) { return l.path == "!" && l.value.starts_with("Skipping"); });
    // Must stop the test when it fails, since the loop indexes b by the size of a.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].offset, b[i].offset);
      EXPECT_EQ(a[i].path, b[i].path);
      EXPECT_EQ(a[i].value, b[i].value);
    }
  }
}

// A check is written before the first field of the record it was made in,
// a failure before the bytes it could not read.
TEST(SnapshotMap, MessagesStandBeforeTheirRecords) {
  const std::vector<std::uint8_t> s = sample();
  const std::size_t show = 808 + 624 * 4;
  // Gives each message as "text @ path", with the path of the next line that is not itself a
  // message, or "end" if none follows.
  auto message_lines = [](const std::vector<std::uint8_t>& bytes, bool stream = false) {
    std::string found;
    const mapped m = map_of(bytes, stream);
    const std::vector<map_line> lines = lines_of(m.map);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].path != "!") continue;
      // Messages in a row are stepped over together, so all of them name the same record.
      std::size_t next = i;
      while (next < lines.size() && lines[next].path == "!") ++next;
      found += std::string(lines[i].value) + " @ " +
               (next < lines.size() ? std::string(lines[next].path) : "end") + "\n";
    }
    return found;
  };
  EXPECT_EQ(message_lines(with_u32(s, 0, 7)),
            "Unexpected h->version == 0x00030001 guide:51 @ header.version\n");
  // The other two offsets are checked against this one: with 40 they should be 40 + 776 = 816 and
  // 816 + 4 * 624 = 3312, but the sample has 808 and 3304. The last message comes later, when the
  // parse stands at 32 and the header says 40, so it is at the group data.
  EXPECT_EQ(message_lines(with_u32(s, 16, 40)),
            "Unexpected h->group_data_offset == 32 guide:54 @ header.version\n"
            "Unexpected h->channel_offset == h->group_data_offset + 776 guide:55 @ header.version\n"
            "Unexpected h->show_offset == h->group_data_offset + 776 + 624 * h->num_channels_1 "
            "guide:56 @ header.version\n"
            "Unexpected p == start + ss->guide_header.group_data_offset guide:316 @ "
            "group_data.struct_size\n");
  // Only the channel offset is off, 900 for 808. The show offset is worked out from the group data
  // offset, so its check still holds.
  EXPECT_EQ(message_lines(with_u32(s, 20, 900)),
            "Unexpected h->channel_offset == h->group_data_offset + 776 guide:55 @ header.version\n"
            "Unexpected p == start + ss->guide_header.channel_offset guide:327 @ "
            "channels[0].channel_type\n");
  EXPECT_EQ(message_lines(with_u32(s, 24, 900)),
            "Unexpected h->show_offset == h->group_data_offset + 776 + 624 * h->num_channels_1 "
            "guide:56 @ header.version\n"
            "Unexpected p == start + ss->guide_header.show_offset guide:344 @ "
            "shows[0].channel_id\n");
  EXPECT_EQ(message_lines(with_u32(s, 32, 1)),
            "Unexpected gd->struct_size == 776 guide:84 @ group_data.struct_size\n");
  EXPECT_EQ(message_lines(with_u32(s, show + 24, 81)),
            "Unexpected c->struct_size == 80 guide:138 @ shows[0].channel.struct_size\n");
  // Channel 0 holds a show of its own at 116, whose program record is at 104. The changed word is
  // the record's second, yet the message stands before its first field.
  EXPECT_EQ(message_lines(with_u32(s, 808 + 116 + 104 + 4, 2)),
            "Unexpected prog->unknown1 == 1 program:32 @ channels[0].show.program.struct_size\n");
  // The masked sum has its two low bits clear, so it can't equal 5 whatever the offset is.
  EXPECT_EQ(message_lines(with_u32(s, show + 120 + 16, 0x00000005)),
            "Unexpected prog->record_len == 0 || ((offset + 28 + 3) & 0xfffc) == prog->record_len "
            "cg:68 @ shows[0].program.fixed_program_record.flags\n");
  // The check compares two parts of one show, so its message stands at the start of the show, not
  // at the changed tmsid.
  EXPECT_EQ(
      message_lines(with_u32(s, show + 120 + 8, 1)),
      "Unexpected rs->program.fixed_program_record.tmsid == rs->channel.headend_channel.tmsid "
      "guide:192 @ shows[0].channel_id\n");
  // 3000 bytes hold 2192 of the channel section's 2496. File mode reads channel by channel:
  // channels 0 to 2 end at 808 + 3 * 624 = 2680, and channel 3 fails. Standard-input mode needs
  // the whole section at once and so parses no channel.
  const std::vector<std::uint8_t> cut(s.begin(), s.begin() + 3000);
  EXPECT_EQ(message_lines(cut), "Error parsing orvane channel 3 @ (unclaimed)\n");
  EXPECT_EQ(message_lines(cut, true),
            "Input ends inside the channel section: 2496 bytes needed, 2192 read @ (unclaimed)\n");
  const std::vector<std::uint8_t> short_header(s.begin(), s.begin() + 20);
  EXPECT_EQ(message_lines(short_header), "Error parsing guide header @ (unclaimed)\n");
  EXPECT_EQ(message_lines({}), "Error parsing guide header @ end\n");
}

TEST(SnapshotMap, ThePathsVariantIsTheMapWithoutOffsetsAndSizes) {
  // The second input has a message line, so the rule is tried on that kind of line too.
  for (const auto& bytes : {sample(), with_u32(sample(), 0, 7)}) {
    std::string expected;
    const std::string map = map_of(bytes).map;
    // The first line, with the input's name, has no offset or size and is kept whole.
    std::size_t at = map.find('\n') + 1;
    expected = map.substr(0, at);
    while (at < map.size()) {
      const std::size_t end = map.find('\n', at);
      const std::size_t second_tab = map.find('\t', map.find('\t', at) + 1);
      // Copies from after the second tab through the newline:
      // "0x00000004\t4\theader.struct_size\t32\n" becomes "header.struct_size\t32\n". This relies
      // on each line, the last one too, ending in a newline.
      expected += map.substr(second_tab + 1, end + 1 - second_tab - 1);
      at = end + 1;
    }
    EXPECT_EQ(map_of(bytes, false, true).map, expected);
  }
}

TEST(SnapshotMap, TheSamplesWholeMap) {
  const std::string expected =
      read_file(std::string(GUIDEDUMP_REPOSITORY_DIR) + "/tests/guidedump/sample_map.tsv");
  ASSERT_FALSE(expected.empty());
  // The stored map names the sample's file and this run is named stdin, so the first line's name
  // is exchanged before the comparison. All else must match byte for byte, so a change to the
  // map's form or to the sample needs a new sample_map.tsv.
  EXPECT_EQ("# sample.snapshot" + map_of(sample()).map.substr(std::string("# stdin").size()),
            expected);
}

}  // namespace

}  // namespace guidedump
