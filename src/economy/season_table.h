// The 25 season missions: the counter each one's progress is counted in (the
// matches bump it through BumpSeasonCounter), its target, the mission pointer
// stored when the target is reached, and the reward the player claims.
// Mission 24 has no counter; its reward closes the season track.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "economy/season_counter.h"

namespace qv {

struct SeasonMissionRow {
  std::string_view counter;  ///< "A".."X"; empty for mission 24
  int target = 0;
  int next = 0;
  std::int32_t coins = 0;
  std::int32_t gems = 0;
  int theme = 0;          ///< 6..8: the theme unlocked; 0 none
  std::string_view task;  ///< what the row asks of the player
};

inline constexpr std::array<SeasonMissionRow, 25> kSeasonMissions{{
    {"A", 3, 1, 100, 0, 0, "Play 3 tic-tac-toe games"},
    {"B", 5, 2, 0, 10, 0, "Start 5 two-player matches"},
    {"C", 4, 3, 150, 0, 0, "Start 4 online matches"},
    {"D", 3, 4, 0, 15, 0, "Start 3 matches with a friend"},
    {"E", 4, 5, 200, 0, 0, "Start 4 matches against the robot"},
    {"F", 3, 6, 0, 20, 0, "Win 3 online matches"},
    {"G", 4, 7, 250, 0, 0, "Win 4 matches against the robot"},
    {"H", 6, 8, 0, 25, 0, "Win 6 two-player matches as yellow"},
    {"I", 10, 9, 300, 0, 0, "Win 10 tic-tac-toe games"},
    {"J", 10, 10, 0, 30, 0, "Climb 10 ladders in two-player matches"},
    {"K", 12, 11, 350, 0, 0, "Climb 12 ladders against the robot"},
    {"L", 9, 12, 0, 25, 0, "Climb 9 ladders in online matches"},
    {"M", 15, 13, 400, 0, 0, "Win 15 two-player matches as yellow"},
    {"N", 20, 14, 0, 40, 0, "Win 20 online matches"},
    {"O", 25, 15, 450, 0, 0, "Reach square 100 in 25 matches with a friend"},
    {"P", 50, 16, 0, 45, 0, "Play 50 tic-tac-toe games"},
    {"Q", 30, 17, 500, 0, 0, "Start 30 two-player matches"},
    {"R", 35, 18, 0, 50, 0, "Start 35 online matches"},
    {"S", 40, 19, 0, 0, 6, "Start 40 matches against the robot"},
    {"T", 20, 20, 1000, 0, 0, "Climb 20 ladders in online matches"},
    {"U", 25, 21, 0, 500, 0, "Climb 25 ladders in matches with a friend"},
    {"V", 100, 22, 0, 0, 7, "Play 100 tic-tac-toe games"},
    {"W", 150, 23, 5000, 0, 0, "Start 150 matches against the robot"},
    {"X", 200, 25, 0, 1000, 0, "Start 200 matches with a friend"},
    {"", 0, 0, 0, 0, 8, "Complete the season"},
}};

/// The counter rule's parameters of mission `m` (0..23). The matches take their
/// counters from here, so the mission table is the one place targets live.
constexpr SeasonCounter SeasonCounterOf(int m) {
  const SeasonMissionRow& row = kSeasonMissions[static_cast<std::size_t>(m)];
  return {row.counter, m, row.target, row.next};
}

}  // namespace qv
