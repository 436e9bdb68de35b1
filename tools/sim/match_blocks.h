// Runs a simulator's matches in fixed blocks spread over worker threads. Each
// block plays on state of its own (an App, a room hub) seeded from the run's
// seed and the block's number, and the blocks' totals are added in block order,
// so a run prints the same totals whatever the number of threads.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace qv::sim {

/// Matches per block: part of what a seed means, so never derived from the threads.
inline constexpr long kMatchesPerBlock = 16;

/// The threads a run uses when --jobs is not given: the cores this process may run on.
inline int CoresAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

/// The seed of block `block` of a run seeded `seed` (splitmix64 over both; never 0,
/// which an App takes for "from the wall clock").
inline std::uint64_t BlockSeed(std::uint64_t seed, long block) {
  auto mix = [](std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  };
  const std::uint64_t out = mix(seed ^ mix(static_cast<std::uint64_t>(block)));
  return out == 0 ? 1 : out;
}

/// One block's work: `play(block, seed, matches)` returns that block's totals.
/// `Totals` needs `+=`. Blocks run on up to `jobs` threads; the sum is in block order.
template <typename Totals, typename Play>
Totals RunMatchBlocks(long matches, std::uint64_t seed, int jobs, const Play& play) {
  const long blocks = (matches + kMatchesPerBlock - 1) / kMatchesPerBlock;
  std::vector<Totals> results(static_cast<std::size_t>(blocks));
  std::atomic<long> next{0};
  auto worker = [&] {
    for (long b = next++; b < blocks; b = next++) {
      const long count = std::min(kMatchesPerBlock, matches - b * kMatchesPerBlock);
      results[static_cast<std::size_t>(b)] = play(b, BlockSeed(seed, b), count);
    }
  };
  const long threads = std::clamp<long>(jobs, 1, std::max<long>(1, blocks));
  std::vector<std::thread> pool;
  for (long i = 1; i < threads; ++i) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  Totals sum{};
  for (const Totals& r : results) sum += r;
  return sum;
}

}  // namespace qv::sim
