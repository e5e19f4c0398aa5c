/*
 * Checks the listing byte for byte. Most tests hand listing_of a function that drives a
 * dump_writer, then compare the returned text with literal lines or with lines built by snprintf
 * and strftime. The failure tests instead build an output_buffer and a text_writer over a sink
 * that refuses bytes, because the printing calls return nothing and an error shows up only in
 * flush. Time tests change TZ for the whole process, so a value must be printed while its
 * ScopedTimeZone is still alive.
 */
#include "guidedump/core/text_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "common/byte_sink.h"
#include "guidedump/cli/system_local_time.h"
#include "guidedump/core/output_buffer.h"
#include "guidedump/testing/listing_testing.h"

namespace guidedump {

namespace {

// Sets TZ for one scope and restores the previous setting.
class ScopedTimeZone {
 public:
  // The old value is copied before setenv, which may invalidate the pointer that getenv returned.
  // tzset makes the C library read the new TZ at once; localtime_r is not required to do so
  // itself.
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Each scope puts back what it found, so scopes may follow one another or nest. The second tzset
  // is needed for later conversions to leave the scope's zone.
  ~ScopedTimeZone() {
    if (had_old_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Tells a TZ that was not set from one set to an empty string, which old_ alone could not.
  bool had_old_ = false;
  std::string old_;
};

// The values are single bits, so the table serves both enumerations and flags. The row with a null
// name ends it. No row equals 3: as an enumeration 3 has no name, as flags it is Red and Green.
const named_value k_colours[] = {{1, "Red"}, {2, "Green"}, {4, "Blue"}, {0xFFFFFFFF, nullptr}};

TEST(TextWriter, BlocksIndentTwoSpacesPerLevel) {
  const std::string out = listing_of([&](dump_writer& w) {
    w.open_block({nullptr, "File"});
    w.open_block({nullptr, "Snapshot"});
    w.open_block({nullptr, "Group Data"});
    w.u32({nullptr, "Struct Size"}, 776);
    w.close_block();
    // Printed after the inner block has closed, so it must stand at four columns again, not six.
    w.u8({nullptr, "After"}, 1);
    w.close_block();
    w.close_block();
  });
  EXPECT_EQ(out,
            "File {\n"
            "  Snapshot {\n"
            "    Group Data {\n"
            "      Struct Size             \t0x00000308          776\n"
            "    }\n"
            "    After                   \t      0x01            1\n"
            "  }\n"
            "}\n");
}

// Sixteen levels of two spaces make 32 columns. The writer still has to count all 20 blocks: if
// the count stopped at sixteen, the closing braces would reach the margin four blocks too early.
TEST(TextWriter, IndentStopsAtSixteenBlocksAndComesBack) {
  const std::string out = listing_of([&](dump_writer& w) {
    for (int i = 0; i < 20; ++i) w.open_block({nullptr, "B"});
    w.u8({nullptr, "Deep"}, 0);
    for (int i = 0; i < 20; ++i) w.close_block();
    w.close_block();  // unmatched: stays at the left margin
    w.u8({nullptr, "Top"}, 0);
  });
  const std::string deep =
      std::string(32, ' ') + "Deep                    \t      0x00            0\n";
  EXPECT_NE(out.find(deep), std::string::npos);
  // Block n opens at 2 * (n - 1) columns, so the 17th stands at 32. The 18th would stand at 34
  // without the limit; two neighbouring lines at exactly 32 show that it holds.
  EXPECT_NE(out.find(std::string(32, ' ') + "B {\n" + std::string(32, ' ') + "B {\n"),
            std::string::npos);
  // Label padding and number columns are all shorter than 33 spaces, so a run that long could come
  // only from an indent past the limit.
  EXPECT_EQ(out.find(std::string(33, ' ')), std::string::npos);
  // The first brace closes the 19th block, back at one level; the second closes the 20th at the
  // margin, and the third belongs to the unmatched close.
  const std::string tail = "  }\n}\n}\nTop                     \t      0x00            0\n";
  // Must stop the test here: with a shorter out the subtraction below would wrap round and substr
  // would throw.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// The hexadecimal part fills ten columns at each width up to 32 bits: six spaces and 0xff, four
// and 0xffff, or 0x with eight digits. The decimal column therefore lines up between u8, u16 and
// u32.
TEST(TextWriter, IntegerLineForms) {
  struct {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*print)(dump_writer& w);
    const char* line;
  } const cases[] = {
      {"u32 776",
       [](dump_writer& w) {
         w.u32({nullptr, "Struct Size"}, 776);
       },
       "Struct Size             \t0x00000308          776\n"},
      {"u32 0",
       [](dump_writer& w) {
         w.u32({nullptr, "V"}, 0);
       },
       "V                       \t0x00000000            0\n"},
      {"u32 0x80000000 short form",
       [](dump_writer& w) {
         // The last value with two columns; the third begins one above it.
         w.u32({nullptr, "V"}, 0x80000000u);
       },
       "V                       \t0x80000000   2147483648\n"},
      {"u32 0x80000001 third column",
       [](dump_writer& w) {
         // The third column is the value less 0x80000000, here 1. For 0xFFFFFFFF it is 4294967295
         // - 2147483648 = 2147483647.
         w.u32({nullptr, "V"}, 0x80000001u);
       },
       "V                       \t0x80000001   2147483649             1\n"},
      {"u32 0xFFFFFFFF",
       [](dump_writer& w) {
         w.u32({nullptr, "V"}, 0xFFFFFFFFu);
       },
       "V                       \t0xffffffff   4294967295    2147483647\n"},
      {"u8 low byte only",
       [](dump_writer& w) {
         // The argument is 32 bits wide, but only the low byte may be printed: 0x1FF gives 0xff,
         // 255.
         w.u8({nullptr, "V"}, 0x1FF);
       },
       "V                       \t      0xff          255\n"},
      {"u8 0",
       [](dump_writer& w) {
         w.u8({nullptr, "V"}, 0);
       },
       "V                       \t      0x00            0\n"},
      {"u16 low half only",
       [](dump_writer& w) {
         // The top digit is dropped: 0x12345 becomes 0x2345, which is 9029.
         w.u16({nullptr, "V"}, 0x12345);
       },
       "V                       \t    0x2345         9029\n"},
      {"u16 0xFFFF",
       [](dump_writer& w) {
         w.u16({nullptr, "V"}, 0xFFFF);
       },
       "V                       \t    0xffff        65535\n"},
      {"u64 2^32",
       [](dump_writer& w) {
         // The smallest value that needs more than 32 bits. The 64-bit form has sixteen digits and
         // a decimal column of 24.
         w.u64({nullptr, "V"}, 4294967296ull);
       },
       "V                       \t0x0000000100000000               4294967296\n"},
      {"u64 max",
       [](dump_writer& w) {
         w.u64({nullptr, "V"}, ~0ull);
       },
       "V                       \t0xffffffffffffffff     18446744073709551615\n"},
      {"u64 0",
       [](dump_writer& w) {
         w.u64({nullptr, "V"}, 0);
       },
       "V                       \t0x0000000000000000                        0\n"},
      {"label of 24 characters",
       [](dump_writer& w) {
         // Exactly fills the label column, so the tab follows with no padding.
         w.u32({nullptr, "abcdefghijklmnopqrstuvwx"}, 1);
       },
       "abcdefghijklmnopqrstuvwx\t0x00000001            1\n"},
      {"longer label printed whole",
       [](dump_writer& w) {
         // A label past 24 columns is not cut; the tab and the value move to the right instead.
         w.u32({nullptr, "abcdefghijklmnopqrstuvwxyz0123"}, 1);
       },
       "abcdefghijklmnopqrstuvwxyz0123\t0x00000001            1\n"},
      {"empty label",
       [](dump_writer& w) {
         // An empty label still prints its line, padded with 24 spaces. Only a null label
         // suppresses the line.
         w.u8({nullptr, ""}, 7);
       },
       "                        \t      0x07            7\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listing_of(c.print), c.line);
  }
}

// The hand-made numbers agree with the printf forms of the listing.
TEST(TextWriter, NumbersAgreeWithPrintfForms) {
  std::string expected;
  // A fixed start makes each run check the same values. It must not be zero, since the shifts and
  // xors below would then give zero for ever.
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  char line[256];
  const std::string out = listing_of([&](dump_writer& w) {
    for (int i = 0; i < 2000; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      // Every third value is shifted down so that short numbers occur too; at i = 63 only one bit
      // is left. i % 64 keeps the shift below the width of the type, where it is defined.
      const std::uint64_t v64 = i % 3 == 0 ? x >> (i % 64) : x;
      const auto v = static_cast<std::uint32_t>(i % 2 == 0 ? v64 : v64 >> (i % 32));
      w.u8({nullptr, "u8"}, v);
      // The writer gets v whole, while snprintf gets it masked, so the comparison also covers the
      // dropping of the high bits.
      std::snprintf(line, sizeof line, "%s%-24s\t      0x%02x %12u\n", "", "u8", v & 0xFF,
                    v & 0xFF);
      expected += line;
      w.u16({nullptr, "u16"}, v);
      std::snprintf(line, sizeof line, "%s%-24s\t    0x%04x %12u\n", "", "u16", v & 0xFFFF,
                    v & 0xFFFF);
      expected += line;
      w.u32({nullptr, "u32"}, v);
      if (v <= 0x80000000u) {
        std::snprintf(line, sizeof line, "%s%-24s\t0x%08lx %12lu\n", "", "u32",
                      static_cast<unsigned long>(v), static_cast<unsigned long>(v));
      } else {
        std::snprintf(line, sizeof line, "%s%-24s\t0x%08lx %12lu  %12lu\n", "", "u32",
                      static_cast<unsigned long>(v), static_cast<unsigned long>(v),
                      static_cast<unsigned long>(v - 0x80000000u));
      }
      expected += line;
      w.u64({nullptr, "u64"}, v64);
      std::snprintf(line, sizeof line, "%s%-24s\t0x%016llx %24llu\n", "", "u64",
                    static_cast<unsigned long long>(v64), static_cast<unsigned long long>(v64));
      expected += line;
      w.enumeration({nullptr, "enum"}, v, enumeration_table(k_colours));
      // Assumes that no row matches; the line is written over below when v is 1, 2 or 4.
      std::snprintf(line, sizeof line, "%s%-24s\t%lu Unrecognized item\n", "", "enum",
                    static_cast<unsigned long>(v));
      if (v >= 1 && v <= 4 && v != 3) {
        std::snprintf(line, sizeof line, "%s%-24s\t%lu %s\n", "", "enum",
                      static_cast<unsigned long>(v),
                      v == 1   ? "Red"
                      : v == 2 ? "Green"
                               : "Blue");
      }
      expected += line;
      // Clearing the three low bits leaves nothing for k_colours to name, so the expected line is
      // the value and its remainder alone. For v = 0x1F both are 18.
      w.flags({nullptr, "flags"}, v & ~7u, k_colours);
      std::snprintf(line, sizeof line, "%s%-24s\t%-8lx     ", "", "flags",
                    static_cast<unsigned long>(v & ~7u));
      expected += line;
      // Values below 8 become 0 here, and zero prints no remainder, only the padded column.
      if ((v & ~7u) != 0) {
        std::snprintf(line, sizeof line, "& %02lx", static_cast<unsigned long>(v & ~7u));
        expected += line;
      }
      expected += "\n";
    }
  });
  EXPECT_EQ(out, expected);
}

// A value printed with a table of names, and the line that it gives.
struct table_case {
  const char* name;
  std::uint32_t value;
  // May be null, which stands for a field without names.
  const named_value* table;
  const char* line;
};

// Each row that shares a bit with what is left of the value prints its name and takes its bits
// away. Names are joined by "; ", and bits that no row took follow as "& " with at least two
// hexadecimal digits. So 9 gives Red for bit 1 and leaves "& 08".
TEST(TextWriter, FlagsForms) {
  // One common bit is enough to match: 1 & 3 is not zero. The row then clears both its bits, so no
  // remainder is printed.
  const named_value multi_bit[] = {{3, "X"}, {0xFFFFFFFF, nullptr}};
  // A value and 0 have no bit in common, so a row of 0 cannot match as a flag.
  const named_value zero_row[] = {{0, "Never"}, {1, "One"}, {0xFFFFFFFF, nullptr}};
  // For 6, the row of 3 matches through bit 2 and takes it, the row of 2 then finds nothing, and
  // bit 4 gives Third.
  const named_value shared[] = {{3, "First"}, {2, "Second"}, {4, "Third"}, {0xFFFFFFFF, nullptr}};
  const named_value empty[] = {{0xFFFFFFFF, nullptr}};
  const table_case cases[] = {
      {"zero", 0, k_colours, "F                       \t0            \n"},
      {"two names", 6, k_colours, "F                       \t6            Green; Blue\n"},
      {"all names", 7, k_colours, "F                       \t7            Red; Green; Blue\n"},
      {"name then remainder", 9, k_colours, "F                       \t9            Red& 08\n"},
      {"remainder only", 0x100, k_colours, "F                       \t100          & 100\n"},
      {"eight hex digits", 0xFFFFFFF8u, k_colours,
       "F                       \tfffffff8     & fffffff8\n"},
      {"every bit", 0xFFFFFFFFu, k_colours,
       "F                       \tffffffff     Red; Green; Blue& fffffff8\n"},
      {"multi-bit row takes all its bits", 1, multi_bit,
       "F                       \t1            X\n"},
      {"zero row never matches", 1, zero_row, "F                       \t1            One\n"},
      {"earlier row wins a shared bit", 6, shared,
       "F                       \t6            First; Third\n"},
      {"empty table", 5, empty, "F                       \t5            & 05\n"},
      {"no table", 5, nullptr, "F                       \t5            & 05\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listing_of([&](dump_writer& w) {
                w.flags({nullptr, "F"}, c.value, c.table);
              }),
              c.line);
  }
}

// An enumeration compares the whole value, so 3 is not Red and Green but has no name. The end
// row's own value, 0xFFFFFFFF, must also come out as unrecognized, since that row's name is null.
TEST(TextWriter, EnumForms) {
  const named_value equal_rows[] = {{5, "Five"}, {5, "Again"}, {0xFFFFFFFF, nullptr}};
  const table_case cases[] = {
      {"named", 2, k_colours, "E                       \t2 Green\n"},
      {"unnamed", 3, k_colours, "E                       \t3 Unrecognized item\n"},
      {"end row never compared", 0xFFFFFFFFu, k_colours,
       "E                       \t4294967295 Unrecognized item\n"},
      {"first of equal rows", 5, equal_rows, "E                       \t5 Five\n"},
      {"no table", 0, nullptr, "E                       \t0 Unrecognized item\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listing_of([&](dump_writer& w) {
                w.enumeration({nullptr, "E"}, c.value, enumeration_table(c.table));
              }),
              c.line);
  }
}

// The names come from the first equal row whatever the order of the
// lookups: values below and above 256, several tables in turn, a value
// that only a later duplicate row or no row has.
TEST(TextWriter, EnumerationNamesComeFromTheFirstEqualRowOfEachTable) {
  const named_value first[] = {
      {7, "Seven"}, {300, "Big"}, {7, "Later seven"}, {2, "Two"}, {0xFFFFFFFF, nullptr}};
  // Shares 7 and 2 with the first table under other names, so a name remembered without regard to
  // its table would show up in the output.
  const named_value second[] = {{2, "Deux"}, {7, "Sept"}, {0xFFFFFFFF, nullptr}};
  const enumeration_table first_table(first);
  const enumeration_table second_table(second);
  const std::string out = listing_of([&](dump_writer& w) {
    // The second round repeats the same lookups; anything kept from the first must not change a
    // line.
    for (int round = 0; round < 2; ++round) {
      w.enumeration({nullptr, "A"}, 7, first_table);
      w.enumeration({nullptr, "B"}, 7, second_table);
      w.enumeration({nullptr, "C"}, 300, first_table);
      w.enumeration({nullptr, "D"}, 2, first_table);
      w.enumeration({nullptr, "E"}, 3, second_table);
      w.enumeration({nullptr, "F"}, 0xFFFFFFFF, first_table);
    }
  });
  const std::string round =
      "A                       \t7 Seven\n"
      "B                       \t7 Sept\n"
      "C                       \t300 Big\n"
      "D                       \t2 Two\n"
      "E                       \t3 Unrecognized item\n"
      "F                       \t4294967295 Unrecognized item\n";
  EXPECT_EQ(out, round + round);
}

TEST(TextWriter, StringForms) {
  // With no zero byte in the array, the size alone must stop the reading.
  const char field[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};  // no NUL
  // The zero byte ends the text before the size does, so X, Y and Z must not appear.
  const char early[8] = {'N', 'e', 'w', 's', 0, 'X', 'Y', 'Z'};
  const std::string out = listing_of([&](dump_writer& w) {
    w.text({nullptr, "Plain"}, "News", 4);
    w.text({nullptr, "Empty"}, "", 0);
    w.text({nullptr, "Full field"}, field, sizeof field);
    w.text({nullptr, "Short field"}, early, sizeof early);
    w.text({nullptr, "Part of field"}, field, 3);
    w.text({nullptr, "Size zero"}, field, 0);
    // A null pointer prints like an empty text even though the size is 8; the line itself stays.
    w.text({nullptr, "Null"}, nullptr, 8);
  });
  EXPECT_EQ(out,
            "Plain                   \tNews\n"
            "Empty                   \t\n"
            "Full field              \tABCDEFGH\n"
            "Short field             \tNews\n"
            "Part of field           \tABC\n"
            "Size zero               \t\n"
            "Null                    \t\n");
}

// Lines longer than the writer's buffer, and many lines across its chunks.
TEST(TextWriter, LongTextsAndManyLinesArriveWhole) {
  const std::string long_label(100000, 'L');
  const std::string long_text(200000, 't');
  std::string expected;
  // The lambda fills expected while it prints, so expected is complete only once listing_of has
  // returned.
  const std::string out = listing_of([&](dump_writer& w) {
    w.open_block({nullptr, "Outer"});
    expected += "Outer {\n";
    for (int i = 0; i < 5000; ++i) {
      w.u16({nullptr, "Line"}, static_cast<std::uint32_t>(i));
      char line[64];
      std::snprintf(line, sizeof line, "  %-24s\t    0x%04x %12u\n", "Line", i, i);
      expected += line;
      // The long lines come in the middle, so ordinary lines of 51 bytes are checked both before
      // and after them.
      if (i == 2500) {
        w.text({nullptr, "Text"}, long_text.c_str(), long_text.size());
        expected += "  Text                    \t" + long_text + "\n";
        w.u32({nullptr, long_label.c_str()}, 1);
        expected += "  " + long_label + "\t0x00000001            1\n";
        w.flags({nullptr, long_label.c_str()}, 3, k_colours);
        expected += "  " + long_label + "\t3            Red; Green\n";
      }
    }
    w.close_block();
    expected += "}\n";
  });
  EXPECT_EQ(out, expected);
}

TEST(TextWriter, TimeInUtc) {
  ScopedTimeZone zone("UTC");
  const std::string out = listing_of([&](dump_writer& w) {
    w.time({nullptr, "Zero"}, 0);
    w.time({nullptr, "Last signed"}, 0x7FFFFFFF);
    // One second after the largest signed 32-bit value. The time is unsigned and has to run on in
    // 2038; read as signed it would fall in 1901.
    w.time({nullptr, "After 2038"}, 0x80000000u);
    w.time({nullptr, "Last"}, 0xFFFFFFFFu);
  });
  EXPECT_EQ(out,
            "Zero                    \t         0             1970-01-01 00:00:00\n"
            "Last signed             \t2147483647             2038-01-19 03:14:07\n"
            "After 2038              \t2147483648             2038-01-19 03:14:08\n"
            "Last                    \t4294967295             2106-02-07 06:28:15\n");
}

TEST(TextWriter, TimeFollowsTheTimeZone) {
  const std::string out = listing_of([&](dump_writer& w) {
    {
      // In a POSIX zone string, EST5 lies five hours behind UTC, with daylight time from the
      // second Sunday of March to the first Sunday of November. The July value is thus four hours
      // behind and the November one five.
      ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
      w.time({nullptr, "Winter"}, 0);
      w.time({nullptr, "Summer"}, 1690000000);
      w.time({nullptr, "November"}, 1700000000);
    }
    {
      // POSIX counts offsets westward, so the minus sign means 5:30 ahead of UTC.
      ScopedTimeZone zone("IST-5:30");
      w.time({nullptr, "East"}, 0);
      // The local time lies beyond 32 bits of seconds; an offset added in 32 bits would wrap to
      // 1970.
      w.time({nullptr, "Wrapped"}, 0xFFFFFFFFu);
    }
    // Both scopes have ended, so this line expects the zone in force before the test to show UTC.
    w.time({nullptr, "Restored"}, 0);
  });
  EXPECT_EQ(out,
            "Winter                  \t         0             1969-12-31 19:00:00\n"
            "Summer                  \t1690000000             2023-07-22 00:26:40\n"
            "November                \t1700000000             2023-11-14 17:13:20\n"
            "East                    \t         0             1970-01-01 05:30:00\n"
            "Wrapped                 \t4294967295             2106-02-07 11:58:15\n"
            "Restored                \t         0             1970-01-01 00:00:00\n");
}

// The hand-made dates agree with localtime_r and strftime.
TEST(TextWriter, TimeAgreesWithStrftime) {
  ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  std::string expected;
  const std::string out = listing_of([&](dump_writer& w) {
    // The counter has 64 bits because a 32-bit one could never exceed the limit and end the loop.
    // The step is 97 days and 3504 seconds, so the 513 values move through the clock as well as
    // the calendar, in both standard and daylight time.
    for (std::uint64_t v = 0; v <= 0xFFFFFFFFu; v += 86399 * 97 + 3601) {
      const auto value = static_cast<std::uint32_t>(v);
      w.time({nullptr, "T"}, value);
      const auto t = static_cast<std::time_t>(value);
      std::tm tm{};
      if (localtime_r(&t, &tm) == nullptr) ADD_FAILURE() << value;
      char date[32];
      std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
      char line[96];
      std::snprintf(line, sizeof line, "%s%-24s\t%10lu             %s\n", "", "T",
                    static_cast<unsigned long>(value), date);
      expected += line;
    }
  });
  EXPECT_EQ(out, expected);
}

// A byte sink that takes its first room bytes, then fails as a full disk does.
class full_sink final : public orvane::byte_sink {
 public:
  explicit full_sink(std::size_t room = 0) : room_(room) {}
  using byte_sink::write;
  // A write that does not fit is refused whole and leaves room_ as it was, so a smaller one later
  // could succeed. Refused calls are counted too, which lets the tests see whether the buffer
  // tries again after an error.
  int write(std::string_view bytes) override {
    ++writes;
    if (bytes.size() > room_) return ENOSPC;
    room_ -= bytes.size();
    return 0;
  }
  int writes = 0;

