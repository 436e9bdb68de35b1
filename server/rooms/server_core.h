// The room server without sockets: connections, rooms, routing, limits and timers.
//
// A transport (the WebSocket edge, a test, a headless simulator) drives it:
//
//   ServerCore core(CoreConfig{...});
//   core.open(7, Sink{send_fn, close_fn}, now_ms, "203.0.113.5");   // a client connected
//   core.receive(7, R"({"t":"hello","app_version":"1"})", now_ms);  // one text frame
//   core.advance(now_ms);                           // timers: TTL expiry, pings, idle
//   core.close(7, CloseReason::Dropped, now_ms);   // the client went away
//
// Rules:
// - Time is passed in (milliseconds on any monotonic clock; virtual time works).
//   Call `advance` often enough for the timers you need (the edge: every 100 ms);
//   `next_deadline_ms` says when something is due.
// - Everything a connection is sent during one call of `open`/`receive`/`close`/
//   `advance` is coalesced into one text frame per connection (a JSON array when
//   it holds more than one message) and handed to its Sink before the call returns.
// - `Sink::send` returns false when the transport's send queue for that connection
//   is full: the core then closes it (reason send_queue_full).
// - When the core closes a connection it calls `Sink::close` once and forgets the
//   connection; the transport must not call `close` for it afterwards (a stray
//   call is ignored). When the transport reports a close, `Sink::close` is not called.
// - Single-threaded: one thread drives a ServerCore (and its directory's answers).
//   Two cores in one process are independent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/protocol/errors.h"
#include "server/protocol/messages.h"
#include "server/rooms/directory.h"
#include "server/rooms/limits.h"
#include "server/rooms/log_fn.h"
#include "server/rooms/random_source.h"
#include "server/rooms/room.h"
#include "server/rooms/service_handler.h"
#include "server/rooms/token_bucket.h"

namespace qv::server {

class JsonWriter;

/// Where a connection's outgoing frames go.
struct Sink {
  /// One text frame; false when the transport cannot queue it.
  std::function<bool(std::string_view frame)> send;
  /// The core closes the connection with a WebSocket close code and reason.
  std::function<void(std::uint16_t code, std::string_view reason)> close;
  /// Asks the client for a sign of life (a WebSocket ping; its pong is `alive`).
  /// The core pings a connection silent for a quarter of the idle timeout, so that
  /// a client that answers is never closed idle. Null: the transport has no pings.
  std::function<void()> ping;
};

/// What a WebSocket message was sent as; only text carries the protocol.
enum class FrameKind { Text, Binary };

struct CoreConfig {
  Limits limits;
  RoomDirectory* directory = nullptr;  ///< not owned; null: an in-memory one owned by the core
  LogFn log;                           ///< null: no log
  ServiceHandler* services = nullptr;  ///< not owned; null: the services messages are unknown types
  RandomSource* random = nullptr;      ///< not owned; secrets and user ids; null: the kernel's
};

/// Counters for /metrics.
struct CoreMetrics {
  std::uint64_t connections = 0;
  std::uint64_t rooms = 0;
  std::uint64_t connections_opened = 0;
  std::uint64_t calls_received = 0;   ///< accepted calls from clients
  std::uint64_t calls_relayed = 0;    ///< calls handed to recipients (one per recipient)
  std::uint64_t calls_duplicate = 0;  ///< dropped by seq
  std::uint64_t frames_in = 0;
  std::uint64_t frames_out = 0;
  std::uint64_t messages_in = 0;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint64_t errors_sent = 0;
  std::uint64_t redirects = 0;        ///< joins and rejoins sent to the node that holds the room
  std::uint64_t kept_calls = 0;       ///< calls kept in every slot, waiting for an ack or a rejoin
  std::uint64_t kept_bytes = 0;       ///< their bytes (the server-wide budget)
  std::uint64_t calls_refused = 0;    ///< calls whose sender was closed rather than a recipient overrun
  std::uint64_t slots_shed = 0;       ///< abandoned slots freed to keep the server-wide budget
  std::uint64_t creates_refused = 0;  ///< creates over a connection's or an address's rate
  std::map<std::string, std::uint64_t, std::less<>> closes;  ///< by close reason name
};

class ServerCore {
 public:
  explicit ServerCore(CoreConfig config);
  ~ServerCore();
  ServerCore(const ServerCore&) = delete;
  ServerCore& operator=(const ServerCore&) = delete;

  /// A client connected. False when the connection limit is reached: the sink has
  /// then been closed (server_full) and the id is not kept.
  /// `address` is the client's address (room creations are limited per address);
  /// empty: unknown, only the per-connection limit applies.
  bool open(ConnId id, Sink sink, std::int64_t now_ms, std::string_view address = {});
  /// One frame from the client; a binary one is refused (bad_json) unread.
  void receive(ConnId id, std::string_view text, std::int64_t now_ms, FrameKind kind = FrameKind::Text);
  /// The client showed it is alive without a message (a pong).
  void alive(ConnId id, std::int64_t now_ms);
  /// The transport closed (client close, drop, or a limit it enforces itself).
  void close(ConnId id, CloseReason reason, std::int64_t now_ms);
  /// Runs the timers due at `now_ms`: player TTL expiry, idle connections.
  void advance(std::int64_t now_ms);
  /// Closes every connection with `reason` (e.g. shutdown).
  void close_all(CloseReason reason, std::int64_t now_ms);

