// Full-screen backgrounds (1080 x 1920, the design space): nine themes, each a
// vertical gradient with its own soft pattern (bokeh, waves, sunburst, stripes,
// leaves, stars, rays, dots, lattice) and a gentle vignette, kept low in contrast
// so that panels and the board read clearly on top of them.
#include <cmath>

#include "art/art.h"
#include "common/resources.h"

namespace qv::assets {
namespace {

// Paints each background as a stack of layers on one canvas: the gradient covers everything,
// translucent patterns go over it, and the vignette comes last so that it darkens them too. The
// helpers share the cairo context and, where they scatter shapes, one random generator passed by
// reference, so the order of the calls decides both what overlaps and which random values each
// layer gets. The pictures are only queued at the end of the file; the drawing happens when a
// queued function is called with a canvas.
constexpr int kW = 1080;
constexpr int kH = 1920;

void gradient(cairo_t* cr, Rgba top, Rgba mid, Rgba bottom) {
  linear_source(cr, 0, 0, 0, kH, {top, mid, bottom});
  cairo_paint(cr);
}

// The darkening starts 480 px from a centre slightly above the middle and would be complete at
// 1440 px. The farthest corner is about 1186 px away, so even there the full strength is not
// reached.
void vignette(cairo_t* cr, double strength) {
  radial_source(cr, kW / 2.0, kH * 0.45, kH * 0.25, kW / 2.0, kH * 0.45, kH * 0.75,
                {hex(0x000000, 0.0), hex(0x000000, strength)});
  cairo_paint(cr);
}

// Centres may lie up to 50 px outside the picture, so some lights are cut by its edge. The colour
// fades to zero alpha exactly at radius r, where the filled circle ends, which leaves no visible
// rim.
void bokeh(cairo_t* cr, Rng& rng, int count, Rgba colour, double r_lo, double r_hi) {
  for (int i = 0; i < count; ++i) {
    const double x = rng.uniform(-50, kW + 50), y = rng.uniform(-50, kH + 50), r = rng.uniform(r_lo, r_hi);
    radial_source(cr, x, y, 0, x, y, r, {colour, with_alpha(colour, colour.a * 0.6), with_alpha(colour, 0)});
    circle(cr, x, y, r);
    cairo_fill(cr);
  }
}

void waves(cairo_t* cr, Rgba colour, int bands, double from_y) {
  for (int b = 0; b < bands; ++b) {
    // Bands start at equal steps below from_y: with 900 and 6 bands the step is 170 px, so the
    // crests lie around 900, 1070 and on to 1750. Each band is filled down to the bottom edge, so
    // the translucent layers add up; six at alpha 0.22 cover about 77 percent there.
    const double y0 = from_y + b * (kH - from_y) / bands;
    cairo_move_to(cr, 0, kH);
    for (int x = 0; x <= kW; x += 10)
      cairo_line_to(cr, x, y0 + 40 * std::sin(x / 170.0 + b * 1.3) + 18 * std::sin(x / 61.0 + b));
    cairo_line_to(cr, kW, kH);
    cairo_close_path(cr);
    set_colour(cr, colour);
    cairo_fill(cr);
  }
}

void sunburst(cairo_t* cr, double cx, double cy, int rays, Rgba colour) {
  for (int i = 0; i < rays; ++i) {
    // A ray takes half of its share of the circle and the other half stays open: 24 rays give
    // wedges of 7.5 degrees with gaps of 7.5 degrees. The length of 3000 px puts the outer ends
    // well beyond the picture.
    const double a0 = i * 2 * kPi / rays, a1 = a0 + kPi / rays;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + 3000 * std::cos(a0), cy + 3000 * std::sin(a0));
    cairo_line_to(cr, cx + 3000 * std::cos(a1), cy + 3000 * std::sin(a1));
    cairo_close_path(cr);
  }
  set_colour(cr, colour);
  cairo_fill(cr);
}

void stripes(cairo_t* cr, double width, Rgba colour) {
  cairo_set_line_width(cr, width);
  // The lines lean at 45 degrees, so a step of 2.4 widths along x is about 1.7 widths across the
  // stripe; at width 60 that leaves gaps of about 42 px. The range has to run to kW + kH because a
  // line ending in the bottom right corner starts there at the top.
  for (double d = -kH; d < kW + kH; d += width * 2.4) {
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d - kH, kH);
  }
  set_colour(cr, colour);
  cairo_stroke(cr);
}

