// Interface pictures: the white tint shapes (panel, button, frame, circle, ring,
// white, slider bar and knob, speech bubble, spinner), which are white so that an
// image colour gives them any colour and which keep their corners inside the
// slice borders noted in resources.h; and the coloured pieces: the title ribbon,
// the game logo, the seamless splash tile, the claimed season row, and the
// particle pictures (spark, star and confetti white for tinting, the bite splash
// in colour).
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "art/art.h"
#include "common/resources.h"

namespace qv::assets {
namespace {

// Draws the interface pictures with one function each, all taking just a canvas, so that a single
// table at the end can pair every drawing with its path and size. White shapes are filled
// directly, while coloured pieces are built up from shadow, body, outline and gloss, in that
// order. Coordinates are written for the exact size in the table and do not adapt to another one.
// Random layouts use fixed seeds, which gives the same sequence on each run.
void white(cairo_t* cr) { set_colour(cr, pal::kWhite); }

void draw_panel(Canvas& c) {
  cairo_t* cr = c.cr();
  // The shape runs from 1 to 255, so its smoothed edge has a clear pixel around it. The rounding
  // ends 49 px from the picture's border, and a slice border must be at least that wide to leave
  // the corners unstretched.
  rounded_rect(cr, 1, 1, 254, 254, 48);
  white(cr);
  cairo_fill(cr);
}

void draw_button(Canvas& c) {
  cairo_t* cr = c.cr();
  // Lip: a darker band under the face, then the face with a soft vertical gradient.
  rounded_rect(cr, 1, 6, 254, 121, 40);
  set_colour(cr, hex(0xb4b4c2));
  cairo_fill(cr);
  // The face ends at y = 115 and the lip at 127, so 12 px of the darker band stay visible below
  // it.
  rounded_rect(cr, 1, 1, 254, 114, 40);
  linear_source(cr, 0, 1, 0, 115, {hex(0xffffff), hex(0xf1f1f5), hex(0xd9d9e2)});
  cairo_fill(cr);
  rounded_rect(cr, 16, 8, 224, 40, 20);
  linear_source(cr, 0, 8, 0, 48, {hex(0xffffff, 0.9), hex(0xffffff, 0.0)});
  cairo_fill(cr);
}

void draw_frame(Canvas& c) {
  cairo_t* cr = c.cr();
  // A stroke lies half on each side of its path, so 12 px around an inset of 7 fills the space
  // from 1 to 13 px inside the picture, with an outer corner radius of 50.
  rounded_rect(cr, 7, 7, 242, 242, 44);
  white(cr);
  cairo_set_line_width(cr, 12);
  cairo_stroke(cr);
}

void draw_circle(Canvas& c) {
  circle(c.cr(), 128, 128, 127);
  white(c.cr());
  cairo_fill(c.cr());
}

void draw_ring(Canvas& c) {
  // Radius 113 with a 26 px stroke covers 100 to 126, which leaves 2 px to the edge of the
  // picture.
  circle(c.cr(), 128, 128, 113);
  white(c.cr());
  cairo_set_line_width(c.cr(), 26);
  cairo_stroke(c.cr());
}

void draw_white(Canvas& c) {
  white(c.cr());
  cairo_paint(c.cr());
}

void draw_slider_fill(Canvas& c) {
  // The radius is half of the 47 px height, so the ends are full half circles.
  rounded_rect(c.cr(), 0.5, 0.5, 255, 47, 23.5);
  white(c.cr());
  cairo_fill(c.cr());
}

void draw_slider_knob(Canvas& c) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [](cairo_t* m) {
        circle(m, 48, 46, 38);
        cairo_fill(m);
      },
      10, 0, 5, hex(0x000000, 0.45));
  // The disc is centred 2 px above the middle of the picture, which leaves more room below for the
  // shadow that falls 5 px down.
  circle(cr, 48, 46, 38);
  radial_source(cr, 38, 32, 2, 48, 46, 42, {hex(0xffffff), hex(0xf3f4f6), hex(0xc7c9d3)});
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0x9ca3af));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  circle(cr, 48, 46, 14);
  // The light comes from the lower right here, opposite to the knob's own highlight, so the small
  // disc looks like a hollow.
  radial_source(cr, 52, 52, 1, 48, 46, 16, {hex(0xffffff), hex(0xdfe1e8)});
  cairo_fill(cr);
}

