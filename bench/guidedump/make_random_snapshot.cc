// Writes a guide snapshot for the guidedump benchmark that differs from the
// large one in kind: 20 rules of 500 shows each, one station a rule, whose
// program flag bits are random (every flag line and bit-set name comes up)
// and whose shows mostly name one to four people, an episode and a
// description; 15% are movies. Its mix of lines is not the large
// snapshot's, so the two together show where the listing spends.
// Usage: make_random_snapshot OUTPUT
//
// The output is the same on every machine: values come from a fixed-seed
// generator of our own, not from the library's.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/guidedump/bench_generator.h"
#include "guidedump/core/records.h"
#include "guidedump/testing/snapshot_builder.h"

using namespace guidedump;

namespace {

// Together with the next constant this fixes the size at 20 * 500 = 10,000 shows.
constexpr std::uint32_t k_rules = 20;
constexpr std::uint32_t k_shows_per_rule = 500;
constexpr std::uint32_t k_guide_start = 1293840000;  // 2011-01-01 00:00:00 UTC

using bench::generator;

// The seed of this snapshot's values.
constexpr std::uint64_t k_seed = 0x2545F4914F6CDD1Dull;

const char* const k_first_names[] = {"Amara", "Boris", "Celine", "Dmitri", "Esme",   "Felix",
                                     "Gwen",  "Hiro",  "Isolde", "Jasper", "Kalani", "Leon",
                                     "Mira",  "Nadia", "Oren",   "Priya"};
const char* const k_last_names[] = {"Abbott", "Bianchi",  "Costa",  "Duval",   "Engstrom", "Fujita",
                                    "Garcia", "Horvath",  "Iqbal",  "Janssen", "Kowalski", "Larsen",
                                    "Moreau", "Nakamura", "Okafor", "Pereira"};
const char* const k_series[] = {"Coastline",   "The Workshop",   "Night Shift", "Market Street",
                                "Field Notes", "The Long Table", "Switchback",  "Quarter Past",
                                "Blue Hour",   "Northbound",     "The Commons", "Parallel Lines"};
const char* const k_episodes[] = {
    "The Crossing",  "Low Tide",    "Paper Trail",  "Overtime",    "Dead Reckoning",
    "Half Measures", "Small Hours", "Ground Truth", "Second Wind", "Point of No Return"};
const char* const k_movies[] = {"A Winter Crossing", "The Glass Orchard", "Redwood Falls",
                                "Signal and Noise",  "The Cartographer",  "Northern Lights"};
const char* const k_descriptions[] = {
    "A ferry captain weighs an offer that would end the island's only crossing.",
    "The crew races a storm to finish the roof before the wedding.",
    "An archivist finds a letter that rewrites the town's history.",
    "Two neighbours feud over a fence, then over everything else.",
    "A chef rebuilds her kitchen after the fire, one dish at a time.",
    "The night nurse notices a pattern no one else has seen."};
const char* const k_station_names[] = {"WAVE", "KRNT", "WBLU", "KFLD", "WNTH"};

// Joins one to four names with semicolons. The count is drawn once, before the loop, and is at
// least 1, so the list is not empty.
std::string people(generator& g) {
  std::string list;
  for (std::uint32_t n = 1 + g.below(4); n > 0; --n) {
    if (!list.empty()) list += ";";
    list += std::string(g.pick(k_first_names)) + " " + g.pick(k_last_names);
  }
  return list;
}

// Builds one show for the given station. The caller chooses start and minutes, as it needs the
// length to place the next show; everything else is drawn here.
show_record make_show(generator& g, const channel_record& station, std::uint32_t start,
                      std::uint16_t minutes) {
  const bool movie = g.chance(15);
  // The movie and parts bits are cleared from the random word and set again only by the draws
  // below, so they match the details filled in later. The other bits stay random.
  std::uint32_t flags = g.next() & ~(k_program_flag_movie | k_program_flag_parts);
  if (movie) flags |= k_program_flag_movie;
  // Drawn for shows that are not movies, so the two bits exclude each other and about 8.5% of
  // shows have parts.
  const bool parts = !movie && g.chance(10);
  if (parts) flags |= k_program_flag_parts;

  program_texts texts;
  texts.title = movie ? g.pick(k_movies) : g.pick(k_series);
  if (!movie && g.chance(85)) texts.episode = g.pick(k_episodes);
  if (g.chance(90)) texts.description = g.pick(k_descriptions);
  if (g.chance(85)) texts.actor = people(g);
  if (g.chance(20)) texts.guest = people(g);
  if (g.chance(30)) texts.producer = people(g);
  if (movie || g.chance(25)) texts.director = people(g);

  // Left zeroed when the show has no parts; otherwise part 1, 2 or 3 of 3.
  parts_info p{};
  if (parts) p = {static_cast<std::uint16_t>(1 + g.below(3)), 3};
  movie_info m{};
  if (movie) {
    // The last value takes 0 to 14 off the length. The shortest show main asks for is 30 minutes,
    // so it stays at 16 or more and the unsigned subtraction does not wrap.
    m = {static_cast<std::uint16_t>(1u << g.below(7)), static_cast<std::uint16_t>(5 * g.below(9)),
         static_cast<std::uint16_t>(1940 + g.below(70)),
         static_cast<std::uint16_t>(minutes - g.below(15))};
  }
  program_record prog =
      make_program_record(flags, start, station.headend_channel.tmsid, minutes, texts, p, m);
  prog.tuning = station.headend_channel.tuning;
  for (std::uint32_t k = 0; k < 1 + g.below(4); ++k)
    prog.fixed_program_record.genre[k] = static_cast<std::uint8_t>(1 + g.below(255));

  show_record rs = make_show_record(station, prog);
  // Lies 1 to 60 days before the start of the show.
  rs.channel_id = start - 86400 * (1 + g.below(60));
  rs.show_id = start;
  rs.input_source = g.below(4);
  rs.quality = g.below(3);
  rs.guaranteed = g.below(2);
  rs.flags = g.next() & 0x7;
  rs.ivs_status = g.below(11);
  rs.remote_guide_id = g.next();
  rs.download_id = g.next();
  rs.times_sent = g.below(4);
  rs.seconds = 60u * minutes;
  rs.gop_count = 2 * rs.seconds;
  rs.gop_highest_seen = rs.gop_count - 1;
  // Any position from 0 to gop_count - 1 is equally likely, give or take the small bias of the
  // modulus; gop_count is nonzero because minutes is.
  rs.gop_last_seen = g.below(rs.gop_count);
  rs.checkpointed = g.below(2);
  rs.intact = g.below(2);
  rs.upgrade_flag = g.below(2);
  rs.instance = 1 + g.below(5);
  rs.padding_before = static_cast<std::uint8_t>(g.below(5));
  rs.padding_after = static_cast<std::uint8_t>(g.below(10));
  rs.index_size = 32ull * rs.gop_count;
  // A 30-minute show of quality 0 takes 250,000 * 1800 = 450,000,000 bytes. Two hours at quality 2
  // take 5,400,000,000, more than 32 bits hold, so the product is made in 64 bits.
  rs.mpeg_size = 250'000ull * (1 + rs.quality) * rs.seconds;
  return rs;
}

}  // namespace

