// Easing curves for tweens: t in [0, 1] to progress (may overshoot for OutBack).
#pragma once

namespace qv {

enum class Ease {
  OutQuad,  ///< the default: fast start, gentle stop
  Linear,
  InOutSine,
  OutBack,  ///< overshoots by about 10 % and settles (overshoot 1.70158)
  InQuad,
  InOutQuad,
  OutSine,
  InSine,
};

float apply_ease(Ease ease, float t);

}  // namespace qv
