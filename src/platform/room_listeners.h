// The listener list of a room service implementation.
//
// Room events go to every registered listener, and a handler may add or remove
// listeners while an event is being delivered (a scene that unloads in a handler
// removes its components). This list makes that safe: removal during a walk only
// blanks the slot, and a listener added during a walk first hears the next event.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/room_service.h"

namespace qv {

class RoomListenerList {
 public:
  /// Adds `listener` once (not owned); a second add of the same pointer is ignored.
  void add(RoomListener* listener);
  /// Removes `listener`; it hears nothing more, even of the event being delivered.
  void remove(RoomListener* listener);
  bool empty() const;

  /// Calls `deliver(listener)` for each listener registered when the walk began.
  template <class Deliver>
  void notify(Deliver&& deliver) {
    ++walk_depth_;
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (RoomListener* l = listeners_[i]) deliver(*l);
    }
    if (--walk_depth_ == 0) compact();
  }

 private:
  void compact();

  std::vector<RoomListener*> listeners_;
  int walk_depth_ = 0;
};

}  // namespace qv
