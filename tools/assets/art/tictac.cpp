// Tic-tac-toe pictures: the 3 x 3 grid (900 x 900, light rounded lines with a soft
// shadow on a transparent ground, cells 300 px), the player's X in coral and the
// computer's O in teal (240 x 240, glossy), and the strike-through stroke
// (900 x 40, white for tinting) laid over a winning line.
#include <string>

#include "art/art.h"
#include "common/resources.h"

namespace qv::assets {
namespace {

// Builds each game picture from the same outline laid down several times: first as a soft shadow,
// then as a wide stroke, then as a narrower and lighter one whose uncovered margin forms the rim.
// A Cairo stroke uses up the current path, which is why the outlines are rebuilt before each pass,
// by a helper where they have several parts. All coordinates are fixed to the picture sizes given
// at the end of the file, so a size and its drawing must change together.
void grid_lines(cairo_t* cr) {
  for (int i = 1; i < 3; ++i) {
    cairo_move_to(cr, i * 300, 30);
    cairo_line_to(cr, i * 300, 870);
    cairo_move_to(cr, 30, i * 300);
    cairo_line_to(cr, 870, i * 300);
  }
}

void draw_board(Canvas& c) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [](cairo_t* m) {
        grid_lines(m);
        cairo_set_line_width(m, 22);
        cairo_stroke(m);
      },
      12, 0, 8, hex(0x000000, 0.45));
  grid_lines(cr);
  set_colour(cr, hex(0xc4b5fd));
  cairo_set_line_width(cr, 22);
  cairo_stroke(cr);
  // The second pass is 12 px wide over 22 px, which leaves 5 px of lilac on either side.
  grid_lines(cr);
  set_colour(cr, hex(0xffffff));
  cairo_set_line_width(cr, 12);
  cairo_stroke(cr);
}

// Both arms cross at 120, 120, the middle of the picture. The widest stroke adds 25 px around
// them, and the margin that remains has to hold the blurred shadow, which is shifted 8 px down.
void x_path(cairo_t* cr) {
  cairo_move_to(cr, 52, 52);
  cairo_line_to(cr, 188, 188);
  cairo_move_to(cr, 188, 52);
  cairo_line_to(cr, 52, 188);
}

void draw_x(Canvas& c) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [](cairo_t* m) {
        x_path(m);
        cairo_set_line_width(m, 50);
        cairo_stroke(m);
      },
      12, 0, 8, hex(0x000000, 0.45));
  x_path(cr);
  set_colour(cr, hex(0x9f1239));
  cairo_set_line_width(cr, 50);
  cairo_stroke(cr);
  x_path(cr);
  linear_source(cr, 0, 40, 0, 200, {hex(0xfda4af), hex(0xf25f5c), hex(0xe11d48)});
  cairo_set_line_width(cr, 40);
  cairo_stroke(cr);
  // The two shine strokes follow the upper arms but stop short of the crossing, so they never
  // meet.
  cairo_move_to(cr, 64, 60);
  cairo_line_to(cr, 110, 106);
  cairo_move_to(cr, 176, 60);
  cairo_line_to(cr, 156, 80);
  set_colour(cr, hex(0xffffff, 0.55));
  cairo_set_line_width(cr, 9);
  cairo_stroke(cr);
}

void draw_o(Canvas& c) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [](cairo_t* m) {
        circle(m, 120, 120, 74);
        cairo_set_line_width(m, 48);
        cairo_stroke(m);
      },
      12, 0, 8, hex(0x000000, 0.45));
  circle(cr, 120, 120, 74);
  set_colour(cr, hex(0x115e59));
  cairo_set_line_width(cr, 48);
  cairo_stroke(cr);
  // The wide ring covers radii 50 to 98 and this one 55 to 93, leaving a dark rim of 5 px inside
  // and outside.
  circle(cr, 120, 120, 74);
  linear_source(cr, 0, 30, 0, 210, {hex(0x99f6e4), hex(0x2dd4bf), hex(0x0d9488)});
  cairo_set_line_width(cr, 38);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // Angles grow clockwise because y points down, so 195 to 255 degrees is the upper left of the
  // ring.
  cairo_arc(cr, 120, 120, 80, deg(195), deg(255));
  set_colour(cr, hex(0xffffff, 0.6));
  cairo_set_line_width(cr, 9);
  cairo_stroke(cr);
}

void draw_line(Canvas& c) {
  cairo_t* cr = c.cr();
  // The radius is half of the height of 32, which makes both ends full half circles.
  rounded_rect(cr, 1, 4, 898, 32, 16);
  set_colour(cr, pal::kWhite);
  cairo_fill(cr);
}

}  // namespace

void add_tictac_pictures(PictureList& out) {
  out.push_back({std::string(res::kTicTacBoard), 900, 900, draw_board});
  out.push_back({std::string(res::kTicTacX), 240, 240, draw_x});
  out.push_back({std::string(res::kTicTacO), 240, 240, draw_o});
  out.push_back({std::string(res::kTicTacLine), 900, 40, draw_line});
}

}  // namespace qv::assets
