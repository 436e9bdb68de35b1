// The spin wheel (800 x 800) and the pointer above it (120 x 160).
//
// Segment g (1..8) is centred (2g - 1) x 22.5 degrees counter-clockwise from the
// top in the rest orientation, and the segments follow one another counter-
// clockwise, so turning the wheel clockwise by (2g - 1) x 22.5 degrees brings
// segment g under the pointer, as the wheel's rules expect. Each segment carries
// its prize at multiplier 1: the amount and a coin, gem or spin symbol.
#include <cmath>
#include <string>

#include "art/art.h"
#include "common/resources.h"

namespace qv::assets {
namespace {

constexpr double kC = 400;     // centre
constexpr double kRim = 392;   // outer edge of the rim
constexpr double kFace = 338;  // outer edge of the segments

enum class Prize { Gems, Coins, Spins, Nothing };
struct Segment {
  const char* amount;
  Prize prize;
  Rgba colour;
};

// Prizes in segment order 1..8 (at multiplier 1).
constexpr Segment kSegments[8] = {{"50", Prize::Gems, hex(0x14b8a6)},   {"250", Prize::Coins, hex(0xf25f5c)},
                                  {"150", Prize::Gems, hex(0x7c3aed)},  {"1", Prize::Spins, hex(0xf59e0b)},
                                  {"500", Prize::Coins, hex(0x3b82f6)}, {"250", Prize::Gems, hex(0xec4899)},
                                  {"750", Prize::Coins, hex(0xf97316)}, {"0", Prize::Nothing, hex(0x475569)}};

/// Cairo angle (clockwise from +x, y down) of the centre of segment g at rest.
double centre_angle(int g) { return -kPi / 2 - deg((2 * g - 1) * 22.5); }

void nothing_symbol(cairo_t* cr, double cx, double cy, double r) {
  circle(cr, cx, cy, r);
  set_colour(cr, hex(0xffffff, 0.9));
  cairo_set_line_width(cr, r * 0.22);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - r * 0.62, cy + r * 0.62);
  cairo_line_to(cr, cx + r * 0.62, cy - r * 0.62);
  cairo_stroke(cr);
}

void draw_wheel(Canvas& c) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [](cairo_t* m) {
        circle(m, kC, kC, kRim - 6);
        cairo_fill(m);
      },
      16, 0, 6, hex(0x000000, 0.5));
  // Rim: a gold band with light bulbs.
  circle(cr, kC, kC, kRim);
  linear_source(cr, 0, 0, 800, 800, {hex(0xfde68a), hex(0xf59e0b), hex(0xb45309), hex(0xfbbf24)});
  cairo_fill(cr);
  circle(cr, kC, kC, kRim - 14);
  set_colour(cr, pal::kIndigo);
  cairo_fill(cr);
  for (int i = 0; i < 24; ++i) {
    const double a = deg(i * 15.0 + 7.5);
    const double x = kC + (kFace + 26) * std::cos(a), y = kC + (kFace + 26) * std::sin(a);
    const Rgba bulb = i % 2 ? hex(0xfff7d6) : hex(0xfacc15);
    radial_source(cr, x, y, 0, x, y, 18, {with_alpha(bulb, 0.7), with_alpha(bulb, 0.0)});
    circle(cr, x, y, 18);
    cairo_fill(cr);
    radial_source(cr, x - 2, y - 2, 0, x, y, 8, {hex(0xffffff), bulb, shade(bulb, -0.2)});
    circle(cr, x, y, 7.5);
    cairo_fill(cr);
  }
  // Segments.
  for (int g = 1; g <= 8; ++g) {
    const Segment& s = kSegments[g - 1];
    const double a = centre_angle(g);
    cairo_move_to(cr, kC, kC);
    cairo_arc(cr, kC, kC, kFace, a - deg(22.5), a + deg(22.5));
    cairo_close_path(cr);
    radial_source(cr, kC, kC, 60, kC, kC, kFace, {shade(s.colour, 0.25), s.colour, shade(s.colour, -0.2)});
    cairo_fill(cr);
  }
  // Gloss over the upper half of the face.
  radial_source(cr, kC - 90, kC - 160, 20, kC, kC, kFace, {hex(0xffffff, 0.18), hex(0xffffff, 0.0)});
  circle(cr, kC, kC, kFace);
  cairo_fill(cr);
  // Separators.
  for (int g = 1; g <= 8; ++g) {
    const double a = centre_angle(g) + deg(22.5);
    cairo_move_to(cr, kC, kC);
    cairo_line_to(cr, kC + kFace * std::cos(a), kC + kFace * std::sin(a));
  }
  set_colour(cr, hex(0xffffff, 0.95));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  circle(cr, kC, kC, kFace);
  cairo_set_line_width(cr, 8);
  set_colour(cr, hex(0xfde68a));
  cairo_stroke(cr);
  // Labels: each segment's frame is turned so that its local "up" points outwards.
  for (int g = 1; g <= 8; ++g) {
    const Segment& s = kSegments[g - 1];
    cairo_save(cr);
    cairo_translate(cr, kC, kC);
    cairo_rotate(cr, centre_angle(g) + kPi / 2);
    switch (s.prize) {
      case Prize::Gems:
        draw_gem(c, 0, -262, 40);
        break;
      case Prize::Coins:
        draw_coin(c, 0, -262, 40);
        break;
      case Prize::Spins:
        draw_spin(c, 0, -262, 40);
        break;
      case Prize::Nothing:
        nothing_symbol(cr, 0, -262, 32);
        break;
    }
    const double size = std::string(s.amount).size() >= 3 ? 58 : 70;
    outlined_text(cr, s.amount, 0, -180, size, pal::kWhite, hex(0x1f1535, 0.85), 5);
    cairo_restore(cr);
  }
  // Hub.
  soft_shadow(
      c,
      [](cairo_t* m) {
        circle(m, kC, kC, 74);
        cairo_fill(m);
      },
      12, 0, 5, hex(0x000000, 0.5));
  circle(cr, kC, kC, 74);
  radial_source(cr, kC - 20, kC - 24, 4, kC, kC, 80, {hex(0xfff7d6), hex(0xfbbf24), hex(0xb45309)});
  cairo_fill_preserve(cr);
  set_colour(cr, pal::kWhite);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  star_path(cr, kC, kC + 3, 40, 17, 5);
  linear_source(cr, 0, kC - 40, 0, kC + 40, {hex(0xffffff), hex(0xfde68a)});
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0xb45309));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void pointer_path(cairo_t* cr) {
  // A drop pointing down: round head near the top (the pivot), tip at the bottom.
  cairo_move_to(cr, 60, 150);
  cairo_curve_to(cr, 44, 118, 14, 86, 14, 56);
  cairo_arc(cr, 60, 56, 46, kPi, 2 * kPi);
  cairo_curve_to(cr, 106, 86, 76, 118, 60, 150);
  cairo_close_path(cr);
}

void draw_wheel_pointer(Canvas& c) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [](cairo_t* m) {
        pointer_path(m);
        cairo_fill(m);
      },
      10, 0, 6, hex(0x000000, 0.5));
  pointer_path(cr);
  linear_source(cr, 14, 0, 106, 0, {hex(0xf87171), hex(0xdc2626), hex(0x991b1b)});
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0xfde68a));
  cairo_set_line_width(cr, 7);
  cairo_stroke_preserve(cr);
  set_colour(cr, hex(0xb45309));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  circle(cr, 60, 56, 17);
  radial_source(cr, 55, 50, 2, 60, 56, 18, {hex(0xffffff), hex(0xfbbf24), hex(0xb45309)});
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, 38, 44);
  cairo_rotate(cr, deg(-40));
  cairo_scale(cr, 1, 0.5);
  circle(cr, 0, 0, 11);
  cairo_restore(cr);
  set_colour(cr, hex(0xffffff, 0.6));
  cairo_fill(cr);
}

}  // namespace

void add_wheel_pictures(PictureList& out) {
  out.push_back({std::string(res::kWheel), 800, 800, draw_wheel});
  out.push_back({std::string(res::kWheelPointer), 120, 160, draw_wheel_pointer});
}

}  // namespace qv::assets
