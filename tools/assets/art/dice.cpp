// The die: six faces (160 x 160, a rounded white die with indigo pips, the single
// pip coral) and six rolling frames, each a die turned to a new angle with fading
// copies trailing behind it, so that cycling the frames reads as tumbling.
#include <cmath>

#include "art/art.h"
#include "common/resources.h"

namespace qv::assets {
namespace {

constexpr int kSize = 160;

// Pip centres of each face on a unit grid (-1, 0, 1).
void pips_of(int value, std::vector<std::pair<int, int>>& out) {
  out.clear();
  switch (value) {
    case 1:
      out = {{0, 0}};
      break;
    case 2:
      out = {{-1, -1}, {1, 1}};
      break;
    case 3:
      out = {{-1, -1}, {0, 0}, {1, 1}};
      break;
    case 4:
      out = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
      break;
    case 5:
      out = {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
      break;
    default:
      out = {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
      break;
  }
}

// A die face of side `side` centred on the origin of the current transform.
void die_body(cairo_t* cr, int value, double side) {
  const double h = side / 2, r = side * 0.21;
  rounded_rect(cr, -h, -h, side, side, r);
  linear_source(cr, -h, -h, h, h, {hex(0xffffff), hex(0xf3f4f6), hex(0xd1d5db)});
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0x9ca3af));
  cairo_set_line_width(cr, side * 0.02);
  cairo_stroke(cr);
  // Inner face, slightly lighter, gives the die a bevelled edge.
  rounded_rect(cr, -h * 0.86, -h * 0.86, side * 0.86, side * 0.86, r * 0.8);
  radial_source(cr, -h * 0.4, -h * 0.5, 0, 0, 0, side * 0.7, {hex(0xffffff), hex(0xf9fafb), hex(0xeef0f4)});
  cairo_fill(cr);
  std::vector<std::pair<int, int>> pips;
  pips_of(value, pips);
  const double step = side * 0.27;
  const double pr = value == 1 ? side * 0.13 : side * 0.095;
  for (auto [i, j] : pips) {
    const double x = i * step, y = j * step;
    const Rgba c = value == 1 ? pal::kCoral : pal::kIndigoMid;
    circle(cr, x, y, pr);
    radial_source(cr, x - pr * 0.3, y - pr * 0.4, 0, x, y, pr, {shade(c, 0.25), c, shade(c, -0.4)});
    cairo_fill(cr);
    circle(cr, x - pr * 0.3, y - pr * 0.35, pr * 0.28);
    set_colour(cr, hex(0xffffff, 0.45));
    cairo_fill(cr);
  }
}

void draw_face(Canvas& c, int value) {
  cairo_t* cr = c.cr();
  const double side = 132;
  soft_shadow(
      c,
      [&](cairo_t* m) {
        rounded_rect(m, 80 - side / 2, 80 - side / 2, side, side, side * 0.21);
        cairo_fill(m);
      },
      10, 0, 6, hex(0x000000, 0.45));
  cairo_translate(cr, kSize / 2.0, kSize / 2.0);
  die_body(cr, value, side);
}

void draw_roll(Canvas& c, int frame) {
  cairo_t* cr = c.cr();
  const int faces[6] = {3, 5, 2, 6, 4, 1};
  const double angle = deg(28.0 + frame * 57.0);
  const double side = 108;
  soft_shadow(
      c,
      [&](cairo_t* m) {
        cairo_translate(m, 80, 80);
        cairo_rotate(m, angle);
        rounded_rect(m, -side / 2, -side / 2, side, side, side * 0.21);
        cairo_fill(m);
      },
      14, 0, 8, hex(0x000000, 0.35));
  // Trailing copies at earlier angles, fainter the older they are.
  for (int k = 3; k >= 0; --k) {
    cairo_save(cr);
    cairo_translate(cr, kSize / 2.0 + k * 4.0, kSize / 2.0 - k * 3.0);
    cairo_rotate(cr, angle - deg(k * 11.0));
    cairo_push_group(cr);
    die_body(cr, faces[frame % 6], side);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, k == 0 ? 1.0 : 0.22 / k);
    cairo_restore(cr);
  }
}

}  // namespace

void add_dice_pictures(PictureList& out) {
  for (int v = 1; v <= 6; ++v) out.push_back({res::dice_face(v), kSize, kSize, [v](Canvas& c) { draw_face(c, v); }});
  for (int f = 0; f < res::kDiceRollFrames; ++f)
    out.push_back({res::dice_roll(f), kSize, kSize, [f](Canvas& c) { draw_roll(c, f); }});
}

}  // namespace qv::assets
