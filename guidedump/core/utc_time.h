#pragma once
// Times of the JSON and XMLTV forms: seconds since 1970 UTC written as UTC,
// whatever the machine's time zone (the listing shows local time).

#include <cstdint>
#include <string>

namespace guidedump {

// "YYYY-MM-DDThh:mm:ssZ".
std::string utc_timestamp(std::uint64_t seconds);
// The same 20 characters written at p; returns their end.
char* put_utc_timestamp(char* p, std::uint64_t seconds);

// XMLTV's "YYYYMMDDhhmmss +0000".
std::string xmltv_timestamp(std::uint64_t seconds);

}  // namespace guidedump
