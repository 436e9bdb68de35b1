// The tic-tac-toe game flow; see game_controller_online.h.
#include "tictactoe/game_controller_online.h"

#include <string>

#include "common/context.h"
#include "economy/season_counter.h"
#include "economy/season_table.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "record/data_manager.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "services/review_prompter.h"
#include "tictactoe/ai_online.h"

namespace qv {

namespace {
constexpr double kFirstCheck_s = 5.0;   ///< the computer never marks before this
constexpr double kCheckPeriod_s = 1.0;  ///< then looks every second
constexpr double kResultDelay_s = 0.5;  ///< from the last mark to the result panel
constexpr double kResultShow_s = 2.0;   ///< how long a result panel stays up
constexpr double kMarkPop_s = 0.2;      ///< the mark's pop-in
constexpr double kLineFade_s = 0.25;    ///< the strike-through's fade-in

/// The node that shows a cell's mark: its first child when it has one (so the
/// mark keeps full colour while the button is dimmed as unpressable), else the cell.
Node& mark_node(Node& cell) { return cell.child_count() > 0 && cell.child(0).image() ? cell.child(0) : cell; }
}  // namespace

bool GameControllerOnline::references_set() const {
  // The scene sets every one; the rest of the controller uses them unchecked.
  bool set = all_held({QV_ASSERT(PlayerOneWinPanel), QV_ASSERT(PlayerTwoWinPanel), QV_ASSERT(DrawMatchPanel),
                       QV_ASSERT(dontclick), QV_ASSERT(gemText && gemText->text()),
                       QV_ASSERT(particleWin && particleWin->particles())});
  for (const Node* icon : turnIcons) set &= QV_ASSERT(icon, "both turn icons");
  for (const Node* cell : tictactoeSpaces)
    set &= QV_ASSERT(cell && cell->button() && (cell->image() || (cell->child_count() > 0 && cell->child(0).image())),
                     "nine cell buttons, each showing its mark");
  for (const Node* line : winningLines) set &= QV_ASSERT(line && line->image(), "eight strike-throughs");
  return set;
}

void GameControllerOnline::start() {
  if (!references_set()) {
    // A screen built without them (a failed check above): in the game the
    // board stays off rather than failing at the first mark.
    node().set_active(false);
    return;
  }
  Preferences& prefs = ctx_.prefs();
  prefs.set_int(keys::kAI, 1);
  gemText->text()->text = std::to_string(ctx_.data_manager().playerData.gems);
  if (prefs.get_int(keys::kAI) == 1) {
    isAI = true;
    engine().invoke_repeating(node(), "CheckAI", kFirstCheck_s, kCheckPeriod_s, [this] { CheckAI(); });
  }
  ctx_.audio_manager().StopMusic();
  GameSetup();
}

void GameControllerOnline::GameSetup() {
  Preferences& prefs = ctx_.prefs();
  whoseTurn = prefs.get_int(keys::kWhoStarts, keys::kWhoStarts.initial);
  SetCurrent(whoseTurn);
  turnCount = 0;
  for (Node* cell : tictactoeSpaces) {
    cell->button()->interactable = true;
    Node& mark = mark_node(*cell);
    engine().tweens().kill(mark);
    mark.image()->path.clear();
    mark.set_scale(1.0f);
  }
  board.fill(0);
  finished_ = false;
  // Missions 0 "A", 15 "P" and 21 "V": a game set up.
  for (int mission : {0, 15, 21}) BumpSeasonCounter(prefs, SeasonCounterOf(mission));
}

void GameControllerOnline::SetCurrent(int player) {
  whoseTurn = player != 0 ? 1 : 0;
  turnIcons[1]->set_active(player != 0);
  turnIcons[0]->set_active(player == 0);
  dontclick->set_active(player != 0);
}

void GameControllerOnline::SetFirst(int player) {
  const int side = player != 0 ? 1 : 0;
  SetCurrent(side);
  ctx_.prefs().set_int(keys::kWhoStarts, side);
}

void GameControllerOnline::TicTacToeButton(int spaceNumber) {
  if (spaceNumber < 0 || spaceNumber > 8) {
    ctx_.log().warn("tic-tac-toe: ignored a mark on cell " + std::to_string(spaceNumber) + " (cells are 0..8)");
    return;
  }
  const auto cell_index = static_cast<std::size_t>(spaceNumber);
  if (finished_ || board[cell_index] != 0) return;  // the game is over, or the cell is taken

  Node& cell = *tictactoeSpaces[cell_index];
  cell.button()->interactable = false;
  const bool player = whoseTurn == 0;
  Node& mark = mark_node(cell);
  mark.image()->path = playerIcons[player ? 0 : 1];
  mark.set_scale(0.6f);
  engine().tweens().to(mark, TweenProperty::Scale, 1.0f, kMarkPop_s).ease(Ease::OutBack);
  board[cell_index] = player ? -1 : 1;
  PlaySfx(ctx_, Sfx::Mark);

  if (GameOver()) {  // a completed line: the side that made it keeps the turn
    GameOverScreen();
    return;
  }
  SetCurrent(whoseTurn == 0 ? 1 : 0);
  ++turnCount;
  if (GameOver()) GameOverScreen();  // the ninth mark without a line: a draw
}

bool GameControllerOnline::GameOver() const {
  for (const SolutionLineOnline& line : SolutionLines(board))
    if (line.HasWinner()) return true;
  return turnCount > 8;
}

void GameControllerOnline::lock_board() {
  finished_ = true;
  for (Node* cell : tictactoeSpaces) cell->button()->interactable = false;
}

void GameControllerOnline::GameOverScreen() {
  lock_board();
  NoteMatchFinished(ctx_);
  int last = -1;  // the last complete line in line order decides which strike-through shows
  const auto lines = SolutionLines(board);
  for (int i = 0; i < kTicTacLineCount; ++i)
    if (lines[static_cast<std::size_t>(i)].HasWinner()) last = i;

  if (last < 0) {
    engine().start_routine(node(), DrawSequence());
    return;
  }
  Node& strike = *winningLines[static_cast<std::size_t>(last)];
  strike.set_active(true);
  strike.image()->color.a = 0;
  engine().tweens().to(strike, TweenProperty::Opacity, 1.0f, kLineFade_s);
  if (whoseTurn == 1) {
    engine().start_routine(node(), ComputerWinSequence());
  } else {
    BumpSeasonCounter(ctx_.prefs(), SeasonCounterOf(8));  // mission 8 "I": a player win
    engine().start_routine(node(), PlayerWinSequence());
  }
}

Routine GameControllerOnline::DrawSequence() {
  co_await wait(TimeKind::Game, kResultDelay_s);
  PlaySfx(ctx_, Sfx::GameOver);
  DrawMatchPanel->set_active(true);
  co_await wait(TimeKind::Game, kResultShow_s);
  DrawMatchPanel->set_active(false);
  Rematch();
}

Routine GameControllerOnline::ComputerWinSequence() {
  co_await wait(TimeKind::Game, kResultDelay_s);
  PlaySfx(ctx_, Sfx::GameOver);
  PlayerTwoWinPanel->set_active(true);
  co_await wait(TimeKind::Game, kResultShow_s);
  PlayerTwoWinPanel->set_active(false);
  Rematch();
}

Routine GameControllerOnline::PlayerWinSequence() {
  co_await wait(TimeKind::Game, kResultDelay_s);
  PlaySfx(ctx_, Sfx::GameOver);
  PlayerOneWinPanel->set_active(true);
  // Never hidden again in this scene, so a later win replays it by hand.
  if (particleWin->active_in_hierarchy()) {
    particleWin->particles()->playing = true;
    particleWin->particles()->started_real_s = engine().clock().now_s(TimeKind::Real);
  }
  particleWin->set_active(true);
  co_await wait(TimeKind::Game, kResultShow_s);
  PlayerOneWinPanel->set_active(false);
  Rematch();
}

void GameControllerOnline::Rematch() {
  GameSetup();
  PlayerOneWinPanel->set_active(false);
  PlayerTwoWinPanel->set_active(false);
  DrawMatchPanel->set_active(false);
  for (Node* line : winningLines) line->set_active(false);
}

void GameControllerOnline::CheckAI() {
  ctx_.log().info("AI is Doing his work");
  if (!GameOver() && isAI && whoseTurn == 1) TicTacToeButton(AIOnline::Hard(board, 1));
}

}  // namespace qv
