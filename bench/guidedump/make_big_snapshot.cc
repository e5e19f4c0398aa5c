// Writes a large guide snapshot for the guidedump benchmark: a recorder
// that keeps about 100,000 shows under a few hundred recording rules, with
// texts and values varied the way a real guide varies them, so the listing
// exercises every line form in realistic proportions.
// Usage: make_big_snapshot OUTPUT [SHOWS]
//
// The output is the same for the same SHOWS on every machine: values come
// from a fixed-seed generator of our own, not from the library's.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/guidedump/bench_generator.h"
#include "guidedump/core/records.h"
#include "guidedump/testing/snapshot_builder.h"

using namespace guidedump;

namespace {

// Used when SHOWS is left out; with 300 shows to a rule it gives (100000 + 299) / 300 = 334 rules.
constexpr std::uint32_t k_default_shows = 100000;
constexpr std::uint32_t k_shows_per_channel = 300;   // on average
constexpr std::uint32_t k_guide_start = 1262304000;  // 2010-01-01 00:00:00 UTC
constexpr std::uint32_t k_hour = 3600;

using bench::generator;

// The seed of this snapshot's values.
constexpr std::uint64_t k_seed = 0x9E3779B97F4A7C15ull;

// pick takes the length of each word list from its array type, so a list can grow with no count to
// update. The length is also the modulus of the draw, so a longer list picks other words from the
// same seed and changes the output.
const char* const k_first_names[] = {"Ada",   "Bruno", "Chloe", "Dev",   "Elena", "Farid",
                                     "Greta", "Hugo",  "Ines",  "Jonah", "Kira",  "Luis",
                                     "Maya",  "Niko",  "Olga",  "Pavel", "Quinn", "Rosa",
                                     "Sami",  "Tara",  "Umar",  "Vera",  "Wes",   "Yara"};
const char* const k_last_names[] = {
    "Achebe", "Brandt",  "Castell", "Dimitrov",  "Eklund",    "Ferreira", "Goto",      "Haldane",
    "Ivers",  "Jovanic", "Kerr",    "Lindqvist", "Montoya",   "Novak",    "Osei",      "Petrakis",
    "Quint",  "Raman",   "Sato",    "Takahashi", "Underhill", "Vale",     "Whitcombe", "Zielinski"};
const char* const k_title_adjectives[] = {"Silent",  "Northern", "Hidden", "Golden",  "Broken",
                                          "Last",    "Wild",     "Secret", "Distant", "Iron",
                                          "Crimson", "Hollow",   "Bright", "Lost"};
const char* const k_title_nouns[] = {"Harbour", "Frontier", "Kitchen", "Garden",  "Empire",
                                     "Signal",  "Valley",   "Station", "Orchard", "Circuit",
                                     "Lantern", "Meridian", "Atlas",   "Tide"};
const char* const k_episode_words[] = {
    "Homecoming", "The Long Night", "Crossroads",  "First Light", "Undertow",
    "Old Debts",  "The Visitor",    "Fault Lines", "Open Water",  "Reunion",
    "Aftermath",  "Second Chances", "The Offer",   "Thin Ice",    "Landfall"};
const char* const k_subjects[] = {"A retired detective", "Two rival chefs",    "A young engineer",
                                  "The town council",    "A marine biologist", "An old friend",
                                  "The night crew",      "A travelling band",  "Three siblings",
                                  "A rookie reporter"};
const char* const k_verbs[] = {"uncovers",        "races to stop", "tries to rebuild",
                               "stumbles on",     "must explain",  "sets out to find",
                               "refuses to sell", "investigates"};
const char* const k_objects[] = {"a forgotten map",         "the missing shipment",
                                 "an abandoned lighthouse", "a family recipe",
                                 "a stolen painting",       "the flooded quarry",
                                 "an unsigned letter",      "the championship trophy",
                                 "a faulty reactor",        "the mayor's secret"};
const char* const k_settings[] = {"before the storm arrives.",   "in a snowed-in mountain town.",
                                  "while the festival goes on.", "with only hours to spare.",
                                  "as old rivalries resurface.", "on the last day of summer."};
const char* const k_keywords[] = {"astronomy", "cooking",      "jazz",    "sailing",
                                  "chess",     "volcano",      "railway", "gardening",
                                  "wildlife",  "architecture", "mystery", "football"};

// What the shows of one station share; make_show copies it into the channel record of every show
// it builds.
struct station {
  std::uint32_t tmsid;
  std::uint16_t tuning;
  std::uint8_t device;
  std::uint8_t service_tier;
  std::string name;
  std::string description;
};

// Builds the 120 stations that the rules share by rule number modulo 120. It draws from the same
// generator as the shows, so one more draw here would shift every value that follows in the
// snapshot.
std::vector<station> make_stations(generator& g) {
  static const char* const kinds[] = {
      "Television", "Public Broadcasting", "News Network",     "Movie Channel",
      "Sports",     "Kids Network",        "Music Television", "Shopping"};
  std::vector<station> stations;
  for (std::uint32_t i = 0; i < 120; ++i) {
    station s;
    // The factor keeps the ids distinct, from 10000 up to 10000 + 119 * 37 = 14403.
    s.tmsid = 10000 + i * 37;
    s.tuning = static_cast<std::uint16_t>(2 + i * 3);
    s.device = g.chance(80) ? 0 : static_cast<std::uint8_t>(g.below(27));
    s.service_tier = static_cast<std::uint8_t>(1 + g.below(5));
    char name[16];
    // The first letter is K for even i and W for odd i, since 'K' + 12 is 'W'. Four letters, one
    // digit and the ending zero take 6 of the 16 bytes.
    std::snprintf(name, sizeof name, "%c%c%c%c%u", 'K' + static_cast<char>(i % 2 * 12),
                  'A' + static_cast<char>(g.below(26)), 'A' + static_cast<char>(g.below(26)),
                  'A' + static_cast<char>(g.below(26)), i % 10);
    s.name = name;
    s.description = std::string(g.pick(k_title_nouns)) + " " + kinds[i % 8];
    stations.push_back(s);
  }
  return stations;
}

std::string person(generator& g) {
  return std::string(g.pick(k_first_names)) + " " + g.pick(k_last_names);
}

// Joins one to most names with semicolons: below(most) gives 0 to most - 1 names beyond the first.
// The modulus in below means that most must not be 0.
std::string people(generator& g, std::uint32_t most) {
  std::string list = person(g);
  for (std::uint32_t n = g.below(most); n > 0; --n) list += ";" + person(g);
  return list;
}

// Builds one show from the inside out: length and kind first, then flags, texts and the parts or
// movie details that must agree with them, then the program record, the channel record and the
// show record that joins both. The draws depend on earlier results, so the number taken from g
// varies from show to show.
show_record make_show(generator& g, const station& s, std::uint32_t guide_index,
                      std::uint32_t start) {
  // The second chance is drawn when the first fails, so about 60% of shows last 30 minutes, 28%
  // last 60, and 12% last 90 to 179.
  const std::uint16_t minutes = static_cast<std::uint16_t>(g.chance(60)   ? 30
                                                           : g.chance(70) ? 60
                                                                          : 90 + g.below(90));
  // A show of exactly 90 minutes is no movie. Parts are left to other shows, so a record does not
  // carry both movie and parts details.
  const bool movie = minutes > 90 && g.chance(70);
  const bool parts = !movie && g.chance(4);

  std::uint32_t flags = 0;
  if (g.chance(90)) flags |= 0x1;  // Closed Captioned
  if (g.chance(75)) flags |= 0x2;  // Stereo
  if (g.chance(40)) flags |= 0x4;  // Repeat
  if (g.chance(5)) flags |= 0x8;   // Second Audio Program
  if (movie) flags |= 0x20 | (g.chance(50) ? 0x10u : 0u);
  if (parts) flags |= 0x40;
  if (g.chance(2)) flags |= 0x80;  // Pay-Per-View
  static const std::uint32_t tv_ratings[] = {0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000};
  // Exactly one of these six bits is set in every show, unlike the two optional groups below.
  flags |= tv_ratings[g.below(6)];
  // The shift of 0 to 4 reaches bits 17 to 21, just above the highest TV rating bit, 0x10000, and
  // just below the movie group.
  if (g.chance(20)) flags |= 0x20000u << g.below(5);  // TV:S .. TV:FV
  // The shift of 0 to 9 reaches bits 22 to 31, so the largest draw still fits the 32-bit flags.
  if (movie && g.chance(60)) flags |= 0x400000u << g.below(10);

  program_texts texts;
  // Movies read like "The Silent Harbour", other shows like "Harbour Silent", both from the same
  // two lists.
  texts.title = movie
                    ? std::string("The ") + g.pick(k_title_adjectives) + " " + g.pick(k_title_nouns)
                    : std::string(g.pick(k_title_nouns)) + " " + g.pick(k_title_adjectives);
  if (!movie && g.chance(80)) texts.episode = g.pick(k_episode_words);
  if (parts) texts.episode += " (Part " + std::to_string(1 + g.below(2)) + ")";
  if (g.chance(95)) {
    texts.description = std::string(g.pick(k_subjects)) + " " + g.pick(k_verbs) + " " +
                        g.pick(k_objects) + " " + g.pick(k_settings);
  }
  if (g.chance(70)) texts.actor = people(g, 3);
  if (g.chance(15)) texts.guest = person(g);
  if (g.chance(3)) texts.kelmot = g.pick(k_keywords);
  if (g.chance(25)) texts.producer = person(g);
  if (movie || g.chance(20)) texts.director = person(g);

  // Both structures start zeroed and stay so unless the matching flag was set above, so flags and
  // details agree.
  parts_info p{};
  if (parts) p = {static_cast<std::uint16_t>(1 + g.below(2)), 2};
  movie_info m{};
  if (movie) {
    // The first value is a single bit from 1 to 64. The last cannot wrap below zero: a movie has
    // at least 91 minutes, and at most 5 + 19 = 24 are taken off, which leaves 67 or more.
    m = {static_cast<std::uint16_t>(1u << g.below(7)),
         static_cast<std::uint16_t>(10 + 5 * g.below(7)),
         static_cast<std::uint16_t>(1950 + g.below(60)),
         static_cast<std::uint16_t>(minutes - 5 - g.below(20))};
  }
  program_record prog = make_program_record(flags, start, s.tmsid, minutes, texts, p, m);
  prog.tuning = s.tuning;
  // One to four genre slots are filled. The two ranges, 1 to 176 and 177 to 255, cover every
  // nonzero byte value, with the upper one drawn 3% of the time.
  const std::uint32_t genres = 1 + g.below(4);
  for (std::uint32_t k = 0; k < genres; ++k)
    prog.fixed_program_record.genre[k] =
        static_cast<std::uint8_t>(g.chance(97) ? 1 + g.below(176) : 177 + g.below(79));

  // As 999 is 27 * 37 and station ids step by 37, stations 27 apart get the same last string: ids
  // 10000 and 10999 both give CA20010.
  channel_record cr = make_channel_record(s.tmsid, s.name, s.description,
                                          "CA" + std::to_string(20000 + s.tmsid % 999));
  cr.headend_channel.tuning = s.tuning;
  cr.headend_channel.device = s.device;
  cr.headend_channel.service_tier = s.service_tier;
  cr.guide_index = guide_index;

  show_record rs = make_show_record(cr, prog);
  // Lies 30 to 329 days before the start; k_guide_start is far larger than 329 days in seconds, so
  // the unsigned subtraction does not wrap.
  rs.channel_id = start - 86400 * (30 + g.below(300));
  rs.show_id = start;
  rs.input_source = g.chance(90) ? 3 : g.below(3);
  rs.quality = g.below(3);
  rs.guaranteed = g.chance(10);
  // About 60% of shows get 0x02, 4% get 0x01 and 36% get 0x06.
  rs.flags = g.chance(60) ? 0x02 : (g.chance(10) ? 0x01 : 0x06);
  rs.ivs_status = g.chance(90) ? 0 : g.below(11);
  rs.remote_guide_id = g.chance(10) ? g.next() : 0;
  rs.download_id = g.chance(10) ? g.next() : 0;
  rs.times_sent = g.below(3);
  rs.seconds = 60u * minutes;
  // Two per second, so a 30-minute show has 3600, and its index_size below is 32 * 3600 = 115200
  // bytes.
  rs.gop_count = 2 * rs.seconds;
  rs.gop_highest_seen = rs.gop_count - 1;
  rs.gop_last_seen = g.chance(95) ? rs.gop_count - 1 : g.below(rs.gop_count);
  rs.checkpointed = 1;
  rs.intact = g.chance(98);
  rs.upgrade_flag = g.chance(5);
  rs.instance = 1 + g.below(3);
  rs.padding_before = static_cast<std::uint8_t>(g.below(3));
  rs.padding_after = static_cast<std::uint8_t>(g.below(6));
  rs.index_size = 32ull * rs.gop_count;
  // The rate falls as quality rises from 0 to 2. A 30-minute show of quality 0 takes 3,000,000 *
  // 1800 / 8 = 675,000,000 bytes; the product before the division passes 32 bits, hence the ull
  // constants.
  rs.mpeg_size = (1'000'000ull + 1'000'000ull * (2 - rs.quality)) * rs.seconds / 8u;
  return rs;
}

// Makes the recording rule for a group of shows, with title, channel and sizes taken from one
// pattern show. The stored count must equal the number of shows that main then appends for this
// rule.
guide_channel make_rule(generator& g, std::uint32_t stored, const show_record& pattern) {
  // Indexed by type, which runs from 1 to 4; the empty entry 0 keeps the numbers aligned.
  static const char* const kinds[] = {"", "Every ", "Anything on ", "Once: ", "Zone: "};
  const std::uint32_t type = 1 + g.below(4);
  const char* const title = pattern.program.fixed_program_record.text;
  // The title is read back from the packed text at its offset, so it has to end in a zero byte
  // there.
  const std::size_t title_at = pattern.program.fixed_program_record.text_offset[0];
  guide_channel gc =
      make_guide_channel(type, stored, std::string(kinds[type]) + (title + title_at), pattern);
  gc.quality = g.below(3);
  // Room for one show more than is stored, so a rule with no shows still has space.
  gc.space_allocated = pattern.mpeg_size * (stored + 1);
  gc.keep = 1 + g.below(20);
  gc.days_of_week = static_cast<std::uint8_t>(1 + g.below(127));
  gc.after_padding = static_cast<std::uint8_t>(g.below(10));
  gc.before_padding = static_cast<std::uint8_t>(g.below(5));
  gc.flags = static_cast<std::uint8_t>(g.below(8));
  gc.category = g.next() & 0x0001007F;
  gc.channel_id = pattern.channel_id;
  gc.unknown1 = pattern.channel_id;
  // The paddings are minutes: a 30-minute pattern with 4 before and 9 after reserves 1800 + 60 *
  // 13 = 2580 seconds.
  gc.seconds_reserved = pattern.seconds + 60u * (gc.before_padding + gc.after_padding);
  // Other types keep the theme that make_guide_channel gave them.
  if (type == 2) {
    gc.theme = make_theme_record(1u + g.below(63), 30 + 30 * g.below(4),
                                 std::string(g.pick(k_keywords)) + " " + g.pick(k_keywords));
    gc.theme.kelmot_id = g.below(10000);
  }
  return gc;
}

}  // namespace

