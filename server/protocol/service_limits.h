// The bounds of the game-services messages (docs/protocol.md §12), shared by the
// decoder, the server and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::server {

/// The score range: the game's coin range.
inline constexpr std::int64_t kMaxScore = 2147483647;
/// A user id: 1..64 of [A-Za-z0-9_-].
inline constexpr std::size_t kMaxUserIdBytes = 64;
/// A device secret: 32..128 printable ASCII characters (the game sends 64 hex digits).
inline constexpr std::size_t kMinSecretBytes = 32;
inline constexpr std::size_t kMaxSecretBytes = 128;
/// A display name: at most this many bytes of UTF-8.
inline constexpr std::size_t kMaxDisplayNameBytes = 64;
/// Avatar index: -1 (none) to this.
inline constexpr std::int32_t kMaxAvatar = 1023;
/// Rows of one score load, ids of one profile load.
inline constexpr std::int32_t kMaxRows = 100;
inline constexpr std::size_t kMaxUserIds = 100;

}  // namespace qv::server
