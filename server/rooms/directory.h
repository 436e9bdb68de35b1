// Where room names are claimed and found: the seam for a shared directory.
//
// Rooms of one process answer at once (`InMemoryDirectory`); a directory shared
// by several nodes (`RedisDirectory`) answers later, so every operation takes a
// callback. Rules for implementations:
// - `done` is called exactly once, on the thread that drives the ServerCore
//   that asked (post it there if the answer arrives elsewhere);
// - it may be called before the operation returns (as the in-memory one does);
// - the core copes with an answer that arrives after its connection has gone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv::server {

class RoomDirectory {
 public:
  enum class Claim { Claimed, Exists, Unavailable };
  enum class Lookup { Here, Missing, Elsewhere, Unavailable };
  /// Where a room lives: `address` is the owning node's advertised ws:// or wss:// address
  /// when `where` is Elsewhere.
  struct Location {
    Lookup where = Lookup::Missing;
    std::string address;
  };
  /// The answer to a seat check.
  enum class Seat { Valid, Invalid, Unavailable };

  virtual ~RoomDirectory() = default;
  /// Claims `name` for a new room hosted here.
  virtual void claim(std::string_view name, std::function<void(Claim)> done) = 0;
  /// Finds whether `name` is hosted here (a single node knows no other).
  virtual void lookup(std::string_view name, std::function<void(Lookup)> done) = 0;
  /// Finds which node hosts `name`. By default: here or nowhere, as `lookup` says.
  virtual void locate(std::string_view name, std::function<void(Location)> done) {
    lookup(name, [done = std::move(done)](Lookup where) { done(Location{where, {}}); });
  }
  /// Gives a claimed name back (its room was removed). No answer.
  virtual void release(std::string_view name) = 0;

  /// Reserves a seat in `room` (hosted on another node) for `user_id`, for a short while:
  /// the seat's secret, or nullopt when none could be made.
  virtual void reserve_seat(std::string_view room, std::string_view user_id,
                            std::function<void(std::optional<std::string>)> done) {
    (void)room;
    (void)user_id;
    done(std::nullopt);
  }
  /// Takes a seat reserved for `user_id` in `room` (once: a seat cannot be used twice).
  virtual void take_seat(std::string_view seat, std::string_view room, std::string_view user_id,
                         std::function<void(Seat)> done) {
    (void)seat;
    (void)room;
    (void)user_id;
    done(Seat::Invalid);
  }
  /// True while claims and lookups can succeed (a shared directory is reachable).
  virtual bool ready() const { return true; }
  /// Lines of Prometheus text for /metrics (none by default).
  virtual std::string render_metrics() const { return {}; }
};

}  // namespace qv::server
