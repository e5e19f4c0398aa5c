// Writes examples/sample.snapshot: a small guide snapshot of an invented
// recorder, with one recording rule of each kind and the shows they keep.
// Usage: make_sample OUTPUT
//
// The snapshot holds four guide channels (Recurring, Theme, Single, Zone),
// seven shows in the show section (a movie, a two-part special, plain
// episodes), six categories, and the header's AutoSkip flag. The Theme
// rule's own show has an empty (all-zero) channel record, as a rule that is
// not tied to one station has. Every value passes the format's checks, so
// guidedump prints it without a single "Unexpected" line.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "guidedump/core/records.h"
#include "guidedump/testing/snapshot_builder.h"

using namespace guidedump;

namespace {

// Seconds since 1970 of the week the guide covers: Monday 2005-03-14 00:00 UTC.
constexpr std::uint32_t k_week = 1110758400;
constexpr std::uint32_t k_hour = 3600;
constexpr std::uint32_t k_day = 24 * k_hour;

// Category bit numbers.
constexpr std::uint32_t k_movies = 0, k_news = 1, k_sports = 2, k_children = 3, k_science = 5,
                        k_drama = 6;

// Program flags.
constexpr std::uint32_t k_cc = 0x1, k_stereo = 0x2, k_repeat = 0x4, k_letterboxed = 0x10,
                        k_movie = 0x20, k_parts = 0x40;
constexpr std::uint32_t k_tv_g = 0x1000, k_tv_y7 = 0x10000, k_movie_al = 0x4000000,
                        k_movie_v = 0x80000000;

// Genre codes.
constexpr std::uint8_t k_g_action = 1, k_g_animated = 5, k_g_children = 26, k_g_documentary = 42,
                       k_g_mystery = 90, k_g_news = 92, k_g_science = 110, k_g_suspense = 131,
                       k_g_weather = 143;

struct station {
  std::uint32_t tmsid;
  std::uint16_t tuning;
  std::uint8_t service_tier;  // 1 Basic, 2 Extended Basic, 3 Premium
  const char* name;
  const char* description;
};

constexpr station k_kstv = {10421, 7, 1, "KSTV", "Kestrel Seven Television"};
constexpr station k_wrnx = {11873, 24, 2, "WRNX", "Riverton Public Broadcasting"};
constexpr station k_cine = {16055, 312, 3, "CINEMX", "Cinema Max East"};
constexpr station k_tdlr = {14470, 58, 2, "TODLR", "Toddler Time Network"};

channel_record channel_of(const station& s, std::uint32_t guide_index) {
  channel_record cr = make_channel_record(s.tmsid, s.name, s.description, "CA21540");
  cr.headend_channel.tuning = s.tuning;
  cr.headend_channel.service_tier = s.service_tier;
  cr.guide_index = guide_index;
  return cr;
}

// A recorded show: its station, when it aired, how long, its program and
// what the recording took on disk.
show_record recorded(const station& s, std::uint32_t guide_index, std::uint32_t start,
                     std::uint16_t minutes, std::uint32_t program_flags, const program_texts& texts,
                     std::initializer_list<std::uint8_t> genres, const parts_info& parts = {},
                     const movie_info& movie = {}) {
  program_record prog =
      make_program_record(program_flags, start, s.tmsid, minutes, texts, parts, movie);
  std::size_t g = 0;
  for (const std::uint8_t genre : genres)
    if (g < 4) prog.fixed_program_record.genre[g++] = genre;
  show_record rs = make_show_record(channel_of(s, guide_index), prog);
  rs.channel_id = start - 40 * k_day;  // when the station entered the lineup
  rs.show_id = start;
  rs.input_source = 3;  // Tuner
  rs.quality = 1;       // Medium
  rs.flags = 0x02;      // AutoSkip on
  rs.ivs_status = 0;    // Local
  rs.seconds = 60u * minutes;
  rs.gop_count = 60u * minutes * 2;  // a GOP every half second
  rs.gop_highest_seen = rs.gop_count - 1;
  rs.gop_last_seen = rs.gop_count - 1;
  rs.checkpointed = 1;
  rs.intact = 1;
  rs.instance = 1;
  rs.padding_before = 1;
  rs.padding_after = 2;
  rs.index_size = 32ull * rs.gop_count;
  rs.mpeg_size = 1'100'000ull * 60u * minutes / 8u;  // about 1.1 Mbit/s at medium quality
  return rs;
}

struct sample {
  snapshot_source source;

