// The 36 player avatars (256 x 256): friendly faces on a coloured ground, centred
// so that a circular crop shows the whole face.
//
// Each avatar combines a hair style, skin tone, hair colour, background, shirt,
// eye and mouth style and an accessory; the index steps through these with
// different strides, so neighbouring avatars never share a look and all 36 are
// distinct.
#include <cmath>
#include <string>

#include "art/art.h"
#include "common/resources.h"

namespace qv::assets {
namespace {

// Turns an avatar number into a 256-pixel face in two stages: look_of derives a Look from the
// index by arithmetic alone, then draw_avatar paints that Look in layers from back to front. Hair
// is split around the head, with hair_back painted before the neck and face and hair_front after
// the features, so a style may need a case in both. The helpers append to or consume cairo's
// current path, which makes the order of calls matter. add_avatar_pictures paints nothing itself;
// it queues one drawing function per index.
struct Look {
  int hair = 0;  ///< 0 short, 1 spiky, 2 bob, 3 long, 4 bun, 5 curly, 6 ponytail, 7 beanie, 8 bald
  Rgba skin;
  Rgba hair_colour;
  Rgba bg;
  Rgba shirt;
  int eyes = 0;   ///< 0 dots, 1 happy arcs, 2 big round
  int mouth = 0;  ///< 0 smile, 1 open grin, 2 small smile
  int extra = 0;  ///< 0 none, 1 glasses, 2 freckles, 3 beard, 4 earrings, 5 headphones
};

// Needs i >= 0, since a negative remainder would index before the tables. Hair style and ground
// both repeat after nine avatars while skin and hair colour move on: avatars 0 and 9 share hair 0
// and ground 1, but take skins 0 and 4 and hair colours 0 and 4.
Look look_of(int i) {
  const Rgba skins[6] = {hex(0xffe0bd), hex(0xf1c27d), hex(0xe0ac69), hex(0xc68642), hex(0x8d5524), hex(0x5c3a21)};
  const Rgba hairs[8] = {hex(0x2c1b10), hex(0x6b3e26), hex(0xe8c15a), hex(0xb5522b),
                         hex(0x9ca3af), hex(0x3b82f6), hex(0xec4899), hex(0x111827)};
  const Rgba bgs[9] = {hex(0x14b8a6), hex(0xf25f5c), hex(0x7c3aed), hex(0xfbbf24), hex(0x38bdf8),
                       hex(0xec4899), hex(0x22c55e), hex(0xf97316), hex(0x4f46e5)};
  const Rgba shirts[7] = {hex(0x1e1b4b), hex(0xef4444), hex(0x0ea5e9), hex(0xfacc15),
                          hex(0x10b981), hex(0xa855f7), hex(0xf8fafc)};
  Look l;
  l.hair = i % 9;
  l.skin = skins[(i * 5 + i / 9) % 6];
  l.hair_colour = hairs[(i * 3 + i / 9) % 8];
  l.bg = bgs[(i * 4 + 1) % 9];
  l.shirt = shirts[(i * 2 + i / 7) % 7];
  l.eyes = (i / 3) % 3;
  l.mouth = (i + i / 4) % 3;
  l.extra = (i * 7 + i / 6) % 6;
  // Bob, long, bun and ponytail styles get earrings in place of a beard. Avatar 3 computes 21 % 6
  // = 3 with hair 3, so it ends with extra 4; avatar 8 computes 57 % 6 = 3 with hair 8 and keeps
  // the beard.
  if (l.extra == 3 && (l.hair == 2 || l.hair == 3 || l.hair == 4 || l.hair == 6)) l.extra = 4;
  return l;
}

// Adds an ellipse to the path without painting it. The restore drops the scale but keeps the path,
// so a later stroke has an even width. Both radii must be non-zero, or the matrix cannot be
// inverted.
void oval(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  circle(cr, 0, 0, 1);
  cairo_restore(cr);
}

// Fills and clears the current path. y0 and y1 are picture coordinates that callers set near the
// top and bottom of the shape, so the gradient spreads over its height.
void fill_grad(cairo_t* cr, Rgba c, double y0, double y1) {
  linear_source(cr, 0, y0, 0, y1, {shade(c, 0.18), c, shade(c, -0.18)});
  cairo_fill(cr);
}

// The head ellipse spans x 68 to 188 and y 50 to 182. Eyes, brows, mouth and hair use literal y
// values, so moving kHeadY alone would slide the skull away from them.
constexpr double kCx = 128, kHeadY = 116, kHeadRx = 60, kHeadRy = 66;

// Paints the hair that lies behind the neck and head, so what shows is the part that sticks out
// past them. Styles without such a part fall through to the default and leave the picture
// unchanged.
void hair_back(cairo_t* cr, const Look& l) {
  switch (l.hair) {
    case 2:  // bob
      rounded_rect(cr, kCx - 74, 56, 148, 124, 56);
      fill_grad(cr, l.hair_colour, 56, 180);
      break;
    case 3:  // long, over the shoulders
      cairo_move_to(cr, kCx - 70, 110);
      cairo_curve_to(cr, kCx - 80, 40, kCx + 80, 40, kCx + 70, 110);
      cairo_line_to(cr, kCx + 82, 226);
      cairo_line_to(cr, kCx - 82, 226);
      cairo_close_path(cr);
      fill_grad(cr, l.hair_colour, 40, 226);
      break;
    case 4:  // bun
      circle(cr, kCx, 40, 30);
      fill_grad(cr, l.hair_colour, 10, 70);
      break;
    case 5:  // curly: a cloud of curls
      for (int k = 0; k < 14; ++k) {
        // Dividing by 13 puts the last of the 14 curls exactly at 360 degrees. With y pointing
        // down, 180 to 360 runs over the top of the head, from x 58 to x 198.
        const double a = deg(180 + k * 180.0 / 13);
        circle(cr, kCx + 70 * std::cos(a), 112 + 66 * std::sin(a), 26);
      }
      circle(cr, kCx, 92, 64);
      fill_grad(cr, l.hair_colour, 20, 140);
      break;
    case 6:  // ponytail to the side
      cairo_move_to(cr, kCx + 50, 70);
      cairo_curve_to(cr, kCx + 110, 70, kCx + 112, 150, kCx + 84, 180);
      cairo_curve_to(cr, kCx + 92, 140, kCx + 80, 100, kCx + 40, 92);
      cairo_close_path(cr);
      fill_grad(cr, l.hair_colour, 70, 180);
      break;
    default:
      break;
  }
}

// The top of the head with a wavy fringe; shared by most styles.
void cap_path(cairo_t* cr, double fringe_y) {
  // Runs from the left temple over the crown to the right temple, then back along the fringe. A
  // larger fringe_y brings the fringe lower on the forehead; the caller fills the path.
  cairo_move_to(cr, kCx - 62, 126);
  cairo_curve_to(cr, kCx - 70, 58, kCx - 30, 42, kCx, 42);
  cairo_curve_to(cr, kCx + 30, 42, kCx + 70, 58, kCx + 62, 126);
  cairo_curve_to(cr, kCx + 56, 104, kCx + 46, fringe_y, kCx + 28, fringe_y - 2);
  cairo_curve_to(cr, kCx + 10, fringe_y + 8, kCx - 14, fringe_y + 2, kCx - 26, fringe_y - 6);
  cairo_curve_to(cr, kCx - 40, fringe_y + 4, kCx - 56, 104, kCx - 62, 126);
  cairo_close_path(cr);
}

void hair_front(cairo_t* cr, const Look& l) {
  const Rgba hc = l.hair_colour;
  switch (l.hair) {
    case 0:
    case 4:
    case 6:
      cap_path(cr, 82);
      fill_grad(cr, hc, 40, 126);
      break;
    case 1:  // spiky
      cairo_move_to(cr, kCx - 62, 118);
      for (int k = 0; k <= 8; ++k) {
        const double x = kCx - 62 + k * 15.5;
        // The sine gives a fixed unevenness and the abs term lowers the outer spikes: the tip for
        // k = 0 is at y 22 + 20 = 42, the middle one at about y 27.
        const double peak = 22 + 10 * std::sin(k * 1.7);
        cairo_line_to(cr, x - 7, 66 - (k % 2) * 4);
        cairo_line_to(cr, x, peak + std::abs(k - 4) * 5);
      }
      cairo_line_to(cr, kCx + 62, 118);
      cairo_curve_to(cr, kCx + 50, 84, kCx - 50, 84, kCx - 62, 118);
      cairo_close_path(cr);
      fill_grad(cr, hc, 20, 118);
      break;
    case 2:
      cairo_move_to(cr, kCx - 64, 118);
      cairo_curve_to(cr, kCx - 70, 50, kCx + 70, 50, kCx + 64, 118);
      cairo_line_to(cr, kCx + 56, 88);
      cairo_line_to(cr, kCx - 56, 88);
      cairo_close_path(cr);
      fill_grad(cr, hc, 50, 118);
      break;
    case 3:  // centre parting
      cairo_move_to(cr, kCx, 56);
      cairo_curve_to(cr, kCx - 30, 60, kCx - 54, 84, kCx - 62, 132);
      cairo_curve_to(cr, kCx - 70, 56, kCx - 30, 40, kCx, 42);
      cairo_curve_to(cr, kCx + 30, 40, kCx + 70, 56, kCx + 62, 132);
      cairo_curve_to(cr, kCx + 54, 84, kCx + 30, 60, kCx, 56);
      cairo_close_path(cr);
      fill_grad(cr, hc, 40, 132);
      break;
    case 5:
      for (int k = 0; k < 7; ++k) circle(cr, kCx - 48 + k * 16, 70 + (k % 2) * 6, 14);
      fill_grad(cr, hc, 50, 90);
      break;
    case 7: {  // beanie with a pompom
      const Rgba hat = shade(l.shirt, 0.1);
      cairo_move_to(cr, kCx - 66, 96);
      // The control points at y 30 pull the dome up only to 96 - 0.75 * 66 = 46.5. The pompom
      // reaches down to y 48, so the two overlap without a gap.
      cairo_curve_to(cr, kCx - 66, 30, kCx + 66, 30, kCx + 66, 96);
      cairo_close_path(cr);
      fill_grad(cr, hat, 30, 96);
      rounded_rect(cr, kCx - 70, 84, 140, 24, 10);
      fill_grad(cr, shade(hat, -0.2), 84, 108);
      for (int k = 0; k < 9; ++k) {
        cairo_move_to(cr, kCx - 60 + k * 15, 88);
        cairo_line_to(cr, kCx - 60 + k * 15, 104);
      }
      set_colour(cr, hex(0xffffff, 0.25));
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      circle(cr, kCx, 34, 14);
      set_colour(cr, pal::kWhite);
      cairo_fill(cr);
      break;
    }
    default:  // bald: a little shine
      oval(cr, kCx - 22, 66, 14, 7);
      set_colour(cr, hex(0xffffff, 0.35));
      cairo_fill(cr);
      break;
  }
}

// Paints strictly back to front; moving a block changes what it covers. Fills and strokes clear
// the path, so each part builds its own.
void draw_avatar(Canvas& c, int index) {
  cairo_t* cr = c.cr();
  const Look l = look_of(index);
  // Ground: radial gradient with soft rings.
  radial_source(cr, 100, 80, 10, 128, 128, 190, {shade(l.bg, 0.35), l.bg, shade(l.bg, -0.3)});
  cairo_paint(cr);
  for (int k = 0; k < 3; ++k) {
    // Radii are 70, 104 and 138. The last lies beyond the edge midpoints at 128, so it shows only
    // towards the corners.
    circle(cr, 128, 128, 70 + k * 34);
    set_colour(cr, hex(0xffffff, 0.06));
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
  }
  // Shoulders and neck.
  soft_shadow(
      c,
      [](cairo_t* m) {
        oval(m, 128, 262, 100, 70);
        cairo_fill(m);
      },
      12, 0, -4, hex(0x000000, 0.3));
  // Must precede the shirt: long hair reaches down to y 226, and the shirt, whose top is at y 192,
  // has to cover its middle.
  hair_back(cr, l);
  oval(cr, 128, 262, 98, 70);
  fill_grad(cr, l.shirt, 192, 262);
  rounded_rect(cr, 106, 160, 44, 46, 16);
  set_colour(cr, shade(l.skin, -0.12));
  cairo_fill(cr);
  cairo_move_to(cr, 100, 196);
  cairo_curve_to(cr, 112, 214, 144, 214, 156, 196);
  set_colour(cr, shade(l.shirt, 0.35));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  // Ears and head.
  for (int side : {-1, 1}) {
    // Painted before the head, which then hides the inner half of each ear.
    oval(cr, kCx + side * 60, 124, 12, 16);
    set_colour(cr, shade(l.skin, -0.08));
    cairo_fill(cr);
  }
  soft_shadow(
      c,
      [](cairo_t* m) {
        oval(m, kCx, kHeadY, kHeadRx, kHeadRy);
        cairo_fill(m);
      },
      10, 0, 4, hex(0x000000, 0.25));
  oval(cr, kCx, kHeadY, kHeadRx, kHeadRy);
  radial_source(cr, 110, 96, 8, kCx, kHeadY, 74, {shade(l.skin, 0.2), l.skin, shade(l.skin, -0.12)});
  cairo_fill(cr);
  if (l.extra == 4)
    for (int side : {-1, 1}) {
      circle(cr, kCx + side * 62, 144, 5);
      set_colour(cr, pal::kYellow);
      cairo_fill(cr);
    }
  const Rgba ink = hex(0x2a1a12);
  // A bald head shows no hair colour to match, so its brows are derived from the skin.
  const Rgba brow = l.hair == 8 ? shade(l.skin, -0.5) : shade(l.hair_colour, -0.2);
  // Brows.
  for (int side : {-1, 1}) {
    cairo_move_to(cr, kCx + side * 14, 96);
    cairo_curve_to(cr, kCx + side * 22, 90, kCx + side * 32, 90, kCx + side * 38, 96);
  }
  set_colour(cr, brow);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // Eyes.
  for (int side : {-1, 1}) {
    const double x = kCx + side * 24, y = 116;
    if (l.eyes == 1) {
      cairo_new_path(cr);
      // With y pointing down, 200 to 340 degrees passes over the top, giving an eye curved
      // upwards. The fresh path matters because cairo_arc draws a line from any current point to
      // its start.
      cairo_arc(cr, x, y + 4, 9, deg(200), deg(340));
      set_colour(cr, ink);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    } else {
      const double r = l.eyes == 2 ? 11 : 7;
      if (l.eyes == 2) {
        circle(cr, x, y, r);
        set_colour(cr, pal::kWhite);
        cairo_fill(cr);
      }
      oval(cr, x, y + (l.eyes == 2 ? 1 : 0), l.eyes == 2 ? 6.5 : 6.5, l.eyes == 2 ? 7.5 : 8.5);
      set_colour(cr, ink);
      cairo_fill(cr);
      // The glint has the same offset in both eyes instead of being mirrored, so the light seems
      // to come from one side.
      circle(cr, x + 2, y - 3, 2.4);
      set_colour(cr, pal::kWhite);
      cairo_fill(cr);
    }
  }
  // Nose and cheeks.
  cairo_new_path(cr);
  cairo_arc(cr, kCx, 132, 6, deg(20), deg(160));
  set_colour(cr, shade(l.skin, -0.3));
  cairo_set_line_width(cr, 3.5);
  cairo_stroke(cr);
  for (int side : {-1, 1}) {
    oval(cr, kCx + side * 38, 140, 11, 7);
    set_colour(cr, hex(0xfb7185, 0.35));
    cairo_fill(cr);
  }
  if (l.extra == 2)
    for (int side : {-1, 1})
      for (int k = 0; k < 3; ++k) {
        circle(cr, kCx + side * (30 + k * 7), 132 + (k % 2) * 5, 2);
        set_colour(cr, shade(l.skin, -0.4));
        cairo_fill(cr);
      }
  // Beard under the mouth.
  if (l.extra == 3) {
    // Has to come before the mouth: the beard's upper edge dips to about y 153 in the middle,
    // while the wide smile reaches y 160.
    cairo_move_to(cr, kCx - 56, 134);
    cairo_curve_to(cr, kCx - 50, 200, kCx + 50, 200, kCx + 56, 134);
    cairo_curve_to(cr, kCx + 40, 160, kCx - 40, 160, kCx - 56, 134);
    cairo_close_path(cr);
    set_colour(cr, l.hair == 8 ? hex(0x6b3e26) : l.hair_colour);
    cairo_fill(cr);
  }
  // Mouth.
  if (l.mouth == 1) {
    cairo_move_to(cr, kCx - 22, 148);
    cairo_curve_to(cr, kCx - 20, 176, kCx + 20, 176, kCx + 22, 148);
    cairo_close_path(cr);
    set_colour(cr, hex(0x7c2d12));
    // The path is kept so that it can become the clip, which trims the teeth and tongue to the
    // mouth. The restore below must lift that clip, or the hair and accessories would be cut to it
    // too.
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, kCx - 24, 146, 48, 7);
    set_colour(cr, pal::kWhite);
    cairo_fill(cr);
    oval(cr, kCx, 172, 13, 7);
    set_colour(cr, hex(0xf87171));
    cairo_fill(cr);
    cairo_restore(cr);
  } else {
    cairo_new_path(cr);
    // Raising the centre by 0.3 r keeps the corners at a similar height for both sizes: y 150 for
    // radius 20 and 148.4 for radius 12.
    const double r = l.mouth == 0 ? 20 : 12;
    cairo_arc(cr, kCx, 146 - r * 0.3, r, deg(30), deg(150));
    set_colour(cr, ink);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
  }
  hair_front(cr, l);
  if (l.extra == 1) {  // round glasses
    // Each lens ends 24 - 17 = 7 pixels from the middle, which is where the bridge starts and
    // stops.
    for (int side : {-1, 1}) circle(cr, kCx + side * 24, 116, 17);
    cairo_move_to(cr, kCx - 7, 114);
    cairo_line_to(cr, kCx + 7, 114);
    set_colour(cr, hex(0x1f2937));
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
  }
  if (l.extra == 5) {  // headphones over the head
    cairo_new_path(cr);
    // The band ends near y 105, just inside the tops of the ear cups at y 104, so the cups painted
    // next cover its ends.
    cairo_arc(cr, kCx, 118, 72, deg(190), deg(350));
    set_colour(cr, hex(0x1f2937));
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    for (int side : {-1, 1}) {
      rounded_rect(cr, kCx + side * 66 - 12, 104, 24, 40, 10);
      set_colour(cr, pal::kCoral);
      cairo_fill_preserve(cr);
      set_colour(cr, hex(0x1f2937));
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
    }
  }
}

}  // namespace

// Each function captures its index by value, because it is called after this loop has ended.
void add_avatar_pictures(PictureList& out) {
  for (int i = 0; i < res::kAvatarCount; ++i)
    out.push_back({res::avatar(i), 256, 256, [i](Canvas& c) { draw_avatar(c, i); }});
}

}  // namespace qv::assets
