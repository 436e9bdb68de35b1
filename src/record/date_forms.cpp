#include "record/date_forms.h"

#include "text/fixed_digits.h"

#include <cstdio>
#include <cstdint>

namespace qv {

namespace {

using namespace std::chrono;
using Ticks = duration<std::int64_t, std::ratio<1, 10'000'000>>;  // .NET's 100 ns tick

struct Civil {
  int year, month, day, hour, minute, second;
  std::int64_t ticks;  // fraction of the second, 0..9'999'999
};

Civil to_civil(TimePoint instant, seconds offset) {
  // floor rounds toward the past, also below zero: one tick before 1970 becomes 1969-12-31
  // 23:59:59.9999999, where truncation would leave negative time fields.
  const auto local = floor<Ticks>(instant.time_since_epoch() + offset);
  const auto days = floor<std::chrono::days>(local);
  const year_month_day ymd{sys_days{days}};
  auto rest = local - days;
  const auto h = floor<hours>(rest);
  rest -= h;
  const auto m = floor<minutes>(rest);
  rest -= m;
  const auto s = floor<seconds>(rest);
  rest -= s;
  return {int(ymd.year()),
          int(unsigned(ymd.month())),
          int(unsigned(ymd.day())),
          int(h.count()),
          int(m.count()),
          int(s.count()),
          rest.count()};
}

// The stored dates are the game's own: no instant lies before 1970 or after 2200 (UTC).
// Keeping to that range also keeps every instant, plus or minus any zone offset and
// any period the game adds, far inside the clock's 64-bit nanoseconds (≈ 1678–2262).
// The range is the instant's, not the local text's: 1970-01-01T00:30Z written at
// UTC-5 reads 1969-12-31T19:30:00-05:00 and must read back.
constexpr sys_days kFirstDay = sys_days{year{1970} / 1 / 1};
constexpr sys_days kEndDay = sys_days{year{2201} / 1 / 1};  // the first day past the range

std::optional<TimePoint> from_civil(const Civil& c, seconds offset) {
  // A local year one past either end is still a possible text of an instant inside.
  if (c.year < 1969 || c.year > 2201) return std::nullopt;
  const year_month_day ymd{year{c.year}, month{unsigned(c.month)}, day{unsigned(c.day)}};
  if (!ymd.ok() || c.hour > 23 || c.minute > 59 || c.second > 59) return std::nullopt;
  const auto local =
      sys_days{ymd}.time_since_epoch() + hours{c.hour} + minutes{c.minute} + seconds{c.second} + Ticks{c.ticks};
  const auto instant = local - offset;
  if (instant < kFirstDay.time_since_epoch() || instant >= kEndDay.time_since_epoch()) return std::nullopt;
  return TimePoint{duration_cast<system_clock::duration>(instant)};
}

}  // namespace

std::string FormatRoundTrip(TimePoint instant, std::chrono::seconds utc_offset) {
  const Civil c = to_civil(instant, utc_offset);
  const long off_min = static_cast<long>(utc_offset.count() / 60);
  // The sign is printed apart from the magnitude, because an offset of -30 minutes has zero whole
  // hours and would otherwise lose its minus; it comes out as "-00:30".
  const long abs_min = off_min < 0 ? -off_min : off_min;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld%c%02ld:%02ld", c.year, c.month, c.day, c.hour,
                c.minute, c.second, static_cast<long long>(c.ticks), off_min < 0 ? '-' : '+', abs_min / 60,
                abs_min % 60);
  return buf;
}

std::optional<TimePoint> ParseRoundTrip(std::string_view s, std::chrono::seconds unzoned_offset) {
  std::int64_t y, mo, d, h, mi, se, f;
  if (!ReadFixedDigits(s, 0, 4, y) || !CharAt(s, 4, '-') || !ReadFixedDigits(s, 5, 2, mo) || !CharAt(s, 7, '-') ||
      !ReadFixedDigits(s, 8, 2, d) || !CharAt(s, 10, 'T') || !ReadFixedDigits(s, 11, 2, h) || !CharAt(s, 13, ':') ||
      !ReadFixedDigits(s, 14, 2, mi) || !CharAt(s, 16, ':') || !ReadFixedDigits(s, 17, 2, se) || !CharAt(s, 19, '.') ||
      !ReadFixedDigits(s, 20, 7, f))
    return std::nullopt;
  std::chrono::seconds offset = unzoned_offset;
  const std::string_view zone = s.substr(27);
  if (zone == "Z") {
    offset = std::chrono::seconds{0};
  } else if (!zone.empty()) {
    std::int64_t oh, om;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !ReadFixedDigits(zone, 1, 2, oh) ||
        !CharAt(zone, 3, ':') || !ReadFixedDigits(zone, 4, 2, om) || oh > 14 || om > 59)
      return std::nullopt;
    const auto magnitude = std::chrono::hours{oh} + std::chrono::minutes{om};
    offset = std::chrono::duration_cast<std::chrono::seconds>(zone[0] == '-' ? -magnitude : magnitude);
  }
  return from_civil({int(y), int(mo), int(d), int(h), int(mi), int(se), f}, offset);
}

std::string FormatGeneral(TimePoint instant, std::chrono::seconds utc_offset) {
  const Civil c = to_civil(instant, utc_offset);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", c.month, c.day, c.year, c.hour, c.minute, c.second);
  return buf;
}

std::optional<TimePoint> ParseGeneral(std::string_view s, std::chrono::seconds utc_offset) {
  std::int64_t mo, d, y, h, mi, se;
  if (s.size() != 19 || !ReadFixedDigits(s, 0, 2, mo) || !CharAt(s, 2, '/') || !ReadFixedDigits(s, 3, 2, d) ||
      !CharAt(s, 5, '/') || !ReadFixedDigits(s, 6, 4, y) || !CharAt(s, 10, ' ') || !ReadFixedDigits(s, 11, 2, h) ||
      !CharAt(s, 13, ':') || !ReadFixedDigits(s, 14, 2, mi) || !CharAt(s, 16, ':') || !ReadFixedDigits(s, 17, 2, se))
    return std::nullopt;
  return from_civil({int(y), int(mo), int(d), int(h), int(mi), int(se), 0}, utc_offset);
}

}  // namespace qv
