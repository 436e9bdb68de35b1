// Fenwick tree over score buckets with exact counts inside a bucket.
#include "server/services/rank_index.h"

namespace qv::server {

namespace {
// Scores are stored as int32 map keys, so this bound must hold before any narrowing cast.
bool in_range(std::int64_t score) { return score >= 0 && score <= 2147483647; }
// Isolates the lowest set bit (12, binary 1100, gives 4), the step between Fenwick nodes.
std::size_t low_bit(std::size_t i) { return i & (~i + 1); }
}  // namespace

// Bucket 0 lives at node 1, because from node 0 the step would be 0 and the loop would never end.
void RankIndex::bump(std::size_t bucket, std::int32_t delta) {
  // Unsigned wrap-around makes a -1 a decrement.
  for (std::size_t i = bucket + 1; i <= kBuckets; i += low_bit(i)) tree_[i] += static_cast<std::uint32_t>(delta);
}

std::uint64_t RankIndex::prefix(std::size_t bucket) const {
  std::uint64_t sum = 0;
  for (std::size_t i = bucket + 1; i > 0; i -= low_bit(i)) sum += tree_[i];
  return sum;
}

void RankIndex::add(std::int64_t score) {
  if (!in_range(score)) return;
  if (tree_.empty()) tree_.assign(kBuckets + 1, 0);
  ++at_[static_cast<std::int32_t>(score)];
  bump(static_cast<std::size_t>(score) >> kBucketBits, 1);
  ++total_;
}

// The lookup comes before any change, so an unheld score cannot push a count below zero.
void RankIndex::remove(std::int64_t score) {
  if (!in_range(score)) return;
  auto it = at_.find(static_cast<std::int32_t>(score));
  if (it == at_.end()) return;
  if (--it->second == 0) at_.erase(it);
  bump(static_cast<std::size_t>(score) >> kBucketBits, -1);
  --total_;
}

std::uint64_t RankIndex::count_above(std::int64_t score) const {
  // An empty index stops here, before `prefix` would read a tree not yet allocated.
  if (total_ == 0 || score > kTopScore) return 0;
  if (score < 0) return total_;
  // Score 5000 falls in bucket 4 (4096..5119): the tree counts players from 5120 up, the map walk
  // those at 5001..5119.
  const std::size_t bucket = static_cast<std::size_t>(score) >> kBucketBits;
  std::uint64_t above = total_ - prefix(bucket);
  // the higher scores inside the same bucket
  const std::int64_t bucket_end = static_cast<std::int64_t>(bucket + 1) << kBucketBits;
  for (auto it = at_.upper_bound(static_cast<std::int32_t>(score)); it != at_.end() && it->first < bucket_end; ++it)
    above += it->second;
  return above;
}

}  // namespace qv::server
