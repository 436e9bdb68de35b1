// The master client rules of a room.
#include "server/rooms/room.h"

#include <algorithm>

namespace qv::server {

Slot* Room::find(std::int32_t actor) {
  for (Slot& s : slots)
    if (s.actor == actor) return &s;
  return nullptr;
}

const Slot* Room::find(std::int32_t actor) const {
  for (const Slot& s : slots)
    if (s.actor == actor) return &s;
  return nullptr;
}

Slot* Room::find_token(std::string_view token) {
  for (Slot& s : slots)
    if (!token.empty() && s.token == token) return &s;
  return nullptr;
}

std::size_t Room::active_count() const {
  return static_cast<std::size_t>(std::count_if(slots.begin(), slots.end(), [](const Slot& s) { return s.active(); }));
}

void Room::erase(std::int32_t actor) {
  slots.erase(std::remove_if(slots.begin(), slots.end(), [actor](const Slot& s) { return s.actor == actor; }),
              slots.end());
}

bool Room::settle_master() {
  const Slot* current = find(master);
  if (current && current->active()) return false;
  // A running match keeps its master while the master's slot is kept.
  if (current && !open) return false;
  // The next player in entry order after the old master, wrapping round.
  auto next_after = [this](bool want_active) -> const Slot* {
    const Slot* wrap = nullptr;
    for (const Slot& s : slots) {
      if (want_active && !s.active()) continue;
      if (s.actor > master) return &s;
      if (!wrap) wrap = &s;
    }
    return wrap;
  };
  const std::int32_t before = master;
  if (const Slot* next = next_after(true)) {
    master = next->actor;
  } else if (!current) {
    const Slot* kept = next_after(false);
    master = kept ? kept->actor : 0;
  }
  return master != before;
}

}  // namespace qv::server
