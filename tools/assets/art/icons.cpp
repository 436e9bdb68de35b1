// Icons, 128 x 128 each.
//
// The currency symbols (coin, gem, spin) are drawn by functions the wheel reuses.
// Interface glyphs (home, store, settings, back, lock, tick, ...) are flat white
// shapes with cut-outs, so that an image colour tints them to any state; the
// picture-like icons (gift, ad badge, trophy, rain cloud, robot, friends, globe, tic-tac-toe,
// star) are drawn in full colour because they stand for things, not actions.
#include <cmath>
#include <string>

#include "art/art.h"
#include "common/resources.h"

namespace qv::assets {

// All measures are fractions of r, so the proportions hold at whatever size a caller asks for. The
// layers go back to front: rim, ring, face, star, edge line, glint. The ring at 0.8 r runs its
// gradient from dark to light, against the rim's light to dark along the same diagonal, which
// makes the middle look pressed in.
void draw_coin(Canvas& c, double cx, double cy, double r) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [&](cairo_t* m) {
        circle(m, cx, cy, r);
        cairo_fill(m);
      },
      r * 0.25, 0, r * 0.08, hex(0x000000, 0.4));
  circle(cr, cx, cy, r);
  linear_source(cr, cx - r, cy - r, cx + r, cy + r, {hex(0xfef08a), hex(0xf59e0b), hex(0xb45309)});
  cairo_fill(cr);
  circle(cr, cx, cy, r * 0.8);
  linear_source(cr, cx - r, cy - r, cx + r, cy + r, {hex(0xd97706), hex(0xfbbf24), hex(0xfef3c7)});
  cairo_fill(cr);
  circle(cr, cx, cy, r * 0.72);
  radial_source(cr, cx - r * 0.25, cy - r * 0.3, 0, cx, cy, r * 0.8, {hex(0xfff7d6), hex(0xfacc15), hex(0xea9a08)});
  cairo_fill(cr);
  // Two stars make one embossed star: the darker one is slightly larger and sits 0.04 r lower, and
  // the pale one on top is shifted 0.03 r left, so a brown edge shows mainly at the lower right.
  // Swapping the order would hide the pale star.
  star_path(cr, cx, cy + r * 0.04, r * 0.46, r * 0.2, 5);
  set_colour(cr, hex(0xb45309));
  cairo_fill(cr);
  star_path(cr, cx - r * 0.03, cy, r * 0.44, r * 0.19, 5);
  set_colour(cr, hex(0xfff7d6));
  cairo_fill(cr);
  circle(cr, cx, cy, r);
  set_colour(cr, hex(0x92400e, 0.8));
  // The edge line scales with r but never gets thinner than 1.5 px: r = 54 gives 2.7 px, and the
  // floor takes over below r = 30.
  cairo_set_line_width(cr, std::max(1.5, r * 0.05));
  cairo_stroke(cr);
  // Cairo's y axis points down, so angles grow clockwise on the picture and 200 to 250 degrees
  // lies at the upper left. The radius of 0.88 r puts this glint on the rim, between the ring's
  // edge at 0.8 r and the coin's edge. The stroke before it emptied the path, so no line leads
  // into the arc.
  cairo_arc(cr, cx, cy, r * 0.88, deg(200), deg(250));
  set_colour(cr, hex(0xffffff, 0.8));
  cairo_set_line_width(cr, r * 0.07);
  cairo_stroke(cr);
}

