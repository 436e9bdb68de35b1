// The device's local wall clock as the record's dates need it: the current
// instant and the local zone offset at an instant. It is run-scoped state of
// one game (owned by the App, ctx.local_clock()), so a test sets a fake "now" or a
// fixed zone without touching the machine's clock. Nothing else in the game
// reads the wall clock for dates.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "record/date_forms.h"

namespace qv {

class Context;

/// The zone offset of the machine's local time at `instant` (from the C library).
std::chrono::seconds SystemUtcOffset(TimePoint instant);

struct LocalClock {
  /// The current instant; a test replaces it.
  std::function<TimePoint()> now = [] { return std::chrono::system_clock::now(); };
  /// The local zone offset at an instant; a test may fix it.
  std::function<std::chrono::seconds(TimePoint)> utc_offset = SystemUtcOffset;

  std::chrono::seconds offset_now() { return utc_offset(now()); }
};

/// This game's local clock.
LocalClock& GetLocalClock(Context& ctx);

/// The current local time in the round-trip form "o" (what "SpinTimer" stores).
std::string NowRoundTrip(Context& ctx);

}  // namespace qv
