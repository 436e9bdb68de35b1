// Names people choose (nicknames, display names) and how to show another's.
//
// A name is shown to other players, so it must not carry what makes text lie
// about itself: control characters (NUL among them) and the bidirectional
// marks, embeddings, overrides and isolates (U+202E turns "gpj.exe" around).
// The server refuses such names; the game cleans every name it is sent before
// showing it, whatever server sent it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::server {

/// True for the characters a name must not hold: C0 and C1 controls, DEL, the
/// line and paragraph separators and the bidirectional formatting characters.
bool unsafe_in_name(std::uint32_t code_point);

/// True when `text` is valid UTF-8 without a character `unsafe_in_name`.
bool safe_name(std::string_view text);

/// `text` as it may be shown: unsafe characters dropped, bytes that are not
/// UTF-8 replaced by '?'.
std::string shown_name(std::string_view text);

}  // namespace qv::server
