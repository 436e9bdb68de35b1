/*
 * Converts between system-clock instants and fixed-width UTC text; no local time zone is involved.
 * Formatting splits the instant into whole seconds and a millisecond remainder, then breaks the
 * seconds into calendar fields. Parsing checks the layout first and the ranges second, and builds
 * an instant only when both hold.
 */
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
  // Division truncates toward zero: -1 ms gives 0 s and -1 ms, which becomes -1 s and 999 ms,
  // printed as 1969-12-31T23:59:59.999Z.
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

std::optional<std::chrono::system_clock::time_point> parse_utc_iso8601(std::string_view text) {
  using namespace std::chrono;
  const std::string s(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0, used = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6 || used != 19)
    return std::nullopt;
  std::size_t at = 19;
  if (at < s.size() && s[at] == '.') {
    if (s.size() < at + 4 || std::sscanf(s.c_str() + at + 1, "%3d", &ms) != 1) return std::nullopt;
    // %3d also accepts fewer digits: in ".12Z" it reads 12, and this loop then rejects the Z.
    for (std::size_t i = at + 1; i < at + 4; ++i)
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
    at += 4;
  }
  if (at + 1 != s.size() || s[at] != 'Z') return std::nullopt;
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Also turns away 30 February and a leap second's 60.
  if (!date.ok() || h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 || sec < 0) return std::nullopt;
  return time_point_cast<system_clock::duration>(sys_days{date} + hours{h} + minutes{mi} + seconds{sec} +
                                                 milliseconds{ms});
}

}  // namespace qv
