// Writing replays: each finished or left match on this device is kept as a
// replay file in the data folder. The last 20 are kept, in the slots
// "replay-00.txt" .. "replay-19.txt" taken in turn ("ReplayNext" names the
// next), so the folder never grows and no file is ever deleted.
//
// ReplayRecorder sits in a match scene and watches its turn controller: every
// roll, by side, with the game time since the match began; when the scene
// goes (the match finished or left, or the game quits) it writes the replay.
// A replay that cannot be written is logged and the game goes on.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/component.h"
#include "match/replay.h"

namespace qv {

class Context;
class TurnController;

inline constexpr int kReplaySlots = 20;

/// "replay-07.txt" in the data folder.
std::filesystem::path ReplaySlotPath(Context& ctx, int slot);
/// Writes `replay` to the next slot and moves "ReplayNext" on; false (logged) when it cannot be written.
bool SaveReplay(Context& ctx, const Replay& replay);
/// The replay kept in `slot`, or nothing (a missing slot; a damaged one is logged).
std::optional<Replay> LoadReplay(Context& ctx, int slot);

class ReplayRecorder : public Component {
 public:
  ReplayRecorder(Context& ctx, TurnController& dice);

  void start() override;
  /// After the frame's routines, so a roll shown in the frame the match is left is kept.
  void late_update() override;
  void on_destroy() override;

  const Replay& replay() const { return replay_; }

 private:
  Context& ctx_;
  TurnController& dice_;
  Replay replay_;
  int rolls_seen_ = 0;
  double started_game_s_ = 0;
  bool written_ = false;
};

}  // namespace qv
