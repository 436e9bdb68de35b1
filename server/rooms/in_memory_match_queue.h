// The quick-match queue of a single server process: entries in arrival order,
// answered at once.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "server/rooms/match_queue.h"

namespace qv::server {

// Keeps the waiting entries oldest first and moves one to a side map when a newcomer takes it, so
// that the take can be undone. `pair_or_wait` makes that move, `give_back` reverses it, and
// `withdraw` forgets the room in both places. There is no lock, so calls must come from one
// thread.
class InMemoryMatchQueue final : public MatchQueue {
 public:
  void pair_or_wait(const Entry& mine, std::function<void(Outcome, Partner)> done) override {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&mine](const Entry& e) {
      return e.app_version == mine.app_version && e.user_id != mine.user_id;
    });
    if (it == entries_.end()) {
      entries_.push_back(mine);
      return done(Outcome::Waiting, {});
    }
    // Only the room is filled in: `give_back` finds the entry by it, and an empty address means
    // this node.
    Partner partner{it->room, {}, {}, {}};
    taken_[partner.room] = *it;
    entries_.erase(it);
    done(Outcome::Paired, std::move(partner));
  }
  void withdraw(std::string_view room) override {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [room](const Entry& e) { return e.room == room; }),
                   entries_.end());
    if (auto it = taken_.find(std::string(room)); it != taken_.end()) taken_.erase(it);
  }
  void give_back(const Partner& partner) override {
    auto it = taken_.find(partner.room);
    if (it == taken_.end()) return;
    entries_.push_front(std::move(it->second));
    taken_.erase(it);
  }
  std::size_t size() const { return entries_.size(); }

 private:
  std::deque<Entry> entries_;
  /// Entries taken and not yet seated or withdrawn, to give back.
  std::map<std::string, Entry, std::less<>> taken_;
};

}  // namespace qv::server
