#include "platform/sdl/text_fit.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {
/// Byte offsets where the UTF-8 code points of `text` start, and its length at the end.
std::vector<std::size_t> code_point_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}
}  // namespace

FittedText fit_text(std::string_view text, float size, float min_size, float box_width, const MeasureText& measure) {
  if (box_width <= 0 || text.empty()) return {std::string(text), size};
  const float wide = measure(text, size);
  if (wide <= box_width) return {std::string(text), size};
  const float floor = std::min(size, std::max(min_size, 1.0f));

  // Shrink in proportion; the fonts' hinting is not quite linear, so step on a little.
  float s = std::max(floor, size * box_width / wide);
  for (int i = 0; i < 6 && s > floor && measure(text, s) > box_width; ++i) s = std::max(floor, s * 0.96f);
  if (measure(text, s) <= box_width) return {std::string(text), s};

  // At the smallest size: the longest start of the text that fits with the ellipsis.
  const std::vector<std::size_t> starts = code_point_starts(text);
  std::size_t lo = 0, hi = starts.size() - 2;  // code points kept: the whole text did not fit
  std::string candidate;
  auto fits = [&](std::size_t kept) {
    candidate.assign(text.substr(0, starts[kept]));
    // A cut after a space reads as a gap before the ellipsis.
    while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
    candidate += kEllipsis;
    return measure(candidate, floor) <= box_width;
  };
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (fits(mid)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  fits(lo);
  return {candidate, floor};
}

}  // namespace qv
