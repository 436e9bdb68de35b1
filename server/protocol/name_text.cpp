// The characters a name must not hold, and the cleaning of a name to show.
#include "server/protocol/name_text.h"

#include "text/utf8.h"

namespace qv::server {

bool unsafe_in_name(std::uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;       // C0, DEL, C1
  if (cp == 0x061C || cp == 0x200E || cp == 0x200F) return true;  // the marks ALM, LRM, RLM
  if (cp >= 0x2028 && cp <= 0x202E) return true;                  // separators, embeddings, overrides
  return cp >= 0x2066 && cp <= 0x2069;                            // isolates
}

bool safe_name(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [n, cp] = DecodeUtf8(text, i);
    if (n == 0 || unsafe_in_name(cp)) return false;
    i += n;
  }
  return true;
}

std::string shown_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto [n, cp] = DecodeUtf8(text, i);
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
