// Labels may colour parts of their text with "<color=#rrggbb>...</color>" tags.
// This splits such a text into runs for the renderer and strips the tags for
// anyone who wants the plain words.
//
// Text that comes from elsewhere (a peer's chat line or nickname) must show as
// typed: "<noparse>...</noparse>" is a literal run in which no tag is read, and
// `literal_rich_text` wraps any text in one, so only the game's own tags colour
// a label.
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

/// The text without its colour tags (literal runs keep their words).
std::string strip_rich_text(std::string_view text);

/// `text` as a literal run: shown exactly as given, whatever markup it holds.
/// A "</noparse>" inside `text` is split so that it cannot end the run.
std::string literal_rich_text(std::string_view text);

}  // namespace qv
