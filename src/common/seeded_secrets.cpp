/*
 * Fills buffers with a repeatable byte stream, hashing the seed with a counter that moves on for
 * each block.
 */
#include "common/seeded_secrets.h"

#include <algorithm>
#include <array>

#include "common/sha256.h"

namespace qv {

namespace {
std::array<std::uint8_t, 8> big_endian(std::uint64_t v) {
  std::array<std::uint8_t, 8> out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
  return out;
}
}  // namespace

bool SeededSecrets::fill(std::span<std::uint8_t> out) {
  std::size_t at = 0;
  while (at < out.size()) {
    const Sha256Digest block =
        Sha256().update("quorvane seeded secrets").update(big_endian(seed_)).update(big_endian(counter_++)).finish();
    // A 40-byte request takes 32 bytes from one block and 8 from the next, whose other 24 are
    // dropped.
    const std::size_t take = std::min(block.size(), out.size() - at);
    std::copy_n(block.begin(), take, out.begin() + static_cast<std::ptrdiff_t>(at));
    at += take;
  }
  return true;
}

}  // namespace qv
