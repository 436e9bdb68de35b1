/*
 * Turns tagged label text into coloured runs in one left-to-right scan, keeping a stack of open
 * colours whose top applies to the words being gathered. Stripping joins the runs of that same
 * scan, so both agree on what counts as a tag. Wrapping text as literal relies on the scan reading
 * no colour tag between the literal markers.
 */
#include "engine/rich_text.h"

#include <cctype>

namespace qv {

namespace {

std::optional<Color> parse_hex_color(std::string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  unsigned value = 0;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 16 +
            static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
  }
  // Eight digits carry alpha last: "ff000080" gives colour 0xff0000 with alpha 128/255, about 0.5.
  if (hex.size() == 8) return Color::hex(value >> 8, (value & 0xff) / 255.0f);
  return Color::hex(value);
}

constexpr std::string_view kOpen = "<color=#";
constexpr std::string_view kClose = "</color>";
constexpr std::string_view kLiteralOpen = "<noparse>";
constexpr std::string_view kLiteralClose = "</noparse>";

}  // namespace

std::vector<TextRun> parse_rich_text(std::string_view text) {
  std::vector<TextRun> runs;
  std::vector<Color> stack;
  std::string current;
  // Must run before the stack changes, so that gathered words keep the colour they were read
  // under.
  auto flush = [&] {
    if (current.empty()) return;
    runs.push_back({current, stack.empty() ? std::nullopt : std::optional<Color>(stack.back())});
    current.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, kLiteralOpen.size(), kLiteralOpen) == 0) {
      // Everything up to the closing tag (or the end) is words, not markup.
      const std::size_t from = i + kLiteralOpen.size();
      const std::size_t end = text.find(kLiteralClose, from);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      // No flush here: literal words take the enclosing colour, and the pieces made by
      // literal_rich_text merge back into one run.
      current.append(text.substr(from, stop - from));
      i = end == std::string_view::npos ? text.size() : end + kLiteralClose.size();
      continue;
    }
    if (text.compare(i, kOpen.size(), kOpen) == 0) {
      const std::size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        if (auto color = parse_hex_color(text.substr(i + kOpen.size(), end - i - kOpen.size()))) {
          flush();
          stack.push_back(*color);
          i = end + 1;
          continue;
        }
      }
    } else if (!stack.empty() && text.compare(i, kClose.size(), kClose) == 0) {
      flush();
      stack.pop_back();
      i += kClose.size();
      continue;
    }
    // Malformed colour tags and a closing tag with no open colour also land here, and are copied
    // byte by byte as words.
    current += text[i++];
  }
  flush();
  return runs;
}

std::string literal_rich_text(std::string_view text) {
  std::string out(kLiteralOpen);
  std::size_t from = 0;
  for (std::size_t at = text.find(kLiteralClose); at != std::string_view::npos; at = text.find(kLiteralClose, from)) {
    // "<" ends this run and is kept in it; the rest of the tag follows in a new
    // run, where it is only words.
    out.append(text.substr(from, at + 1 - from));
    out.append(kLiteralClose);
    out.append(kLiteralOpen);
    // Stepping past the "<" keeps the next search from finding the same tag again.
    from = at + 1;
  }
  out.append(text.substr(from));
  out.append(kLiteralClose);
  return out;
}

std::string strip_rich_text(std::string_view text) {
  std::string out;
  for (const TextRun& run : parse_rich_text(text)) out += run.text;
  return out;
}

}  // namespace qv