  /// The earliest time a timer is due (INT64_MAX when none).
  std::int64_t next_deadline_ms() const;
  const CoreMetrics& metrics() const { return metrics_; }
  /// The metrics in the Prometheus text format.
  std::string render_metrics() const;
  const Limits& limits() const { return config_.limits; }
  /// True while this node can create and join rooms (its room directory answers).
  bool ready() const { return directory_->ready(); }

  /// For tests and tools: the room of this name, or null.
  const Room* room(std::string_view name) const;

 private:
  struct Connection;

  // entry points' common work
  void begin(std::int64_t now_ms);
  void end();
  void flush();
  void close_conn(Connection& c, CloseReason reason, bool notify);
  bool send_pending(Connection& c, bool ack_now = false);

  // messages
  void handle(Connection& c, Decoded& msg);
  void on_hello(Connection& c, HelloMsg& m);
  void on_player(Connection& c, PlayerMsg& m);
  void on_create(Connection& c, CreateMsg& m);
  void on_join(Connection& c, JoinMsg& m);
  void on_rejoin(Connection& c, RejoinMsg& m);
  void on_leave(Connection& c, const LeaveMsg& m);
  void on_set_room(Connection& c, const SetRoomMsg& m);
  void on_load_level(Connection& c, const LoadLevelMsg& m);
  void on_call(Connection& c, const CallMsg& m);
  void on_ack(Connection& c, const AckMsg& m);
  void on_service(Connection& c, const Decoded& msg);
  /// What a create, a join and a rejoin check first; false when one fails (`failed` is sent).
  bool may_ask_for_room(Connection& c, std::string_view failed, const std::string& room);

  // directory answers
  void finish_create(ConnId id, const CreateMsg& m, RoomDirectory::Claim claim);
  void finish_join(ConnId id, const std::string& name, const RoomDirectory::Location& found);
  void finish_rejoin(ConnId id, const RejoinMsg& m, RoomDirectory::Lookup found);
  /// The room `name` a join or a rejoin may enter once the directory said `found`;
  /// null when it is unreachable, missing or of another app version (`failed` is sent).
  Room* room_to_enter(Connection& c, std::string_view failed, const std::string& name, RoomDirectory::Lookup found);
  void redirect(Connection& c, std::string_view type, const std::string& room, const std::string& address,
                const std::optional<std::string>& seat);

  // room changes
  void enter(Connection& c, Room& room, Slot& slot, bool rejoin);
  void deactivate(Room& room, std::int32_t actor, std::string_view reason);
  void free_slot(Room& room, std::int32_t actor, std::string_view reason);
  void settle_master(Room& room);
  void remove_room_if_empty(Room& room);
  void deliver(Slot& to, std::string_view tail);
  bool behind_on_acks(const Slot& s) const;
  bool shed_abandoned(std::size_t need);
  void drop_kept_front(Slot& s);
  bool apply_identity(Connection& c, const std::optional<std::string>& nickname,
                      const std::vector<PropertyChange>& props, std::string_view ref);

  // writing
  JsonWriter message(Connection& c);
  void send_error(Connection& c, ErrorCode code, std::string_view text, std::string_view ref);
  void send_failed(Connection& c, std::string_view type, std::string_view room, ErrorCode code, std::string_view text);
  void write_player(JsonWriter& w, const Slot& s) const;
  void broadcast_player(Room& room, std::string_view type, const Slot& s, std::int32_t except);
  void broadcast_left(Room& room, std::int32_t actor, bool inactive, std::string_view reason);
  void broadcast_master(Room& room);

  Connection* conn(ConnId id);
  Room* find_room(std::string_view name);
  std::string make_token();
  void log(LogLevel level, const std::string& line);
  /// "conn 7 (203.0.113.5)": a connection and the client's address, as log lines name it.
  static std::string conn_name(ConnId id, std::string_view address);

  CoreConfig config_;
  std::unique_ptr<RoomDirectory> own_directory_;
  RoomDirectory* directory_ = nullptr;
  std::unordered_map<ConnId, std::unique_ptr<Connection>> conns_;
  std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;
  std::size_t pending_creates_ = 0;
  /// Room creations from one client address: a bucket, and when it was last drawn.
  struct AddressCreates {
    TokenBucket bucket;
    std::int64_t last_ms = 0;
  };
  std::unordered_map<std::string, AddressCreates> creates_by_address_;
  std::int64_t next_address_prune_ms_ = 0;
  std::vector<Connection*> dirty_;
  std::vector<Connection*> flush_batch_;
  std::vector<std::unique_ptr<Connection>> graveyard_conns_;  ///< closed during an entry point
  std::vector<std::unique_ptr<Room>> graveyard_rooms_;        ///< removed during an entry point
  std::vector<Decoded> decoded_;                              ///< reused per frame
  std::string tail_;                                          ///< reused per call
  std::vector<std::string> spare_;                            ///< recycled kept-call buffers
  std::int64_t now_ms_ = 0;
  int depth_ = 0;  ///< nesting of entry points (flush at the outermost)
  KernelRandom kernel_random_;
  RandomSource* random_ = nullptr;
  CoreMetrics metrics_;
};

}  // namespace qv::server
