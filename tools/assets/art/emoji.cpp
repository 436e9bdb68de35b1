// The 28 emoji of the in-match emoji panel (128 x 128): round yellow faces with
// expressions, hands and symbols. The order is the emoji index the panel sends:
//  0 smile, 1 tears of joy, 2 wink, 3 angry, 4 crying, 5 love eyes, 6 cool,
//  7 thumbs up, 8 clapping, 9 fire, 10 heart, 11 surprised, 12 sleepy, 13 party,
// 14 tongue out, 15 thinking, 16 kiss, 17 big grin, 18 sad, 19 star-struck,
// 20 devil, 21 "100", 22 crown, 23 "GG", 24 nervous sweat, 25 dizzy, 26 dice, 27 snake.
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "art/art.h"
#include "common/resources.h"

namespace qv::assets {
namespace {

// Draws each emoji as layered Cairo shapes on a 128 x 128 grid, where later paint covers earlier
// paint. Small helpers build or paint one feature, such as eyes, a mouth or a tear, and the e_
// functions combine them, often on top of the disc from face. They share the context's current
// path: fill and stroke use it up, so a shape has to be painted before an unrelated one begins.
// add_emoji_pictures puts the e_ functions in a table whose positions are the emoji numbers and
// queues one picture per number.
constexpr Rgba kInkE = hex(0x3b2314);

// Goes before the features, since the disc would cover them. The gradient's inner circle sits up
// and left of the centre, which places the highlight there, and the rim colour is derived from
// bottom so that recoloured faces get a matching edge.
void face(Canvas& c, Rgba top = hex(0xffe27a), Rgba bottom = hex(0xf5a524)) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [](cairo_t* m) {
        circle(m, 64, 64, 55);
        cairo_fill(m);
      },
      8, 0, 4, hex(0x000000, 0.35));
  circle(cr, 64, 64, 55);
  radial_source(cr, 50, 40, 4, 64, 64, 60, {shade(top, 0.3), top, bottom});
  // Keeps the circle so the rim can be stroked on the same path.
  cairo_fill_preserve(cr);
  set_colour(cr, shade(bottom, -0.35));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

// Adds an ellipse to the path without painting it. The unit circle is stretched by rx and ry, so
// neither may be 0, and rot is in radians.
void oval(cairo_t* cr, double cx, double cy, double rx, double ry, double rot = 0) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, rot);
  cairo_scale(cr, rx, ry);
  circle(cr, 0, 0, 1);
  // Restoring drops the stretch but keeps the path, so a stroke that follows has an even width.
  cairo_restore(cr);
}

// Uses up the current path; a caller that needs the shape again has to rebuild it or use
// cairo_fill_preserve.
void fill(cairo_t* cr, Rgba col) {
  set_colour(cr, col);
  cairo_fill(cr);
}

