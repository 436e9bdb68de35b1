// Match pieces: the two glossy pawns (96 x 96), the glowing highlight ring under a
// movable token (140 x 140), the bouncy turn pointers of each side (128 x 160,
// pointing down at the side's token or avatar) and the four combo banners
// (600 x 220) shown after a ladder climb.
#include <cmath>
#include <string>

#include "art/art.h"
#include "common/resources.h"

namespace qv::assets {
namespace {

// Draws the match pieces from back to front in fixed pixel coordinates, so each part hides the
// join of the one before it: on a pawn the cone covers the disc, the collar covers the cone's top
// and the head covers the collar. Callers supply the base colour and the darker and lighter tones
// are derived from it, which lets both sides share one drawing. Soft shadows are made first from a
// callback that repeats the outline on a mask context. The last function only queues the pictures
// with their sizes.
void draw_pawn(Canvas& c, Rgba colour) {
  cairo_t* cr = c.cr();
  const Rgba dark = shade(colour, -0.45), light = shade(colour, 0.5);
  // Ground shadow.
  cairo_save(cr);
  cairo_translate(cr, 48, 86);
  // The squash is active while the gradient is set, so the fade becomes elliptical together with
  // the circle: 30 px wide to each side but only 8.4 px up and down.
  cairo_scale(cr, 1, 0.28);
  radial_source(cr, 0, 0, 0, 0, 0, 30, {hex(0x000000, 0.5), hex(0x000000, 0.0)});
  circle(cr, 0, 0, 30);
  cairo_fill(cr);
  cairo_restore(cr);
  // Base disc.
  cairo_save(cr);
  cairo_translate(cr, 48, 76);
  cairo_scale(cr, 1, 0.36);
  circle(cr, 0, 0, 29);
  // The path keeps its squashed shape after the restore, while the outline is stroked with an
  // unscaled pen and so has the same thickness all round.
  cairo_restore(cr);
  // Dark ends and a light middle across x = 19 to 77, the full width of the disc, make the flat
  // shape look round.
  linear_source(cr, 19, 0, 77, 0, {dark, colour, light, colour, dark});
  cairo_fill_preserve(cr);
  set_colour(cr, shade(colour, -0.65));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Body: a flared cone from the base to the collar.
  cairo_move_to(cr, 22, 75);
  cairo_curve_to(cr, 30, 64, 38, 56, 39, 44);
  cairo_line_to(cr, 57, 44);
  cairo_curve_to(cr, 58, 56, 66, 64, 74, 75);
  cairo_curve_to(cr, 60, 81, 36, 81, 22, 75);
  cairo_close_path(cr);
  linear_source(cr, 22, 0, 74, 0, {dark, colour, light, colour, dark});
  cairo_fill_preserve(cr);
  set_colour(cr, shade(colour, -0.65));
  // The line width is still the 2 px set for the base disc; the collar and head outlines depend on
  // it too.
  cairo_stroke(cr);
  // Collar.
  cairo_save(cr);
  cairo_translate(cr, 48, 44);
  cairo_scale(cr, 1, 0.35);
  circle(cr, 0, 0, 17);
  cairo_restore(cr);
  linear_source(cr, 31, 0, 65, 0, {dark, light, colour, dark});
  cairo_fill_preserve(cr);
  set_colour(cr, shade(colour, -0.65));
  cairo_stroke(cr);
  // Head with a glossy highlight.
  circle(cr, 48, 27, 17);
  // The bright spot starts up and to the left of the head's centre. The gradient ends at radius 19
  // while the head ends at 17, so the edge stops just short of the full dark tone.
  radial_source(cr, 42, 20, 1, 48, 27, 19, {light, colour, dark});
  cairo_fill_preserve(cr);
  set_colour(cr, shade(colour, -0.65));
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, 42, 20);
  cairo_rotate(cr, deg(-35));
  cairo_scale(cr, 1, 0.6);
  circle(cr, 0, 0, 6.5);
  cairo_restore(cr);
  set_colour(cr, hex(0xffffff, 0.8));
  cairo_fill(cr);
  // Long shine down the body.
  cairo_move_to(cr, 36, 72);
  cairo_curve_to(cr, 40, 62, 43, 55, 44, 48);
  set_colour(cr, hex(0xffffff, 0.45));
  cairo_set_line_width(cr, 3.5);
  cairo_stroke(cr);
}

void draw_highlight(Canvas& c) {
  cairo_t* cr = c.cr();
  // With no offset and a yellow colour, the shadow becomes an even glow around the ring.
  soft_shadow(
      c,
      [](cairo_t* m) {
        cairo_set_line_width(m, 14);
        circle(m, 70, 70, 52);
        cairo_stroke(m);
      },
      16, 0, 0, hex(0xfde047, 0.95));
  // The tint is fully clear within 20 px of the centre and grows towards the ring.
  radial_source(cr, 70, 70, 20, 70, 70, 56, {hex(0xfef9c3, 0.0), hex(0xfef08a, 0.35)});
  circle(cr, 70, 70, 56);
  cairo_fill(cr);
  circle(cr, 70, 70, 52);
  set_colour(cr, hex(0xfacc15));
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  circle(cr, 70, 70, 52);
  set_colour(cr, hex(0xffffff, 0.9));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Four small sparkles on the ring.
  for (int i = 0; i < 4; ++i) {
    // The sparkles sit on the diagonals: for i = 0 the offset is 52 * 0.707 = 36.8 px both ways,
    // so the first is at 106.8, 106.8.
    const double a = deg(45 + 90 * i);
    star_path(cr, 70 + 52 * std::cos(a), 70 + 52 * std::sin(a), 9, 2.5, 4);
  }
  set_colour(cr, pal::kWhite);
  cairo_fill(cr);
}

// The outline is symmetrical about x = 64: 116 pairs with 12, 120 with 8 and 86 with 42. A point
// moved on one side needs the same move on the other.
void arrow_path(cairo_t* cr) {
  // Points down; the picture is 128 x 160.
  cairo_move_to(cr, 64, 148);
  cairo_line_to(cr, 116, 88);
  cairo_curve_to(cr, 120, 83, 117, 76, 110, 76);
  cairo_line_to(cr, 86, 76);
  cairo_line_to(cr, 86, 22);
  cairo_curve_to(cr, 86, 14, 80, 10, 74, 10);
  cairo_line_to(cr, 54, 10);
  cairo_curve_to(cr, 48, 10, 42, 14, 42, 22);
  cairo_line_to(cr, 42, 76);
  cairo_line_to(cr, 18, 76);
  cairo_curve_to(cr, 11, 76, 8, 83, 12, 88);
  cairo_close_path(cr);
}

void draw_pointer(Canvas& c, Rgba colour) {
  cairo_t* cr = c.cr();
  soft_shadow(
      c,
      [](cairo_t* m) {
        arrow_path(m);
        cairo_fill(m);
      },
      10, 0, 6, hex(0x000000, 0.45));
  arrow_path(cr);
  linear_source(cr, 0, 10, 0, 148, {shade(colour, 0.45), colour, shade(colour, -0.3)});
  // The path is kept through the fill and the white stroke because all three layers use it. The
  // dark 2 px line lies in the middle of the white 6 px one, so 2 px of white shows on each side
  // of it.
  cairo_fill_preserve(cr);
  set_colour(cr, pal::kWhite);
  cairo_set_line_width(cr, 6);
  cairo_stroke_preserve(cr);
  set_colour(cr, shade(colour, -0.6));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Gloss on the shaft.
  rounded_rect(cr, 50, 18, 9, 52, 4.5);
  set_colour(cr, hex(0xffffff, 0.5));
  cairo_fill(cr);
}

// The text is held as a bare pointer, so it must point to characters that outlive the queued
// picture; the string literals used below do.
struct ComboLook {
  const char* text;
  Rgba ribbon;
  Rgba text_top;
  Rgba text_bottom;
};

void ribbon_path(cairo_t* cr, double x0, double x1, double y, double h, double bend) {
  cairo_move_to(cr, x0, y);
  // Control points at the thirds of the width let the curve rise by three quarters of bend, so 26
  // lifts the middle by 19.5 px. The lower edge uses the same bend, which keeps the band equally
  // high along its length.
  cairo_curve_to(cr, (2 * x0 + x1) / 3, y - bend, (x0 + 2 * x1) / 3, y - bend, x1, y);
  cairo_line_to(cr, x1, y + h);
  cairo_curve_to(cr, (x0 + 2 * x1) / 3, y + h - bend, (2 * x0 + x1) / 3, y + h - bend, x0, y + h);
  cairo_close_path(cr);
}

void draw_combo(Canvas& c, const ComboLook& look, int n) {
  cairo_t* cr = c.cr();
  Rng rng(static_cast<std::uint64_t>(n) + 7);
  if (n == 3) {
    // "Combo!" gets a flattened starburst instead of a ribbon.
    soft_shadow(
        c,
        [](cairo_t* m) {
          // Moving the centre to the origin, scaling and moving back squashes the star in place. A
          // tip of radius 230 then reaches at most 287.5 px sideways and 103.5 px up or down,
          // which fits the 600 x 220 picture. The same steps are repeated on the canvas below, and
          // both must match for the shadow to fit.
          cairo_translate(m, 300, 110);
          cairo_scale(m, 1.25, 0.45);
          cairo_translate(m, -300, -110);
          star_path(m, 300, 110, 230, 170, 18, deg(5));
          cairo_fill(m);
        },
        12, 0, 8, hex(0x000000, 0.4));
    cairo_save(cr);
    cairo_translate(cr, 300, 110);
    cairo_scale(cr, 1.25, 0.45);
    cairo_translate(cr, -300, -110);
    star_path(cr, 300, 110, 230, 170, 18, deg(5));
    cairo_restore(cr);
    radial_source(cr, 300, 110, 10, 300, 110, 280, {hex(0xfb7185), look.ribbon, shade(look.ribbon, -0.3)});
    cairo_fill_preserve(cr);
    set_colour(cr, pal::kWhite);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
  } else {
    // Folded tails behind the main band.
    const Rgba back = shade(look.ribbon, -0.35);
    for (int side : {-1, 1}) {
      const double x_in = side < 0 ? 90 : 510, x_out = side < 0 ? 14 : 586;
      cairo_move_to(cr, x_in, 92);
      cairo_line_to(cr, x_out, 92);
      // The middle of each tail end is pulled inwards to cut the notch: 14 + 24 = 38 on the left
      // and 586 - 24 = 562 on the right.
      cairo_line_to(cr, x_out + side * -24, 132);
      cairo_line_to(cr, x_out, 172);
      cairo_line_to(cr, x_in, 172);
      cairo_close_path(cr);
      set_colour(cr, back);
      cairo_fill(cr);
    }
    soft_shadow(
        c,
        [](cairo_t* m) {
          ribbon_path(m, 60, 540, 62, 100, 26);
          cairo_fill(m);
        },
        12, 0, 8, hex(0x000000, 0.4));
    // The band starts at x = 60 and the tails run in to 90, so it must be painted after them to
    // hide their straight inner ends.
    ribbon_path(cr, 60, 540, 62, 100, 26);
    linear_source(cr, 0, 40, 0, 162, {shade(look.ribbon, 0.3), look.ribbon, shade(look.ribbon, -0.25)});
    cairo_fill_preserve(cr);
    set_colour(cr, hex(0xffffff, 0.9));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  }
  // Sparkles.
  for (int i = 0; i < 7; ++i) {
    const double x = rng.uniform(30, 570), y = rng.uniform(14, 206), r = rng.uniform(8, 16);
    // Sparkles over the middle of the banner are dropped to keep the word clear, so there may be
    // fewer than seven. The three random values are taken before this test, so a dropped sparkle
    // does not change the later ones.
    if (x > 110 && x < 490 && y > 40 && y < 180) continue;
    star_path(cr, x, y, r, r * 0.3, 4);
    set_colour(cr, i % 2 ? pal::kYellowLight : pal::kWhite);
    cairo_fill(cr);
  }
  // The word: white rim, dark outline, warm gradient face, slight tilt.
  cairo_save(cr);
  cairo_translate(cr, 300, 106);
  cairo_rotate(cr, deg(-4));
  use_font(cr, 82, true);
  // Text width grows with the font size, so a word 500 px wide at size 82 is set at about 72 to
  // fit 440. This must happen before the path is made, because the outlines do not follow later
  // font changes.
  if (const double w = text_width(cr, look.text); w > 440) cairo_set_font_size(cr, 82 * 440 / w);
  cairo_new_path(cr);
  centred_text_path(cr, look.text, 0, 0);
  set_colour(cr, pal::kInk);
  // Half of each stroke falls outside the letters: the ink reaches 9 px out and the white 4 px,
  // leaving 5 px of ink visible. The face is filled last to cover the inner halves.
  cairo_set_line_width(cr, 18);
  cairo_stroke_preserve(cr);
  set_colour(cr, pal::kWhite);
  cairo_set_line_width(cr, 8);
  cairo_stroke_preserve(cr);
  linear_source(cr, 0, -40, 0, 40, {look.text_top, look.text_bottom});
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

void add_token_pictures(PictureList& out) {
  out.push_back({std::string(res::kPinYellow), 96, 96, [](Canvas& c) { draw_pawn(c, hex(0xfacc15)); }});
  out.push_back({std::string(res::kPinRed), 96, 96, [](Canvas& c) { draw_pawn(c, hex(0xef4444)); }});
  out.push_back({std::string(res::kPinHighlight), 140, 140, draw_highlight});
  out.push_back({std::string(res::kPointerYellow), 128, 160, [](Canvas& c) { draw_pointer(c, hex(0xfacc15)); }});
  out.push_back({std::string(res::kPointerRed), 128, 160, [](Canvas& c) { draw_pointer(c, hex(0xef4444)); }});
  const ComboLook looks[4] = {{"Awesome!", hex(0x7c3aed), hex(0xfef08a), hex(0xf59e0b)},
                              {"Great!", hex(0x0d9488), hex(0xffffff), hex(0xfde047)},
                              {"Super!", hex(0xe11d48), hex(0xfef9c3), hex(0xfb923c)},
                              {"Combo!", hex(0xdb2777), hex(0xecfeff), hex(0x5eead4)}};
  for (int i = 0; i < res::kComboCount; ++i) {
    // The look is copied into the function because the array is local and is gone by the time the
    // picture is drawn.
    const ComboLook look = looks[i % 4];
    out.push_back({res::combo(i), 600, 220, [look, i](Canvas& c) { draw_combo(c, look, i); }});
  }
}

}  // namespace qv::assets
