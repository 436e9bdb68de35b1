// The game's one source of random numbers, seedable so that tests and the
// simulator replay the same matches.
//
// The two forms the game uses: integers "up to, but not including" the upper
// bound, [lo, hi), and reals with both bounds included, [lo, hi].
#pragma once

#include <cstdint>

namespace qv {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed) { reseed(seed); }

  void reseed(std::uint64_t seed);

  /// Uniform integer in [lo, hi); returns lo when hi <= lo.
  int range(int lo, int hi);
  /// Uniform real in [lo, hi] (both ends reachable).
  float range(float lo, float hi);
  /// Uniform real in [0, 1].
  float value01();

  std::uint32_t next_u32();

 private:
  std::uint64_t state_[4] = {};
};

}  // namespace qv
