// The rank aggregate against plain counting, at the edges of its buckets and range.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "server/services/rank_index.h"

namespace qv::server {
namespace {

// Counts one by one the scores strictly greater than s, the plain answer that RankIndex has to
// match. The first test gives both the same scores, compares them at fixed and random probes,
// removes the same entries from both and compares again. The second checks ranks, ties and scores
// outside the range on a small board.
std::uint64_t counted_above(const std::vector<std::int64_t>& scores, std::int64_t s) {
  return static_cast<std::uint64_t>(std::count_if(scores.begin(), scores.end(), [s](std::int64_t x) { return x > s; }));
}

TEST(RankIndex, CountsAboveLikeCountingDoes) {
  // Bucket edges (1023/1024/1025), the ends of the range, a crowd at 5000.
  std::vector<std::int64_t> scores = {0,    0,    1,    1023, 1024, 1024,       1025,       2047,
                                      2048, 5000, 5000, 5000, 5001, 2147483646, 2147483647, 2147483647};
  // The fixed seed gives the same scores and probes on every run.
  std::mt19937 rng(3);
  // Every third score is 5000, 667 more ties; the others fall in 0 to 199999.
  for (int i = 0; i < 2000; ++i) scores.push_back(i % 3 == 0 ? 5000 : static_cast<std::int64_t>(rng() % 200000));
  RankIndex index;
  for (std::int64_t s : scores) index.add(s);
  ASSERT_EQ(index.size(), scores.size());
  std::vector<std::int64_t> probes = {-1,   0,    1,    1022, 1023,   1024,       1025,      2047,
                                      2048, 4999, 5000, 5001, 199999, 2147483646, 2147483647};
  for (int i = 0; i < 200; ++i) probes.push_back(static_cast<std::int64_t>(rng() % 210000));
  for (std::int64_t p : probes) EXPECT_EQ(index.count_above(p), counted_above(scores, p)) << "score " << p;

  // Removing follows too, and a score nobody holds is ignored.
  index.remove(5000);
  index.remove(1024);
  index.remove(77777777);
  // find stops at the first match, so one copy goes, as remove(5000) takes one.
  scores.erase(std::find(scores.begin(), scores.end(), 5000));
  scores.erase(std::find(scores.begin(), scores.end(), 1024));
  EXPECT_EQ(index.size(), scores.size());
  for (std::int64_t p : probes) EXPECT_EQ(index.count_above(p), counted_above(scores, p)) << "score " << p;
}

TEST(RankIndex, TiesShareTheBetterRankAndOutOfRangeIsIgnored) {
  RankIndex index;
  EXPECT_EQ(index.rank_of(5000), 1);  // an empty board
  for (std::int64_t s : {300, 200, 200, 100}) index.add(s);
  index.add(-5);
  index.add(2147483648LL);
  EXPECT_EQ(index.size(), 4u);
  EXPECT_EQ(index.rank_of(300), 1);
  EXPECT_EQ(index.rank_of(200), 2);
  // A rank is one more than the count above: 300, 200 and 200 beat 100, which makes it 4.
  EXPECT_EQ(index.rank_of(100), 4);
  EXPECT_EQ(index.rank_of(0), 5);
}

}  // namespace
}  // namespace qv::server
