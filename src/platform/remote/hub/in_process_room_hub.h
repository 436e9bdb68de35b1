// A room server inside the process, without sockets or threads: the real
// ServerCore behind any number of InProcessTransports, on virtual time.
//
// The tests and the headless simulator advance the hub alongside the games'
// frames:
//
//   InProcessRoomHub hub;                       // owns a ServerCore
//   hub.set_delay(seeded_delay(7, 0, 300));     // optional: 0..300 ms per frame
//   auto transport = hub.make_transport(queue, "alice");
//   ... each frame: hub.advance_to(now_ms); queue.run_pending();
//
// Rules:
// - A frame sent at time t is handed over at t + delay, never before a frame
//   sent earlier in the same direction of the same connection (its time is
//   max(previous, t + delay)); `advance_to` hands over everything due, in time
//   order, and runs the core's timers.
// - The client side is posted to the transport's MainThreadQueue, so the game
//   sees it at its next `run_pending`.
// - `drop` cuts a connection at once, as a network blip does: frames in flight
//   both ways are lost, the core sees a drop, the client sees `closed`.
// - `set_reachable(false)` makes new connections fail, as a server that is gone.
// - The hub must outlive its transports.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/main_thread_queue.h"
#include "platform/remote/room_transport.h"
#include "server/rooms/server_core.h"

namespace qv::remote {

class InProcessTransport;

/// A delay in milliseconds for each frame handed over.
using FrameDelayFn = std::function<std::int64_t()>;

/// Delays drawn uniformly from [min_ms, max_ms] by a generator seeded with `seed`.
FrameDelayFn seeded_delay(std::uint32_t seed, std::int64_t min_ms, std::int64_t max_ms);

class InProcessRoomHub {
 public:
  /// Owns a ServerCore made with `config`.
  explicit InProcessRoomHub(server::CoreConfig config = {});
  /// Uses `core` (not owned), which must outlive the hub.
  explicit InProcessRoomHub(server::ServerCore& core);
  ~InProcessRoomHub();
  InProcessRoomHub(const InProcessRoomHub&) = delete;
  InProcessRoomHub& operator=(const InProcessRoomHub&) = delete;

  /// A transport whose events go to `queue`; `name` lets a test `drop` it.
  std::unique_ptr<RoomTransport> make_transport(MainThreadQueue& queue, std::string name);

  /// Every frame after this waits `delay()` ms; null: no delay.
  void set_delay(FrameDelayFn delay) { delay_ = std::move(delay); }
  /// False: connects fail ("server unreachable"); open connections stay.
  void set_reachable(bool reachable) { reachable_ = reachable; }
  /// Cuts the open connection of transport `name` (no-op when it has none).
  void drop(std::string_view name);
  /// Cuts every open connection.
  void drop_all();

  /// Hands over everything due up to `now_ms` and runs the core's timers.
  void advance_to(std::int64_t now_ms);
  std::int64_t now_ms() const { return now_ms_; }
  /// Connections the core has open.
  std::size_t open_connections() const;
  /// Connects asked for so far, reachable or not.
  std::size_t connect_attempts() const { return connect_attempts_; }
  server::ServerCore& core() { return *core_; }

 private:
  friend class InProcessTransport;

  /// One thing handed over at `at_ms`: a frame, the open, or a close.
  struct Item {
    enum class Kind { Frame, Opened, Closed };
    Kind kind = Kind::Frame;
    std::int64_t at_ms = 0;
    std::uint64_t order = 0;  ///< ties broken by sending order
    std::string text;         ///< the frame, or the close cause
  };
  struct Link {
    server::ConnId id = 0;
    InProcessTransport* transport = nullptr;  ///< null once the client side is gone
    std::uint64_t generation = 0;             ///< the transport's connection it serves
    std::deque<Item> to_server;
    std::deque<Item> to_client;
    std::int64_t last_to_server_ms = 0;
    std::int64_t last_to_client_ms = 0;
    bool server_closed = false;  ///< the core closed it or saw it closed
  };

  // called by transports
  void connect(InProcessTransport& t, std::uint64_t generation);
  void send(InProcessTransport& t, std::string frame);
  void close(InProcessTransport& t);
  void forget(InProcessTransport& t);

  Link* link_of(const InProcessTransport& t);
  void push(Link& link, bool to_server, Item::Kind kind, std::string text);
  void cut(Link& link, std::string_view cause);
  void tidy();

  std::unique_ptr<server::ServerCore> own_core_;
  server::ServerCore* core_ = nullptr;
  std::map<server::ConnId, Link> links_;
  std::map<std::string, InProcessTransport*, std::less<>> by_name_;
  FrameDelayFn delay_;
  bool reachable_ = true;
  std::int64_t now_ms_ = 0;
  server::ConnId next_id_ = 1;
  std::uint64_t next_order_ = 0;
  std::size_t connect_attempts_ = 0;
};

/// The client end of a hub connection.
class InProcessTransport final : public RoomTransport {
 public:
  InProcessTransport(InProcessRoomHub& hub, MainThreadQueue& queue, std::string name);
  ~InProcessTransport() override;

  void connect(std::string_view address, Events events) override;
  void send(std::string frame) override;
  void close() override;

  const std::string& name() const { return name_; }

 private:
  friend class InProcessRoomHub;
  /// Posts one event of connection `generation` to the queue.
  void deliver(std::uint64_t generation, InProcessRoomHub::Item::Kind kind, std::string text);

  InProcessRoomHub& hub_;
  MainThreadQueue& queue_;
  std::string name_;
  Events events_;
  std::uint64_t generation_ = 0;   ///< the current connection; 0 when none
  std::uint64_t connections_ = 0;  ///< connections made so far
  bool open_ = false;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace qv::remote
