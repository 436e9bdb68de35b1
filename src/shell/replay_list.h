// The profile's "Replays" page: the replays kept on this device, newest first
// (when, the mode and whom against, who won, and how many turns), read again each time the
// page is shown. A tap on a row asks the front end to play that replay back
// (Context::play_replay); a front end that plays none says so in a toast.
#pragma once

#include <array>
#include <string>

#include "engine/component.h"
#include "match/replay.h"
#include "match/replay_recorder.h"

namespace qv {

class Context;
class Node;

class ReplayList : public Component {
 public:
  explicit ReplayList(Context& ctx) : ctx_(ctx) {}

  void on_enable() override;
  /// Reads the slots again and writes the rows.
  void Refresh();
  /// The row's replay is played back (bound to the row buttons "ReplayRow0".."ReplayRow19").
  void OnClickReplayRow(int row);

  std::array<Node*, kReplaySlots> Rows{};
  Node* EmptyText = nullptr;  ///< shown while there is no replay

 private:
  Context& ctx_;
  std::array<int, kReplaySlots> slot_of_row_{};
};

/// One row's text: when, the mode and whom against, who won, how many turns
/// ("Jan 3, 13:17 - Bet match vs Sniper_77 - you won - 34 turns").
std::string ReplayRowText(const Replay& replay);

/// Builds the hidden "ReplaysPanel" pop-up under `root` (its close button is
/// "OnClickReplaysClose") and returns its full-screen holder.
Node& BuildReplayList(Context& ctx, Node& root);

}  // namespace qv
