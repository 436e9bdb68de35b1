// Playing a tic-tac-toe replay (one game) back on the real tic-tac-toe screen:
// both sides' marks are placed at their recorded game times through the
// cells' own operation, the computer's search switched off, so the board
// after every mark is the recorded game's whatever the timing. The result
// panel is held on screen once the last mark's game is over.
#pragma once

#include <vector>

#include "match/replay.h"
#include "match/replay_clock.h"
#include "match/replay_player.h"

namespace qv {

class Context;
class GameControllerOnline;

class TicTacReplayPlayer : public ReplayDriver {
 public:
  TicTacReplayPlayer(Context& ctx, GameControllerOnline& game, const Replay& replay);

  void start() override;
  void update() override;
  void late_update() override;

  int turns_done() const override { return done_; }
  int turn_count() const override { return static_cast<int>(marks_.size()); }
  std::vector<int> position() const override;

 private:
  Context& ctx_;
  GameControllerOnline& game_;
  std::vector<ReplayMove> marks_;
  ReplayClock clock_;
  double played_out_at_s_ = -1;  ///< game time at which the last mark was placed
  int done_ = 0;
  bool held_ = false;
  bool out_of_step_ = false;
};

}  // namespace qv