void stroke(cairo_t* cr, Rgba col, double w) {
  set_colour(cr, col);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

void dot_eyes(cairo_t* cr, double y = 52, double ry = 9) {
  for (double x : {46.0, 82.0}) {
    oval(cr, x, y, 6.5, ry);
    fill(cr, kInkE);
    // The glint follows the eye's height: with y = 52 and ry = 9 it sits at 48.4.
    circle(cr, x + 2, y - ry * 0.4, 2.2);
    fill(cr, pal::kWhite);
  }
}

void happy_eyes(cairo_t* cr, double y = 54) {
  for (double x : {46.0, 82.0}) {
    cairo_new_path(cr);
    // Angles grow clockwise on screen because y points down, so 200 to 340 degrees passes over the
    // top and gives an arch. With y = 54 the arch peaks at 48.
    cairo_arc(cr, x, y + 4, 10, deg(200), deg(340));
    stroke(cr, kInkE, 5);
  }
}

void smile(cairo_t* cr, double y = 72, double r = 26) {
  cairo_new_path(cr);
  // Running from 25 to 155 degrees passes through the bottom of the circle, so the corners turn
  // up. The defaults put the lowest point at 72 + 26 = 98.
  cairo_arc(cr, 64, y, r, deg(25), deg(155));
  stroke(cr, kInkE, 5);
}

void open_mouth(cairo_t* cr, double y = 74, double w = 30, double h = 28) {
  cairo_move_to(cr, 64 - w, y);
  // A curve with both control points at the same depth reaches three quarters of it, so the mouth
  // is 0.975 h deep: about 27 px for h = 28.
  cairo_curve_to(cr, 64 - w, y + h * 1.3, 64 + w, y + h * 1.3, 64 + w, y);
  cairo_close_path(cr);
  set_colour(cr, hex(0x7c2d12));
  cairo_fill_preserve(cr);
  cairo_save(cr);
  // Uses the preserved mouth outline as a clip, so the tongue and teeth drawn next cannot spill
  // onto the face. The restore below lifts the clip again.
  cairo_clip(cr);
  oval(cr, 64, y + h * 0.95, w * 0.6, h * 0.4);
  fill(cr, hex(0xf87171));
  // Starts 2 px above the mouth, where the clip cuts it, leaving a 6 px band of teeth.
  cairo_rectangle(cr, 64 - w, y - 2, 2 * w, 8);
  fill(cr, pal::kWhite);
  cairo_restore(cr);
}

void blush(cairo_t* cr) {
  for (double x : {34.0, 94.0}) {
    oval(cr, x, 72, 9, 5.5);
    fill(cr, hex(0xfb7185, 0.45));
  }
}

// Here s is half the height: the drop runs from a point at y - s to a rounded end at y + s.
void tear(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x, y - s);
  cairo_curve_to(cr, x + s * 0.9, y, x + s * 0.8, y + s, x, y + s);
  cairo_curve_to(cr, x - s * 0.8, y + s, x - s * 0.9, y, x, y - s);
  cairo_close_path(cr);
  // The gradient is vertical, so its x of 0 has no effect on the colour.
  linear_source(cr, 0, y - s, 0, y + s, {hex(0xbae6fd), hex(0x38bdf8)});
  cairo_fill(cr);
}

void brows(cairo_t* cr, double tilt, double y = 36) {
  for (int side : {-1, 1}) {
    const double x = 64 + side * 19;
    cairo_move_to(cr, x - side * 0 - 10, y - side * tilt * (side < 0 ? 1 : -1));
    cairo_line_to(cr, x + 10, y + side * tilt);
  }
  stroke(cr, kInkE, 5);
}

void hand_yellow(cairo_t* cr) {
  // The range is fixed at 20 to 120 instead of following the path, so separately painted parts of
  // a hand share one run of shading.
  linear_source(cr, 0, 20, 0, 120, {hex(0xffe27a), hex(0xf5a524)});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0xb45309), 2.5);
}

void e_smile(Canvas& c) {
  face(c);
  dot_eyes(c.cr());
  smile(c.cr());
  blush(c.cr());
}

void e_joy(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  // Eyes and mouth sit a little higher than their defaults, and the tears come last so that they
  // lie over the face's edge.
  happy_eyes(cr, 50);
  open_mouth(cr, 72, 32, 30);
  tear(cr, 24, 66, 10);
  tear(cr, 104, 66, 10);
}

void e_wink(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  // Repeats the left half of dot_eyes, while the right eye is a single arch as in happy_eyes.
  oval(cr, 46, 52, 6.5, 9);
  fill(cr, kInkE);
  circle(cr, 48, 48, 2.2);
  fill(cr, pal::kWhite);
  cairo_new_path(cr);
  cairo_arc(cr, 82, 56, 10, deg(200), deg(340));
  stroke(cr, kInkE, 5);
  cairo_new_path(cr);
  // Ending at 140 instead of 160 degrees makes the arc lopsided: the right corner is at about y 77
  // and the left at 84, giving a smirk.
  cairo_arc(cr, 66, 70, 22, deg(20), deg(140));
  stroke(cr, kInkE, 5);
  oval(cr, 76, 92, 7, 5);
  fill(cr, hex(0xf87171));
  blush(cr);
}

void e_angry(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c, hex(0xfca5a5), hex(0xdc2626));
  // The inner ends are lower (44) than the outer ones (34), which makes the frown; e_sad slopes
  // the other way. Both brows gather in one path and are stroked together.
  for (int side : {-1, 1}) {
    cairo_move_to(cr, 64 + side * 8, 44);
    cairo_line_to(cr, 64 + side * 32, 34);
  }
  stroke(cr, hex(0x450a0a), 6);
  for (double x : {46.0, 82.0}) {
    oval(cr, x, 56, 6, 7);
    fill(cr, hex(0x450a0a));
  }
  cairo_new_path(cr);
  // Centred below the mouth, the arc passes over the top of its circle, so the corners turn down.
  cairo_arc(cr, 64, 104, 22, deg(215), deg(325));
  stroke(cr, hex(0x450a0a), 6);
}

