// Implementation of the shared drawing helpers (see common.h).
#include "art/common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace qv::assets {

// Turns short drawing requests into Cairo calls on an in-memory ARGB image: colour arithmetic,
// gradients, closed paths, blurred shadows, centred text and saving as PNG. Path helpers add to
// the context's current path and leave the painting to a later fill or stroke; source helpers
// choose the paint for that step. soft_shadow draws its shape into a separate mask, blurs it
// through blur_surface and box_pass, then paints it over what the canvas already holds, so it has
// to run before the shape it lies under.
Rgba mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba shade(Rgba c, double t) {
  // The target borrows c's alpha, so the blend changes brightness and leaves transparency alone.
  // With t = -0.35 each colour channel ends at 0.65 of its value.
  const Rgba target = t >= 0 ? Rgba{1, 1, 1, c.a} : Rgba{0, 0, 0, c.a};
  return mix(c, target, std::fabs(t));
}

Rgba with_alpha(Rgba c, double a) { return {c.r, c.g, c.b, a}; }

// Members are initialised in the order the class declares them, so surface_ must stay declared
// before cr_, which is created from it.
Canvas::Canvas(int width_px, int height_px)
    : width_(width_px),
      height_(height_px),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_px, height_px)),
      cr_(cairo_create(surface_)) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

bool Canvas::write_png(const std::filesystem::path& file) const {
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing; a folder that already
  // exists is not an error.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    std::fprintf(stderr, "quorvane-assets: cannot create %s: %s\n", file.parent_path().c_str(), ec.message().c_str());
    return false;
  }
  // Completes pending drawing so that the encoder sees current pixels.
  cairo_surface_flush(surface_);
  const cairo_status_t st = cairo_surface_write_to_png(surface_, file.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "quorvane-assets: cannot write %s: %s\n", file.c_str(), cairo_status_to_string(st));
    return false;
  }
  return true;
}

// Each shift-and-xor step is reversible, and a state of zero would stay zero for good. The
// constructor adds a constant to the scaled seed, so seed 0 starts from a non-zero state.
std::uint64_t Rng::next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

double Rng::uniform(double lo, double hi) {
  // Dropping 11 bits leaves 53, which a double holds exactly, and the last factor is 1 / 2^53. A
  // raw value with just its top bit set becomes 0.5, so uniform(4, 30) gives 17.
  return lo + (hi - lo) * static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

void set_colour(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

namespace {
void add_stops(cairo_pattern_t* p, std::initializer_list<Rgba> stops) {
  const std::size_t n = stops.size();
  std::size_t i = 0;
  for (const Rgba& c : stops) {
    // Three stops land at 0, 0.5 and 1. A single stop goes to 0, which avoids dividing by n - 1 =
    // 0.
    const double at = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    ++i;
  }
}
}  // namespace

void linear_source(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Rgba> stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  add_stops(p, stops);
  // Fixes the gradient in the transform in force now; later transforms do not move it. The context
  // takes its own reference, so the local one can be dropped next.
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void radial_source(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                   std::initializer_list<Rgba> stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1);
  add_stops(p, stops);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // Keeps corner arcs from overlapping. A 12 x 56 bar with radius 6 gets half-circle ends.
  const double r = std::min({radius, w / 2, h / 2});
  // Prevents a line from an earlier point to the first arc. cairo_arc draws the straight sides
  // itself, from the end of one corner to the start of the next.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

void star_path(cairo_t* cr, double cx, double cy, double outer_r, double inner_r, int points, double rotation_rad) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 == 0 ? outer_r : inner_r;
    // Subtracting a quarter turn puts vertex 0 at the top, since y grows downwards. Five points
    // give ten vertices 36 degrees apart, alternating outer and inner radius.
    const double a = rotation_rad - kPi / 2 + i * kPi / points;
    const double x = cx + r * std::cos(a);
    const double y = cy + r * std::sin(a);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

void heart_path(cairo_t* cr, double cx, double cy, double size) {
  const double s = size / 2;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy + s * 0.95);
  cairo_curve_to(cr, cx - s * 0.35, cy + s * 0.62, cx - s * 1.05, cy + s * 0.2, cx - s * 0.98, cy - s * 0.32);
  cairo_curve_to(cr, cx - s * 0.92, cy - s * 0.85, cx - s * 0.25, cy - s * 1.0, cx, cy - s * 0.5);
  cairo_curve_to(cr, cx + s * 0.25, cy - s * 1.0, cx + s * 0.92, cy - s * 0.85, cx + s * 0.98, cy - s * 0.32);
  cairo_curve_to(cr, cx + s * 1.05, cy + s * 0.2, cx + s * 0.35, cy + s * 0.62, cx, cy + s * 0.95);
  cairo_close_path(cr);
}

namespace {
// One box-blur pass of radius r along rows (horizontal) or columns over alpha bytes.
void box_pass(unsigned char* data, int w, int h, int stride, int bpp, int offset, int r, bool horizontal) {
  const int n = horizontal ? w : h;
  const int lines = horizontal ? h : w;
  // Works from a copy, because at(i) overwrites pixels that later windows still need.
  std::vector<int> line(static_cast<std::size_t>(n));
  const int window = 2 * r + 1;
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> unsigned char& {
      return horizontal ? data[l * stride + i * bpp + offset] : data[i * stride + l * bpp + offset];
    };
    for (int i = 0; i < n; ++i) line[static_cast<std::size_t>(i)] = at(i);
    int sum = 0;
    // Positions beyond the ends count as 0 while the divisor stays the full window, so the blur
    // fades at the image border.
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? line[static_cast<std::size_t>(i)] : 0;
    for (int i = 0; i < n; ++i) {
      at(i) = static_cast<unsigned char>(sum / window);
      const int add = i + r + 1;
      const int sub = i - r;
      if (add < n) sum += line[static_cast<std::size_t>(add)];
      if (sub >= 0) sum -= line[static_cast<std::size_t>(sub)];
    }
  }
}
}  // namespace

void blur_surface(cairo_surface_t* surface, double blur_px) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const bool a8 = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
  // A blur of 8 px gives radius 4, a 9-pixel window. The minimum of 1 means that even a blur of 0
  // softens slightly.
  const int r = std::max(1, static_cast<int>(std::lround(blur_px / 2.0)));
  if (a8) {
    for (int pass = 0; pass < 3; ++pass) {
      box_pass(data, w, h, stride, 1, 0, r, true);
      box_pass(data, w, h, stride, 1, 0, r, false);
    }
  } else {
    // Premultiplied ARGB: blurring every channel alike keeps it consistent.
    for (int c = 0; c < 4; ++c)
      for (int pass = 0; pass < 3; ++pass) {
        box_pass(data, w, h, stride, 4, c, r, true);
        box_pass(data, w, h, stride, 4, c, r, false);
      }
  }
  cairo_surface_mark_dirty(surface);
}

