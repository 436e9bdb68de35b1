// Writing replays: each finished or left match on this device is kept as a
// replay file in the data folder. The last 20 are kept, in the slots
// "replay-00.txt" .. "replay-19.txt" taken in turn ("ReplayNext" names the
// next), so the folder never grows and no file is ever deleted.
//
// ReplayRecorder sits in a match scene and notes every roll, by side, with the
// game time since the match began; when the scene goes (the match finished or
// left, or the game quits) it writes the replay.
// A replay that cannot be written is logged and the game goes on.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <optional>

#include "engine/component.h"
#include "match/replay.h"

namespace qv {

class Context;
class Node;
class TurnController;

inline constexpr int kReplaySlots = 20;

/// "replay-07.txt" in the data folder.
std::filesystem::path ReplaySlotPath(Context& ctx, int slot);
/// Writes `replay` to the next slot and moves "ReplayNext" on; false (logged) when it cannot be written.
bool SaveReplay(Context& ctx, const Replay& replay);
/// The replay kept in `slot`, or nothing (a missing slot; a damaged one is logged).
std::optional<Replay> LoadReplay(Context& ctx, int slot);

/// Gathers one match's replay while its scene lives and writes it when the
/// scene goes. What counts as a move is the match's own affair: `watch` runs
/// after each frame's routines (so a roll shown in the frame the match is left
/// is kept) and reports moves with note_move and the end with set_finished.
class ReplayRecorder : public Component {
 public:
  ReplayRecorder(Context& ctx, std::string mode, std::function<void(ReplayRecorder&)> watch);

  void start() override;
  void late_update() override;
  void on_destroy() override;
  /// Idle while the idle check (if any) says the watch would note nothing.
  std::int64_t idle_frames(double game_dt_s, std::int64_t max) const override;
  /// Says whether the watch would note nothing now, so that a headless run may
  /// jump over frames; without one the recorder keeps such a run frame by frame.
  void set_idle_check(std::function<bool(const ReplayRecorder&)> idle) { idle_ = std::move(idle); }

  /// One roll or mark, stamped with the game time since the match began; a
  /// roll may carry yellow's chance to win just before it.
  void note_move(std::string kind, std::string side, int value, double yellow_odds = -1);
  /// One remote call received in a realtime match, stamped like a move.
  void note_call(const std::string& object_id, const std::string& method, const RpcArgs& args, bool from_here);
  void set_finished(bool finished) { replay_.finished = finished; }
  /// Whom the match is against, as the match shows it (the bet and tic-tac-toe
  /// opponents are read at the start; a realtime match names its friend).
  void set_opponent(std::string name) { replay_.opponent = std::move(name); }
  /// Writes what was gathered as one replay now and starts the next (a
  /// tic-tac-toe replay is one game); an empty one is not written at the end.
  void write_and_restart();
  const Replay& replay() const { return replay_; }
  /// Nothing this recorder gathers is ever written (a replay's own playback).
  void discard() { discarded_ = true; }

 private:
  Context& ctx_;
  std::function<void(ReplayRecorder&)> watch_;
  std::function<bool(const ReplayRecorder&)> idle_;
  Replay replay_;
  double started_game_s_ = 0;
  bool written_ = false;
  bool restarted_ = false;
  bool discarded_ = false;
};

/// Yellow's chance before a roll from these squares with `side` to roll, or -1 without the table.
double OddsBeforeRoll(Context& ctx, int yellow_square, int red_square, const std::string& side);

/// The recorder of a match on one device: every roll of `dice`, by side, with the odds before it.
ReplayRecorder& RecordReplay(Context& ctx, Node& parent, TurnController& dice);

}  // namespace qv
