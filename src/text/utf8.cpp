/*
 * Decodes, checks, writes, shortens and repairs UTF-8. DecodeUtf8 holds the validity rules, and
 * IsValidUtf8 and RepairUtf8 walk a text by the length it returns, with 0 meaning no valid
 * sequence. CutUtf8 looks only at continuation bits, so it does not validate.
 */
#include "text/utf8.h"

namespace qv {

Utf8Sequence DecodeUtf8(std::string_view s, std::size_t at) {
  if (at >= s.size()) return {};
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80u) return {1, b0};
  std::size_t length = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0u) == 0xC0u) {
    length = 2;
    cp = b0 & 0x1Fu;
  } else if ((b0 & 0xF0u) == 0xE0u) {
    length = 3;
    cp = b0 & 0x0Fu;
  } else if ((b0 & 0xF8u) == 0xF0u) {
    length = 4;
    cp = b0 & 0x07u;
  } else {
    // A stray continuation byte, or a lead byte of 0xF8 or more.
    return {};
  }
  if (at + length > s.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[at + k]);
    if (!IsUtf8Continuation(b)) return {};
    // Six payload bits join per byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // The shortest form only: an overlong encoding would let one character pass as another.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0, below the least value 0x80 for two bytes, and is refused.
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {length, cp};
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = DecodeUtf8(text, i).length;
    // Stopping here also matters for the loop, since a length of 0 would never advance i.
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string_view CutUtf8(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  // Back off over continuation bytes so the cut lands on a sequence start.
  while (end > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[end]))) --end;
  return text.substr(0, end);
}

std::string RepairUtf8(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = DecodeUtf8(text, i).length;
    if (n == 0) {
      out += replacement;
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace qv