// Draws the stations, then all shows, then the rules, from one generator; changing that order
// changes the output. Returns 2 for bad arguments and 1 when the write fails.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: make_big_snapshot OUTPUT [SHOWS]\n", stderr);
    return 2;
  }
  std::uint32_t total = k_default_shows;
  if (argc == 3) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(argv[2], &end, 10);
    // An empty argument parses to 0 and is refused by the zero test, "12x" by the leftover x, and
    // "-5" because strtoul wraps it to a huge value.
    if (*end != '\0' || value == 0 || value > 5'000'000) {
      std::fprintf(stderr, "make_big_snapshot: SHOWS must be a number from 1 to 5000000: %s\n",
                   argv[2]);
      return 2;
    }
    total = static_cast<std::uint32_t>(value);
  }

  generator g{k_seed};
  const std::vector<station> stations = make_stations(g);
  // Rounds up, so even one show gets a rule and below(num_channels) has no zero modulus; 301 shows
  // give 2 rules.
  const std::uint32_t num_channels = (total + k_shows_per_channel - 1) / k_shows_per_channel;

  // Every show belongs to a rule chosen at random; the show section then
  // holds each rule's shows in rule order.
  std::vector<std::vector<show_record>> by_rule(num_channels);
  for (std::uint32_t j = 0; j < total; ++j) {
    const std::uint32_t rule = g.below(num_channels);
    const station& s = stations[rule % stations.size()];
    // A half-hour slot within 14 days plus up to 23 hours by rule, so the latest start is
    // 1,290,600 seconds after the guide start, just under 15 days.
    const std::uint32_t start = k_guide_start + 1800 * g.below(14 * 48) + k_hour * (rule % 24);
    by_rule[rule].push_back(make_show(g, s, rule % 400, start));
  }

  snapshot_source source;
  source.header = make_header(num_channels, 1);
  source.groups = make_group_data({{0, "Movies"},
                                   {1, "News"},
                                   {2, "Sports"},
                                   {3, "Children"},
                                   {4, "Documentary"},
                                   {5, "Science & Nature"},
                                   {6, "Drama"}});
  source.shows.reserve(total);
  for (std::uint32_t rule = 0; rule < num_channels; ++rule) {
    const station& s = stations[rule % stations.size()];
    // A rule that drew no shows still needs a pattern, so one is made up for it; that show is not
    // added to the show section, and the rule's stored count is 0.
    const show_record pattern =
        by_rule[rule].empty() ? make_show(g, s, rule % 400, k_guide_start) : by_rule[rule][0];
    source.channels.push_back(
        make_rule(g, static_cast<std::uint32_t>(by_rule[rule].size()), pattern));
    for (const show_record& rs : by_rule[rule]) source.shows.push_back(rs);
    // The shows now live in source.shows, so the rule's own copy is given up here to keep both
    // full sets from being held at once; clear alone would keep the capacity.
    by_rule[rule].clear();
    by_rule[rule].shrink_to_fit();
  }

  return write_snapshot_file("make_big_snapshot", argv[1], build_snapshot(source)) ? 0 : 1;
}