void e_cry(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  for (double x : {46.0, 82.0}) {
    cairo_new_path(cr);
    // These arcs sag through the bottom of the circle, the reverse of happy_eyes, and read as
    // closed lids.
    cairo_arc(cr, x, 48, 10, deg(20), deg(160));
    stroke(cr, kInkE, 5);
  }
  cairo_new_path(cr);
  cairo_arc(cr, 64, 104, 20, deg(210), deg(330));
  stroke(cr, kInkE, 5);
  // Streams of tears down both cheeks.
  for (double x : {44.0, 84.0}) {
    // Radius 6 on a width of 12 rounds the ends fully. The streams are painted after the lids and
    // overlap them.
    rounded_rect(cr, x - 6, 56, 12, 56, 6);
    linear_source(cr, 0, 56, 0, 112, {hex(0x7dd3fc, 0.95), hex(0x38bdf8, 0.7)});
    cairo_fill(cr);
  }
}

void e_love(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  for (double x : {44.0, 84.0}) {
    // The heart's size of 28 spans 38 to 66 around y 52, the same range as the gradient below.
    heart_path(cr, x, 52, 28);
    linear_source(cr, 0, 38, 0, 66, {hex(0xfb7185), hex(0xe11d48)});
    cairo_fill(cr);
    circle(cr, x - 5, 46, 3);
    fill(cr, hex(0xffffff, 0.7));
  }
  open_mouth(cr, 76, 24, 20);
}

void e_cool(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  // Each lens is 40 wide, so the two meet at x 64.
  for (double x : {44.0, 84.0}) {
    cairo_move_to(cr, x - 20, 44);
    cairo_line_to(cr, x + 20, 44);
    cairo_curve_to(cr, x + 20, 70, x - 20, 70, x - 20, 44);
    cairo_close_path(cr);
    linear_source(cr, 0, 44, 0, 64, {hex(0x334155), hex(0x0f172a)});
    cairo_fill(cr);
    cairo_move_to(cr, x - 12, 49);
    cairo_line_to(cr, x - 4, 49);
    stroke(cr, hex(0xffffff, 0.6), 3);
  }
  // The bar runs along the top edge of both lenses at y 44 and is drawn after them, which ties
  // them into one frame.
  cairo_move_to(cr, 14, 44);
  cairo_line_to(cr, 114, 44);
  stroke(cr, hex(0x0f172a), 5);
  cairo_new_path(cr);
  cairo_arc(cr, 70, 74, 22, deg(25), deg(130));
  stroke(cr, kInkE, 5);
}

void e_thumbs(Canvas& c) {
  cairo_t* cr = c.cr();
  // Thumb and fist overlap but are wound the same way, so one fill gives their union and the
  // shadow has no hole.
  auto shape = [](cairo_t* k) {
    rounded_rect(k, 40, 56, 60, 56, 12);
    rounded_rect(k, 46, 14, 24, 56, 12);
  };
  soft_shadow(
      c,
      [&](cairo_t* m) {
        shape(m);
        cairo_fill(m);
        rounded_rect(m, 16, 58, 26, 58, 6);
        cairo_fill(m);
      },
      8, 0, 4, hex(0x000000, 0.35));
  // The thumb goes first so that the fist hides its lower end and outline.
  rounded_rect(cr, 46, 14, 24, 56, 12);
  hand_yellow(cr);
  rounded_rect(cr, 40, 56, 60, 56, 12);
  hand_yellow(cr);
  // Finger lines fall at 70, 84 and 98, splitting the fist's 56 to 112 into four fingers of 14.
  for (int i = 1; i < 4; ++i) {
    cairo_move_to(cr, 70, 56 + i * 14);
    cairo_line_to(cr, 98, 56 + i * 14);
  }
  stroke(cr, hex(0xb45309), 2.5);
  rounded_rect(cr, 16, 58, 26, 58, 6);
  linear_source(cr, 0, 58, 0, 116, {hex(0x60a5fa), hex(0x1d4ed8)});
  cairo_fill(cr);
}