  sample() {
    source.groups = make_group_data({{k_movies, "Movies"},
                                     {k_news, "News"},
                                     {k_sports, "Sports"},
                                     {k_children, "Children"},
                                     {k_science, "Science & Nature"},
                                     {k_drama, "Drama"}});
    add_recurring();
    add_theme();
    add_single();
    add_zone();
    source.header = make_header(static_cast<std::uint32_t>(source.channels.size()), 1);  // AutoSkip
  }

  // Weeknight news at six, every episode kept until space runs short.
  void add_recurring() {
    const show_record first =
        recorded(k_kstv, 7, k_week + 18 * k_hour, 30, k_cc | k_stereo,
                 {.title = "Evening Bulletin",
                  .episode = "Monday Edition",
                  .description = "Regional headlines, traffic and a look at the week's weather.",
                  .actor = "Dana Whitcombe;Luis Ferreira"},
                 {k_g_news, k_g_weather});
    const show_record second =
        recorded(k_kstv, 7, k_week + k_day + 18 * k_hour, 30, k_cc | k_stereo,
                 {.title = "Evening Bulletin",
                  .episode = "Tuesday Edition",
                  .description = "Council budget vote; harbour dredging begins.",
                  .actor = "Dana Whitcombe;Luis Ferreira",
                  .producer = "Marta Oyelaran"},
                 {k_g_news});
    guide_channel gc = make_guide_channel(1, 2, "Evening Bulletin", first);
    gc.quality = 1;
    gc.space_allocated = 2ull * first.mpeg_size;
    gc.keep = 5;
    gc.days_of_week = 0x3E;  // Mon to Fri
    gc.after_padding = 2;
    gc.before_padding = 1;
    gc.flags = 0x02;                            // IVS
    gc.category = (1u << k_news) | 0x00010000;  // News, Received
    gc.channel_id = k_week - 30 * k_day;
    gc.unknown1 = k_week - 30 * k_day;
    gc.seconds_reserved = 2 * 30 * 60;
    source.channels.push_back(gc);
    source.shows.push_back(first);
    source.shows.push_back(second);
  }

  // Anything about the night sky, by title or description.
  void add_theme() {
    const show_record first = recorded(
        k_wrnx, 24, k_week + 2 * k_day + 20 * k_hour, 60, k_cc | k_stereo | k_tv_g,
        {.title = "Skywatch",
         .episode = "The Comet Returns",
         .description = "Amateur astronomers track a comet on its 76-year loop past the Sun.",
         .actor = "Priya Raman",
         .director = "Tom Haldane"},
        {k_g_documentary, k_g_science});
    const show_record second = recorded(
        k_wrnx, 24, k_week + 4 * k_day + 21 * k_hour, 60, k_cc | k_stereo | k_repeat | k_tv_g,
        {.title = "Deep Field",
         .episode = "Counting Galaxies",
         .description = "How one long exposure changed our picture of the early universe.",
         .guest = "Dr. Helen Achebe"},
        {k_g_science, k_g_documentary});

    // A theme rule matches programs on any station: its show carries the
    // program it was made from, but its channel record is empty.
    show_record pattern = first;
    pattern.channel = channel_record{};
    pattern.program.fixed_program_record.tmsid = 0;
    guide_channel gc =
        make_guide_channel(2, 2, "Astronomy and space", pattern,
                           make_theme_record(0x04 | 0x10, 60, "astronomy comet telescope galaxy"));
    gc.theme.kelmot_id = 3302;
    gc.quality = 0;  // High
    gc.space_allocated = 4ull * first.mpeg_size;
    gc.keep = 10;
    gc.days_of_week = 0x7F;
    gc.after_padding = 5;
    gc.before_padding = 1;
    gc.category = (1u << k_science) | 0x00010000;
    gc.channel_id = k_week - 12 * k_day;
    gc.unknown1 = k_week - 12 * k_day;
    gc.seconds_reserved = 2 * 60 * 60;
    source.channels.push_back(gc);
    source.shows.push_back(first);
    source.shows.push_back(second);
  }

