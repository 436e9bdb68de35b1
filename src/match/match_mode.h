// What tells the snakes-and-ladders modes on one device apart, as data.
//
// One turn controller, one token and one square marker serve every mode; each
// reads its differences (timer length, hand-over wait, who plays red, the
// analytics names, the season counters, ...) from the mode's row of this
// table. The named classes of the design (DiceScript, DiceRobotScript, ...)
// are thin types that pick a row. A new mode is a new row plus the few
// behaviours the flags below switch on.
#pragma once

#include <span>
#include <string_view>

#include "common/dice_values.h"
#include "economy/season_counter.h"

namespace qv {

class Context;

enum class MatchModeId { Offline, Robot, Online, Realtime };

struct MatchMode {
  MatchModeId id = MatchModeId::Offline;
  std::string_view name;                ///< for logs and the simulator ("offline", "robot", "online")
  int scene_number = 0;                 ///< the scene the match runs in
  DiceValues Context::*dice = nullptr;  ///< this mode's class-wide values in the running game

  float turn_s = 10;             ///< full turn timer; the timer's fill is timeLeft / turn_s
  double handover_wait_s = 0.5;  ///< real-time wait before the turn passes
  int pin_start_current = 1;     ///< a token's PinCurrentNumber at creation (PinFinalvalue is 1)
  /// The match start pulses the yellow frame and the timer (0.8 and back, 0.5 s each).
  /// The bet match's start has no such pulse; its first pulse comes with the first hand-over.
  bool pulse_at_start = true;

  // Who plays red. With `computer_red` the die only answers the person's taps
  // while "YELLOW" is current, and red rolls by itself once the turn timer
  // falls below a value drawn in [computer_roll_from_s, computer_roll_to_s]
  // on the first frame of its turn.
  bool computer_red = false;
  float computer_roll_from_s = 0;    ///< timer value, so turn_s - this is the latest moment
  float computer_roll_to_s = 0;      ///< timer value, so turn_s - this is the earliest moment
  bool computer_taps_token = false;  ///< the computer also taps a highlighted token itself
  bool blocker_panel = false;        ///< DontClickPanel is shown for red's turn

  // The bet match's additions, switched on by its row.
  /// Every frame: no reachability shows ConnectionLosePanel and stops game time (scale 0).
  bool pause_without_connection = false;
  /// > 0: the timer picture turns red while timeLeft is at most this many seconds.
  float timer_warning_s = 0;
  /// The player record counts the match: totalGames at start, winGames on a yellow
  /// win, stairsUp / snakeBites for either side's ladders and bites.
  bool counts_player_stats = false;
  /// A yellow win pays the prize of the stored bet level (WinGame).
  bool pays_bet_prize = false;
  /// The end of the combo banner pulses the gem icon and adds a gem when the climb was the
  /// player's ("YELLOW" current when the climb started).
  bool ladder_gem_for_yellow = false;
  /// Landing on 100 runs the end check first and plays sound effect 5 after it.
  bool end_check_before_game_over_sfx = false;

  // Ladders and snakes.
  /// The ladder whose foot is this square (0: none) holds the turn for
  /// `long_climb_hold_s` (game time) before PinMoved; every other climb for 2 s.
  int long_climb_foot = 0;
  double long_climb_hold_s = 2;
  /// PinMoved hides the bite particle at the end of a climb or a bite.
  bool hide_bite_particle_after_jump = true;

  // Analytics event names.
  std::string_view start_event;
  std::string_view final_event;

  // Season counters bumped at each event, in table order.
  std::span<const SeasonCounter> start_counters;
  std::span<const SeasonCounter> yellow_win_counters;
  std::span<const SeasonCounter> ladder_counters;

  // What the screen says.
  std::string_view red_name;     ///< red side's name where the scene gives it
  std::string_view red_caption;  ///< what the red card says the side is
  std::string_view yellow_caption;
  std::string_view yellow_win_title;
  std::string_view red_win_title;
};

/// The row of `id`. The rows are constants; nothing in them is run-scoped.
const MatchMode& match_mode(MatchModeId id);

/// This mode's class-wide values (die, lock, timer, forced roll) in the running game.
inline DiceValues& dice_values(Context& ctx, const MatchMode& mode) { return ctx.*(mode.dice); }

}  // namespace qv
