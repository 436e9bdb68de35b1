// Trimming of spaces, tabs and a Windows line end from both ends of a text, for
// the line-oriented inputs (settings files, play scripts), and telling a text
// that shows nothing (a name or a chat message of spaces) from one that does.
#pragma once

#include <string_view>

namespace qv {

constexpr std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

/// True when `s` shows nothing: empty, or only spaces, tabs, line breaks and the
/// no-break (U+00A0) and ideographic (U+3000) spaces.
constexpr bool IsBlank(std::string_view s) {
  while (!s.empty()) {
    const char c = s.front();
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      s.remove_prefix(1);
    } else if (s.substr(0, 2) == "\xC2\xA0") {
      s.remove_prefix(2);
    } else if (s.substr(0, 3) == "\xE3\x80\x80") {
      s.remove_prefix(3);
    } else {
      return false;
    }
  }
  return true;
}

/// `s` without the spaces, tabs and line breaks at either end (a typed name).
constexpr std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace qv
