#include "platform/desktop/utc_time.h"

#include <cstdio>
#include <ctime>

namespace qv {

std::string format_utc_iso8601(std::chrono::system_clock::time_point instant) {
  using namespace std::chrono;
  const auto ms_total = time_point_cast<milliseconds>(instant).time_since_epoch().count();
  // Floor division so that instants before 1970 still give a millisecond in 0..999.
  long long secs = ms_total / 1000;
  long long ms = ms_total % 1000;
  if (ms < 0) {
    ms += 1000;
    secs -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace qv