void leaves(cairo_t* cr, Rng& rng, int count, Rgba colour) {
  for (int i = 0; i < count; ++i) {
    cairo_save(cr);
    cairo_translate(cr, rng.uniform(0, kW), rng.uniform(0, kH));
    cairo_rotate(cr, rng.uniform(0, 2 * kPi));
    const double s = rng.uniform(30, 80);
    // Two mirrored curves meet in points at -s and s, giving a leaf 2s long and 0.75s thick. It is
    // filled before the restore, so the next leaf starts again from an unrotated canvas.
    cairo_move_to(cr, -s, 0);
    cairo_curve_to(cr, -s / 2, -s / 2, s / 2, -s / 2, s, 0);
    cairo_curve_to(cr, s / 2, s / 2, -s / 2, s / 2, -s, 0);
    set_colour(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void starfield(cairo_t* cr, Rng& rng, int count) {
  for (int i = 0; i < count; ++i) {
    const double x = rng.uniform(0, kW), y = rng.uniform(0, kH), r = rng.uniform(0.8, 2.6);
    circle(cr, x, y, r);
    set_colour(cr, hex(0xffffff, rng.uniform(0.3, 0.9)));
    cairo_fill(cr);
  }
  // The larger sparkles continue the same random sequence, so a change to count also moves them.
  for (int i = 0; i < 14; ++i) {
    const double x = rng.uniform(0, kW), y = rng.uniform(0, kH), r = rng.uniform(8, 16);
    star_path(cr, x, y, r, r * 0.25, 4);
    set_colour(cr, hex(0xfef3c7, 0.8));
    cairo_fill(cr);
  }
}

void dot_grid(cairo_t* cr, double step, double r, Rgba colour) {
  // Odd rows are shifted by half a step, 45 px for a step of 90, so their dots sit between those
  // of the rows above and below.
  for (int j = 0; j * step < kH + step; ++j)
    for (int i = 0; i * step < kW + step; ++i) circle(cr, i * step + (j % 2) * step / 2, j * step, r);
  set_colour(cr, colour);
  cairo_fill(cr);
}

void lattice(cairo_t* cr, double step, Rgba line, Rgba fill) {
  for (int j = -1; j * step < kH + step; ++j)
    for (int i = -1; i * step < kW + step; ++i) {
      // Rows are half a step apart and odd ones are shifted by half a step, so neighbouring
      // diamonds share their edges. For j = -1 the remainder is -1, which still counts as odd.
      const double cx = i * step + (j % 2 ? step / 2 : 0), cy = j * step / 2;
      cairo_move_to(cr, cx, cy - step / 2);
      cairo_line_to(cr, cx + step / 2, cy);
      cairo_line_to(cr, cx, cy + step / 2);
      cairo_line_to(cr, cx - step / 2, cy);
      cairo_close_path(cr);
      // One diamond in three along a row is filled. Adding 3 brings negative sums into the range 0
      // to 2 as well: -1 becomes 2.
      if (((i + j) % 3 + 3) % 3 == 0) {
        set_colour(cr, fill);
        cairo_fill_preserve(cr);
      }
      set_colour(cr, line);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
}

void draw_theme(Canvas& c, int n) {
  cairo_t* cr = c.cr();
  // The seed depends only on the theme number, so a theme gets the same random sequence on every
  // run and no theme's layout depends on another's.
  Rng rng(static_cast<std::uint64_t>(n) + 101);
  switch (n) {
    case 0:  // indigo night with soft lights
      gradient(cr, hex(0x2e1065), hex(0x312e81), hex(0x1e1b4b));
      bokeh(cr, rng, 40, hex(0xa78bfa, 0.18), 40, 160);
      bokeh(cr, rng, 18, hex(0xfbbf24, 0.10), 30, 90);
      vignette(cr, 0.35);
      break;
    case 1:  // ocean
      gradient(cr, hex(0x0ea5e9), hex(0x0369a1), hex(0x0c4a6e));
      bokeh(cr, rng, 26, hex(0xffffff, 0.10), 10, 50);
      waves(cr, hex(0x082f49, 0.22), 6, 900);
      vignette(cr, 0.3);
      break;
    case 2:  // sunset
      gradient(cr, hex(0xfb7185), hex(0xc026d3), hex(0x3b0764));
      sunburst(cr, kW / 2.0, kH * 0.38, 24, hex(0xffffff, 0.05));
      // The glow shares its centre with the sunburst, and the waves are painted after both, so
      // they pass in front of the light.
      radial_source(cr, kW / 2.0, kH * 0.38, 0, kW / 2.0, kH * 0.38, 420,
                    {hex(0xfde68a, 0.55), hex(0xfbbf24, 0.15), hex(0xfbbf24, 0.0)});
      cairo_paint(cr);
      waves(cr, hex(0x2e1065, 0.25), 4, 1300);
      vignette(cr, 0.3);
      break;
    case 3:  // candy stripes
      gradient(cr, hex(0xf9a8d4), hex(0xe879f9), hex(0xa78bfa));
      stripes(cr, 60, hex(0xffffff, 0.12));
      bokeh(cr, rng, 20, hex(0xffffff, 0.16), 20, 70);
      vignette(cr, 0.25);
      break;
    case 4:  // forest leaves
      gradient(cr, hex(0x4ade80), hex(0x15803d), hex(0x052e16));
      leaves(cr, rng, 70, hex(0xffffff, 0.07));
      leaves(cr, rng, 40, hex(0x022c22, 0.12));
      vignette(cr, 0.35);
      break;
    case 5:  // galaxy
      gradient(cr, hex(0x0b0a26), hex(0x1e1b4b), hex(0x0f0a1e));
      radial_source(cr, 300, 600, 0, 300, 600, 650, {hex(0xc026d3, 0.35), hex(0xc026d3, 0.0)});
      cairo_paint(cr);
      radial_source(cr, 820, 1350, 0, 820, 1350, 700, {hex(0x14b8a6, 0.30), hex(0x14b8a6, 0.0)});
      cairo_paint(cr);
      starfield(cr, rng, 260);
      vignette(cr, 0.3);
      break;
    case 6:  // sunny rays
      gradient(cr, hex(0xfde047), hex(0xfb923c), hex(0xea580c));
      sunburst(cr, kW / 2.0, kH * 0.3, 32, hex(0xffffff, 0.12));
      bokeh(cr, rng, 16, hex(0xffffff, 0.15), 30, 100);
      vignette(cr, 0.3);
      break;
    case 7:  // mint dots
      gradient(cr, hex(0x5eead4), hex(0x14b8a6), hex(0x115e59));
      dot_grid(cr, 90, 12, hex(0xffffff, 0.12));
      vignette(cr, 0.3);
      break;
    default:  // royal lattice
      gradient(cr, hex(0x7c3aed), hex(0x5b21b6), hex(0x2e1065));
      lattice(cr, 140, hex(0xfde68a, 0.12), hex(0xffffff, 0.05));
      bokeh(cr, rng, 24, hex(0xfbbf24, 0.14), 10, 40);
      vignette(cr, 0.35);
      break;
  }
}

}  // namespace

void add_theme_pictures(PictureList& out) {
  // The index is captured by value because the function is called after the loop variable is gone.
  // Any index from 8 upwards takes the default branch of draw_theme.
  for (int i = 0; i < res::kThemeCount; ++i)
    out.push_back({res::theme(i), kW, kH, [i](Canvas& c) { draw_theme(c, i); }});
}

}  // namespace qv::assets
