/*
 * Takes the zone offset from the C library and writes the current time through the game's own
 * clock.
 */
#include "record/local_clock.h"

#include <ctime>

#include "common/context.h"

namespace qv {

std::chrono::seconds SystemUtcOffset(TimePoint instant) {
  const std::time_t t = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  if (!localtime_r(&t, &local)) return std::chrono::seconds{0};
  return std::chrono::seconds{local.tm_gmtoff};
}

LocalClock& GetLocalClock(Context& ctx) { return ctx.local_clock(); }

std::string NowRoundTrip(Context& ctx) {
  LocalClock& clock = GetLocalClock(ctx);
  // One reading serves both calls, so the offset belongs to the instant written.
  const TimePoint now = clock.now();
  return FormatRoundTrip(now, clock.utc_offset(now));
}

}  // namespace qv
