// RGBA colour with components in [0, 1], as images and labels are tinted.
#pragma once

namespace qv {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  /// From 0xRRGGBB and an alpha in [0, 1].
  static constexpr Color hex(unsigned rgb, float alpha = 1) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
  }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace qv
