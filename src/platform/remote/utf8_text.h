// Byte-level care for texts the client puts on the wire.
//
// The server counts nicknames in bytes and refuses a whole frame that holds
// invalid UTF-8, so a text from the game is cut and repaired here before it is
// encoded: one bad byte must not cost the other messages of a batch.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::remote {

/// The longest prefix of `text` of at most `max_bytes` bytes that does not end
/// inside a UTF-8 sequence.
std::string_view cut_utf8(std::string_view text, std::size_t max_bytes);

/// `text` with every byte that is not part of a valid UTF-8 sequence replaced by '?'.
std::string repair_utf8(std::string_view text);

}  // namespace qv::remote
