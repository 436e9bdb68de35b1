/*
 * Measures and shortens UTF-8 text by telling start bytes from continuation bytes, without
 * checking that the text is valid; the name functions build on that count and cut.
 */
#include "net/chat_text.h"

namespace qv {

namespace {
bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t CountCodePoints(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if (!continues(c)) ++n;
  return n;
}

std::string_view CutToCodePoints(std::string_view text, std::size_t max_code_points) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (continues(text[i])) continue;
    // Tested only at the next start byte, so the last kept code point keeps its continuation
    // bytes: "aéb" cut to 2 gives 3 bytes.
    if (seen == max_code_points) return text.substr(0, i);
    ++seen;
  }
  return text;
}

std::string_view DropLastCodePoints(std::string_view text, std::size_t count) {
  const std::size_t total = CountCodePoints(text);
  // Compared first because the unsigned subtraction would wrap for a shorter text.
  return total <= count ? std::string_view{} : CutToCodePoints(text, total - count);
}

std::string ChatDisplayName(const std::optional<RpcSender>& sender) {
  if (!sender) return "anonymous";
  if (sender->nickname.empty()) return "player " + sender->user_id;
  // The design drops two characters; a shorter nickname would have none left
  // to drop, so it shows whole rather than as nothing.
  if (CountCodePoints(sender->nickname) < 2) return sender->nickname;
  return std::string(DropLastCodePoints(sender->nickname, 2));
}

std::string FitName(std::string_view name, std::size_t max_code_points) {
  if (CountCodePoints(name) <= max_code_points) return std::string(name);
  // The dots count toward the limit: at 14, a name of 15 code points keeps 11 and gains three
  // dots.
  const std::size_t keep = max_code_points > 3 ? max_code_points - 3 : 0;
  return std::string(CutToCodePoints(name, keep)) + "...";
}

}  // namespace qv
