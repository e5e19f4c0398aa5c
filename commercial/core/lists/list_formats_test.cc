#include "commercial/core/lists/list_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "commercial/core/lists/break_listing.h"
#include "common/byte_sink.h"

namespace commercial {

namespace {

bool is_markup_format(list_format format) {
  return format == list_format::videoredo || format == list_format::beyondtv;
}

// The names of the rows that claim the line, in the table's order.
std::vector<std::string_view> claimants(std::string_view line) {
  std::vector<std::string_view> names;
  for (const list_format_row& row : k_list_formats) {
    if (row.claims(line)) names.push_back(row.name);
  }
  return names;
}

// The names of the rows that must claim a first line of the format: its
// own, or both markup formats, which the root element tells apart.
std::vector<std::string_view> owners(list_format format) {
  std::vector<std::string_view> names;
  for (const list_format_row& row : k_list_formats) {
    if (row.format == format || (is_markup_format(format) && is_markup_format(row.format)))
      names.push_back(row.name);
  }
  return names;
}

// The first lines that lists of each format begin with, as the detectors,
// the media players and our own writers write them, and as people write
// them by hand.
struct first_lines {
  list_format format;
  std::vector<std::string_view> lines;
};

const first_lines k_first_lines[] = {
    {list_format::edl,
     {"120.52\t182.55\t0", "120.48 184.44 3", "00:10:00   00:10:30.5   0", "1:00:00 1:00:01 1",
      "0:02:00.12 0:03:07.10 3", "#3012 #4686 3", "#500 0:00:20 3", "0:00:10 #500 3",
      "0:00:10.12\t#500\t3", "10 #500", "-0.04\t0.04\t3", "3013\t4612", "99999999999999999999 1 3",
      "0:00:01 #99999999999999999999 3", "## breaks found", "##"}},
    {list_format::comskip,
     {"FILE PROCESSING COMPLETE   7623 FRAMES AT  2500",
      "FILE PROCESSING COMPLETE      3 FRAMES AT  2397", "FILE PROCESSING COMPLETE 9000 FRAMES",
      "-------------------", "-"}},
    {list_format::ffmetadata, {";FFMETADATA1"}},
    {list_format::videoredo,
     {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
      "<VideoReDoProject Version=\"3\">", "<Version>2"}},
    {list_format::beyondtv, {"<cutlist>", "<?xml version=\"1.0\"?>", "<!-- chapters -->"}},
    {list_format::vdr,
     {"0:02:00.12 start", "0:00:00.00 start", "0:02:00.12", "12:02:00", "0:02:00 Commercial start",
      "0:02:00.12\tend", "0:02:00.12 #", "0:02:00.12 #one", "0:02:00.12 start 3", "0:75:00 start"}},
    {list_format::chapters, {"CHAPTER01=00:00:00.000", "CHAPTER1=00:02:00.480", "CHAPTER100="}},
};

// Every row of the table has first lines of its own, each claimed by it
// and by no other row but its markup twin; so the order of the rows does
// not matter.
TEST(ListFormats, EachFormatsFirstLinesAreItsOwnAndNoOthers) {
  for (const list_format_row& row : k_list_formats) {
    SCOPED_TRACE(row.name);
    const first_lines* samples = nullptr;
    for (const first_lines& f : k_first_lines) {
      if (f.format == row.format) samples = &f;
    }
    ASSERT_NE(samples, nullptr) << "no first lines for the format";
    for (const std::string_view line : samples->lines) {
      SCOPED_TRACE(line);
      EXPECT_EQ(claimants(line), owners(row.format));
      EXPECT_EQ(recognise_list_format(line),
                owners(row.format).size() == 1 ? row.format : list_format::videoredo);
    }
  }
}

// What our own writers begin each listing with is recognised as the
// format the listing is named for.
TEST(ListFormats, EachListingsFirstLineIsItsOwnFormat) {
  for (const list_writer_row& row : k_list_writers) {
    SCOPED_TRACE(row.name);
    for (const frame_rate& rate : {frame_rate{25, 1}, frame_rate{30000, 1001}}) {
      orvane::memory_sink out;
      break_listing listing(row.format, out, rate);
      listing.add_run(-40000000, 40000000);
      listing.add_run(3600000000000, 3601000000000);
      ASSERT_EQ(listing.finish(3602000000000), 0);
      const std::string first = out.bytes().substr(0, out.bytes().find('\n'));
      SCOPED_TRACE(first);
      EXPECT_EQ(recognise_list_format(first), row.format);
    }
  }
}

TEST(ListFormats, LinesOfNoFormatAreClaimedByNone) {
  for (const std::string_view line :
       {"hello", "1", "10:00 start", "# mpv EDL v0", "#500 x 3", "1,5 2 3", "0:02:00. start",
        "CHAPTER01NAME=Commercial starts", "chapter01=00:00:00.000", ";FFMETADATA", ";FFMETADATA2",
        "[CHAPTER]", "START=0"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(claimants(line), std::vector<std::string_view>{});
    EXPECT_EQ(recognise_list_format(line), std::nullopt);
  }
}

TEST(ListFormats, NamesOfTheCommandLineAreTheTablesInItsOrder) {
  std::string names;
  for (std::size_t i = 0; i < k_list_formats.size(); ++i) {
    const list_format_row& row = k_list_formats[i];
    names += std::string(i == 0                           ? ""
                         : i + 1 == k_list_formats.size() ? " or "
                                                          : ", ") +
             std::string(row.name);
    list_format format = list_format::automatic;
    EXPECT_TRUE(parse_list_format(row.name, format));
    EXPECT_EQ(format, row.format);
  }
  EXPECT_EQ(names, k_list_format_names);
}

TEST(ListFormats, EdlTimeWordsAreEveryFormTheEdlReaderTakes) {
  for (const std::string_view word :
       {"10", "120.52", "-0.04", "10:30.5", "1:00:00", "0:00:10.12", "99999999999999999999", "#0",
        "#500", "#99999999999999999999"}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(is_edl_time_word(word));
  }
  for (const std::string_view word : {"", "#", "#-5", "#5.5", "# 5", "start", "1.", "1:75", "-"}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(is_edl_time_word(word));
  }
}

}  // namespace

}  // namespace commercial
