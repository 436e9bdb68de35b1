// The characters a name must not hold, and the cleaning of a name to show.
#include "server/protocol/name_text.h"

namespace qv::server {
namespace {

/// Decodes the UTF-8 sequence at `s[i]` into `cp`; its length, or 0 when invalid.
std::size_t decode_at(std::string_view s, std::size_t i, std::uint32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07u;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

bool unsafe_in_name(std::uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;       // C0, DEL, C1
  if (cp == 0x061C || cp == 0x200E || cp == 0x200F) return true;  // the marks ALM, LRM, RLM
  if (cp >= 0x2028 && cp <= 0x202E) return true;                  // separators, embeddings, overrides
  return cp >= 0x2066 && cp <= 0x2069;                            // isolates
}

bool safe_name(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = decode_at(text, i, cp);
    if (n == 0 || unsafe_in_name(cp)) return false;
    i += n;
  }
  return true;
}

std::string shown_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = decode_at(text, i, cp);
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    if (!unsafe_in_name(cp)) out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace qv::server
