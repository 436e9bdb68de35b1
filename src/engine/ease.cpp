/*
 * Maps tween time to progress with one closed formula per curve; each runs from 0 to 1, and t is
 * not clamped here.
 */
#include "engine/ease.h"

#include <cmath>
#include <numbers>

namespace qv {

float apply_ease(Ease ease, float t) {
  constexpr float kPi = std::numbers::pi_v<float>;
  constexpr float kBack = 1.70158f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return -t * (t - 2);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::OutBack: {
      const float u = t - 1;
      // At t = 0.5, u is -0.5 and the result 0.25 * 0.35079 + 1 = 1.0877, already past the target.
      return u * u * ((kBack + 1) * u + kBack) + 1;
    }
  }
  return t;
}

}  // namespace qv