void bubble_path(cairo_t* cr) {
  rounded_rect(cr, 2, 2, 252, 180, 44);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 46, 170);
  cairo_line_to(cr, 34, 220);
  cairo_line_to(cr, 100, 174);
  cairo_close_path(cr);
}

void draw_bubble(Canvas& c) {
  bubble_path(c.cr());
  white(c.cr());
  cairo_fill(c.cr());
}

void draw_spinner(Canvas& c) {
  cairo_t* cr = c.cr();
  // A 300-degree arc whose opacity fades towards its tail. The fade is a mesh of
  // thin wedges (Cairo has no conic gradient); one stroke through it has no seams.
  constexpr int kSteps = 60;
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  for (int i = 0; i < kSteps; ++i) {
    // Each wedge spans 5 degrees, and its end angle and opacity equal the start of the next, so
    // the fade is continuous: it runs from 0.04 at the tail through 0.52 at wedge 30 to 1 at the
    // head.
    const double a0 = deg(-90 + i * 300.0 / kSteps), a1 = deg(-90 + (i + 1) * 300.0 / kSteps);
    const double t0 = 0.04 + 0.96 * i / kSteps, t1 = 0.04 + 0.96 * (i + 1) / kSteps;
    cairo_mesh_pattern_begin_patch(mesh);
    // The wedges reach from radius 70 to 135 while the stroke covers only 87 to 113. The spare
    // width matters because a mesh has no colour outside its patches.
    cairo_mesh_pattern_move_to(mesh, 128 + 70 * std::cos(a0), 128 + 70 * std::sin(a0));
    cairo_mesh_pattern_line_to(mesh, 128 + 135 * std::cos(a0), 128 + 135 * std::sin(a0));
    cairo_mesh_pattern_line_to(mesh, 128 + 135 * std::cos(a1), 128 + 135 * std::sin(a1));
    cairo_mesh_pattern_line_to(mesh, 128 + 70 * std::cos(a1), 128 + 70 * std::sin(a1));
    // Corners are numbered in the order the patch was traced: 0 and 1 lie on the starting angle, 2
    // and 3 on the ending one.
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, 1, 1, 1, t0);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, 1, 1, 1, t0);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, 1, 1, 1, t1);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, 1, 1, 1, t1);
    cairo_mesh_pattern_end_patch(mesh);
  }
  // Flat ends stop exactly where the mesh does. A round cap would reach past it and find no colour
  // to paint with.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_arc(cr, 128, 128, 100, deg(-90), deg(210));
  cairo_set_source(cr, mesh);
  cairo_set_line_width(cr, 26);
  cairo_stroke(cr);
  // The context holds its own reference to its source pattern, so this gives up only the one from
  // creation.
  cairo_pattern_destroy(mesh);
  const double head = deg(210);
  // The rounded head is added by hand, with a radius of half the stroke width. At 210 degrees it
  // is centred at about 41, 78, in the upper left.
  circle(cr, 128 + 100 * std::cos(head), 128 + 100 * std::sin(head), 13);
  white(cr);
  cairo_fill(cr);
}

