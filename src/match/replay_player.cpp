#include "match/replay_player.h"

#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "match/match_token.h"
#include "match/turn_controller.h"
#include "platform/log.h"

namespace qv {

namespace {
// A roll shows its value this long (real time) after the tap; the replay keeps
// the moment the value showed, so the tap is made this much earlier.
constexpr double kRollShows_s = 1.0;
}  // namespace

ReplayPlayer::ReplayPlayer(TurnController& dice, const Replay& replay) : dice_(dice) {
  for (const ReplayMove& m : replay.moves)
    if (m.kind == "roll") rolls_.push_back(m);
}

void ReplayPlayer::start() {
  // The playback goes on under its own hold (see late_update), so the overlay can seek.
  set_updates_while_paused(true);
  clock_.start(engine().clock().now_s(TimeKind::Game));
  if (!rolls_.empty()) dice_.SpecificDice(rolls_.front().value);
}

bool ReplayPlayer::person_to_roll() const { return !(dice_.mode().computer_red && !dice_.yellow_to_play()); }

void ReplayPlayer::update() {
  if (held_ || out_of_step_) return;
  const int next = dice_.stats().rolls;
  if (next >= turn_count() || !dice_.values().DiceClick || dice_.match_over() || !person_to_roll()) return;
  const ReplayMove& roll = rolls_[static_cast<std::size_t>(next)];
  if (roll.side != dice_.CurrentPlayer) {
    // Rolls alternate in every match; a file that says otherwise was mended by hand.
    dice_.ctx().log().warn("replay: roll " + std::to_string(next + 1) + " is " + roll.side + "'s but " +
                           dice_.CurrentPlayer + " is to roll; the playback stops here");
    out_of_step_ = true;
    return;
  }
  // The die waits for this tap: a long recorded pause before it is cut short.
  const double now = engine().clock().now_s(TimeKind::Game);
  clock_.cap_wait(now, roll.game_s - kRollShows_s);
  if (clock_.recorded_s(now) + 1e-9 >= roll.game_s - kRollShows_s) dice_.OnMouseDown();
}

void ReplayPlayer::late_update() {
  const int rolled = dice_.stats().rolls;
  // The value is read when a roll ends, so the forced value always names the next recorded roll.
  if (rolled < turn_count()) dice_.SpecificDice(rolls_[static_cast<std::size_t>(rolled)].value);
  if (dice_.values().DiceClick || dice_.match_over()) done_ = rolled;
  if (!held_ && !dice_.match_over() && (out_of_step_ || (played_out() && dice_.values().DiceClick))) {
    // Nothing more was recorded: the turn timer and the computer must not roll on by themselves.
    held_ = true;
    engine().pause_scene(node().scene());
  }
}

std::vector<int> ReplayPlayer::position() const {
  return {dice_.YellowPin ? dice_.YellowPin->PinFinalvalue : 0, dice_.RedPin ? dice_.RedPin->PinFinalvalue : 0};
}

}  // namespace qv