void e_clap(Canvas& c) {
  cairo_t* cr = c.cr();
  for (int side : {-1, 1}) {
    cairo_save(cr);
    cairo_translate(cr, 64 + side * 16, 72);
    cairo_rotate(cr, -side * deg(16));  // palms meet at the top
    rounded_rect(cr, -20, -44, 40, 84, 18);
    // Dropping the rotation before painting keeps hand_yellow's gradient upright on both palms.
    cairo_restore(cr);
    hand_yellow(cr);
  }
  for (int side : {-1, 1})
    for (int k = 0; k < 3; ++k) {
      // Rays fan out at 30, 55 and 80 degrees either side of straight up.
      const double a = deg(-90 + side * (30 + k * 25));
      cairo_move_to(cr, 64 + 44 * std::cos(a), 40 + 44 * std::sin(a));
      cairo_line_to(cr, 64 + 58 * std::cos(a), 40 + 58 * std::sin(a));
    }
  stroke(cr, hex(0xf59e0b), 5);
}

void e_fire(Canvas& c) {
  cairo_t* cr = c.cr();
  // Here s narrows the flame around x 64 and lowers its tip, while dy shifts it all down. The tips
  // of the three layers fall at 10, 38.8 and 64, with their bases close together. The last curve
  // has to end on the starting point.
  auto flame = [](cairo_t* k, double s, double dy) {
    cairo_move_to(k, 64, 10 + dy + (1 - s) * 60);
    cairo_curve_to(k, 64 + 30 * s, 40 + dy, 64 + 52 * s, 64 + dy, 64 + 44 * s, 92 + dy);
    cairo_curve_to(k, 64 + 36 * s, 112 + dy, 64 - 36 * s, 112 + dy, 64 - 44 * s, 92 + dy);
    cairo_curve_to(k, 64 - 50 * s, 70 + dy, 64 - 30 * s, 62 + dy, 64 - 24 * s, 38 + dy);
    cairo_curve_to(k, 64 - 12 * s, 52 + dy, 64 - 6 * s, 40 + dy, 64, 10 + dy + (1 - s) * 60);
    cairo_close_path(k);
  };
  // With no offset and an orange colour, the shadow becomes a glow on all sides.
  soft_shadow(
      c,
      [&](cairo_t* m) {
        flame(m, 1, 0);
        cairo_fill(m);
      },
      10, 0, 0, hex(0xf97316, 0.6));
  // Painted from largest to smallest, or the outer flame would cover the inner ones.
  flame(cr, 1, 0);
  linear_source(cr, 0, 10, 0, 112, {hex(0xf87171), hex(0xef4444), hex(0xf97316)});
  cairo_fill(cr);
  flame(cr, 0.62, 6);
  linear_source(cr, 0, 40, 0, 112, {hex(0xfb923c), hex(0xfbbf24)});
  cairo_fill(cr);
  flame(cr, 0.3, 12);
  fill(cr, hex(0xfef9c3));
}

void e_heart(Canvas& c) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [](cairo_t* m) {
        heart_path(m, 64, 66, 108);
        cairo_fill(m);
      },
      8, 0, 4, hex(0x000000, 0.35));
  heart_path(cr, 64, 66, 108);
  radial_source(cr, 44, 40, 4, 64, 64, 70, {hex(0xfda4af), hex(0xf43f5e), hex(0xbe123c)});
  cairo_fill(cr);
  // The negative angle tilts the highlight anticlockwise, along the left lobe.
  oval(cr, 38, 40, 10, 6, deg(-35));
  fill(cr, hex(0xffffff, 0.7));
}

void e_surprised(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  for (double x : {46.0, 82.0}) {
    // White goes down before the smaller pupil, which would otherwise be hidden.
    circle(cr, x, 50, 11);
    fill(cr, pal::kWhite);
    circle(cr, x, 51, 6);
    fill(cr, kInkE);
  }
  // A tilt of 0 gives level brows, spanning x 35 to 55 and 73 to 93.
  brows(cr, 0, 30);
  oval(cr, 64, 88, 11, 14);
  fill(cr, hex(0x7c2d12));
}