 private:
  std::size_t room_;
};

TEST(TextWriter, FailedWriteIsReported) {
  full_sink full;
  output_buffer out(full);
  text_writer w(out, system_local_time);
  w.open_block({nullptr, "Block"});
  w.u32({nullptr, "Value"}, 1);
  w.close_block();
  EXPECT_EQ(w.flush(), ENOSPC);
  // The error is remembered: the second flush returns it without calling the sink, as the count of
  // one below confirms.
  EXPECT_EQ(w.flush(), ENOSPC);  // stays failed
  EXPECT_EQ(full.writes, 1);
}

TEST(TextWriter, FailureInAnEarlyChunkIsReported) {
  // The 10000 lines have 49 bytes each, 490000 in all. A count of one write means that the first
  // chunk was already larger than 1000 bytes and was refused.
  full_sink full(1000);
  output_buffer out(full);
  text_writer w(out, system_local_time);
  for (int i = 0; i < 10000; ++i) w.u32({nullptr, "Value"}, static_cast<std::uint32_t>(i));
  EXPECT_EQ(w.flush(), ENOSPC);
  EXPECT_EQ(full.writes, 1);  // nothing is written after the first failure
}

TEST(TextWriter, FailedSinkLosesItsBytesAndANewBufferStartsClean) {
  {
    full_sink full;
    output_buffer out(full);
    text_writer w(out, system_local_time);
    // Passes even with no room, since there are no bytes to refuse.
    EXPECT_EQ(w.flush(), 0);  // nothing written, nothing lost
    w.u8({nullptr, "Lost"}, 1);
    EXPECT_EQ(w.flush(), ENOSPC);
  }
  orvane::memory_sink kept;
  // A second buffer over another sink must carry over neither the earlier error nor the lost line.
  output_buffer out(kept);
  text_writer w(out, system_local_time);
  w.u8({nullptr, "Kept"}, 2);
  EXPECT_EQ(w.flush(), 0);
  EXPECT_EQ(kept.bytes(), "Kept                    \t      0x02            2\n");
}

// Fields without a label have no line, blocks and lists without one no
// lines of their own, and absent records nothing: the listing is what the
// labelled operations alone print.
TEST(TextWriter, UnlabelledFieldsAndAbsentRecordsPrintNothing) {
  const std::string out = listing_of([&](dump_writer& w) {
    w.open_block({"outer", "Outer"});
    w.u32({"hidden", nullptr}, 7);
    // The list and the block inside it have no label, so they print no brace and add no indent:
    // Inner stands at two columns. Their closing calls are still needed, because the writer
    // remembers for each open block whether to print a closing line.
    w.open_list({"list", nullptr});
    w.open_block({nullptr, nullptr});
    w.u8({"inner", "Inner"}, 1);
    w.close_block();
    w.close_list();
    w.absent({"channel", nullptr});
    w.text({"name", nullptr}, "x", 1);
    w.enumeration({"kind", nullptr}, 1, enumeration_table(k_colours));
    w.flags({"bits", nullptr}, 1, k_colours);
    w.time({"when", nullptr}, 0);
    w.u64({"size", nullptr}, 1);
    // Back at the same two columns, which shows that the unlabelled closes did not reduce the
    // indent of Outer.
    w.u16({"tuning", "Tuning"}, 2);
    w.close_block();
  });
  EXPECT_EQ(out,
            "Outer {\n"
            "  Inner                   \t      0x01            1\n"
            "  Tuning                  \t    0x0002            2\n"
            "}\n");
}

// A field with its form prints exactly what its names print when they are
// measured as the dump runs: for labels short of the column, at it, past it
// and too long for a form, at depths up to and past the last indent.
TEST(TextWriter, FieldFormsPrintWhatTheirNamesPrint) {
  // One short name and one of 39 characters, so enumeration and flag lines are compared on both
  // sides of thirty-two bytes.
  static constexpr named_value k_long_names[] = {
      {1, "Red"}, {2, "a name longer than the thirty-two bytes"}, {0xFFFFFFFF, nullptr}};
  const enumeration_table long_names(k_long_names);
  const dump_field k_fields[] = {
      field<"k", "">,
      field<"k", "A">,
      field<"k", "abcdefghijklmnopqrstuvw">,
      field<"k", "abcdefghijklmnopqrstuvwx">,
      field<"k", "abcdefghijklmnopqrstuvwxy">,
      field<"k", "abcdefghijklmnopqrstuvwxyz01">,
      field<"k", "abcdefghijklmnopqrstuvwxyz012">,
      field<"k", "abcdefghijklmnopqrstuvwxyz0123">,
      field<"k", "abcdefghijklmnopqrstuvwxyz01234">,
      field<"k", "abcdefghijklmnopqrstuvwxyz012345">,
      field<"k", "abcdefghijklmnopqrstuvwxyz0123456789">,
  };
  const std::string long_text(300, 'T');
  for (const dump_field& f : k_fields) {
    // The field's own block adds one level to the depth. At 15 it opens at 30 columns and its
    // values stand at 32, the last indent; at 16 it opens at 32 and its values stay there.
    for (const int depth : {0, 1, 15, 16, 17}) {
      SCOPED_TRACE(std::string(f.label) + " at depth " + std::to_string(depth));
      // Makes the same calls for whichever field it is given, so two results can differ only
      // through the field.
      const auto print = [&](const dump_field& g) {
        return listing_of([&](dump_writer& w) {
          for (int i = 0; i < depth; ++i) w.open_block(field<nullptr, "B">);
          w.open_block(g);
          w.u8(g, 0x1F);
          w.u16(g, 0xBEEF);
          w.u32(g, 7);
          w.u32(g, 0x80000001u);
          w.u64(g, ~0ull);
          w.time(g, 86400);
          w.text(g, "short", 5);
          w.text(g, long_text.data(), long_text.size());
          w.enumeration(g, 1, long_names);
          w.enumeration(g, 2, long_names);
          w.enumeration(g, 300, long_names);
          // 0x13 is 1, 2 and 16: both names are printed and "& 10" is left over.
          w.flags(g, 0x13, k_long_names);
          w.close_block();
          for (int i = 0; i < depth; ++i) w.close_block();
        });
      };
      // The second field is made from the key and label alone, so its label is measured at run
      // time. What the lines should look like is settled by the tests above; here the two ways
      // only have to agree.
      EXPECT_EQ(print(f), print({f.key, f.label}));
    }
  }
}

}  // namespace

}  // namespace guidedump
