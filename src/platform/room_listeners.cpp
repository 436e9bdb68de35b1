/*
 * Holds listener pointers it does not own, in the order they were added; a null slot is one
 * blanked during a walk, so emptiness is judged by the non-null entries.
 */
#include "platform/room_listeners.h"

#include <algorithm>

namespace qv {

void RoomListenerList::add(RoomListener* listener) {
  if (listener == nullptr) return;
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  listeners_.push_back(listener);
}

void RoomListenerList::remove(RoomListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  // Erasing here would shift later entries under the walk's index, which then skips one and reads
  // past the end.
  if (walk_depth_ > 0) {
    *it = nullptr;  // the walk in progress skips it; compacted when the walk ends
  } else {
    listeners_.erase(it);
  }
}

bool RoomListenerList::empty() const {
  return std::none_of(listeners_.begin(), listeners_.end(), [](RoomListener* l) { return l != nullptr; });
}

void RoomListenerList::compact() { std::erase(listeners_, nullptr); }

}  // namespace qv
