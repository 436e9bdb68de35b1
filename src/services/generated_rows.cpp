#include "services/generated_rows.h"

#include <limits>

namespace qv {

GeneratedRowsStart PlanGeneratedRows(const std::vector<LeaderboardData>& real_top, std::int32_t player_rank,
                                     std::int64_t player_score) {
  const auto k = static_cast<std::int32_t>(real_top.size());
  // Ranks: right after the player when the player is below the real entries
  // (the design's "r + i"), else right after the last real entry.
  const bool player_below = player_rank > k;
  const std::int32_t after = player_below ? player_rank : k;
  // Scores: with three entries the design's rule (a player below rank 3 gives
  // the score too); with fewer, the last real entry's score, else the player's.
  if (k >= 3) return {after, player_below ? player_score : real_top.back().score};
  return {after, k > 0 ? real_top.back().score : player_score};
}

std::int64_t FallByFivePercent(std::int64_t score) {
  // b × 5 div 100 is b div 20 for every b (both truncate the same quotient);
  // this form cannot overflow for a large score.
  return score - score / 20;
}

std::vector<GeneratedRank> GeneratedRanks(GeneratedRowsStart start, int count) {
  std::vector<GeneratedRank> out;
  if (count <= 0) return out;
  out.reserve(static_cast<std::size_t>(count));
  std::int64_t b = start.from_score;
  for (int i = 1; i <= count; ++i) {
    b = FallByFivePercent(b);
    // A rank that would pass the 32-bit range stays at its end rather than wrapping.
    const std::int64_t rank = static_cast<std::int64_t>(start.after_rank) + i;
    out.push_back(
        {static_cast<std::int32_t>(std::min<std::int64_t>(rank, std::numeric_limits<std::int32_t>::max())), b});
  }
  return out;
}

}  // namespace qv
