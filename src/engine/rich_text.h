// Labels may colour parts of their text with "<color=#rrggbb>...</color>" tags.
// This splits such a text into runs for the renderer and strips the tags for
// anyone who wants the plain words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"

namespace qv {

struct TextRun {
  std::string text;
  std::optional<Color> color;  ///< nullopt: the label's own colour
};

/// Splits `text` into runs; unknown or malformed tags are kept as literal text.
std::vector<TextRun> parse_rich_text(std::string_view text);

/// The text without its colour tags.
std::string strip_rich_text(std::string_view text);

}  // namespace qv