void e_sleepy(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  for (double x : {46.0, 82.0}) {
    cairo_new_path(cr);
    cairo_arc(cr, x, 52, 10, deg(20), deg(160));
    stroke(cr, kInkE, 5);
  }
  oval(cr, 64, 88, 8, 6);
  fill(cr, hex(0x7c2d12));
  use_font(cr, 22, true);
  // The first entry names std::tuple and so sets the type of the list; the second is built to
  // match. Adding 6 makes the letters 22 and 18 px.
  for (auto [x, y, s] : {std::tuple{92.0, 30.0, 16.0}, {104.0, 16.0, 12.0}}) {
    outlined_text(cr, "z", x, y, s + 6, hex(0x6366f1), pal::kWhite, 2.5);
  }
}

void e_party(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  happy_eyes(cr, 56);
  open_mouth(cr, 76, 24, 20);
  // Hat.
  cairo_move_to(cr, 74, 0 + 4);
  cairo_line_to(cr, 104, 40);
  cairo_line_to(cr, 62, 28);
  cairo_close_path(cr);
  linear_source(cr, 60, 0, 104, 40, {hex(0xa78bfa), hex(0x7c3aed)});
  cairo_fill(cr);
  cairo_move_to(cr, 70, 18);
  cairo_line_to(cr, 90, 26);
  stroke(cr, pal::kYellow, 4);
  circle(cr, 74, 5, 6);
  fill(cr, pal::kYellow);
  // Confetti.
  Rng rng(13);
  const Rgba cols[4] = {pal::kCoral, pal::kTeal, pal::kYellow, pal::kBlue};
  for (int i = 0; i < 8; ++i) {
    // Odd pieces go to the left margin and even ones to the right, clear of the features. Colours
    // follow the same index, so teal and blue fall left, coral and yellow right.
    const double x = i % 2 ? rng.uniform(4, 30) : rng.uniform(100, 124), y = rng.uniform(30, 120);
    oval(cr, x, y, 4, 2, rng.uniform(0, 3));
    fill(cr, cols[i % 4]);
  }
}

void e_tongue(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  dot_eyes(cr);
  cairo_move_to(cr, 38, 78);
  cairo_line_to(cr, 90, 78);
  stroke(cr, kInkE, 5);
  // Drawn after the mouth line so that the tongue hangs over it.
  cairo_move_to(cr, 54, 78);
  cairo_line_to(cr, 54, 94);
  cairo_curve_to(cr, 54, 108, 76, 108, 76, 94);
  cairo_line_to(cr, 76, 78);
  cairo_close_path(cr);
  linear_source(cr, 0, 78, 0, 106, {hex(0xfb7185), hex(0xe11d48)});
  cairo_fill(cr);
  cairo_move_to(cr, 65, 82);
  cairo_line_to(cr, 65, 96);
  stroke(cr, hex(0xbe123c), 2.5);
}

void e_thinking(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  dot_eyes(cr, 54, 8);
  cairo_move_to(cr, 32, 38);
  cairo_line_to(cr, 54, 32);
  // A new move_to starts the second brow without joining it to the first, so one stroke paints
  // both.
  cairo_move_to(cr, 74, 36);
  cairo_curve_to(cr, 80, 28, 90, 28, 96, 34);
  stroke(cr, kInkE, 4.5);
  cairo_move_to(cr, 50, 86);
  cairo_line_to(cr, 80, 80);
  stroke(cr, kInkE, 5);
  // A hand at the chin.
  rounded_rect(cr, 40, 94, 42, 22, 10);
  hand_yellow(cr);
  rounded_rect(cr, 70, 76, 12, 30, 6);
  hand_yellow(cr);
}

void e_kiss(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  happy_eyes(cr);
  cairo_move_to(cr, 60, 74);
  // Two curves bulge to the right and meet at (62, 86), forming puckered lips like a 3.
  cairo_curve_to(cr, 72, 76, 72, 84, 62, 86);
  cairo_curve_to(cr, 72, 88, 72, 96, 60, 98);
  stroke(cr, kInkE, 4.5);
  heart_path(cr, 98, 92, 22);
  fill(cr, hex(0xf43f5e));
  blush(cr);
}