void draw_banner(Canvas& c) {
  cairo_t* cr = c.cr();
  const Rgba band = hex(0xf25f5c), back = hex(0xb91c1c);
  for (int side : {-1, 1}) {
    const double x_in = side < 0 ? 110 : 658, x_out = side < 0 ? 8 : 760;
    cairo_move_to(cr, x_in, 70);
    cairo_line_to(cr, x_out, 70);
    cairo_line_to(cr, x_out - side * 34, 116);
    // The notch cuts 34 px inwards on either side: 8 + 34 = 42 on the left and 760 - 34 = 726 on
    // the right.
    cairo_line_to(cr, x_out, 162);
    cairo_line_to(cr, x_in, 162);
    cairo_close_path(cr);
    linear_source(cr, 0, 70, 0, 162, {shade(back, 0.2), back});
    cairo_fill(cr);
    // The fold where the tail tucks behind the band.
    cairo_move_to(cr, side < 0 ? 84 : 684, 148);
    cairo_line_to(cr, side < 0 ? 110 : 658, 162);
    cairo_line_to(cr, side < 0 ? 110 : 658, 148);
    cairo_close_path(cr);
    set_colour(cr, hex(0x450a0a));
    cairo_fill(cr);
  }
  // The outline is shared by the shadow and the band itself. Both long edges arch by three
  // quarters of 28, or 21 px, so the band keeps its height of 112 px, and its lower corners at y =
  // 148 meet the dark fold triangles drawn before it.
  auto band_path = [](cairo_t* k) {
    cairo_move_to(k, 84, 36);
    cairo_curve_to(k, 300, 8, 468, 8, 684, 36);
    cairo_line_to(k, 684, 148);
    cairo_curve_to(k, 468, 120, 300, 120, 84, 148);
    cairo_close_path(k);
  };
  soft_shadow(
      c,
      [&](cairo_t* m) {
        band_path(m);
        cairo_fill(m);
      },
      12, 0, 8, hex(0x000000, 0.4));
  band_path(cr);
  linear_source(cr, 0, 20, 0, 148, {shade(band, 0.3), band, shade(band, -0.2)});
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0xfde68a));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  cairo_move_to(cr, 100, 50);
  cairo_curve_to(cr, 300, 24, 468, 24, 668, 50);
  set_colour(cr, hex(0xffffff, 0.35));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
}

void mini_die(Canvas& c, double cx, double cy, double side, double angle) {
  cairo_t* cr = c.cr();
  // The callback moves and turns the mask context in the same way as the canvas below, so the
  // shadow has the same tilt as the die. The shadow offset is given outside the callback and does
  // not turn with it.
  soft_shadow(
      c,
      [&](cairo_t* m) {
        cairo_translate(m, cx, cy);
        cairo_rotate(m, angle);
        rounded_rect(m, -side / 2, -side / 2, side, side, side * 0.2);
        cairo_fill(m);
      },
      12, 4, 8, hex(0x000000, 0.45));
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  rounded_rect(cr, -side / 2, -side / 2, side, side, side * 0.2);
  // The gradient is set while the canvas is turned, so the shading is fixed to the die's own
  // corners.
  linear_source(cr, -side / 2, -side / 2, side / 2, side / 2, {hex(0xffffff), hex(0xe5e7eb)});
  cairo_fill_preserve(cr);
  set_colour(cr, pal::kIndigo);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // The five pips lie at 0.26 of the side from the centre: for a side of 120 that is 31.2 px, with
  // a radius of 10.8 px.
  const double s = side * 0.26;
  for (auto [i, j] : {std::pair{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}}) circle(cr, i * s, j * s, side * 0.09);
  set_colour(cr, pal::kCoral);
  cairo_fill(cr);
  cairo_restore(cr);
}

