// Shared drawing helpers of the picture generator: colours, the canvas that owns a
// Cairo image surface, path shapes, soft shadows, outlined text and PNG writing.
//
// Every picture is drawn by a plain function into its own Canvas, so pictures can
// be drawn on several threads at once; nothing here keeps state between pictures,
// and the only randomness is the seeded Rng a drawing function makes for itself,
// which keeps every build byte-for-byte the same.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qv::assets {

/// A colour with straight (not premultiplied) alpha, components 0..1.
struct Rgba {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;
};

/// Colour from 0xRRGGBB and an alpha 0..1.
constexpr Rgba hex(std::uint32_t rgb, double a = 1.0) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}
/// Linear blend: t = 0 gives a, t = 1 gives b.
Rgba mix(Rgba a, Rgba b, double t);
/// Blend towards white (t > 0) or black (t < 0) by |t|.
Rgba shade(Rgba c, double t);
/// The same colour with another alpha.
Rgba with_alpha(Rgba c, double a);

// The house palette: deep indigo and purple grounds, warm yellow, coral red, teal.
namespace pal {
inline constexpr Rgba kIndigo = hex(0x1e1b4b);
inline constexpr Rgba kIndigoMid = hex(0x312e81);
inline constexpr Rgba kPurple = hex(0x5b21b6);
inline constexpr Rgba kViolet = hex(0x7c3aed);
inline constexpr Rgba kLavender = hex(0xc4b5fd);
inline constexpr Rgba kYellow = hex(0xfbbf24);
inline constexpr Rgba kYellowLight = hex(0xfde68a);
inline constexpr Rgba kOrange = hex(0xf97316);
inline constexpr Rgba kCoral = hex(0xf25f5c);
inline constexpr Rgba kRed = hex(0xdc2626);
inline constexpr Rgba kTeal = hex(0x14b8a6);
inline constexpr Rgba kTealLight = hex(0x5eead4);
inline constexpr Rgba kGreen = hex(0x22c55e);
inline constexpr Rgba kBlue = hex(0x3b82f6);
inline constexpr Rgba kSky = hex(0x38bdf8);
inline constexpr Rgba kPink = hex(0xec4899);
inline constexpr Rgba kWhite = hex(0xffffff);
inline constexpr Rgba kCream = hex(0xfff7ed);
inline constexpr Rgba kInk = hex(0x1f1535);
inline constexpr Rgba kBrown = hex(0x92400e);
}  // namespace pal

/// Owns one ARGB image surface and its drawing context.
class Canvas {
 public:
  Canvas(int width_px, int height_px);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

  /// Writes the picture as PNG, creating missing folders; false (and one log line) on failure.
  bool write_png(const std::filesystem::path& file) const;

 private:
  int width_ = 0;
  int height_ = 0;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

/// A picture to generate: its resource path (no extension), size and drawing function.
struct Picture {
  std::string path;
  int width_px = 0;
  int height_px = 0;
  std::function<void(Canvas&)> draw;
};
using PictureList = std::vector<Picture>;

/// Small deterministic generator (xorshift) so scattered patterns are the same every build.
struct Rng {
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  explicit Rng(std::uint64_t seed) : state(seed * 0x9e3779b97f4a7c15ull + 0x2545f4914f6cdd1dull) {}
  std::uint64_t next();
  /// Uniform real in [lo, hi).
  double uniform(double lo, double hi);
};

inline constexpr double kPi = 3.14159265358979323846;
constexpr double deg(double degrees) { return degrees * kPi / 180.0; }

void set_colour(cairo_t* cr, Rgba c);
/// Sets a linear gradient source from (x0,y0) to (x1,y1) with evenly spaced stops.
void linear_source(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Rgba> stops);
/// Sets a radial gradient source from the inner circle (cx0,cy0,r0) to (cx1,cy1,r1) with even stops.
void radial_source(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                   std::initializer_list<Rgba> stops);

/// Path of a rounded rectangle (corner radius in px, clamped to half the short side).
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius);
/// Path of a circle.
void circle(cairo_t* cr, double cx, double cy, double r);
/// Path of a star with `points` tips; rotation_rad 0 puts a tip straight up.
void star_path(cairo_t* cr, double cx, double cy, double outer_r, double inner_r, int points, double rotation_rad = 0);
/// Path of a heart fitting a box of `size` px centred on (cx, cy).
void heart_path(cairo_t* cr, double cx, double cy, double size);

/// Draws what `shape` paints (with any source; only its alpha counts) as a blurred
/// shadow of `colour` under the current content, offset by (dx, dy) px. `shape` runs
/// with the canvas's current transform.
void soft_shadow(Canvas& canvas, const std::function<void(cairo_t*)>& shape, double blur_px, double dx, double dy,
                 Rgba colour);

/// Box-blurs the alpha of an A8 or ARGB32 surface in place (three passes ~ Gaussian).
void blur_surface(cairo_surface_t* surface, double blur_px);

/// Sets the font: "DejaVu Sans", bold or regular, size in px.
void use_font(cairo_t* cr, double size_px, bool bold = true);
/// Adds the path of `text` centred on (cx, cy) (ink box centre) with the current font.
void centred_text_path(cairo_t* cr, std::string_view text, double cx, double cy);
/// Width in px of `text` in the current font.
double text_width(cairo_t* cr, std::string_view text);

/// Text centred on (cx, cy): outline of `outline_px` (0 = none) under a fill colour.
void outlined_text(cairo_t* cr, std::string_view text, double cx, double cy, double size_px, Rgba fill, Rgba outline,
                   double outline_px, bool bold = true);

}  // namespace qv::assets
