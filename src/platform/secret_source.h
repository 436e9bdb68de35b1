// Where secrets come from: bytes that no other device can guess, for the
// realtime match's fair dice. The game reads the kernel's random source; the
// simulator, the tests and a run with --seed read a stream made from the seed,
// so that their runs can be played again. Never the engine's random, whose
// state a replay keeps.
#pragma once

#include <cstdint>
#include <span>

namespace qv {

class SecretSource {
 public:
  virtual ~SecretSource() = default;
  /// Fills `out` with fresh secret bytes; false when none could be had.
  virtual bool fill(std::span<std::uint8_t> out) = 0;
};

}  // namespace qv
