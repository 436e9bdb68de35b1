// The strip over the foot of a match screen while a replay plays back:
// "REPLAY" with the turn it stands at, the speed buttons 1x, 2x and 4x, a seek
// bar over the replay's turns and a way back to the menu. It only shows and
// asks: the host of the playback owns the speed, the seeking and the leaving.
//
// Node names: "ReplayOverlay", "ReplayTurn", "ReplaySpeed1", "ReplaySpeed2",
// "ReplaySpeed4", "ReplaySeek" (a slider 0..1 over the turns), "ReplayMenu".
#pragma once

#include <functional>

#include "engine/component.h"

namespace qv {

class Context;
class Node;
class ReplayDriver;

/// What the overlay's controls ask of the playback's host.
struct ReplayControls {
  std::function<int()> speed;          ///< the speed now: 1, 2 or 4
  std::function<void(int)> set_speed;  ///< from the next frame on
  std::function<void(int turn)> seek;  ///< re-run the replay to just after `turn` turns
  std::function<void()> back_to_menu;  ///< ends the playback
};

/// Keeps the turn label, the seek bar and the lit speed button in step with the playback.
class ReplayOverlayView : public Component {
 public:
  ReplayOverlayView(ReplayDriver& driver, ReplayControls& controls) : driver_(driver), controls_(controls) {}
  void start() override;
  void late_update() override;

  Node* TurnLabel = nullptr;
  Node* Seek = nullptr;
  Node* SpeedButtons[3] = {};

 private:
  ReplayDriver& driver_;
  ReplayControls& controls_;
};

/// The speed of the speed button `index` (0, 1, 2): 1, 2 or 4.
constexpr int ReplaySpeedOf(int index) { return 1 << index; }

/// Builds the overlay above everything under `root`, reading `driver`; the
/// controls must outlive the scene (the host keeps them).
Node& BuildReplayOverlay(Node& root, ReplayDriver& driver, ReplayControls& controls);

}  // namespace qv