void e_grin(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  dot_eyes(cr, 48, 10);
  cairo_move_to(cr, 30, 74);
  cairo_curve_to(cr, 36, 110, 92, 110, 98, 74);
  cairo_close_path(cr);
  fill(cr, pal::kWhite);
  // The fill used up the outline, so it is built again for the stroke, now with the line between
  // the teeth. Both copies have to stay equal.
  cairo_move_to(cr, 30, 74);
  cairo_curve_to(cr, 36, 110, 92, 110, 98, 74);
  cairo_close_path(cr);
  cairo_move_to(cr, 32, 86);
  cairo_line_to(cr, 96, 86);
  stroke(cr, kInkE, 3.5);
}

void e_sad(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  dot_eyes(cr, 54, 8);
  // Inner ends are higher (34) than outer ones (40), which gives the worried slope.
  for (int side : {-1, 1}) {
    cairo_move_to(cr, 64 + side * 8, 34);
    cairo_line_to(cr, 64 + side * 28, 40);
  }
  stroke(cr, kInkE, 4);
  cairo_new_path(cr);
  cairo_arc(cr, 64, 104, 18, deg(220), deg(320));
  stroke(cr, kInkE, 5);
  tear(cr, 86, 72, 7);
}

void e_starstruck(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  for (double x : {44.0, 84.0}) {
    // The default rotation leaves one tip of each star pointing up.
    star_path(cr, x, 52, 17, 7, 5);
    linear_source(cr, 0, 36, 0, 68, {hex(0xfde68a), hex(0xf59e0b)});
    cairo_fill_preserve(cr);
    stroke(cr, hex(0xb45309), 2);
  }
  open_mouth(cr, 76, 26, 22);
}

void e_devil(Canvas& c) {
  cairo_t* cr = c.cr();
  // Horns go down before the face. Their base corners lie about 50 px from its centre, inside the
  // radius of 55, so the disc hides the joins.
  for (int side : {-1, 1}) {
    cairo_move_to(cr, 64 + side * 30, 24);
    cairo_curve_to(cr, 64 + side * 44, 16, 64 + side * 50, 4, 64 + side * 46, -2 + 6);
    cairo_curve_to(cr, 64 + side * 58, 14, 64 + side * 54, 32, 64 + side * 44, 38);
    cairo_close_path(cr);
  }
  fill(cr, hex(0x7e22ce));
  face(c, hex(0xc084fc), hex(0x7e22ce));
  for (int side : {-1, 1}) {
    cairo_move_to(cr, 64 + side * 8, 44);
    cairo_line_to(cr, 64 + side * 30, 36);
  }
  stroke(cr, hex(0x2e1065), 5);
  for (double x : {46.0, 82.0}) {
    oval(cr, x, 56, 6, 7);
    fill(cr, hex(0x2e1065));
  }
  cairo_new_path(cr);
  cairo_arc(cr, 64, 68, 26, deg(25), deg(155));
  stroke(cr, hex(0x2e1065), 5);
}

void e_hundred(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_save(cr);
  // Moves the origin to the middle of the text, so number and underlines tilt together around it.
  cairo_translate(cr, 64, 58);
  cairo_rotate(cr, deg(-10));
  outlined_text(cr, "100", 0, 0, 52, hex(0xef4444), pal::kWhite, 4);
  cairo_move_to(cr, -46, 32);
  cairo_line_to(cr, 46, 32);
  cairo_move_to(cr, -40, 44);
  cairo_line_to(cr, 40, 44);
  stroke(cr, hex(0xef4444), 6);
  cairo_restore(cr);
}