void draw_logo(Canvas& c) {
  cairo_t* cr = c.cr();
  // A ladder leaning behind the word.
  cairo_save(cr);
  cairo_translate(cr, 640, 210);
  cairo_rotate(cr, deg(22));
  for (int i = 0; i < 7; ++i) {
    // Seven rungs 52 px apart run from -156 to 156, so the ladder is balanced around the point it
    // is turned about. They are drawn before the rails, which then cover their ends.
    cairo_move_to(cr, -34, -156 + i * 52);
    cairo_line_to(cr, 34, -156 + i * 52);
  }
  set_colour(cr, hex(0x78350f));
  cairo_set_line_width(cr, 16);
  cairo_stroke(cr);
  for (int side : {-1, 1}) {
    cairo_move_to(cr, side * 40, -182);
    cairo_line_to(cr, side * 40, 182);
  }
  set_colour(cr, hex(0x78350f));
  cairo_set_line_width(cr, 22);
  cairo_stroke(cr);
  // The rails are traced again because the dark stroke used up the path. The 12 px stroke over 22
  // px leaves a 5 px outline.
  for (int side : {-1, 1}) {
    cairo_move_to(cr, side * 40, -182);
    cairo_line_to(cr, side * 40, 182);
  }
  set_colour(cr, hex(0xf59e0b));
  cairo_set_line_width(cr, 12);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The word.
  use_font(cr, 150, true);
  const double w = text_width(cr, "Quorvane");
  // The word is measured at size 150 and reduced in proportion if it is wider than 820 px: a width
  // of 1000 would give size 123. This leaves at least 40 px on each side for the outline and
  // shadow.
  const double size = w > 820 ? 150 * 820 / w : 150;
  use_font(cr, size, true);
  soft_shadow(
      c,
      [&](cairo_t* m) {
        // The mask has a context of its own, so the font has to be chosen there as well. The 30 px
        // stroke matches the widest outline below, which makes the shadow follow the outlined word
        // and not just the letters.
        use_font(m, size, true);
        centred_text_path(m, "Quorvane", 450, 250);
        cairo_set_line_width(m, 30);
        cairo_stroke_preserve(m);
        cairo_fill(m);
      },
      16, 0, 10, hex(0x000000, 0.5));
  cairo_new_path(cr);
  centred_text_path(cr, "Quorvane", 450, 250);
  set_colour(cr, pal::kIndigo);
  // The strokes reach 15 px and 6 px beyond the letters, so 9 px of indigo surround 6 px of white.
  // The gradient fill comes last because both strokes also cover the inside of the letters.
  cairo_set_line_width(cr, 30);
  cairo_stroke_preserve(cr);
  set_colour(cr, pal::kWhite);
  cairo_set_line_width(cr, 12);
  cairo_stroke_preserve(cr);
  linear_source(cr, 0, 180, 0, 320, {hex(0xfef08a), hex(0xfbbf24), hex(0xf97316)});
  cairo_fill(cr);
  // Shine across the upper half of the letters.
  cairo_new_path(cr);
  centred_text_path(cr, "Quorvane", 450, 250);
  // A clip can only be made smaller until the saved state returns, so it is enclosed here;
  // otherwise the die and the sparkles would be cut to the letters. Clipping also uses up the text
  // path, which leaves the rectangle as the only shape to fill.
  cairo_save(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 160, 900, 70);
  linear_source(cr, 0, 160, 0, 250, {hex(0xffffff, 0.55), hex(0xffffff, 0.0)});
  cairo_fill(cr);
  cairo_restore(cr);
  // The die is drawn after the word, so it lies on top wherever the two overlap.
  mini_die(c, 112, 108, 120, deg(-16));
  // Sparkles.
  for (auto [x, y, r] : {std::tuple{820.0, 80.0, 22.0}, {40.0, 330.0, 16.0}, {860.0, 360.0, 14.0}}) {
    star_path(cr, x, y, r, r * 0.28, 4);
    set_colour(cr, pal::kYellowLight);
    cairo_fill(cr);
  }
}

void draw_splash_tile(Canvas& c) {
  cairo_t* cr = c.cr();
  linear_source(cr, 0, 0, 256, 256, {hex(0x3b1a78), hex(0x312e81)});
  cairo_paint(cr);
  // Motifs drawn at every wrap offset, so the tile repeats without seams.
  Rng rng(4242);
  struct Motif {
    double x, y, r, rot;
    int kind;
  };
  std::vector<Motif> motifs;
  // Nine motifs give three of each kind. The values in a braced list are evaluated from left to
  // right, so the random sequence always goes to position, radius and rotation in that order.
  for (int i = 0; i < 9; ++i)
    motifs.push_back({rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(9, 18), rng.uniform(0, 6.28), i % 3});
  // A motif cut by one edge must continue at the opposite one: a star at x = 250 with radius 18
  // also gets a copy at x = -6. Neighbours one tile away are enough, since even a turned square
  // reaches only about 25 px from its centre.
  for (const Motif& m : motifs)
    for (int ox = -256; ox <= 256; ox += 256)
      for (int oy = -256; oy <= 256; oy += 256) {
        const double x = m.x + ox, y = m.y + oy;
        if (m.kind == 0) {
          star_path(cr, x, y, m.r, m.r * 0.45, 5, m.rot);
          set_colour(cr, hex(0xfde68a, 0.22));
          cairo_fill(cr);
        } else if (m.kind == 1) {
          cairo_save(cr);
          cairo_translate(cr, x, y);
          cairo_rotate(cr, m.rot);
          rounded_rect(cr, -m.r, -m.r, 2 * m.r, 2 * m.r, m.r * 0.35);
          set_colour(cr, hex(0xffffff, 0.14));
          cairo_fill(cr);
          // The dot is drawn before the restore, while the origin is still the middle of the
          // square.
          circle(cr, 0, 0, m.r * 0.25);
          set_colour(cr, hex(0x312e81, 0.6));
          cairo_fill(cr);
          cairo_restore(cr);
        } else {
          circle(cr, x, y, m.r * 0.5);
          set_colour(cr, hex(0x5eead4, 0.18));
          cairo_fill(cr);
        }
      }
}

