// Where the 1080 x 1920 portrait design space sits in a window of any size.
//
// The design space keeps its aspect: it is scaled to fit and centred, and the
// rest of the window is bars. Design coordinates have their origin at the
// centre of the screen and y up; window pixels have theirs top-left, y down.
// Input and drawing both go through this one mapping so a tap lands exactly on
// what was drawn under it.
#pragma once

#include "engine/vec2.h"

namespace qv {

inline constexpr float kDesignWidth = 1080;
inline constexpr float kDesignHeight = 1920;

struct Letterbox {
  float scale = 1;     ///< window pixels per design unit
  float offset_x = 0;  ///< window pixel of the design space's left edge
  float offset_y = 0;  ///< window pixel of the design space's top edge

  /// The fit of the design space into a window of `width_px` x `height_px`.
  static Letterbox fit(int width_px, int height_px);

  /// Window pixel (x right, y down) of a design point.
  Vec2 to_window(Vec2 design) const {
    return {offset_x + (design.x + kDesignWidth / 2) * scale, offset_y + (kDesignHeight / 2 - design.y) * scale};
  }
  /// Design point under a window pixel.
  Vec2 to_design(Vec2 window_px) const {
    return {(window_px.x - offset_x) / scale - kDesignWidth / 2, kDesignHeight / 2 - (window_px.y - offset_y) / scale};
  }
};

}  // namespace qv