void e_crown(Canvas& c) {
  cairo_t* cr = c.cr();
  // Shared by the shadow and the crown so the outlines agree. Its three peaks at (10, 36), (64,
  // 22) and (118, 36) are repeated by the pearls below.
  auto crown = [](cairo_t* k) {
    cairo_move_to(k, 14, 96);
    cairo_line_to(k, 10, 36);
    cairo_line_to(k, 40, 64);
    cairo_line_to(k, 64, 22);
    cairo_line_to(k, 88, 64);
    cairo_line_to(k, 118, 36);
    cairo_line_to(k, 114, 96);
    cairo_close_path(k);
  };
  soft_shadow(
      c,
      [&](cairo_t* m) {
        crown(m);
        cairo_fill(m);
      },
      8, 0, 4, hex(0x000000, 0.35));
  crown(cr);
  linear_source(cr, 0, 22, 0, 96, {hex(0xfef08a), hex(0xfbbf24), hex(0xd97706)});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0xb45309), 3);
  // The band starts at 92, above the crown's lower edge at 96, and so covers that outline.
  rounded_rect(cr, 14, 92, 100, 16, 4);
  linear_source(cr, 0, 92, 0, 108, {hex(0xfbbf24), hex(0xb45309)});
  cairo_fill(cr);
  for (auto [x, y, col] :
       {std::tuple{64.0, 72.0, hex(0xef4444)}, {36.0, 80.0, hex(0x3b82f6)}, {92.0, 80.0, hex(0x22c55e)}}) {
    circle(cr, x, y, 7);
    fill(cr, col);
  }
  for (double x : {10.0, 64.0, 118.0}) {
    // The middle peak is taller, hence y 22 there and 36 at the sides.
    circle(cr, x, x == 64.0 ? 22 : 36, 6);
    fill(cr, pal::kWhite);
  }
}

void e_gg(Canvas& c) {
  cairo_t* cr = c.cr();
  // One lambda serves both shadow and fill, so a change to the bubble reaches both.
  auto bubble = [](cairo_t* k) {
    rounded_rect(k, 8, 14, 112, 80, 26);
    cairo_move_to(k, 30, 88);
    cairo_line_to(k, 22, 118);
    cairo_line_to(k, 56, 92);
    cairo_close_path(k);
  };
  soft_shadow(
      c,
      [&](cairo_t* m) {
        bubble(m);
        cairo_fill(m);
      },
      8, 0, 4, hex(0x000000, 0.35));
  bubble(cr);
  linear_source(cr, 0, 14, 0, 118, {hex(0x5eead4), hex(0x0d9488)});
  cairo_fill(cr);
  // The text centre at y 54 is the middle of the rounded rectangle, 14 + 80 / 2.
  outlined_text(cr, "GG", 64, 54, 50, pal::kWhite, hex(0x134e4a), 3);
}

void e_sweat(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  dot_eyes(cr, 54, 8);
  cairo_new_path(cr);
  // The arc covers 120 degrees against 130 in smile, with a smaller radius, for a tighter smile.
  cairo_arc(cr, 64, 70, 24, deg(30), deg(150));
  stroke(cr, kInkE, 5);
  tear(cr, 100, 36, 10);
}

void e_dizzy(Canvas& c) {
  cairo_t* cr = c.cr();
  face(c);
  for (double x : {46.0, 82.0}) {
    cairo_new_path(cr);
    for (int i = 0; i <= 60; ++i) {
      // Angle and radius grow together into a spiral: 60 steps reach 18 radians, nearly three
      // turns, and a radius of 12.4.
      const double a = i * 0.3, r = 1 + i * 0.19;
      // After cairo_new_path the first line_to acts as a move_to, so the spiral needs no special
      // first point.
      cairo_line_to(cr, x + r * std::cos(a), 52 + r * std::sin(a));
    }
    stroke(cr, kInkE, 3.5);
  }
  oval(cr, 64, 90, 10, 8);
  fill(cr, hex(0x7c2d12));
  for (auto [x, y] : {std::pair{24.0, 20.0}, {104.0, 16.0}}) {
    star_path(cr, x, y, 10, 4, 5);
    fill(cr, pal::kYellow);
  }
}

