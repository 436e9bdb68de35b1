#include "match/match_mode.h"

#include <array>

#include "common/context.h"
#include "common/scenes.h"
#include "economy/season_table.h"

namespace qv {

namespace {

// Season counters of the matches, by mission number; their keys, targets and
// next missions come from the season's mission table.
constexpr std::array<SeasonCounter, 2> kOfflineStart{{SeasonCounterOf(1), SeasonCounterOf(16)}};
constexpr std::array<SeasonCounter, 2> kOfflineYellowWin{{SeasonCounterOf(7), SeasonCounterOf(12)}};
constexpr std::array<SeasonCounter, 1> kOfflineLadder{{SeasonCounterOf(9)}};

constexpr std::array<SeasonCounter, 3> kRobotStart{{SeasonCounterOf(4), SeasonCounterOf(18), SeasonCounterOf(22)}};
constexpr std::array<SeasonCounter, 1> kRobotYellowWin{{SeasonCounterOf(6)}};
constexpr std::array<SeasonCounter, 1> kRobotLadder{{SeasonCounterOf(10)}};

constexpr std::array<SeasonCounter, 2> kOnlineStart{{SeasonCounterOf(2), SeasonCounterOf(17)}};
constexpr std::array<SeasonCounter, 2> kOnlineYellowWin{{SeasonCounterOf(5), SeasonCounterOf(13)}};
constexpr std::array<SeasonCounter, 2> kOnlineLadder{{SeasonCounterOf(11), SeasonCounterOf(19)}};

constexpr std::array<SeasonCounter, 1> kRealtimeStart{{SeasonCounterOf(3)}};  // "X" has its own two-step rule
constexpr std::array<SeasonCounter, 1> kRealtimeYellowWin{{SeasonCounterOf(14)}};
constexpr std::array<SeasonCounter, 1> kRealtimeLadder{{SeasonCounterOf(20)}};

const MatchMode kOffline{
    .id = MatchModeId::Offline,
    .name = "offline",
    .scene_number = scene::kOfflineMatch,
    .dice = &Context::offline_dice,
    .turn_s = 10,
    .handover_wait_s = 0.5,
    .pin_start_current = 1,
    .computer_red = false,
    .computer_roll_from_s = 0,
    .computer_roll_to_s = 0,
    .computer_taps_token = false,
    .blocker_panel = false,
    .start_event = "Offline_Game",
    .final_event = "OfflineGame_Final",
    .start_counters = kOfflineStart,
    .yellow_win_counters = kOfflineYellowWin,
    .ladder_counters = kOfflineLadder,
    .red_name = "Player 2",
    .red_caption = "RED",
    .yellow_caption = "YELLOW",
    .yellow_win_title = "Yellow Wins!",
    .red_win_title = "Red Wins!",
};

const MatchMode kRobot{
    .id = MatchModeId::Robot,
    .name = "robot",
    .scene_number = scene::kRobotMatch,
    .dice = &Context::robot_dice,
    .turn_s = 10,
    .handover_wait_s = 0.5,
    .pin_start_current = 1,
    .computer_red = true,
    .computer_roll_from_s = 8,
    .computer_roll_to_s = 9,
    .computer_taps_token = false,
    .blocker_panel = true,
    .start_event = "RobotGame",
    .final_event = "RobotGame_Final",
    .start_counters = kRobotStart,
    .yellow_win_counters = kRobotYellowWin,
    .ladder_counters = kRobotLadder,
    .red_name = "Robot",
    .red_caption = "Computer",
    .yellow_caption = "You",
    .yellow_win_title = "You Win!",
    .red_win_title = "Robot Wins!",
};

// The bet match's row: stakes and prizes, the connection-loss pause, the
// opponent's identity and the emoji exchange come with DiceOnlineScript.
const MatchMode kOnline{
    .id = MatchModeId::Online,
    .name = "online",
    .scene_number = scene::kOnlineMatch,
    .dice = &Context::online_dice,
    .turn_s = 15,
    .handover_wait_s = 0.3,
    .pin_start_current = 0,
    .pulse_at_start = false,
    .computer_red = true,
    .computer_roll_from_s = 11,
    .computer_roll_to_s = 14,
    .computer_taps_token = true,
    .blocker_panel = true,
    .pause_without_connection = true,
    .timer_warning_s = 5,
    .counts_player_stats = true,
    .pays_bet_prize = true,
    .ladder_gem_for_yellow = true,
    .end_check_before_game_over_sfx = true,
    .start_event = "Online_Game",
    .final_event = "OnlineGame_Final",
    .start_counters = kOnlineStart,
    .yellow_win_counters = kOnlineYellowWin,
    .ladder_counters = kOnlineLadder,
    .red_name = "",
    .red_caption = "Online",
    .yellow_caption = "You",
    .yellow_win_title = "You Win!",
    .red_win_title = "You Lose!",
};

// The realtime match (net/): two devices, no turn timer and no computer. Only
// the token reads this row (the realtime die is its own controller); what
// differs in its flow is told by remote calls, see net/pin_controller.h.
const MatchMode kRealtime{
    .id = MatchModeId::Realtime,
    .name = "realtime",
    .scene_number = scene::kRealtime,
    .dice = &Context::realtime_dice,
    .turn_s = 0,
    .handover_wait_s = 0.8,
    .pin_start_current = 1,
    .pulse_at_start = false,
    .counts_player_stats = true,    // stairsUp and snakeBites, for both tokens' jumps
    .ladder_gem_for_yellow = true,  // the combo's gem, for the side that climbed
    .long_climb_foot = 77,
    .long_climb_hold_s = 5,
    .hide_bite_particle_after_jump = false,
    .start_event = "Realtime_Game",
    .final_event = "RealtimeGAme_Final",
    .start_counters = kRealtimeStart,
    .yellow_win_counters = kRealtimeYellowWin,
    .ladder_counters = kRealtimeLadder,
    .red_name = "",
    .red_caption = "RED",
    .yellow_caption = "YELLOW",
    .yellow_win_title = "You Win!",
    .red_win_title = "You Lose!",
};

}  // namespace

const MatchMode& match_mode(MatchModeId id) {
  switch (id) {
    case MatchModeId::Offline:
      return kOffline;
    case MatchModeId::Robot:
      return kRobot;
    case MatchModeId::Online:
      return kOnline;
    case MatchModeId::Realtime:
      return kRealtime;
  }
  return kOffline;
}

}  // namespace qv
