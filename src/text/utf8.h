// UTF-8, decoded one way for the whole project: the room protocol's scanner, the
// room client's repair of outgoing texts, the names a peer sends and the engine's
// text fields all ask these functions what a byte sequence is.
//
// A sequence is valid as RFC 3629 says: the shortest form, no surrogate
// (U+D800..U+DFFF), nothing above U+10FFFF, not cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

/// The valid UTF-8 sequence starting at `text[at]`: its length in bytes (1 to 4)
/// and its code point; length 0 when the bytes there are not one (or `at` is past
/// the end).
struct Utf8Sequence {
  std::size_t length = 0;
  char32_t code_point = 0;
};
Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at);

/// Whether the whole of `text` is valid UTF-8.
bool IsValidUtf8(std::string_view text);

/// Appends `code_point` (at most U+10FFFF) encoded as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

/// The longest prefix of `text` of at most `max_bytes` bytes that does not end
/// inside a sequence.
std::string_view CutUtf8(std::string_view text, std::size_t max_bytes);

/// `text` with every byte that is not part of a valid sequence replaced by
/// `replacement`.
std::string RepairUtf8(std::string_view text, char replacement = '?');

/// True for a byte that continues a sequence (10xxxxxx).
constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace qv