void e_dice(Canvas& c) {
  cairo_t* cr = c.cr();
  // The second die is painted over the first, and its shadow falls on it.
  for (const auto& die : {std::tuple{44.0, 72.0, -16.0, 5}, {86.0, 54.0, 14.0, 3}}) {
    // Plain names, not a structured binding: the shadow's lambda captures them.
    const double x = std::get<0>(die), y = std::get<1>(die), a = std::get<2>(die);
    const int n = std::get<3>(die);
    soft_shadow(
        c,
        [&](cairo_t* m) {
          // soft_shadow adds the canvas's own transform, so it is called before the canvas is
          // moved to this die; otherwise the move would count twice.
          cairo_translate(m, x, y);
          cairo_rotate(m, deg(a));
          rounded_rect(m, -28, -28, 56, 56, 12);
          cairo_fill(m);
        },
        8, 0, 4, hex(0x000000, 0.35));
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, deg(a));
    rounded_rect(cr, -28, -28, 56, 56, 12);
    linear_source(cr, -28, -28, 28, 28, {hex(0xffffff), hex(0xd1d5db)});
    cairo_fill_preserve(cr);
    stroke(cr, hex(0x9ca3af), 2);
    const std::vector<std::pair<int, int>> pips =
        n == 5 ? std::vector<std::pair<int, int>>{{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}}
               : std::vector<std::pair<int, int>>{{-1, -1}, {0, 0}, {1, 1}};
    // Each circle starts its own subpath, so all pips can be filled at once without lines between
    // them.
    for (auto [i, j] : pips) circle(cr, i * 14, j * 14, 5.5);
    fill(cr, n == 5 ? pal::kIndigoMid : pal::kCoral);
    cairo_restore(cr);
  }
}

void e_snake(Canvas& c) {
  cairo_t* cr = c.cr();
  // A coiled body with a friendly head on top.
  cairo_move_to(cr, 20, 104);
  cairo_curve_to(cr, 40, 118, 100, 120, 108, 96);
  cairo_curve_to(cr, 114, 72, 30, 80, 36, 62);
  cairo_curve_to(cr, 40, 50, 70, 56, 72, 50);
  // A 22 px dark stroke under a 16 px green one leaves a 3 px edge on each side. Stroking uses up
  // the path, so the curve is repeated, and both copies have to match.
  stroke(cr, hex(0x14532d), 22);
  cairo_move_to(cr, 20, 104);
  cairo_curve_to(cr, 40, 118, 100, 120, 108, 96);
  cairo_curve_to(cr, 114, 72, 30, 80, 36, 62);
  cairo_curve_to(cr, 40, 50, 70, 56, 72, 50);
  stroke(cr, hex(0x22c55e), 16);
  // Painted after the body to cover the neck's end at (72, 50).
  oval(cr, 76, 38, 24, 19);
  radial_source(cr, 70, 30, 2, 76, 38, 26, {hex(0x86efac), hex(0x22c55e), hex(0x15803d)});
  cairo_fill_preserve(cr);
  stroke(cr, hex(0x14532d), 3);
  for (double x : {68.0, 86.0}) {
    circle(cr, x, 33, 6);
    fill(cr, pal::kWhite);
    circle(cr, x + 1, 34, 3);
    fill(cr, kInkE);
  }
  cairo_new_path(cr);
  cairo_arc(cr, 77, 42, 8, deg(30), deg(150));
  stroke(cr, kInkE, 3);
  // The tongue starts at x 98, just inside the head, and its fork is a second subpath from the
  // split at (110, 46).
  cairo_move_to(cr, 98, 42);
  cairo_line_to(cr, 110, 46);
  cairo_line_to(cr, 116, 42);
  cairo_move_to(cr, 110, 46);
  cairo_line_to(cr, 115, 51);
  stroke(cr, hex(0xe11d48), 2.5);
}

}  // namespace

void add_emoji_pictures(PictureList& out) {
  using Draw = void (*)(Canvas&);
  // Position in this table is the emoji number, so inserting or swapping entries changes which
  // picture a number shows.
  const Draw all[] = {e_smile,   e_joy,      e_wink, e_angry, e_cry,       e_love,       e_cool,
                      e_thumbs,  e_clap,     e_fire, e_heart, e_surprised, e_sleepy,     e_party,
                      e_tongue,  e_thinking, e_kiss, e_grin,  e_sad,       e_starstruck, e_devil,
                      e_hundred, e_crown,    e_gg,   e_sweat, e_dizzy,     e_dice,       e_snake};
  constexpr int kDrawn = static_cast<int>(sizeof(all) / sizeof(all[0]));
  // The modulo keeps the index inside the table: with 28 drawings, number 28 would reuse the
  // first. Nothing is drawn here; each entry just stores the function to call later.
  for (int i = 0; i < res::kEmojiCount; ++i) out.push_back({res::emoji(i), 128, 128, all[i % kDrawn]});
}

}  // namespace qv::assets