// Three heights fix the shape: a flat top, the widest line (girdle) and the lower tip. With cy =
// 62 and r = 56 they fall at about 27.3, 50.8 and 112.4, so the gem reaches further below cy than
// above it.
void draw_gem(Canvas& c, double cx, double cy, double r) {
  cairo_t* cr = c.cr();
  const double top = cy - r * 0.62, girdle = cy - r * 0.2, tip = cy + r * 0.9;
  // Takes the context as a parameter because the same outline is needed on the shadow's own
  // context and on the canvas, where it is filled first and stroked last.
  auto outline = [&](cairo_t* k) {
    cairo_move_to(k, cx - r * 0.5, top);
    cairo_line_to(k, cx + r * 0.5, top);
    cairo_line_to(k, cx + r, girdle);
    cairo_line_to(k, cx, tip);
    cairo_line_to(k, cx - r, girdle);
    cairo_close_path(k);
  };
  soft_shadow(
      c,
      [&](cairo_t* m) {
        outline(m);
        cairo_fill(m);
      },
      r * 0.25, 0, r * 0.08, hex(0x000000, 0.4));
  outline(cr);
  linear_source(cr, cx - r, top, cx + r, tip, {hex(0x67e8f9), hex(0x06b6d4), hex(0x1d4ed8)});
  cairo_fill(cr);
  // Facets: crown triangles and pavilion wedges in lighter and darker tones.
  const double xs[5] = {cx - r, cx - r * 0.5, cx, cx + r * 0.5, cx + r};
  // Fills one polygon with a translucent tone, so the base gradient still shows through and is
  // only lightened or darkened. The first point must be a move; a line there would start from
  // whatever point the path already had.
  auto facet = [&](std::initializer_list<std::pair<double, double>> pts, Rgba col) {
    bool first = true;
    for (auto [x, y] : pts) {
      if (first)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
      first = false;
    }
    cairo_close_path(cr);
    set_colour(cr, col);
    cairo_fill(cr);
  };
  // The three crown facets share corners and exactly tile the band between top and girdle, so no
  // strip is tinted twice.
  facet({{xs[1], top}, {xs[2], girdle}, {xs[0], girdle}}, hex(0xffffff, 0.35));
  facet({{xs[1], top}, {xs[3], top}, {xs[2], girdle}}, hex(0xffffff, 0.55));
  facet({{xs[3], top}, {xs[4], girdle}, {xs[2], girdle}}, hex(0xffffff, 0.15));
  // The lower part is split at 0.3 r to either side of the centre, for r = 56 at cx - 16.8 and cx
  // + 16.8, and its three wedges meet in the tip. White on the left and black on the right keep
  // the light coming from the upper left.
  facet({{xs[0], girdle}, {xs[2] - r * 0.3, girdle}, {cx, tip}}, hex(0xffffff, 0.25));
  facet({{xs[2] + r * 0.3, girdle}, {xs[4], girdle}, {cx, tip}}, hex(0x000000, 0.2));
  facet({{xs[2] - r * 0.3, girdle}, {xs[2] + r * 0.3, girdle}, {cx, tip}}, hex(0xffffff, 0.1));
  // Stroked after the facets so that the line covers their outer borders.
  outline(cr);
  set_colour(cr, hex(0x1e3a8a));
  cairo_set_line_width(cr, std::max(1.5, r * 0.05));
  cairo_stroke(cr);
  star_path(cr, cx - r * 0.45, top + r * 0.2, r * 0.22, r * 0.06, 4);
  set_colour(cr, pal::kWhite);
  cairo_fill(cr);
}

// A gold disc of full radius lies under the wedges, which stop at 0.84 r, so the gold left
// uncovered forms the wheel's rim. The shadow is cast by the disc alone, without the pointer.
void draw_spin(Canvas& c, double cx, double cy, double r) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [&](cairo_t* m) {
        circle(m, cx, cy, r);
        cairo_fill(m);
      },
      r * 0.25, 0, r * 0.08, hex(0x000000, 0.4));
  circle(cr, cx, cy, r);
  set_colour(cr, hex(0xfbbf24));
  cairo_fill(cr);
  const Rgba cols[4] = {hex(0x14b8a6), hex(0xf25f5c), hex(0x7c3aed), hex(0x3b82f6)};
  // Eight wedges of 45 degrees take four colours in turn, so opposite wedges match: 0 and 4 are
  // both teal. The move to the centre matters, because the arc then adds the first straight side
  // and closing the path adds the second.
  for (int i = 0; i < 8; ++i) {
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r * 0.84, deg(i * 45.0), deg(i * 45.0 + 45));
    cairo_close_path(cr);
    set_colour(cr, cols[i % 4]);
    cairo_fill(cr);
  }
  circle(cr, cx, cy, r * 0.84);
  radial_source(cr, cx - r * 0.3, cy - r * 0.4, 0, cx, cy, r, {hex(0xffffff, 0.35), hex(0xffffff, 0.0)});
  cairo_fill(cr);
  circle(cr, cx, cy, r * 0.22);
  set_colour(cr, pal::kWhite);
  cairo_fill(cr);
  // Pointer notch at the top.
  cairo_move_to(cr, cx - r * 0.22, cy - r * 1.02);
  // The pointer starts at 1.02 r, just outside the disc, so a caller has to leave a little more
  // than r of room above cy.
  cairo_line_to(cr, cx + r * 0.22, cy - r * 1.02);
  cairo_line_to(cr, cx, cy - r * 0.62);
  cairo_close_path(cr);
  set_colour(cr, hex(0xdc2626));
  cairo_fill_preserve(cr);
  set_colour(cr, pal::kWhite);
  cairo_set_line_width(cr, std::max(1.0, r * 0.05));
  cairo_stroke(cr);
}