void soft_shadow(Canvas& canvas, const std::function<void(cairo_t*)>& shape, double blur_px, double dx, double dy,
                 Rgba colour) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, canvas.width(), canvas.height());
  cairo_t* mc = cairo_create(mask);
  cairo_matrix_t m;
  cairo_get_matrix(canvas.cr(), &m);
  // Copies the canvas transform so the shape lands on the same pixels in the mask.
  cairo_set_matrix(mc, &m);
  cairo_set_line_join(mc, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(mc, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(mc, 0, 0, 0, 1);
  shape(mc);
  cairo_destroy(mc);
  blur_surface(mask, blur_px);
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  // The mask is already in canvas pixels; keeping the transform would apply it twice and also turn
  // or scale the offset.
  cairo_identity_matrix(cr);
  set_colour(cr, colour);
  cairo_mask_surface(cr, mask, dx, dy);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

void use_font(cairo_t* cr, double size_px, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size_px);
}

void centred_text_path(cairo_t* cr, std::string_view text, double cx, double cy) {
  // A string_view need not end in a null, which Cairo's text calls require.
  const std::string s(text);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Bearings run from the text origin to the ink box. For cx = 64, x_bearing = 2 and width = 20
  // the origin is 52, so the ink spans 54 to 74.
  cairo_move_to(cr, cx - e.x_bearing - e.width / 2, cy - e.y_bearing - e.height / 2);
  cairo_text_path(cr, s.c_str());
}

double text_width(cairo_t* cr, std::string_view text) {
  const std::string s(text);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // This is the ink width, not the advance, so trailing spaces add nothing.
  return e.width;
}

void outlined_text(cairo_t* cr, std::string_view text, double cx, double cy, double size_px, Rgba fill, Rgba outline,
                   double outline_px, bool bold) {
  cairo_save(cr);
  use_font(cr, size_px, bold);
  // cairo_save does not cover the path, so a leftover one would be outlined and filled with the
  // text.
  cairo_new_path(cr);
  centred_text_path(cr, text, cx, cy);
  if (outline_px > 0) {
    set_colour(cr, outline);
    // A stroke straddles its path and the fill then hides the inner half, so the pen is doubled to
    // leave outline_px visible.
    cairo_set_line_width(cr, outline_px * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  set_colour(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace qv::assets
