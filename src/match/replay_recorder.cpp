/*
 * Gathers a match's moves and calls in memory and writes them as a replay file into a ring of
 * numbered slots. A watch callback, run in late update, compares the match's state with what was
 * already noted and adds what is new. The finished flag is refreshed the same way, so writing at
 * destruction needs nothing from the match's controllers. Timestamps are relative to the moment
 * taken in start, which must therefore run before anything is noted.
 */
#include "match/replay_recorder.h"

#include <memory>
#include <string>

#include "common/context.h"
#include "common/pref_keys.h"
#include "common/ranged_read.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "match/match_token.h"
#include "match/turn_controller.h"
#include "match/win_odds.h"
#include "platform/storage.h"

namespace qv {

std::filesystem::path ReplaySlotPath(Context& ctx, int slot) {
  const std::string n = std::to_string(slot);
  return ctx.services.storage->data_dir() / ("replay-" + std::string(n.size() < 2 ? "0" : "") + n + ".txt");
}

// The next-slot preference moves on only after a successful write, so a failed one leaves the same
// slot for the next attempt. After slot 19 the remainder wraps to 0, and the oldest replay is
// overwritten.
bool SaveReplay(Context& ctx, const Replay& replay) {
  if (!ctx.services.storage) return false;
  const int slot = ReadInRange(ctx.prefs(), ctx.log(), keys::kReplayNext);
  if (!ctx.services.storage->write_file_atomic(ReplaySlotPath(ctx, slot), FormatReplay(replay))) {
    ctx.log().warn("the replay of this " + replay.mode + " match could not be kept");
    return false;
  }
  ctx.prefs().set_int(keys::kReplayNext, (slot + 1) % kReplaySlots);
  return true;
}

std::optional<Replay> LoadReplay(Context& ctx, int slot) {
  if (!ctx.services.storage) return std::nullopt;
  const std::filesystem::path path = ReplaySlotPath(ctx, slot);
  if (!ctx.services.storage->exists(path)) return std::nullopt;
  const std::optional<std::string> text = ctx.services.storage->read_file(path);
  if (!text) return std::nullopt;
  ReplayParse parsed = ParseReplay(*text);
  if (!parsed.replay) ctx.log().warn("replay " + path.filename().string() + " is damaged, " + parsed.error);
  // Stays empty when parsing failed, so callers see a damaged file just as they see a missing one.
  return std::move(parsed.replay);
}

ReplayRecorder::ReplayRecorder(Context& ctx, std::string mode, std::function<void(ReplayRecorder&)> watch)
    : ctx_(ctx), watch_(std::move(watch)) {
  replay_.mode = std::move(mode);
}

void ReplayRecorder::start() {
  replay_.board = ReadInRange(ctx_.prefs(), ctx_.log(), keys::kCurrentBoard);
  replay_.theme = ReadInRange(ctx_.prefs(), ctx_.log(), keys::kCurrentTheme);
  replay_.seed = ctx_.run_seed;
  started_game_s_ = engine().clock().now_s(TimeKind::Game);
}

void ReplayRecorder::late_update() {
  if (watch_) watch_(*this);
}

// Returning 0 allows no frames to be skipped. Without a watch there is nothing to miss, so the
// whole `max` is granted.
std::int64_t ReplayRecorder::idle_frames(double /*game_dt_s*/, std::int64_t max) const {
  return !watch_ || (idle_ && idle_(*this)) ? max : 0;
}

void ReplayRecorder::note_move(std::string kind, std::string side, int value, double yellow_odds) {
  replay_.moves.push_back(
      {std::move(kind), std::move(side), value, engine().clock().now_s(TimeKind::Game) - started_game_s_, yellow_odds});
}

void ReplayRecorder::note_call(const std::string& object_id, const std::string& method, const RpcArgs& args,
                               bool from_here) {
  replay_.calls.push_back(
      {engine().clock().now_s(TimeKind::Game) - started_game_s_, from_here, object_id, method, args});
}

double OddsBeforeRoll(Context& ctx, int yellow_square, int red_square, const std::string& side) {
  // The odds are asked for only when both squares lie in 1..100; a token still at 0, for example,
  // gives -1, the mark for odds not kept.
  if (!ctx.win_odds || yellow_square < 1 || yellow_square > 100 || red_square < 1 || red_square > 100) return -1;
  return ctx.win_odds->yellow_wins(yellow_square, red_square, side == "YELLOW" ? SideToMove::Yellow : SideToMove::Red);
}

// Mode, board, theme, seed and opponent carry over to the next game; moves, calls and the finished
// flag are cleared and time starts again from 0. A discarded recorder resets too, but saves
// nothing.
void ReplayRecorder::write_and_restart() {
  if (!discarded_) SaveReplay(ctx_, replay_);
  replay_.moves.clear();
  replay_.calls.clear();
  replay_.finished = false;
  started_game_s_ = engine().clock().now_s(TimeKind::Game);
  restarted_ = true;
}

// A match left before its first move is still written, unless an earlier game was already closed
// by write_and_restart: then the empty remainder is dropped. The written flag keeps a second call
// from taking another slot.
void ReplayRecorder::on_destroy() {
  // The match's controllers may be gone already: only what was gathered is written.
  if (discarded_ || written_ || replay_.mode.empty() || (restarted_ && replay_.moves.empty())) return;
  written_ = true;
  SaveReplay(ctx_, replay_);
}

ReplayRecorder& RecordReplay(Context& ctx, Node& parent, TurnController& dice) {
  // A roll shows its value at least a second after the one before, and the turn
  // passes only after the move, so the side to move is the side that rolled.
  // The token starts its walk 0.3 s after the roll, so the squares are still those before it.
  auto seen = std::make_shared<int>(0);
  // Both callbacks outlive this function and hold the same counter through the shared pointer, so
  // the idle check sees at once what the watch has noted.
  auto watch = [&ctx, &dice, seen](ReplayRecorder& r) {
    if (dice.stats().rolls > *seen) {
      *seen = dice.stats().rolls;
      const double odds = dice.YellowPin && dice.RedPin ? OddsBeforeRoll(ctx, dice.YellowPin->PinFinalvalue,
                                                                         dice.RedPin->PinFinalvalue, dice.CurrentPlayer)
                                                        : -1;
      r.note_move("roll", dice.CurrentPlayer, dice.values().DiceCurrentValue, odds);
    }
    r.set_finished(dice.match_over());
  };
  ReplayRecorder& recorder =
      parent.add_child("ReplayRecorder").add_component<ReplayRecorder>(ctx, std::string(dice.mode().name), watch);
  recorder.set_idle_check([&dice, seen](const ReplayRecorder& r) {
    // A change in the finished state also counts as news, so a skipping run still stops for the
    // frame that records the match's end.
    return dice.stats().rolls <= *seen && r.replay().finished == dice.match_over();
  });
  return recorder;
}

}  // namespace qv
