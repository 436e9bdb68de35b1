// The in-memory aggregate that answers "how many players score above s" without
// counting rows: a Fenwick tree of player counts over score buckets of 1024
// points, plus the number of players at each distinct score.
//
// A rank query walks 21 Fenwick steps and the distinct scores above s inside
// s's own bucket (at most 1023); an update, 21 steps and one map change. Real
// scores cluster (most players sit at the 5,000 coins of a new game), so the
// map stays small where it is walked. Memory: 8 MiB for the tree, allocated on
// the first `add`, plus one map node per distinct score. Rebuilt from the store
// when the server starts (one `add` per stored score) and kept in step with
// every change. Scores outside 0..2^31-1 are ignored.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qv::server {

class RankIndex {
 public:
  /// One more player with `score`.
  void add(std::int64_t score);
  /// One player fewer with `score` (a player's old best when it improves). A
  /// score nobody holds is ignored.
  void remove(std::int64_t score);
  /// Players whose score is strictly higher than `score`.
  std::uint64_t count_above(std::int64_t score) const;
  /// The rank of `score`: ties share the better rank (1, 2, 2, 4).
  std::int64_t rank_of(std::int64_t score) const { return 1 + static_cast<std::int64_t>(count_above(score)); }
  /// Players counted.
  std::uint64_t size() const { return total_; }

 private:
  static constexpr int kBucketBits = 10;
  static constexpr std::int64_t kTopScore = 2147483647;
  static constexpr std::size_t kBuckets = (static_cast<std::size_t>(kTopScore) >> kBucketBits) + 1;

  void bump(std::size_t bucket, std::int32_t delta);
  /// Players in buckets 0..bucket.
  std::uint64_t prefix(std::size_t bucket) const;

  std::vector<std::uint32_t> tree_;           ///< Fenwick tree, 1-based
  std::map<std::int32_t, std::uint32_t> at_;  ///< players per distinct score
  std::uint64_t total_ = 0;
};

}  // namespace qv::server
