// A strip on the match screen while the room client is getting back into the
// room after its connection dropped: the board does not move meanwhile, and
// the player sees why. It goes when the device is back in, or when the room is
// lost (then the room-lost panel says so).
#pragma once

#include "engine/component.h"

namespace qv {

class Context;
class Node;

class ReconnectingNotice : public Component {
 public:
  explicit ReconnectingNotice(Context& ctx) : ctx_(ctx) {}
  void update() override;

  Node* Strip = nullptr;  ///< shown while reconnecting

 private:
  Context& ctx_;
};

/// Builds "ReconnectingNotice" with its strip (hidden) under `root`, above what is there.
ReconnectingNotice& BuildReconnectingNotice(Context& ctx, Node& root);

}  // namespace qv