namespace {

constexpr int kS = 128;

void white(cairo_t* cr) { set_colour(cr, pal::kWhite); }

// Strokes and thereby empties the current path, leaving white and the width w set on the context.
void stroke_white(cairo_t* cr, double w) {
  white(cr);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

// Under the even-odd rule a shape lying inside another becomes a transparent hole, whichever way
// the two were drawn, so outline and cut-outs must be in the same path. The rule stays set on the
// context, hence the return to winding for later fills.
void fill_eo_white(cairo_t* cr) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  white(cr);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// The door is a second shape in the same path, so the even-odd fill cuts it out. Its lower edge
// lies on the house's base line: 76 + 36 = 112.
void glyph_home(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_move_to(cr, 64, 16);
  cairo_line_to(cr, 118, 62);
  cairo_line_to(cr, 104, 62);
  cairo_line_to(cr, 104, 112);
  cairo_line_to(cr, 24, 112);
  cairo_line_to(cr, 24, 62);
  cairo_line_to(cr, 10, 62);
  cairo_close_path(cr);
  rounded_rect(cr, 52, 76, 24, 36, 6);
  fill_eo_white(cr);
}

void glyph_store(Canvas& c) {
  cairo_t* cr = c.cr();
  rounded_rect(cr, 18, 42, 92, 74, 12);
  circle(cr, 46, 62, 5);
  circle(cr, 82, 62, 5);
  fill_eo_white(cr);
  // Angles from pi to 2 pi give the upper half of the circle, so the handle's ends land on the
  // bag's top edge at y = 42.
  cairo_arc(cr, 64, 42, 20, kPi, 2 * kPi);
  stroke_white(cr, 9);
}

// The three blocks differ in height but share the base line y = 116 (70 + 46, 40 + 76, 84 + 32);
// keep y plus height constant when resizing one.
void glyph_rank(Canvas& c) {
  cairo_t* cr = c.cr();
  rounded_rect(cr, 12, 70, 32, 46, 5);
  rounded_rect(cr, 48, 40, 32, 76, 5);
  rounded_rect(cr, 84, 84, 32, 32, 5);
  white(cr);
  cairo_fill(cr);
  star_path(cr, 64, 20, 14, 6, 5);
  cairo_fill(cr);
}

void glyph_reward(Canvas& c) {
  cairo_t* cr = c.cr();
  // A medal on two ribbons.
  cairo_move_to(cr, 40, 10);
  cairo_line_to(cr, 58, 10);
  cairo_line_to(cr, 72, 52);
  cairo_line_to(cr, 54, 58);
  cairo_close_path(cr);
  cairo_move_to(cr, 88, 10);
  cairo_line_to(cr, 70, 10);
  cairo_line_to(cr, 56, 52);
  cairo_line_to(cr, 74, 58);
  cairo_close_path(cr);
  white(cr);
  cairo_fill(cr);
  // The medal covers the ribbon ends, which stop at y = 58. The star hole begins lower, at y = 84
  // - 19 = 65, so no ribbon shows through it.
  circle(cr, 64, 82, 34);
  star_path(cr, 64, 84, 19, 8, 5);
  fill_eo_white(cr);
}

void glyph_season(Canvas& c) {
  cairo_t* cr = c.cr();
  rounded_rect(cr, 22, 12, 10, 106, 5);
  white(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 32, 18);
  cairo_curve_to(cr, 56, 8, 76, 30, 110, 18);
  cairo_line_to(cr, 110, 70);
  // The lower edge is the upper edge moved down by 52 and traced backwards (control heights 30 and
  // 8 become 82 and 60), which keeps the cloth equally high along the wave.
  cairo_curve_to(cr, 76, 82, 56, 60, 32, 70);
  cairo_close_path(cr);
  star_path(cr, 70, 44, 14, 6, 5);
  fill_eo_white(cr);
}

void glyph_settings(Canvas& c) {
  cairo_t* cr = c.cr();
  const int teeth = 8;
  cairo_new_sub_path(cr);
  // Four points make one tooth: two at radius 56 and two at radius 42, set 360 / 32 = 11.25
  // degrees apart. Tooth 0 has its outer points at 5 and 16.25 degrees and its gap points at 27.5
  // and 38.75. The first line call has no current point and so acts as a move.
  for (int i = 0; i < teeth * 4; ++i) {
    const double a = i * 2 * kPi / (teeth * 4);
    const double r = (i % 4 == 0 || i % 4 == 1) ? 56 : 42;
    cairo_line_to(cr, 64 + r * std::cos(a + deg(5)), 64 + r * std::sin(a + deg(5)));
  }
  cairo_close_path(cr);
  circle(cr, 64, 64, 18);
  fill_eo_white(cr);
}

void glyph_share(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_move_to(cr, 92, 28);
  cairo_line_to(cr, 34, 64);
  cairo_line_to(cr, 92, 100);
  stroke_white(cr, 9);
  // The discs come after the lines and cover their ends and the bend, which lie only 2 px from the
  // disc centres.
  circle(cr, 94, 28, 17);
  circle(cr, 32, 64, 17);
  circle(cr, 94, 100, 17);
  white(cr);
  cairo_fill(cr);
}

void glyph_rate(Canvas& c) {
  cairo_t* cr = c.cr();
  star_path(cr, 64, 68, 56, 24, 5);
  white(cr);
  // Keeping the path lets the 8 px stroke run along the same outline, which thickens the star by 4
  // px along its sides.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
}

void glyph_mail(Canvas& c) {
  cairo_t* cr = c.cr();
  rounded_rect(cr, 12, 28, 104, 74, 12);
  white(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 20, 38);
  cairo_line_to(cr, 64, 72);
  cairo_line_to(cr, 108, 38);
  set_colour(cr, hex(0x000000));
  // CLEAR erases what the stroke covers down to transparency, so the fold stays see-through when
  // the icon is tinted; the black source has no effect on it. The operator must go back to OVER,
  // or later drawing on this context would erase too.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void glyph_exit(Canvas& c) {
  cairo_t* cr = c.cr();
  // The arc runs clockwise from -60 to 240 degrees and leaves a gap of 60 degrees centred on the
  // top, through which the vertical bar passes.
  cairo_arc(cr, 64, 68, 42, deg(-60), deg(240));
  stroke_white(cr, 12);
  cairo_move_to(cr, 64, 14);
  cairo_line_to(cr, 64, 62);
  stroke_white(cr, 12);
}

void glyph_back(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_move_to(cr, 58, 22);
  cairo_line_to(cr, 16, 64);
  cairo_line_to(cr, 58, 106);
  cairo_move_to(cr, 18, 64);
  cairo_line_to(cr, 112, 64);
  stroke_white(cr, 16);
}

void glyph_pause(Canvas& c) {
  cairo_t* cr = c.cr();
  rounded_rect(cr, 30, 20, 24, 88, 8);
  rounded_rect(cr, 74, 20, 24, 88, 8);
  white(cr);
  cairo_fill(cr);
}

void glyph_play(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_move_to(cr, 38, 18);
  cairo_line_to(cr, 108, 64);
  cairo_line_to(cr, 38, 110);
  cairo_close_path(cr);
  white(cr);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 12);
  cairo_stroke(cr);
}

void glyph_emoji(Canvas& c) {
  cairo_t* cr = c.cr();
  circle(cr, 64, 64, 54);
  // The scale applies to points as they are added, and restoring the state does not drop the path,
  // so the eye stays a tall oval in the same path as the face.
  cairo_save(cr);
  cairo_translate(cr, 46, 50);
  cairo_scale(cr, 1, 1.4);
  circle(cr, 0, 0, 7);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_translate(cr, 82, 50);
  cairo_scale(cr, 1, 1.4);
  circle(cr, 0, 0, 7);
  cairo_restore(cr);
  // Starts a separate piece so that no line joins the last eye to the mouth. The outer arc goes
  // from right to left through the bottom and the inner one comes back, closing a crescent 12 px
  // thick in the middle (100 - 88).
  cairo_new_sub_path(cr);
  cairo_arc(cr, 64, 70, 30, deg(15), deg(165));
  cairo_arc_negative(cr, 64, 66, 22, deg(160), deg(20));
  cairo_close_path(cr);
  fill_eo_white(cr);
}

void glyph_chat(Canvas& c) {
  cairo_t* cr = c.cr();
  rounded_rect(cr, 10, 16, 108, 78, 22);
  cairo_move_to(cr, 30, 90);
  cairo_line_to(cr, 24, 116);
  cairo_line_to(cr, 58, 92);
  cairo_close_path(cr);
  white(cr);
  cairo_fill(cr);
  // The dots at x = 40, 64 and 88 are erased from the finished bubble; y = 55 is its middle, 16 +
  // 78 / 2.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  for (int i = 0; i < 3; ++i) circle(cr, 40 + i * 24, 55, 8);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void glyph_edit(Canvas& c) {
  cairo_t* cr = c.cr();
  // The pencil is laid out upright around the origin and turned as a whole. After 45 degrees its
  // point (0, 58) lands near (23, 105), just above the line drawn at y = 112. The 4 px gaps
  // between eraser, body and tip stay transparent.
  cairo_save(cr);
  cairo_translate(cr, 64, 64);
  cairo_rotate(cr, deg(45));
  rounded_rect(cr, -15, -58, 30, 20, 6);  // eraser
  cairo_rectangle(cr, -15, -34, 30, 62);  // body
  cairo_move_to(cr, -15, 32);
  cairo_line_to(cr, 15, 32);
  cairo_line_to(cr, 0, 58);
  cairo_close_path(cr);
  white(cr);
  cairo_fill(cr);
  cairo_restore(cr);
  rounded_rect(cr, 14, 112, 60, 8, 4);
  white(cr);
  cairo_fill(cr);
}

void glyph_lock(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_arc(cr, 64, 52, 26, kPi, 2 * kPi);
  cairo_line_to(cr, 90, 60);
  cairo_move_to(cr, 38, 60);
  cairo_line_to(cr, 38, 52);
  stroke_white(cr, 12);
  // The body starts at y = 56 and covers the shackle's legs, which end at y = 60.
  rounded_rect(cr, 22, 56, 84, 62, 12);
  circle(cr, 64, 82, 9);
  cairo_rectangle(cr, 60, 84, 8, 18);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  white(cr);
  cairo_fill(cr);
  // The keyhole is erased in two fills, so the strip where circle and slot overlap is cleared like
  // the rest.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  circle(cr, 64, 82, 9);
  cairo_fill(cr);
  rounded_rect(cr, 60, 84, 8, 18, 3);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void glyph_tick(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_move_to(cr, 18, 66);
  cairo_line_to(cr, 50, 98);
  cairo_line_to(cr, 112, 30);
  stroke_white(cr, 20);
}

void glyph_wifi_off(Canvas& c) {
  cairo_t* cr = c.cr();
  for (int i = 0; i < 3; ++i) {
    // Without a new sub-path, Cairo would draw a line from the end of one arc to the start of the
    // next. The radii are 24, 48 and 72, with a quarter turn centred on straight up.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 64, 100, 24 + i * 24, deg(225), deg(315));
  }
  stroke_white(cr, 11);
  circle(cr, 64, 100, 9);
  white(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 22, 18);
  cairo_line_to(cr, 106, 110);
  // The slash is stroked twice along one path: first 22 px wide to erase, then 10 px wide in
  // white, which leaves a clear gap of 6 px on both sides. The path must be preserved between the
  // two strokes, and OVER restored before the second.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_set_line_width(cr, 22);
  cairo_stroke_preserve(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  stroke_white(cr, 10);
}

// --- colour icons -------------------------------------------------------------

void with_shadow(Canvas& c, const std::function<void(cairo_t*)>& shape) {
  // The shadow is taken from painted alpha, so a shape passed in must fill itself; a bare path
  // would cast none.
  soft_shadow(c, shape, 8, 0, 4, hex(0x000000, 0.35));
}

void icon_gift(Canvas& c) {
  cairo_t* cr = c.cr();
  with_shadow(c, [](cairo_t* m) {
    rounded_rect(m, 16, 44, 96, 74, 10);
    cairo_fill(m);
  });
  rounded_rect(cr, 22, 58, 84, 58, 8);
  linear_source(cr, 0, 58, 0, 116, {hex(0xf87171), hex(0xdc2626)});
  cairo_fill(cr);
  rounded_rect(cr, 14, 42, 100, 24, 8);
  linear_source(cr, 0, 42, 0, 66, {hex(0xfca5a5), hex(0xef4444)});
  cairo_fill(cr);
  cairo_rectangle(cr, 56, 42, 16, 74);
  set_colour(cr, hex(0xfbbf24));
  cairo_fill(cr);
  // Bow.
  for (int side : {-1, 1}) {
    // Multiplying the offsets by side mirrors one loop into the other. Both stay in one path, so
    // the fill and the outline that follow treat them together.
    cairo_move_to(cr, 64, 42);
    cairo_curve_to(cr, 64 + side * 10, 10, 64 + side * 44, 14, 64 + side * 30, 38);
    cairo_close_path(cr);
  }
  set_colour(cr, hex(0xfbbf24));
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0xb45309));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  circle(cr, 64, 40, 7);
  set_colour(cr, hex(0xf59e0b));
  cairo_fill(cr);
}

void icon_ad(Canvas& c) {
  cairo_t* cr = c.cr();
  with_shadow(c, [](cairo_t* m) {
    rounded_rect(m, 8, 22, 112, 84, 16);
    cairo_fill(m);
  });
  rounded_rect(cr, 8, 22, 112, 84, 16);
  linear_source(cr, 0, 22, 0, 106, {hex(0x8b5cf6), hex(0x5b21b6)});
  cairo_fill(cr);
  // Film perforations along the top and bottom.
  for (int i = 0; i < 6; ++i) {
    // Both rows are collected into one path and filled once with the translucent white.
    rounded_rect(cr, 18 + i * 17, 27, 9, 8, 2);
    rounded_rect(cr, 18 + i * 17, 93, 9, 8, 2);
  }
  set_colour(cr, hex(0xffffff, 0.8));
  cairo_fill(cr);
  circle(cr, 44, 64, 20);
  set_colour(cr, hex(0xfbbf24));
  cairo_fill(cr);
  cairo_move_to(cr, 38, 53);
  cairo_line_to(cr, 55, 64);
  cairo_line_to(cr, 38, 75);
  cairo_close_path(cr);
  set_colour(cr, pal::kIndigo);
  cairo_fill(cr);
  outlined_text(cr, "AD", 86, 64, 30, pal::kWhite, pal::kIndigo, 0);
}

void icon_trophy(Canvas& c) {
  cairo_t* cr = c.cr();
  // The parts overlap by 2 px, for example the bowl ends at y = 80 and the stem starts at 78, so
  // no seam opens between them. Shadow and cup share this path.
  auto cup = [](cairo_t* k) {
    cairo_move_to(k, 30, 14);
    cairo_line_to(k, 98, 14);
    cairo_curve_to(k, 98, 60, 84, 78, 64, 80);
    cairo_curve_to(k, 44, 78, 30, 60, 30, 14);
    cairo_close_path(k);
    cairo_rectangle(k, 56, 78, 16, 18);
    rounded_rect(k, 36, 94, 56, 12, 4);
    rounded_rect(k, 28, 104, 72, 14, 5);
  };
  with_shadow(c, [&](cairo_t* m) {
    cup(m);
    cairo_fill(m);
  });
  // Handles.
  for (int side : {-1, 1}) {
    cairo_new_sub_path(cr);
    // The left handle is centred at x = 26 and sweeps 90 to 270 degrees, the right one at x = 102
    // and sweeps -90 to 90, so both bulge outwards.
    cairo_arc(cr, 64 + side * 38, 34, 14, side < 0 ? deg(90) : deg(-90), side < 0 ? deg(270) : deg(90));
  }
  set_colour(cr, hex(0xd97706));
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  cup(cr);
  linear_source(cr, 28, 0, 100, 0, {hex(0xd97706), hex(0xfde68a), hex(0xfbbf24), hex(0xb45309)});
  cairo_fill(cr);
  star_path(cr, 64, 42, 16, 7, 5);
  set_colour(cr, hex(0xfff7d6));
  cairo_fill(cr);
}

// A lost match: a grey rain cloud, in the trophy's place (no medal for a loss).
void icon_loss(Canvas& c) {
  cairo_t* cr = c.cr();
  auto cloud = [](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_arc(k, 42, 58, 20, deg(90), deg(270));
    cairo_arc(k, 62, 40, 24, deg(200), deg(340));
    // The end angle is smaller than the start, so Cairo adds a full turn and sweeps 250 to 450
    // degrees, round the right side. Closing the path then draws the underside.
    cairo_arc(k, 88, 54, 20, deg(250), deg(90));
    cairo_close_path(k);
  };
  with_shadow(c, [&](cairo_t* m) {
    cloud(m);
    cairo_fill(m);
  });
  // Rain under the cloud, drawn first so the cloud's edge covers the drops' tops.
  for (int i = 0; i < 3; ++i) {
    // The drops start at y = 88, 98 and 88; the middle one ends at 118, where the gradient also
    // ends.
    const double x = 44 + i * 20, y = 88 + (i % 2) * 10;
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x - 7, y + 12, x - 6, y + 20, x, y + 20);
    cairo_curve_to(cr, x + 6, y + 20, x + 7, y + 12, x, y);
    cairo_close_path(cr);
  }
  linear_source(cr, 0, 88, 0, 118, {hex(0x93c5fd), hex(0x3b82f6)});
  cairo_fill(cr);
  cloud(cr);
  linear_source(cr, 0, 16, 0, 78, {hex(0xe5e7eb), hex(0x9ca3af), hex(0x6b7280)});
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0x4b5563));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void icon_robot(Canvas& c) {
  cairo_t* cr = c.cr();
  with_shadow(c, [](cairo_t* m) {
    rounded_rect(m, 18, 32, 92, 80, 20);
    cairo_fill(m);
  });
  cairo_move_to(cr, 64, 32);
  cairo_line_to(cr, 64, 16);
  set_colour(cr, hex(0x64748b));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  circle(cr, 64, 13, 7);
  set_colour(cr, pal::kCoral);
  cairo_fill(cr);
  // The ears span x = 8 to 20 and 108 to 120. The head, painted later from 18 to 110, covers their
  // inner 2 px.
  for (int side : {-1, 1}) rounded_rect(cr, 64 + side * 50 - 6, 58, 12, 28, 5);
  set_colour(cr, hex(0x0f766e));
  cairo_fill(cr);
  rounded_rect(cr, 18, 32, 92, 80, 20);
  linear_source(cr, 0, 32, 0, 112, {hex(0x5eead4), hex(0x0d9488)});
  cairo_fill(cr);
  rounded_rect(cr, 30, 46, 68, 34, 14);
  set_colour(cr, pal::kIndigo);
  cairo_fill(cr);
  for (int side : {-1, 1}) {
    circle(cr, 64 + side * 17, 63, 8);
    set_colour(cr, hex(0x67e8f9));
    cairo_fill(cr);
  }
  rounded_rect(cr, 44, 90, 40, 8, 4);
  set_colour(cr, hex(0x134e4a));
  cairo_fill(cr);
}

