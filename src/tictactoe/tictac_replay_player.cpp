#include "tictactoe/tictac_replay_player.h"

#include <string>

#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "tictactoe/game_controller_online.h"

namespace qv {

namespace {
// The result panel shows 0.5 s after the last mark; the hold comes after it.
constexpr double kHoldAfterLast_s = 1.0;

int marks_on(const TicTacBoard& board) {
  int n = 0;
  for (const auto cell : board) n += cell != 0;
  return n;
}
}  // namespace

TicTacReplayPlayer::TicTacReplayPlayer(Context& ctx, GameControllerOnline& game, const Replay& replay)
    : ctx_(ctx), game_(game) {
  for (const ReplayMove& m : replay.moves)
    if (m.kind == "mark") marks_.push_back(m);
}

void TicTacReplayPlayer::start() {
  set_updates_while_paused(true);
  clock_.start(engine().clock().now_s(TimeKind::Game));
}

void TicTacReplayPlayer::update() {
  // The computer's marks are the recorded ones, not a new search's.
  game_.isAI = false;
  if (held_ || out_of_step_ || done_ >= turn_count() || game_.game_finished()) return;
  const ReplayMove& mark = marks_[static_cast<std::size_t>(done_)];
  // The board waits for this mark: a long recorded pause before it is cut short.
  const double now = engine().clock().now_s(TimeKind::Game);
  clock_.cap_wait(now, mark.game_s);
  if (clock_.recorded_s(now) + 1e-9 < mark.game_s) return;
  const int side = mark.side == "X" ? 0 : 1;
  if (game_.whoseTurn != side) {
    if (done_ > 0) {
      ctx_.log().warn("replay: mark " + std::to_string(done_ + 1) + " is " + mark.side +
                      "'s out of turn; the playback stops here");
      out_of_step_ = true;
      return;
    }
    game_.SetCurrent(side);  // the game's first mark says who started it
  }
  game_.TicTacToeButton(mark.value);
}

void TicTacReplayPlayer::late_update() {
  // Skipped once done_ reaches the total, so the finish time is stamped only once.
  if (!held_ && done_ < turn_count()) {
    done_ = marks_on(game_.board);
    if (played_out()) played_out_at_s_ = engine().clock().now_s(TimeKind::Game);
  }
  // With the last mark at 10 s, the scene pauses from 11 s, provided the game has finished.
  if (!held_ && played_out() && game_.game_finished() &&
      engine().clock().now_s(TimeKind::Game) >= played_out_at_s_ + kHoldAfterLast_s) {
    held_ = true;
    engine().pause_scene(node().scene());
  }
}

std::vector<int> TicTacReplayPlayer::position() const { return {game_.board.begin(), game_.board.end()}; }

}  // namespace qv
