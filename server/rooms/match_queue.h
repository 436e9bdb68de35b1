// The quick-match queue: where players waiting for a stranger are found.
//
// A waiting player holds a hidden room on its own node; its queue entry names
// that room. The player who comes next takes the oldest entry of its app
// version (and is seated in that room) or, when there is none, becomes an entry
// itself. The take-or-add is one atomic step, so no entry is taken twice and
// two players who come at the same time cannot both end up waiting.
//
// Rules for implementations (as for the room directory):
// - `done` is called exactly once, on the thread that drives the ServerCore;
//   it may be called before the operation returns;
// - the core copes with an answer that arrives after its connection has gone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv::server {

class MatchQueue {
 public:
  /// A waiting player's entry: its hidden room and who waits in it.
  struct Entry {
    std::string room;
    std::string user_id;
    std::string app_version;
  };
  /// The entry a newcomer took. `address` is the node that holds the room, empty
  /// when it is this node; `seat` the seat reserved there for the newcomer.
  struct Partner {
    std::string room;
    std::string address;
    std::string seat;
    std::string entry;  ///< the taken entry as the queue keeps it, to give it back
  };
  enum class Outcome { Paired, Waiting, Unavailable };

  virtual ~MatchQueue() = default;
  /// Takes the oldest entry of `mine.app_version` (not one of `mine.user_id`), or
  /// adds `mine` at the back when there is none.
  virtual void pair_or_wait(const Entry& mine, std::function<void(Outcome, Partner)> done) = 0;
  /// Takes the entry of `room` out (its player left the queue, dropped, or was seated).
  virtual void withdraw(std::string_view room) = 0;
  /// Puts a taken entry back at the front: the newcomer that took it is gone.
  virtual void give_back(const Partner& partner) = 0;
  /// Timers: leases of entries, entries taken by a newcomer that never came.
  virtual void advance(std::int64_t now_ms) { (void)now_ms; }
  /// Lines of Prometheus text for /metrics (none by default).
  virtual std::string render_metrics() const { return {}; }
};

}  // namespace qv::server