// The figure is 84 * s high, measured down from top: a round head, then shoulders as a half disc
// closed by a short straight base. It fills itself, so it can also serve as a shadow shape, where
// the colour does not matter.
void person(cairo_t* cr, double cx, double top, double s, Rgba col) {
  circle(cr, cx, top + 18 * s, 17 * s);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, top + 78 * s, 33 * s, kPi, 2 * kPi);
  cairo_line_to(cr, cx + 33 * s, top + 84 * s);
  cairo_line_to(cr, cx - 33 * s, top + 84 * s);
  cairo_close_path(cr);
  linear_source(cr, 0, top, 0, top + 84 * s, {shade(col, 0.3), col, shade(col, -0.2)});
  cairo_fill(cr);
}

void icon_friends(Canvas& c) {
  cairo_t* cr = c.cr();
  with_shadow(c, [](cairo_t* m) {
    person(m, 44, 22, 1.0, pal::kWhite);
    person(m, 86, 30, 0.95, pal::kWhite);
  });
  // The figures overlap, so the order decides who stands in front: the left one is painted last.
  person(cr, 86, 30, 0.95, hex(0xf25f5c));
  person(cr, 44, 22, 1.0, hex(0xfbbf24));
}

void icon_globe(Canvas& c) {
  cairo_t* cr = c.cr();
  with_shadow(c, [](cairo_t* m) {
    circle(m, 64, 64, 54);
    cairo_fill(m);
  });
  circle(cr, 64, 64, 54);
  radial_source(cr, 46, 44, 4, 64, 64, 58, {hex(0x7dd3fc), hex(0x0ea5e9), hex(0x1e40af)});
  cairo_fill(cr);
  // Land masses.
  cairo_save(cr);
  circle(cr, 64, 64, 54);
  // Keeps the land inside the globe. The clip belongs to the saved state, so the later restore
  // lifts it again before the grid and the rim are drawn.
  cairo_clip(cr);
  set_colour(cr, hex(0x4ade80));
  cairo_move_to(cr, 30, 30);
  cairo_curve_to(cr, 50, 18, 70, 30, 62, 46);
  cairo_curve_to(cr, 56, 58, 40, 56, 38, 72);
  cairo_curve_to(cr, 26, 66, 18, 46, 30, 30);
  cairo_fill(cr);
  cairo_move_to(cr, 78, 62);
  cairo_curve_to(cr, 98, 56, 112, 72, 100, 92);
  cairo_curve_to(cr, 92, 106, 76, 100, 80, 86);
  cairo_curve_to(cr, 82, 76, 70, 70, 78, 62);
  cairo_fill(cr);
  cairo_restore(cr);
  // Meridians and parallels.
  set_colour(cr, hex(0xffffff, 0.55));
  cairo_set_line_width(cr, 2.5);
  cairo_save(cr);
  cairo_translate(cr, 64, 64);
  // Squeezes the circle to a half width of 54 * 0.45 = 24.3. The stroke comes after the restore,
  // since stroking under this scale would make the line thinner at the sides than at the top.
  cairo_scale(cr, 0.45, 1);
  circle(cr, 0, 0, 54);
  cairo_restore(cr);
  cairo_stroke(cr);
  cairo_move_to(cr, 10, 64);
  cairo_line_to(cr, 118, 64);
  cairo_move_to(cr, 64, 10);
  cairo_line_to(cr, 64, 118);
  cairo_stroke(cr);
  for (double y : {38.0, 90.0}) {
    // Half the chord at height y, by Pythagoras: both lines are 26 px from the centre, so half is
    // sqrt(2916 - 676), about 47.3, and they end on the rim.
    const double half = std::sqrt(54.0 * 54.0 - (y - 64) * (y - 64));
    cairo_move_to(cr, 64 - half, y);
    cairo_line_to(cr, 64 + half, y);
  }
  cairo_stroke(cr);
  circle(cr, 64, 64, 54);
  set_colour(cr, hex(0x1e3a8a));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void icon_tictac(Canvas& c) {
  cairo_t* cr = c.cr();
  with_shadow(c, [](cairo_t* m) {
    rounded_rect(m, 8, 8, 112, 112, 22);
    cairo_fill(m);
  });
  rounded_rect(cr, 8, 8, 112, 112, 22);
  linear_source(cr, 0, 8, 0, 120, {hex(0x6d28d9), hex(0x312e81)});
  cairo_fill(cr);
  for (int i = 1; i < 3; ++i) {
    // The tile of 112 px is split into thirds of about 37.3, so lines fall at 45.3 and 82.6, and
    // the marks below sit near the cell centres 27, 64 and 101.
    cairo_move_to(cr, 8 + i * 37.3, 20);
    cairo_line_to(cr, 8 + i * 37.3, 108);
    cairo_move_to(cr, 20, 8 + i * 37.3);
    cairo_line_to(cr, 108, 8 + i * 37.3);
  }
  set_colour(cr, hex(0xffffff, 0.8));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  auto x_mark = [&](double cx, double cy) {
    cairo_move_to(cr, cx - 10, cy - 10);
    cairo_line_to(cr, cx + 10, cy + 10);
    cairo_move_to(cr, cx + 10, cy - 10);
    cairo_line_to(cr, cx - 10, cy + 10);
  };
  x_mark(27, 27);
  x_mark(64, 64);
  x_mark(101, 101);
  set_colour(cr, pal::kCoral);
  cairo_set_line_width(cr, 7);
  cairo_stroke(cr);
  circle(cr, 101, 27, 11);
  circle(cr, 27, 101, 11);
  set_colour(cr, pal::kTealLight);
  // Reuses the 7 px width set for the crosses, so both kinds of mark are equally thick.
  cairo_stroke(cr);
}

void icon_star(Canvas& c) {
  cairo_t* cr = c.cr();
  with_shadow(c, [](cairo_t* m) {
    star_path(m, 64, 68, 56, 26, 5);
    cairo_fill(m);
  });
  star_path(cr, 64, 68, 56, 26, 5);
  linear_source(cr, 0, 12, 0, 120, {hex(0xfef08a), hex(0xfbbf24), hex(0xf59e0b)});
  cairo_fill_preserve(cr);
  set_colour(cr, hex(0xb45309));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  star_path(cr, 64, 68, 38, 18, 5);
  set_colour(cr, hex(0xffffff, 0.25));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, 50, 44);
  cairo_rotate(cr, deg(-30));
  cairo_scale(cr, 1, 0.45);
  // The glint is a circle flattened to 10 by 4.5 px and tilted by the transform above; the path
  // survives the restore and is filled afterwards.
  circle(cr, 0, 0, 10);
  cairo_restore(cr);
  set_colour(cr, hex(0xffffff, 0.7));
  cairo_fill(cr);
}

}  // namespace

