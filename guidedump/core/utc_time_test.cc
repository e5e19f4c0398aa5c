// UTC times of the JSON and XMLTV forms, across leap days and 2038.
#include "guidedump/core/utc_time.h"

#include <gtest/gtest.h>

namespace guidedump {

namespace {

// The cases sit on edges of the calendar arithmetic: 2147483647 and 2147483648 lie on either side
// of the signed 32-bit limit, and 951782400 is the leap day of 2000, a century year that has one
// because 400 divides it.
TEST(UtcTime, WritesUtcWhateverTheTimeZone) {
  const struct {
    // 64 bits wide because the last case, 4294967295 + 65535 * 60 = 4298899395, would wrap in 32;
    // append_programme forms its stop times by the same kind of sum.
    std::uint64_t seconds;
    const char* iso;
    const char* xmltv;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z", "19700101000000 +0000"},
      {951782400, "2000-02-29T00:00:00Z", "20000229000000 +0000"},
      {1110823200, "2005-03-14T18:00:00Z", "20050314180000 +0000"},
      {1110823200 + 59 * 60 + 59, "2005-03-14T18:59:59Z", "20050314185959 +0000"},
      {2147483647, "2038-01-19T03:14:07Z", "20380119031407 +0000"},
      {2147483648u, "2038-01-19T03:14:08Z", "20380119031408 +0000"},
      {4294967295u, "2106-02-07T06:28:15Z", "21060207062815 +0000"},
      {std::uint64_t{4294967295u} + 65535u * 60u, "2106-03-24T18:43:15Z", "21060324184315 +0000"},
  };
  for (const auto& c : cases) {
    // Both checks share one loop body, so the trace adds the seconds to a failure message to tell
    // which case broke.
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(utc_timestamp(c.seconds), c.iso);
    EXPECT_EQ(xmltv_timestamp(c.seconds), c.xmltv);
  }
}

}  // namespace

}  // namespace guidedump