  // One film on the premium channel, letterboxed.
  void add_single() {
    show_record film = recorded(
        k_cine, 312, k_week + 5 * k_day + 21 * k_hour, 125,
        k_cc | k_stereo | k_letterboxed | k_movie | k_movie_al | k_movie_v,
        {.title = "Harbour Lights",
         .description = "A night-shift pilot uncovers a smuggling ring in a fog-bound port town.",
         .actor = "Nadia Kerr;Elliot Brandt;Sam Osei",
         .producer = "Ingrid Vale",
         .director = "Rafael Montoya"},
        {k_g_suspense, k_g_action, k_g_mystery}, {},
        {0x40, 35, 1998, 118});  // R, three and a half stars
    film.quality = 0;
    guide_channel gc = make_guide_channel(3, 1, "Harbour Lights", film);
    gc.quality = 0;
    gc.space_allocated = film.mpeg_size + film.mpeg_size / 10;
    gc.keep = 1;
    gc.days_of_week = 0x40;  // Sat
    gc.after_padding = 5;
    gc.before_padding = 2;
    gc.category = (1u << k_movies) | (1u << k_drama);
    gc.channel_id = k_week - 2 * k_day;
    gc.unknown1 = k_week - 2 * k_day;
    gc.seconds_reserved = 125 * 60 + 7 * 60;
    source.channels.push_back(gc);
    source.shows.push_back(film);
  }

  // Saturday morning cartoons, including a special in two parts.
  void add_zone() {
    const show_record part_one = recorded(
        k_tdlr, 58, k_week + 5 * k_day + 8 * k_hour, 30, k_cc | k_stereo | k_parts | k_tv_y7,
        {.title = "Pip and the Lantern",
         .episode = "The Lost Island (1)",
         .description = "Pip sails past the edge of the map to find the lantern keeper."},
        {k_g_animated, k_g_children}, {1, 2});
    show_record part_two =
        recorded(k_tdlr, 58, k_week + 5 * k_day + 8 * k_hour + 30 * 60, 30,
                 k_cc | k_stereo | k_parts | k_tv_y7,
                 {.title = "Pip and the Lantern",
                  .episode = "The Lost Island (2)",
                  .description = "The storm clears and Pip brings the light home."},
                 {k_g_animated, k_g_children}, {2, 2});
    part_two.flags = 0x02 | 0x04;  // AutoSkip on, explicitely set
    guide_channel gc = make_guide_channel(4, 2, "Saturday cartoons", part_one);
    gc.quality = 2;  // Standard
    gc.space_allocated = 3ull * part_one.mpeg_size;
    gc.keep = 4;
    gc.days_of_week = 0x40;
    gc.category = 1u << k_children;
    gc.channel_id = k_week - 60 * k_day;
    gc.unknown1 = k_week - 60 * k_day;
    gc.seconds_reserved = 4 * 60 * 60;
    source.channels.push_back(gc);
    source.shows.push_back(part_one);
    source.shows.push_back(part_two);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_sample OUTPUT\n", stderr);
    return 2;
  }
  const sample s;
  return write_snapshot_file("make_sample", argv[1], build_snapshot(s.source)) ? 0 : 1;
}