void draw_reward_claimed(Canvas& c) {
  cairo_t* cr = c.cr();
  rounded_rect(cr, 2, 2, 896, 156, 36);
  linear_source(cr, 0, 0, 0, 160, {hex(0x4ade80), hex(0x16a34a)});
  cairo_fill(cr);
  cairo_save(cr);
  rounded_rect(cr, 2, 2, 896, 156, 36);
  // The clip keeps the slanted stripes and the gloss inside the rounded row, as the stripes start
  // and end well outside it.
  cairo_clip(cr);
  cairo_set_line_width(cr, 22);
  // A stripe starting at -160 passes through the top left corner, so the pattern begins there.
  // Steps of 56 px along x are about 40 px across the slant, which leaves gaps of about 18 px
  // between the 22 px strokes.
  for (double d = -160; d < 1060; d += 56) {
    cairo_move_to(cr, d, 160);
    cairo_line_to(cr, d + 160, 0);
  }
  set_colour(cr, hex(0xffffff, 0.08));
  cairo_stroke(cr);
  rounded_rect(cr, 10, 8, 880, 60, 28);
  linear_source(cr, 0, 8, 0, 68, {hex(0xffffff, 0.3), hex(0xffffff, 0.0)});
  cairo_fill(cr);
  cairo_restore(cr);
  // The border is stroked once the clip is gone, so its outer edge, 1.5 px from the picture's
  // border, is not trimmed at the 2 px where the clip lay.
  rounded_rect(cr, 4, 4, 892, 152, 34);
  set_colour(cr, hex(0xfde68a));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
}

void draw_spark(Canvas& c) {
  // The fade reaches zero alpha at radius 31, just inside the 64 px picture, so painting the whole
  // canvas shows no square edge.
  radial_source(c.cr(), 32, 32, 0, 32, 32, 31, {hex(0xffffff), hex(0xffffff, 0.6), hex(0xffffff, 0.0)});
  cairo_paint(c.cr());
}

void draw_fx_star(Canvas& c) {
  cairo_t* cr = c.cr();
  radial_source(cr, 32, 32, 0, 32, 32, 31, {hex(0xffffff, 0.5), hex(0xffffff, 0.0)});
  cairo_paint(cr);
  star_path(cr, 32, 33, 27, 11, 5);
  white(cr);
  cairo_fill(cr);
}

void draw_confetti(Canvas& c) {
  cairo_t* cr = c.cr();
  // A slightly curled strip: its two long edges bend the same way.
  cairo_move_to(cr, 6, 4);
  cairo_curve_to(cr, 14, 2, 22, 6, 26, 4);
  // The right edge bends out and then in, and the left edge is traced upwards with matching
  // controls: 30 and 10 at y = 18, 22 and 2 at y = 30. The strip therefore stays 20 px wide all
  // along the curl.
  cairo_curve_to(cr, 30, 18, 22, 30, 26, 44);
  cairo_curve_to(cr, 20, 46, 12, 42, 6, 44);
  cairo_curve_to(cr, 2, 30, 10, 18, 6, 4);
  cairo_close_path(cr);
  white(cr);
  cairo_fill(cr);
}

// The drop has its point 8 px above y and its rounded end 7 px below. It fills the current path
// itself, so no unfinished shape may be pending when it is called.
void tear_drop(cairo_t* cr, double x, double y) {
  cairo_move_to(cr, x, y - 8);
  cairo_curve_to(cr, x + 6, y, x + 6, y + 7, x, y + 7);
  cairo_curve_to(cr, x - 6, y + 7, x - 6, y, x, y - 8);
  cairo_close_path(cr);
  set_colour(cr, hex(0x991b1b));
  cairo_fill(cr);
}

