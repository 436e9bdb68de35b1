// Playing a replay back on the real match screen: the recorded rolls are the
// die's values (set as the mode's forced roll before each one, so the random
// source never decides a square), and the person's taps on the die are made
// by the player at the recorded game times. The computer's side rolls on its
// own timer as in the match, with the recorded value. Token moves follow from
// the values alone, so the squares after every turn are the match's even when
// the timing differs (another frame rate, 2x or 4x speed).
//
// When the last recorded roll has been played the scene is held still (a left
// match would otherwise go on by its turn timer); the player itself keeps
// running, so the overlay can still seek.
#pragma once

#include <vector>

#include "engine/component.h"
#include "match/replay.h"
#include "match/replay_clock.h"

namespace qv {

class TurnController;

/// What a playback shows of its progress, whatever the game: the overlay's
/// seek bar and turn label read it, the host seeks with it, tests compare
/// `position()` after every turn with the match's.
class ReplayDriver : public Component {
 public:
  /// Turns (rolls or marks) played so far whose effect is over.
  virtual int turns_done() const = 0;
  /// Turns in the replay.
  virtual int turn_count() const = 0;
  /// The board as it stands: the two tokens' squares, or the nine cells.
  virtual std::vector<int> position() const = 0;
  /// True once every recorded turn has been played.
  bool played_out() const { return turns_done() >= turn_count(); }
};

/// The playback of a snakes-and-ladders replay on a match screen of this
/// device (offline, robot, bet match); sits beside the turn controller.
class ReplayPlayer : public ReplayDriver {
 public:
  ReplayPlayer(TurnController& dice, const Replay& replay);

  void start() override;
  void update() override;
  void late_update() override;

  int turns_done() const override { return done_; }
  int turn_count() const override { return static_cast<int>(rolls_.size()); }
  std::vector<int> position() const override;

 private:
  /// Whether the side to roll now is played by a person (whose tap the player makes).
  bool person_to_roll() const;

  TurnController& dice_;
  std::vector<ReplayMove> rolls_;
  ReplayClock clock_;
  int done_ = 0;
  bool held_ = false;
  bool out_of_step_ = false;
};

}  // namespace qv
