// Reading the fixed-width numeric fields of the project's stored texts (dates in
// the preference store and the desktop's own files): exactly so many decimal
// digits at a place, no sign, no blank, so that nothing is ever half-read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

/// Reads exactly `n` decimal digits at `pos` into `out`; false when any is missing or not a digit.
inline bool ReadFixedDigits(std::string_view s, std::size_t pos, std::size_t n, std::int64_t& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

/// True when `s` holds `c` at `pos`.
inline bool CharAt(std::string_view s, std::size_t pos, char c) { return pos < s.size() && s[pos] == c; }

}  // namespace qv