// Makes each rule in turn: its station, its 500 shows, then the rule record modelled on the first
// of them. One generator feeds everything, so an added draw changes all values after it. Returns 2
// for bad usage and 1 when the write fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_random_snapshot OUTPUT\n", stderr);
    return 2;
  }

  generator g{k_seed};
  snapshot_source source;
  source.header = make_header(k_rules, 1);
  source.groups = make_group_data(
      {{0, "Movies"}, {1, "Series"}, {2, "News"}, {3, "Sports"}, {4, "Documentary"}});
  for (std::uint32_t rule = 0; rule < k_rules; ++rule) {
    char name[16];
    // The rule number keeps names distinct when two rules pick the same word. Four letters and at
    // most two digits fit the buffer with room to spare.
    std::snprintf(name, sizeof name, "%s%u", g.pick(k_station_names), rule);
    channel_record station = make_channel_record(20000 + 11 * rule, name, "Regional Television",
                                                 "NY" + std::to_string(31000 + rule));
    // These fields are set once, before the shows are made, because every show of the rule is
    // built from this one record.
    station.headend_channel.tuning = static_cast<std::uint16_t>(4 + 2 * rule);
    station.headend_channel.service_tier = static_cast<std::uint8_t>(1 + g.below(5));
    station.guide_index = rule;

    // The first show starts on some half hour of the first day.
    std::uint32_t start = k_guide_start + 1800 * g.below(48);
    // An index rather than a reference, as the push_back calls below may move the shows in memory.
    const std::size_t first = source.shows.size();
    for (std::uint32_t j = 0; j < k_shows_per_rule; ++j) {
      // About 15% of shows last 120 minutes; the rest are split evenly between 30 and 60.
      const auto minutes = static_cast<std::uint16_t>(g.chance(15) ? 120 : 30 * (1 + g.below(2)));
      source.shows.push_back(make_show(g, station, start, minutes));
      // Shows follow one another without a gap, so start times, and the show_id values copied from
      // them, rise within a rule.
      start += 60u * minutes;
    }

    // A reference will do here: source.shows does not grow again until the next rule, when the
    // pattern is no longer used.
    const show_record& pattern = source.shows[first];
    guide_channel gc =
        make_guide_channel(1 + g.below(4), k_shows_per_rule, std::string("Every ") + name, pattern);
    gc.quality = g.below(3);
    // Room for 500 shows of the pattern's size, though the real sizes vary with length and
    // quality.
    gc.space_allocated = pattern.mpeg_size * k_shows_per_rule;
    gc.keep = 1 + g.below(10);
    // From 1 to 127, so at least one of the seven low bits is set.
    gc.days_of_week = static_cast<std::uint8_t>(1 + g.below(127));
    gc.flags = static_cast<std::uint8_t>(g.below(8));
    gc.category = g.next();
    gc.channel_id = pattern.channel_id;
    gc.seconds_reserved = pattern.seconds;
    // The type was drawn inside the call above, so it is read back from the record. Other types
    // keep the theme that make_guide_channel gave them.
    if (gc.channel_type == 2) gc.theme = make_theme_record(g.next() & 0x3f, 60, "travel cooking");
    source.channels.push_back(gc);
  }

  return write_snapshot_file("make_random_snapshot", argv[1], build_snapshot(source)) ? 0 : 1;
}
