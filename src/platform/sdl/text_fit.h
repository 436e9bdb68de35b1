// Fitting a one-line label into the width of its box: shrink the font down to
// the label's minimum size, and if it is still too wide, cut the text at a
// character boundary and end it with an ellipsis. The measuring is passed in
// (the renderer measures with its fonts; tests with a fixed advance).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv {

struct FittedText {
  std::string text;
  float size = 0;
  bool operator==(const FittedText&) const = default;
};

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

/// Width of `text` at font size `size`, in the same units as the box.
using MeasureText = std::function<float(std::string_view text, float size)>;

/// `text` at `size` if it fits `box_width`, else the fitted form (see above).
/// A box of no width fits anything (nothing to fit to).
FittedText fit_text(std::string_view text, float size, float min_size, float box_width, const MeasureText& measure);

}  // namespace qv
