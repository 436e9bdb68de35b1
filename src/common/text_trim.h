// Trimming of spaces, tabs and a Windows line end from both ends of a text, for
// the line-oriented inputs (settings files, play scripts).
#pragma once

#include <string_view>

namespace qv {

constexpr std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace qv
