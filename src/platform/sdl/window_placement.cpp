#include "platform/sdl/window_placement.h"

#include <algorithm>
#include <cmath>

namespace qv {

ScreenRect PlaceWindow(ScreenRect usable, WindowFrame frame, int wanted_w, int wanted_h) {
  const int avail_w = std::max(1, usable.w - frame.left - frame.right);
  const int avail_h = std::max(1, usable.h - frame.top - frame.bottom);
  const double w = std::max(1, wanted_w), h = std::max(1, wanted_h);
  // Shrunk to the usable area as a whole, so the picture keeps its shape.
  double k = std::min({1.0, avail_w / w, avail_h / h});
  // A size below the minimum grows to it as a whole, as far as the area allows.
  const double up = std::max({1.0, kMinWindowWidth / (w * k), kMinWindowHeight / (h * k)});
  k *= std::min(up, std::max(1.0, std::min(avail_w / (w * k), avail_h / (h * k))));
  ScreenRect r;
  // The small epsilon keeps an exact fit (768 of 768) from rounding down a pixel.
  r.w = std::clamp(static_cast<int>(std::floor(w * k + 1e-6)), 1, avail_w);
  r.h = std::clamp(static_cast<int>(std::floor(h * k + 1e-6)), 1, avail_h);
  r.x = usable.x + frame.left + (avail_w - r.w) / 2;
  r.y = usable.y + frame.top + (avail_h - r.h) / 2;
  return r;
}

}  // namespace qv
