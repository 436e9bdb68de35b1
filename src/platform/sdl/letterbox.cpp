/*
 * Scales by the tighter axis and halves the leftover pixels into equal bars.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>

namespace qv {

Letterbox Letterbox::fit(int width_px, int height_px) {
  const float w = static_cast<float>(std::max(width_px, 1));
  const float h = static_cast<float>(std::max(height_px, 1));
  Letterbox box;
  // A 1080 x 960 window gives min(1, 0.5) = 0.5, so offset_x is 270 and offset_y 0.
  box.scale = std::min(w / kDesignWidth, h / kDesignHeight);
  box.offset_x = (w - kDesignWidth * box.scale) / 2;
  box.offset_y = (h - kDesignHeight * box.scale) / 2;
  return box;
}

}  // namespace qv
