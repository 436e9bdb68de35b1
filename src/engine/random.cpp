#include "engine/random.h"

#include <algorithm>

namespace qv {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
  for (auto& s : state_) s = splitmix64(seed);
}

// xoshiro256**: fast, small state, good statistical quality.
std::uint32_t Random::next_u32() {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return static_cast<std::uint32_t>(result >> 32);
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  // Lemire's multiply-shift; the bias for spans this small is far below anything observable.
  const std::uint64_t r = (static_cast<std::uint64_t>(next_u32()) * span) >> 32;
  return static_cast<int>(lo + static_cast<std::int64_t>(r));
}

float Random::value01() { return static_cast<float>(next_u32() / 4294967295.0); }

float Random::range(float lo, float hi) {
  // lo + (hi - lo) * v can round past hi when v is at (or next to) 1; keep the promise.
  const float v = lo + (hi - lo) * value01();
  if (lo <= hi) return std::clamp(v, lo, hi);
  return std::clamp(v, hi, lo);
}

}  // namespace qv
