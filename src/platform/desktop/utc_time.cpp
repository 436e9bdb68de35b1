/*
 * Turns system_clock instants into UTC text with milliseconds and back. Neither direction consults
 * the local time zone, so the machine's settings do not change the result. The parser checks the
 * layout first, then the year, then the calendar and clock ranges, and builds an instant only when
 * all of them pass.
 */
#include "platform/desktop/utc_time.h"

#include <cstdio>
#include <ctime>

#include "text/fixed_digits.h"

namespace qv {

std::string format_utc_iso8601(std::chrono::system_clock::time_point instant) {
  using namespace std::chrono;
  const auto ms_total = time_point_cast<milliseconds>(instant).time_since_epoch().count();
  // Floor division so that instants before 1970 still give a millisecond in 0..999.
  long long secs = ms_total / 1000;
  long long ms = ms_total % 1000;
  // For -1 ms the division leaves secs 0 and ms -1; this makes them -1 and 999, printed as
  // 1969-12-31T23:59:59.999Z.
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

std::optional<std::chrono::system_clock::time_point> parse_utc_iso8601(std::string_view s) {
  using namespace std::chrono;
  std::int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  if (!ReadFixedDigits(s, 0, 4, y) || !CharAt(s, 4, '-') || !ReadFixedDigits(s, 5, 2, mo) || !CharAt(s, 7, '-') ||
      !ReadFixedDigits(s, 8, 2, d) || !CharAt(s, 10, 'T') || !ReadFixedDigits(s, 11, 2, h) || !CharAt(s, 13, ':') ||
      !ReadFixedDigits(s, 14, 2, mi) || !CharAt(s, 16, ':') || !ReadFixedDigits(s, 17, 2, sec))
    return std::nullopt;
  std::size_t end = 19;
  if (CharAt(s, end, '.')) {
    if (!ReadFixedDigits(s, end + 1, 3, ms)) return std::nullopt;
    end += 4;
  }
  // The Z must be the last character: 20 in all without a fraction, 24 with one. The size test
  // also keeps s[end] in range.
  if (end + 1 != s.size() || s[end] != 'Z') return std::nullopt;
  // The desktop writes only dates of its own time; other years (which would also wrap the
  // nanosecond clock past 2262) are not its text.
  if (y < kFirstUtcYear || y > kLastUtcYear) return std::nullopt;
  const year_month_day date{year{static_cast<int>(y)}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() refuses days the month lacks, such as 30 February; a leap second written as 60 is refused
  // too.
  if (!date.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return time_point_cast<system_clock::duration>(sys_days{date} + hours{h} + minutes{mi} + seconds{sec} +
                                                 milliseconds{ms});
}

}  // namespace qv
