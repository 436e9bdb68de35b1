// The ten board skins: a 10 x 10 grid of numbered squares with the ladders and
// snakes of the rules' jump table drawn on top.
//
// Square centres come from qv::board::square_center_px and the jumps from
// kLadders / kSnakes, so a ladder in the picture always ends where the rules move
// the token. Skins differ only in colours and square patterns; ladders are
// rails-and-rungs in one colour per skin and snakes are wavy, tapering,
// brightly coloured bodies with a head on the head square, so the two never look
// alike. Numbers sit in the top-left corner of each square, away from the centre
// where tokens stand and jumps start, and are drawn over everything with an outline.
#include <cmath>
#include <string>
#include <vector>

#include "art/art.h"
#include "common/board.h"
#include "common/resources.h"

namespace qv::assets {
namespace {

// Paints board pictures from a Skin, which holds colours and a square pattern, and from the jump
// tables, which are the same for every skin. add_board_pictures queues one function per board;
// when called, draw_board lays down squares, ladders, snakes and numbers in that order, each layer
// covering the one before. Small vector helpers turn the line between two square centres into a
// direction and a normal, from which ladder rails, rungs and snake bodies are built. Path helpers
// only add to cairo's current path, and their callers stroke or fill it.
enum class Pattern { Plain, Dots, Stripes, Waves, Stars, Wood, Neon, Gloss, Frost, Checks };

// tiles has no default and must not stay empty, because tile_colour takes a remainder by its size.
// Exactly two colours give a checkerboard; any other count cycles by square number unless by_row
// is set.
struct Skin {
  std::vector<Rgba> tiles;  ///< square colours, cycled along a checker / row rule
  bool by_row = false;      ///< tiles cycle by row (stripes of colour) instead of checker
  Pattern pattern = Pattern::Plain;
  Rgba pattern_colour = hex(0xffffff, 0.18);
  Rgba grid = hex(0x000000, 0.12);
  Rgba number = pal::kIndigo;
  Rgba number_outline = hex(0xffffff, 0.85);
  Rgba ladder = hex(0xb45309);  ///< rail and rung colour
};

// The position in the list is the skin number used by add_board_pictures. Fields left unset keep
// the defaults of Skin, so changing a default also changes the skins that rely on it.
std::vector<Skin> skins() {
  std::vector<Skin> s(10);
  // 0: default, cheerful multicolour pastel squares.
  s[0].tiles = {hex(0xfde68a), hex(0xfecaca), hex(0x99f6e4), hex(0xbae6fd), hex(0xddd6fe)};
  // Gloss paints with its own white gradient, so pattern_colour has no effect on this skin.
  s[0].pattern = Pattern::Gloss;
  // 1: ocean.
  s[1].tiles = {hex(0x0e7490), hex(0x22d3ee)};
  s[1].pattern = Pattern::Waves;
  s[1].number = pal::kWhite;
  s[1].number_outline = hex(0x083344);
  s[1].ladder = hex(0xf59e0b);
  // 2: candy.
  s[2].tiles = {hex(0xfbcfe8), hex(0xfff1f2)};
  s[2].pattern = Pattern::Stripes;
  s[2].pattern_colour = hex(0xf472b6, 0.22);
  s[2].number = hex(0x831843);
  s[2].ladder = hex(0x7c3aed);
  // 3: forest.
  s[3].tiles = {hex(0x166534), hex(0x4ade80)};
  s[3].pattern = Pattern::Dots;
  s[3].number = pal::kCream;
  s[3].number_outline = hex(0x052e16);
  s[3].ladder = hex(0xfbbf24);
  // 4: night sky.
  s[4].tiles = {hex(0x1e1b4b), hex(0x3730a3)};
  s[4].pattern = Pattern::Stars;
  s[4].pattern_colour = hex(0xfde68a, 0.7);
  s[4].grid = hex(0xffffff, 0.08);
  s[4].number = pal::kYellow;
  s[4].number_outline = hex(0x0b0a26);
  s[4].ladder = hex(0xe2e8f0);
  // 5: sunset rows.
  s[5].tiles = {hex(0xfb7185), hex(0xfb923c), hex(0xfbbf24), hex(0xf472b6), hex(0xc084fc)};
  s[5].by_row = true;
  s[5].pattern = Pattern::Checks;
  s[5].pattern_colour = hex(0xffffff, 0.16);
  s[5].number = pal::kWhite;
  s[5].number_outline = hex(0x7c2d12);
  s[5].ladder = hex(0x4c1d95);
  // 6: wood.
  s[6].tiles = {hex(0xdeb887), hex(0xa0522d)};
  s[6].pattern = Pattern::Wood;
  s[6].pattern_colour = hex(0x5b3a1a, 0.22);
  s[6].number = pal::kCream;
  s[6].number_outline = hex(0x3b1f0b);
  s[6].ladder = hex(0xe5e7eb);
  // 7: ice.
  s[7].tiles = {hex(0xf0f9ff), hex(0xbae6fd)};
  s[7].pattern = Pattern::Frost;
  s[7].pattern_colour = hex(0xffffff, 0.8);
  s[7].number = hex(0x0c4a6e);
  s[7].ladder = hex(0xb45309);
  // 8: royal purple and gold.
  s[8].tiles = {hex(0x5b21b6), hex(0xfcd34d)};
  s[8].pattern = Pattern::Gloss;
  s[8].number = pal::kWhite;
  s[8].number_outline = hex(0x2e1065);
  s[8].ladder = hex(0xf8fafc);
  // 9: neon arcade.
  s[9].tiles = {hex(0x0f172a), hex(0x1e293b)};
  s[9].pattern = Pattern::Neon;
  // Zero alpha makes the shared grid lines invisible; the Neon pattern frames each square itself.
  s[9].grid = hex(0x000000, 0.0);
  s[9].number = pal::kWhite;
  s[9].number_outline = hex(0x000000);
  s[9].ladder = hex(0xfacc15);
  return s;
}

// Positions and directions are in picture pixels, with y growing downwards.
struct Vec {
  double x = 0;
  double y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double length(Vec a) { return std::hypot(a.x, a.y); }
// A zero-length input yields (1, 0) instead of dividing by zero. Otherwise the result has length
// 1: (3, 4) becomes (0.6, 0.8).
Vec unit(Vec a) {
  const double l = length(a);
  return l > 0 ? a * (1.0 / l) : Vec{1, 0};
}
// A quarter turn that keeps the length: (1, 0) becomes (0, 1), which points down in the picture.
Vec normal(Vec a) { return {-a.y, a.x}; }

Vec centre_of(int square) {
  const board::Point p = board::square_center_px(square);
  return {p.x, p.y};
}

// Needs square >= 1, as square - 1 is converted to an unsigned index. With five colours cycled by
// number, square 8 takes 7 % 5 = 2; with two colours, column 4 in row 3 takes 7 % 2 = 1.
Rgba tile_colour(const Skin& skin, int square) {
  const int col = board::column_of(square);
  const int row = board::row_of(square);
  const std::size_t n = skin.tiles.size();
  const std::size_t k =
      skin.by_row ? static_cast<std::size_t>(row) % n
                  : (n == 2 ? static_cast<std::size_t>((col + row) % 2) : static_cast<std::size_t>(square - 1) % n);
  return skin.tiles[k];
}

// Draws over the base colour with (x, y) as the square's top-left corner. Stripes and other marks
// can run past the square, so the caller must have set a clip.
void draw_tile_pattern(cairo_t* cr, const Skin& skin, int square, double x, double y) {
  const double s = board::kCellPx;
  // Seeding from the square number gives each square its own scatter, independent of which squares
  // were painted before it.
  Rng rng(static_cast<std::uint64_t>(square) * 7919u + 17u);
  set_colour(cr, skin.pattern_colour);
  switch (skin.pattern) {
    case Pattern::Plain:
      break;
    case Pattern::Dots:
      // Four steps of 25 cover 100 pixels, and odd columns sit 6 lower. These literals do not
      // follow kCellPx.
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) circle(cr, x + 12.5 + i * 25, y + 12.5 + j * 25 + (i % 2) * 6, 4);
      cairo_fill(cr);
      break;
    case Pattern::Stripes:
      cairo_set_line_width(cr, 10);
      // Starting at -s fills the upper left half: each line climbs one cell to the right, so those
      // beginning left of the square still cross it.
      for (double d = -s; d < s; d += 28) {
        cairo_move_to(cr, x + d, y + s);
        cairo_line_to(cr, x + d + s, y);
      }
      cairo_stroke(cr);
      break;
    case Pattern::Waves:
      cairo_set_line_width(cr, 3);
      for (double yy = y + 18; yy < y + s; yy += 26) {
        cairo_move_to(cr, x, yy);
        // The angle runs over 4 pi, two whole waves, so the curve is back at its starting height
        // at the right edge and meets the wave of the next square.
        for (double xx = 0; xx <= s; xx += 5) cairo_line_to(cr, x + xx, yy + 5 * std::sin(xx / s * 4 * kPi));
      }
      cairo_stroke(cr);
      break;
    case Pattern::Stars:
      for (int i = 0; i < 3; ++i) {
        const double r = rng.uniform(2.5, 5.0);
        // The stars keep at least 40 pixels below the top edge, clear of the number, whose
        // baseline is at 29. The small dots below may land anywhere.
        star_path(cr, x + rng.uniform(12, s - 12), y + rng.uniform(40, s - 10), r * 2, r * 0.8, 4);
      }
      cairo_fill(cr);
      for (int i = 0; i < 4; ++i) circle(cr, x + rng.uniform(5, s - 5), y + rng.uniform(5, s - 5), 1.3);
      cairo_fill(cr);
      break;
    case Pattern::Wood:
      cairo_set_line_width(cr, 2);
      for (int i = 0; i < 7; ++i) {
        // Lines are 14 apart, may shift by 3 each and swing by 3 each, so neighbouring centre
        // lines stay at least 14 - 6 - 6 = 2 pixels apart.
        const double yy = y + 8 + i * 14 + rng.uniform(-3, 3);
        const double ph = rng.uniform(0, 6.28);
        cairo_move_to(cr, x, yy);
        for (double xx = 0; xx <= s; xx += 5) cairo_line_to(cr, x + xx, yy + 3 * std::sin(xx / 30 + ph));
      }
      cairo_stroke(cr);
      break;
    case Pattern::Neon: {
      const Rgba neon[] = {hex(0x22d3ee), hex(0xf472b6), hex(0xa3e635), hex(0xfacc15), hex(0xa78bfa)};
      const Rgba c = neon[(square - 1) % 5];
      cairo_set_line_width(cr, 4);
      rounded_rect(cr, x + 7, y + 7, s - 14, s - 14, 14);
      // The same outline is stroked twice: 10 wide and faint for the glow, then 3 wide and opaque
      // for the tube. The first stroke must preserve the path for the second.
      set_colour(cr, with_alpha(c, 0.25));
      cairo_set_line_width(cr, 10);
      cairo_stroke_preserve(cr);
      set_colour(cr, c);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      break;
    }
    case Pattern::Gloss:
      // The outer radius of 0.75 s is a little more than the 0.71 s from centre to corner, so the
      // shine fades out just past the corners.
      radial_source(cr, x + s * 0.35, y + s * 0.3, 2, x + s * 0.5, y + s * 0.5, s * 0.75,
                    {hex(0xffffff, 0.45), hex(0xffffff, 0.0)});
      cairo_rectangle(cr, x, y, s, s);
      cairo_fill(cr);
      break;
    case Pattern::Frost:
      cairo_set_line_width(cr, 2);
      for (int i = 0; i < 2; ++i) {
        const double cx = x + rng.uniform(25, s - 20), cy = y + rng.uniform(40, s - 20), r = rng.uniform(7, 12);
        // Three lines through one centre, 60 degrees apart, make the six arms of a flake.
        for (int k = 0; k < 3; ++k) {
          const double a = k * kPi / 3;
          cairo_move_to(cr, cx - r * std::cos(a), cy - r * std::sin(a));
          cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
      }
      cairo_stroke(cr);
      break;
    case Pattern::Checks:
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          if ((i + j) % 2 == 0) cairo_rectangle(cr, x + i * 25, y + j * 25, 25, 25);
      cairo_fill(cr);
      break;
  }
}

// Must run first, because its opaque squares cover the whole picture.
void draw_squares(Canvas& c, const Skin& skin) {
  cairo_t* cr = c.cr();
  const double s = board::kCellPx;
  for (int sq = 1; sq <= board::kSquares; ++sq) {
    const double x = board::column_of(sq) * s;
    // Rows count from the bottom while y grows downwards, so row 0 lands at 9 * s and row 9 at 0.
    const double y = (9 - board::row_of(sq)) * s;
    const Rgba base = tile_colour(skin, sq);
    linear_source(cr, x, y, x, y + s, {shade(base, 0.08), shade(base, -0.06)});
    cairo_rectangle(cr, x, y, s, s);
    cairo_fill(cr);
    // The clip holds the pattern and bevel inside this square. It has to be undone for each
    // square, since clips intersect and the next square would otherwise lose its pattern.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, s, s);
    cairo_clip(cr);
    draw_tile_pattern(cr, skin, sq, x, y);
    // A soft bevel gives each square a little depth.
    cairo_set_line_width(cr, 3);
    set_colour(cr, hex(0xffffff, 0.22));
    // An inset of 1.5 is half the line width, so the full bevel line fits inside the clip.
    cairo_move_to(cr, x + 1.5, y + s);
    cairo_line_to(cr, x + 1.5, y + 1.5);
    cairo_line_to(cr, x + s, y + 1.5);
    cairo_stroke(cr);
    set_colour(cr, hex(0x000000, 0.10));
    cairo_move_to(cr, x + s - 1.5, y);
    cairo_line_to(cr, x + s - 1.5, y + s - 1.5);
    cairo_line_to(cr, x, y + s - 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  set_colour(cr, skin.grid);
  cairo_set_line_width(cr, 2);
  // Only the nine inner lines are drawn, and only after the squares; a neighbour painted later
  // would cover half of a line on their shared edge.
  for (int i = 1; i < 10; ++i) {
    cairo_move_to(cr, i * s, 0);
    cairo_line_to(cr, i * s, board::kSidePx);
    cairo_move_to(cr, 0, i * s);
    cairo_line_to(cr, board::kSidePx, i * s);
  }
  cairo_stroke(cr);
  // Square 100 is the goal: a large faint star behind its number.
  const Vec g = centre_of(100);
  star_path(cr, g.x, g.y + 6, 38, 16, 5);
  set_colour(cr, hex(0xfacc15, 0.85));
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0xb45309, 0.8));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void draw_numbers(Canvas& c, const Skin& skin) {
  cairo_t* cr = c.cr();
  use_font(cr, 25, true);
  for (int sq = 1; sq <= board::kSquares; ++sq) {
    const double x = board::column_of(sq) * board::kCellPx;
    const double y = (9 - board::row_of(sq)) * board::kCellPx;
    const std::string t = std::to_string(sq);
    cairo_new_path(cr);
    cairo_move_to(cr, x + 8, y + 29);
    cairo_text_path(cr, t.c_str());
    set_colour(cr, skin.number_outline);
    cairo_set_line_width(cr, 5);
    // The stroke is centred on the glyph edge, so the fill that follows hides its inner half and
    // leaves about 2.5 pixels of outline outside.
    cairo_stroke_preserve(cr);
    set_colour(cr, skin.number);
    cairo_fill(cr);
  }
}

// The two rails and the rungs of one ladder, from the foot square centre to the top square centre.
void ladder_path_rungs(cairo_t* cr, Vec foot, Vec top, double half_w) {
  const Vec d = unit(top - foot);
  const Vec n = normal(d);
  const double len = length(top - foot);
  // Aims at one rung per 34 pixels, with at least two. A length of 300 gives 310 / 34 = 9.1, so 9
  // rungs; a length of 40 gives 1.5, rounded to 1 and raised to 2.
  const int rungs = std::max(2, static_cast<int>(std::lround((len + 10) / 34.0)));
  for (int i = 0; i < rungs; ++i) {
    // The half step keeps the rungs away from both ends: with 9 rungs they sit at 1/18, 3/18 and
    // so on up to 17/18.
    const double t = (i + 0.5) / rungs;
    const Vec p = foot + (top - foot) * t;
    cairo_move_to(cr, p.x + n.x * half_w, p.y + n.y * half_w);
    cairo_line_to(cr, p.x - n.x * half_w, p.y - n.y * half_w);
  }
}
void ladder_path_rails(cairo_t* cr, Vec foot, Vec top, double half_w) {
  const Vec d = unit(top - foot);
  const Vec n = normal(d);
  // The rails run 12 pixels past both square centres, so the ladder does not stop at its last
  // rung.
  const Vec a = foot - d * 12;
  const Vec b = top + d * 12;
  for (double side : {1.0, -1.0}) {
    cairo_move_to(cr, a.x + n.x * half_w * side, a.y + n.y * half_w * side);
    cairo_line_to(cr, b.x + n.x * half_w * side, b.y + n.y * half_w * side);
  }
}

void draw_ladders(Canvas& c, const Skin& skin) {
  cairo_t* cr = c.cr();
  constexpr double kHalf = 19;
  // The ladders go into the shadow as one stroked path, so places where rails and rungs cross are
  // not darkened twice. Casting it before the loop keeps a shadow from falling on a ladder already
  // painted.
  soft_shadow(
      c,
      [&](cairo_t* m) {
        cairo_set_line_width(m, 14);
        for (const auto& j : board::kLadders) {
          ladder_path_rungs(m, centre_of(j.from), centre_of(j.to), kHalf);
          ladder_path_rails(m, centre_of(j.from), centre_of(j.to), kHalf);
        }
        cairo_stroke(m);
      },
      8, 5, 7, hex(0x000000, 0.45));
  const Rgba dark = shade(skin.ladder, -0.6);
  for (const auto& j : board::kLadders) {
    const Vec f = centre_of(j.from), t = centre_of(j.to);
    // Each part is stroked wide in the dark colour and then narrower in the skin's colour, which
    // leaves an edge of 2.5 pixels on rungs and 3 on rails. The path is rebuilt each time because
    // cairo_stroke clears it. Rails follow the rungs to cover their ends.
    ladder_path_rungs(cr, f, t, kHalf);
    set_colour(cr, dark);
    cairo_set_line_width(cr, 11);
    cairo_stroke(cr);
    ladder_path_rungs(cr, f, t, kHalf);
    set_colour(cr, shade(skin.ladder, -0.1));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    ladder_path_rails(cr, f, t, kHalf);
    set_colour(cr, dark);
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
    ladder_path_rails(cr, f, t, kHalf);
    set_colour(cr, skin.ladder);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // A smaller half width moves the highlight 1.5 pixels inwards on both rails.
    ladder_path_rails(cr, f, t, kHalf - 1.5);
    set_colour(cr, shade(skin.ladder, 0.45));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
}

struct SnakeLook {
  Rgba body;
  Rgba bands;
};

// Samples of a snake's centre line from the head (t = 0) to the tail (t = 1).
struct SnakeSample {
  Vec p;
  Vec n;  ///< unit normal of the local direction
  // Full width across the body, so each flank lies w / 2 from p.
  double w = 0;
};

std::vector<SnakeSample> snake_samples(Vec head, Vec tail, int index) {
  const Vec d = tail - head;
  const double len = length(d);
  const Vec u = unit(d);
  const Vec n = normal(u);
  // A whole number of half waves makes the sine zero at both ends, so the body starts and stops on
  // the square centres. A length of 500 gives 4.2, rounded to 4.
  const int half_waves = std::max(2, static_cast<int>(std::lround(len / 120.0)));
  // The swing grows with length up to 34: a length of 200 gives 28, and from 275 on the cap holds.
  // Odd snakes start their bend to the other side.
  const double amp = std::min(34.0, 12.0 + len * 0.08) * (index % 2 == 0 ? 1 : -1);
  constexpr int kSteps = 120;
  std::vector<Vec> pts;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    pts.push_back(head + d * t + n * (amp * std::sin(t * half_waves * kPi)));
  }
  std::vector<SnakeSample> out;
  for (int i = 0; i <= kSteps; ++i) {
    // The direction is taken from the points on either side; at the ends the index is clamped, so
    // the end point itself stands in for the missing neighbour.
    const Vec a = pts[static_cast<std::size_t>(std::max(0, i - 1))];
    const Vec b = pts[static_cast<std::size_t>(std::min(kSteps, i + 1))];
    const double t = static_cast<double>(i) / kSteps;
    // The width falls from 30 at the head through about 20 halfway to 5 at the tail.
    out.push_back({pts[static_cast<std::size_t>(i)], normal(unit(b - a)), 5.0 + 25.0 * std::pow(1.0 - t, 0.7)});
  }
  return out;
}

// Goes down one flank, round the tip and back up the other, giving one closed outline. It needs at
// least two samples, because the tip's direction comes from the last two.
void snake_body_path(cairo_t* cr, const std::vector<SnakeSample>& s) {
  cairo_new_sub_path(cr);
  for (const auto& k : s) cairo_line_to(cr, k.p.x + k.n.x * k.w / 2, k.p.y + k.n.y * k.w / 2);
  const Vec end = s.back().p;
  const Vec dir = unit(s.back().p - s[s.size() - 2].p);
  cairo_line_to(cr, end.x + dir.x * 6, end.y + dir.y * 6);  // pointed tail tip
  for (auto it = s.rbegin(); it != s.rend(); ++it)
    cairo_line_to(cr, it->p.x - it->n.x * it->w / 2, it->p.y - it->n.y * it->w / 2);
  cairo_close_path(cr);
}

// forward points out of the body. After the rotation, local +x is that direction, so the features
// below are placed as if the snake faced right.
void snake_head(cairo_t* cr, Vec head, Vec forward, const SnakeLook& look) {
  const double ang = std::atan2(forward.y, forward.x);
  cairo_save(cr);
  cairo_translate(cr, head.x, head.y);
  cairo_rotate(cr, ang);
  // Forked tongue first, so the head covers its root.
  cairo_move_to(cr, 18, 0);
  cairo_line_to(cr, 34, 0);
  cairo_line_to(cr, 41, -5);
  cairo_move_to(cr, 34, 0);
  cairo_line_to(cr, 41, 5);
  set_colour(cr, hex(0xe11d48));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // The inner save limits the squash to the path, giving a head of 26 by 20.8 while the outline
  // stroked later keeps an even width.
  cairo_save(cr);
  cairo_scale(cr, 1.0, 0.8);
  circle(cr, 2, 0, 26);
  cairo_restore(cr);
  radial_source(cr, 6, -8, 2, 2, 0, 28, {shade(look.body, 0.35), look.body, shade(look.body, -0.25)});
  cairo_fill_preserve(cr);
  set_colour(cr, shade(look.body, -0.65));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  for (double side : {-1.0, 1.0}) {
    circle(cr, 8, side * 10, 7.5);
    set_colour(cr, pal::kWhite);
    cairo_fill_preserve(cr);
    set_colour(cr, hex(0x111111));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The pupil is filled with the near-black still set for the eye's outline, so a colour change
    // in between would tint it.
    circle(cr, 10.5, side * 10, 3.8);
    cairo_fill(cr);
    circle(cr, 11.5, side * 10 - 1.5, 1.3);
    set_colour(cr, pal::kWhite);
    cairo_fill(cr);
  }
  // Nostrils.
  set_colour(cr, shade(look.body, -0.7));
  circle(cr, 23, -4, 1.6);
  circle(cr, 23, 4, 1.6);
  cairo_fill(cr);
  cairo_restore(cr);
}

void draw_snakes(Canvas& c) {
  cairo_t* cr = c.cr();
  // Looked up by snake index, so kSnakes may have at most nine entries. No skin is involved: a
  // snake keeps its colours on every board.
  const SnakeLook looks[9] = {
      {hex(0x16a34a), hex(0xfacc15)}, {hex(0x9333ea), hex(0xf0abfc)}, {hex(0xe11d48), hex(0xfde68a)},
      {hex(0xea580c), hex(0x1f2937)}, {hex(0x0d9488), hex(0xccfbf1)}, {hex(0x2563eb), hex(0xfde047)},
      {hex(0xdb2777), hex(0xfbcfe8)}, {hex(0x65a30d), hex(0x14532d)}, {hex(0xb91c1c), hex(0x111827)}};
  // Sampled once up front, because both the shared shadow and the painting loop need the same
  // bodies.
  std::vector<std::vector<SnakeSample>> bodies;
  for (std::size_t i = 0; i < board::kSnakes.size(); ++i)
    bodies.push_back(
        snake_samples(centre_of(board::kSnakes[i].from), centre_of(board::kSnakes[i].to), static_cast<int>(i)));
  soft_shadow(
      c,
      [&](cairo_t* m) {
        for (const auto& b : bodies) {
          snake_body_path(m, b);
          cairo_fill(m);
          circle(m, b.front().p.x, b.front().p.y, 24);
          cairo_fill(m);
        }
      },
      10, 6, 8, hex(0x000000, 0.45));
  // One snake is finished, head included, before the next begins, so a later snake lies on top
  // where two cross.
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const auto& b = bodies[i];
    const SnakeLook& look = looks[i];
    snake_body_path(cr, b);
    set_colour(cr, look.body);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // The clip trims the bands and flank lines to the body. The path is then emptied so that the
    // first band starts afresh.
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    // Bands across the body, spaced along its length.
    double run = 0;
    for (std::size_t k = 1; k + 1 < b.size(); ++k) {
      run += length(b[k].p - b[k - 1].p);
      // A band is placed at the first sample at least 22 pixels after the last one; with samples 4
      // pixels apart that means every 24. Bands reach a full width to each side, twice as far as
      // needed, and the clip cuts them.
      if (run < 22) continue;
      run = 0;
      const auto& q = b[k];
      cairo_move_to(cr, q.p.x + q.n.x * q.w, q.p.y + q.n.y * q.w);
      cairo_line_to(cr, q.p.x - q.n.x * q.w, q.p.y - q.n.y * q.w);
    }
    set_colour(cr, with_alpha(look.bands, 0.9));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Light along one flank, shade along the other: a rounded body.
    for (int side : {1, -1}) {
      cairo_new_path(cr);
      // At 0.3 of the width these lines run between the centre line and the edge at 0.5.
      for (const auto& q : b) cairo_line_to(cr, q.p.x + q.n.x * q.w * 0.3 * side, q.p.y + q.n.y * q.w * 0.3 * side);
      set_colour(cr, side > 0 ? hex(0xffffff, 0.35) : hex(0x000000, 0.18));
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
    set_colour(cr, shade(look.body, -0.65));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Measuring from the fifth sample smooths the direction over the first four steps, so the head
    // follows the start of the bend.
    const Vec forward = unit(b.front().p - b[4].p);
    snake_head(cr, b.front().p, forward, look);
  }
}

// The order is the stacking order: snakes lie over ladders where they cross, and both lie over the
// goal star.
void draw_board(Canvas& c, const Skin& skin) {
  draw_squares(c, skin);
  draw_ladders(c, skin);
  draw_snakes(c);
  draw_numbers(c, skin);  // last, so a jump crossing a corner never hides a number
}

}  // namespace

void add_board_pictures(PictureList& out) {
  const std::vector<Skin> all = skins();
  for (int i = 0; i < res::kBoardCount; ++i) {
    // The remainder reuses skins if there are more boards than skins: with ten skins, board 12
    // would look like board 2.
    const Skin skin = all[static_cast<std::size_t>(i) % all.size()];
    // The skin is captured by value because the list of skins is gone by the time the function is
    // called.
    out.push_back({res::board(i), board::kSidePx, board::kSidePx, [skin](Canvas& c) { draw_board(c, skin); }});
  }
}

}  // namespace qv::assets
