// Vibration: a short buzz of the device (a screen shake on the desktop). The
// game uses it with 50 ms on a snake bite; there is no setting to turn it off.
#pragma once

#include <cstdint>

namespace qv {

class Context;

/// Buzzes for `milliseconds`; does nothing where the platform has no vibrator.
/// No caller: the snake bite is in the match layer, below this one, and calls the vibrator itself.
void Vibrate(Context& ctx, std::int64_t milliseconds);

}  // namespace qv