void draw_bite(Canvas& c) {
  cairo_t* cr = c.cr();
  Rng rng(77);
  cairo_new_sub_path(cr);
  for (int i = 0; i < 28; ++i) {
    const double a = i * 2 * kPi / 28;
    // Even corners lie far out and odd ones close in, which makes 14 uneven spikes. The largest
    // radius of 78 around the centre at 80 stays within the 160 px picture.
    const double r = i % 2 ? rng.uniform(44, 54) : rng.uniform(66, 78);
    cairo_line_to(cr, 80 + r * std::cos(a), 80 + r * std::sin(a));
  }
  cairo_close_path(cr);
  radial_source(cr, 80, 80, 4, 80, 80, 78, {hex(0xfde047), hex(0xf97316), hex(0xdc2626)});
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0x7f1d1d));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // A bite mark: two arcs of tooth dents facing each other, and two fang drops.
  for (int jaw : {-1, 1}) {
    for (int k = 0; k < 5; ++k) {
      // For jaw = 1 the angles centre on -90 degrees and give the upper row, with its middle at y
      // = 80 + 6 - 30 = 56; for jaw = -1 they centre on 90 degrees and give the lower row at 104.
      // The jaw * 6 term moves both rows towards each other.
      const double a = deg(-90 * jaw + (k - 2) * 24.0);
      const double x = 80 + 34 * std::cos(a), y = 80 + jaw * 6 + 30 * std::sin(a);
      const double dx = std::cos(a), dy = std::sin(a);  // points outwards; the tooth points in
      cairo_move_to(cr, x - dy * 7, y + dx * 7);
      cairo_line_to(cr, x + dy * 7, y - dx * 7);
      // The base spans 7 px to each side along the arc and the tip points back towards the centre.
      // The outer two teeth of a row are 10 px long and the middle three 14.
      cairo_line_to(cr, x - dx * (k == 0 || k == 4 ? 10 : 14), y - dy * (k == 0 || k == 4 ? 10 : 14));
      cairo_close_path(cr);
    }
  }
  set_colour(cr, pal::kWhite);
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0x7f1d1d));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int side : {-1, 1}) {
    tear_drop(cr, 80 + side * 22, 104);
  }
  // The drops are centred on radius 70, among the spike tips. They continue the random sequence
  // that shaped the spikes, so a change to the number of corners moves them as well.
  for (int i = 0; i < 6; ++i) {
    const double a = rng.uniform(0, 2 * kPi);
    circle(cr, 80 + 70 * std::cos(a), 80 + 70 * std::sin(a), rng.uniform(3, 6));
  }
  set_colour(cr, hex(0xfb923c));
  cairo_fill(cr);
}

}  // namespace

void add_ui_pictures(PictureList& out) {
  // The helper takes a plain function pointer, so a drawing that needs extra values, as mini_die
  // does, cannot be listed directly. The path is copied into a string of its own for the queued
  // entry.
  auto add = [&](std::string_view path, int w, int h, void (*f)(Canvas&)) {
    out.push_back({std::string(path), w, h, f});
  };
  add(res::kRewardClaimed, 900, 160, draw_reward_claimed);
  add(res::kPanel, 256, 256, draw_panel);
  add(res::kButton, 256, 128, draw_button);
  add(res::kFrame, 256, 256, draw_frame);
  add(res::kCircle, 256, 256, draw_circle);
  add(res::kRing, 256, 256, draw_ring);
  add(res::kWhite, 8, 8, draw_white);
  add(res::kSliderFill, 256, 48, draw_slider_fill);
  add(res::kSliderKnob, 96, 96, draw_slider_knob);
  add(res::kBubble, 256, 224, draw_bubble);
  add(res::kBanner, 768, 192, draw_banner);
  add(res::kLogo, 900, 420, draw_logo);
  add(res::kSplashTile, 256, 256, draw_splash_tile);
  add(res::kSpinner, 256, 256, draw_spinner);
  add(res::kSpark, 64, 64, draw_spark);
  add(res::kStar, 64, 64, draw_fx_star);
  add(res::kConfetti, 32, 48, draw_confetti);
  add(res::kBite, 160, 160, draw_bite);
}

}  // namespace qv::assets
