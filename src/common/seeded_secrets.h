// Secrets made from a seed: SHA-256 of a fixed tag, the seed and a counter.
// For runs that must play again alike (the simulator, the tests, --seed); two
// runs with different seeds get unrelated secrets. The game itself uses the
// kernel's random source.
#pragma once

#include <cstdint>

#include "platform/secret_source.h"

namespace qv {

class SeededSecrets final : public SecretSource {
 public:
  explicit SeededSecrets(std::uint64_t seed) : seed_(seed) {}
  bool fill(std::span<std::uint8_t> out) override;

 private:
  std::uint64_t seed_;
  std::uint64_t counter_ = 0;
};

}  // namespace qv
