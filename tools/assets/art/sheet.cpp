// The contact sheet: every generated picture scaled into a grid cell over a grey
// checker (so transparency and white tint shapes show) with its path beneath, for
// looking over the whole art set at once.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art/art.h"

namespace qv::assets {

// Loads the PNG of each listed picture from dir, fits it into its own cell and writes the finished
// grid as one image. The pictures must already be on disk, because only the paths in the list are
// used and nothing is drawn from it. An empty list fails at once, while an unreadable picture
// keeps its checker and label, is reported, and turns the result false.
bool write_contact_sheet(const std::filesystem::path& dir, const PictureList& pictures,
                         const std::filesystem::path& sheet_file, int cell_px) {
  if (pictures.empty()) {
    std::fprintf(stderr, "quorvane-assets: no pictures for the sheet\n");
    return false;
  }
  const int n = static_cast<int>(pictures.size());
  // The factor 1.3 leans towards more columns than rows: 50 pictures give ceil(sqrt(65)) = 9
  // columns, and the rounded-up division then gives (50 + 8) / 9 = 6 rows.
  const int cols = std::clamp(static_cast<int>(std::ceil(std::sqrt(n * 1.3))), 1, 12);
  const int rows = (n + cols - 1) / cols;
  const int label_px = 18, pad = 8;
  const int cw = cell_px + pad, ch = cell_px + label_px + pad;
  Canvas sheet(cols * cw + pad, rows * ch + pad);
  cairo_t* cr = sheet.cr();
  set_colour(cr, hex(0x2a2a33));
  cairo_paint(cr);
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    const int x = pad + (i % cols) * cw, y = pad + (i / cols) * ch;
    for (int a = 0; a < cell_px; a += 16)
      for (int b = 0; b < cell_px; b += 16) {
        set_colour(cr, ((a + b) / 16) % 2 ? hex(0x6b6b78) : hex(0x8a8a96));
        cairo_rectangle(cr, x + a, y + b, std::min(16, cell_px - a), std::min(16, cell_px - b));
        cairo_fill(cr);
      }
    const std::filesystem::path file = dir / (pictures[static_cast<std::size_t>(i)].path + ".png");
    cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
      const double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
      // The smaller ratio keeps the whole picture in the cell with its shape unchanged: 900 x 420
      // in a 160 px cell gets k = 0.178 and 42.7 px of space above it.
      const double k = std::min(cell_px / w, cell_px / h);
      cairo_save(cr);
      cairo_translate(cr, x + (cell_px - w * k) / 2, y + (cell_px - h * k) / 2);
      cairo_scale(cr, k, k);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
    } else {
      std::fprintf(stderr, "quorvane-assets: sheet cannot read %s\n", file.c_str());
      ok = false;
    }
    cairo_surface_destroy(img);
    use_font(cr, 11, false);
    set_colour(cr, hex(0xe5e7eb));
    const std::string& label = pictures[static_cast<std::size_t>(i)].path;
    cairo_move_to(cr, x, y + cell_px + 13);
    cairo_show_text(cr, label.c_str());
  }
  // The write comes first, so one unreadable picture does not stop the sheet from being saved.
  return sheet.write_png(sheet_file) && ok;
}

}  // namespace qv::assets
