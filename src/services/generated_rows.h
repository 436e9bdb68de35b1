// The generated rows of the rank page: the ranks they take and the scores that
// fall by 5 % from row to row.
//
// The design fills the page below the three best entries with invented
// players, placed right after the player's rank (or right after rank 3). A
// leaderboard with fewer than three entries (every fresh server) would leave
// the page waiting for ever, so the same rule is stretched to k < 3 real
// entries: the rows follow the last real entry (rank k + 1), or the player when
// the player is below them, and fall from the last real entry's score, or from
// the player's own when there is no real entry. With three entries it is the
// design's rule, where a player below rank 3 gives the score as well.
#pragma once

#include <cstdint>
#include <vector>

#include "services/leaderboard_data.h"

namespace qv {

/// Where the generated rows begin: the rank just above the first of them and
/// the score the first one falls from.
struct GeneratedRowsStart {
  std::int32_t after_rank = 0;
  std::int64_t from_score = 0;
};

/// The start for `real_top` (the real top entries, sorted by rank, at most
/// three) and the player's own rank (0 or less: not on the board) and score.
GeneratedRowsStart PlanGeneratedRows(const std::vector<LeaderboardData>& real_top, std::int32_t player_rank,
                                     std::int64_t player_score);

/// The design's step b − (b × 5 div 100), with integer division: a score of 19
/// or less stays as it is.
std::int64_t FallByFivePercent(std::int64_t score);

/// A generated row's rank and score.
struct GeneratedRank {
  std::int32_t rank = 0;
  std::int64_t score = 0;
};

/// `count` rows from `start`: ranks after_rank + 1, + 2, ... and each score
/// one fall below the one before (the first one below from_score).
std::vector<GeneratedRank> GeneratedRanks(GeneratedRowsStart start, int count);

}  // namespace qv