// Only registers pictures; the drawing functions run later, when the list is drawn. They capture
// nothing, so they do not depend on this call's locals.
void add_icon_pictures(PictureList& out) {
  auto add = [&](std::string_view path, std::function<void(Canvas&)> f) {
    out.push_back({std::string(path), kS, kS, std::move(f)});
  };
  add(res::kCoin, [](Canvas& c) { draw_coin(c, 64, 62, 54); });
  add(res::kGem, [](Canvas& c) { draw_gem(c, 64, 62, 56); });
  // The centre sits lower than for the coin because the pointer sticks out: it starts at about y =
  // 66 - 53 = 13, while the disc ends at 118.
  add(res::kSpin, [](Canvas& c) { draw_spin(c, 64, 66, 52); });
  add(res::kIconHome, glyph_home);
  add(res::kIconStore, glyph_store);
  add(res::kIconRank, glyph_rank);
  add(res::kIconReward, glyph_reward);
  add(res::kIconSeason, glyph_season);
  add(res::kIconSettings, glyph_settings);
  add(res::kIconShare, glyph_share);
  add(res::kIconRate, glyph_rate);
  add(res::kIconMail, glyph_mail);
  add(res::kIconExit, glyph_exit);
  add(res::kIconBack, glyph_back);
  add(res::kIconPause, glyph_pause);
  add(res::kIconPlay, glyph_play);
  add(res::kIconEmoji, glyph_emoji);
  add(res::kIconChat, glyph_chat);
  add(res::kIconEdit, glyph_edit);
  add(res::kIconLock, glyph_lock);
  add(res::kIconTick, glyph_tick);
  add(res::kIconWifiOff, glyph_wifi_off);
  add(res::kIconGift, icon_gift);
  add(res::kIconAd, icon_ad);
  add(res::kIconTrophy, icon_trophy);
  add(res::kIconLoss, icon_loss);
  add(res::kIconRobot, icon_robot);
  add(res::kIconFriends, icon_friends);
  add(res::kIconGlobe, icon_globe);
  add(res::kIconTicTac, icon_tictac);
  add(res::kIconStar, icon_star);
}

}  // namespace qv::assets
