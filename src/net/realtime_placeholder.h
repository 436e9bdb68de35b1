// Scene 4, "RealtimeGame": where both devices of a full room arrive. The
// realtime match itself is built later; until then the scene shows who is in
// the room and offers the way home (leave the room, back to the menu through
// the loading screen), so the room flow can be played end to end.
#pragma once

#include <string_view>

#include "engine/component.h"

namespace qv {

class Context;
class Node;
class SceneManager;

/// The scene name the creator loads for the whole room.
inline constexpr std::string_view kRealtimeSceneName = "RealtimeGame";

class RealtimePlaceholder : public Component {
 public:
  explicit RealtimePlaceholder(Context& ctx) : ctx_(ctx) {}
  void start() override;

  Node* PlayersText = nullptr;  ///< "first vs second", from the room's player list

  /// The click; leaves the room (for good) and opens the menu through the loading screen.
  void OnClickHome();

 private:
  Context& ctx_;
};

/// Registers scene 4 under "RealtimeGame".
void RegisterRealtimeScene(Context& ctx, SceneManager& scenes);

}  // namespace qv
