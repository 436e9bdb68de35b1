// The room service over quorvane-server: the protocol of docs/protocol.md on the
// main thread, over any RoomTransport.
//
// What it adds to the RoomService rules:
// - A match survives a blip. When the connection drops while in a room, the
//   service keeps reporting `InRoom` (`in_room()` stays true, `is_reconnecting()`
//   tells the truth) and reconnects on the game's real clock with a growing wait
//   (0.25 s, 0.5 s, 1 s, 2 s, 2 s ...), then rejoins with the room's rejoin token.
//   Calls sent meanwhile are kept and go out after the rejoin; calls kept by the
//   server arrive exactly once, in order. Only a refused rejoin
//   (`RoomExit::SlotExpired`), or the room's player time-to-live running out
//   before the server answers again (`ServerGone`, followed by `on_disconnected`),
//   ends in `on_left_room`.
// - A `left_room` the game did not ask for is `on_left_room(RoomExit::TakenOut)`.
// - Outside a room a dropped connection is `on_disconnected`; nothing reconnects
//   until the game asks again.
// - The master's own `load_level` reaches its `on_level_load` through the queue,
//   without waiting for the server.
// - A connection lost while a create or join is in progress is a failed create or
//   join with code `kConnectionLostCode`, then `on_disconnected`.
// - Nicknames are cut to the server's limit (never inside a UTF-8 sequence).
// - A server of several nodes may answer a join or a rejoin with a redirect to the
//   node that holds the room: the service connects there and sends the join (with
//   the reserved seat) or the rejoin again, and the game sees only the answer, as
//   for a join on one server. Reconnects in that room go to that node.
//
// The real clock is a function passed in; the service reads it only while it is
// reconnecting, by posting itself a task on each frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/remote/room_transport.h"
#include "platform/remote/server_messages.h"
#include "platform/room_listeners.h"
#include "platform/room_service.h"

namespace qv::remote {

/// The code of a create or join that failed because the connection was lost (the
/// server's own codes are positive, docs/protocol.md §8).
constexpr std::int32_t kConnectionLostCode = -1;
/// How long a client that lost its connection while joining asks for the slot it
/// may have been given (the room's own time-to-live comes only with `joined`).
constexpr std::int64_t kEntryResumeMs = 10000;
/// Calls held while the message queue is off (the server keeps a bounded number
/// unacknowledged per player; this bound only stops a game that never switches the
/// queue on again): the next one hands them all over.
constexpr std::size_t kMostHeldCalls = 4096;
/// A rejoin token a client chooses: 128 bits, as the server makes them.
constexpr std::size_t kEntryTokenDigits = 32;
/// The server's code for an operation asked for while another is under way (docs/protocol.md §8),
/// which the service also gives a create or join asked for while queued.
constexpr std::int32_t kBusyCode = 12;

struct RemoteRoomConfig {
  RoomServiceSettings settings;
  double first_retry_s = 0.25;  ///< wait after a drop before the first reconnect
  double max_retry_s = 2.0;     ///< the wait doubles up to this
  /// Calls received are acknowledged with the next frame the game sends anyway, or
  /// alone this long after the first one owed (or at once past `ack_every_calls`):
  /// a call that the game answers costs no frame of its own.
  double ack_delay_s = 0.25;
  std::uint64_t ack_every_calls = 128;
};

class RemoteRoomService final : public RoomService {
 public:
  /// `real_now_s`: the game's real clock in seconds. `log` and `queue` must outlive
  /// the service.
  RemoteRoomService(RemoteRoomConfig config, std::unique_ptr<RoomTransport> transport, Log& log, MainThreadQueue& queue,
                    std::function<double()> real_now_s);
  ~RemoteRoomService() override;
  RemoteRoomService(const RemoteRoomService&) = delete;
  RemoteRoomService& operator=(const RemoteRoomService&) = delete;

  void add_listener(RoomListener* listener) override { listeners_.add(listener); }
  void remove_listener(RoomListener* listener) override { listeners_.remove(listener); }

  void connect_using_settings() override;
  void disconnect() override;
  ConnectionState state() const override;
  /// In a room whose connection dropped: trying to get back in.
  bool is_reconnecting() const override { return phase_ == Phase::Reconnecting || phase_ == Phase::Rejoining; }
  /// Times a dropped connection in a room started a reconnect, since this service was made.
  long reconnects() const { return reconnects_; }

  void set_automatically_sync_scene(bool on) override { sync_scene_ = on; }
  void set_message_queue_running(bool on) override;
  void set_local_nickname(std::string_view nickname) override;
  void set_local_property(std::string_view key, RpcValue value) override;
  RoomPlayer local_player() const override;

  bool create_room(std::string_view name, const RoomOptions& options) override;
  bool join_room(std::string_view name) override;
  bool leave_room(bool become_inactive) override;
  bool join_queue(const RoomOptions& options) override;
  bool leave_queue() override;

  std::string room_name() const override { return room_ ? room_->name : std::string(); }
  std::vector<RoomPlayer> players() const override;
  std::int32_t player_count() const override;
  bool is_master_client() const override { return room_ && room_->master == room_->actor; }
  void set_room_open(bool open) override;
  void set_room_visible(bool visible) override;
  void load_level(std::string_view scene_name) override;

  void send_remote_call(std::string_view object_id, std::string_view method, RoomTarget target,
                        RpcArgs args = {}) override;

 private:
  enum class Phase {
    Idle,        ///< no connection
    Connecting,  ///< socket opening, then hello sent and welcome awaited
    Ready,       ///< welcomed, not in a room
    Joining,     ///< create or join sent
    InRoom,
    Leaving,       ///< leave sent, left_room awaited
    Reconnecting,  ///< dropped in a room; waiting to try again
    Rejoining,     ///< a new connection for the rejoin is on its way
    Queued,        ///< waiting in the quick-match queue (or its connection is reopening)
  };
  enum class Op { None, Create, Join, Queue };

  /// A call sent and not yet acknowledged by the server, kept to re-send.
  struct SentCall {
    std::uint64_t seq = 0;
    std::string text;
  };

  struct RoomState {
    std::string name;
    std::int32_t actor = 0;
    std::string token;
    std::int32_t master = 0;
    std::vector<RoomPlayer> players;  ///< entry order, the local player included
    std::int64_t player_ttl_ms = 0;
    bool open = true;
    bool visible = true;
    std::optional<std::string> level;
    std::uint64_t out_seq = 0;     ///< last seq given to a call of ours
    std::uint64_t in_seq = 0;      ///< highest seq of a call received
    std::uint64_t acked_in = 0;    ///< highest seq acknowledged to the server
    double ack_owed_since_s = -1;  ///< when the oldest call not yet acknowledged came; -1: none owed
    std::deque<SentCall> unacked;
    std::vector<std::string> deferred;  ///< room messages sent while reconnecting
  };

  // transport events
  void open_connection();
  void on_opened();
  void on_frame(std::string_view frame);
  void on_closed(std::string_view cause);

  // server messages
  void handle(ServerMessage& msg);
  void on_welcome(const WelcomeMsg& m);
  void on_joined(JoinedMsg& m);
  void on_refused(const RefusedMsg& m);
  void on_call(CallMsg& m);
  void on_left(const LeftMsg& m);
  void on_left_room(const LeftRoomMsg& m);
  void on_player_message(const WirePlayer& p, bool entered);
  void on_master(std::int32_t actor);
  void on_redirect(const RedirectMsg& m);
  /// The join a pairing sent us to failed: back to the configured server's queue.
  void queue_again(std::string_view why);
  /// Out of the queue or its redirected join, to the configured server's lobby.
  void back_to_lobby();

  // reconnecting
  void start_reconnect(std::string_view cause);
  void schedule_tick();
  void tick();
  void give_up(std::string_view cause);
  /// Back after a lost `joined`, or given up on it: the create or join failed.
  void entry_failed(std::string_view why, bool connected);
  /// The room of a `joined`, as this client keeps it.
  void take_room(const JoinedMsg& m);

  // helpers
  bool socket_ready() const;
  void send(std::string message);
  /// Acknowledges every call received so far, in a frame of its own.
  void send_ack();
  void send_in_room(std::string message);
  RoomPlayer to_player(const WirePlayer& p) const;
  RoomPlayer* find_player(std::int32_t actor);
  void mark_roles();
  void notify(const std::function<void(RoomListener&)>& deliver);
  void post(std::function<void(RoomListener&)> deliver);
  void sync_local_entry();
  void warn(const std::string& line);
  /// A room message that came when we are in no room: a warning, or, while
  /// our leave is on its way, a debug line.
  void outside_room(const std::string& line);

  RemoteRoomConfig config_;
  std::unique_ptr<RoomTransport> transport_;
  Log& log_;
  MainThreadQueue& queue_;
  std::function<double()> now_s_;
  RoomListenerList listeners_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();  ///< posted tasks hold a weak copy

  Phase phase_ = Phase::Idle;
  Op op_ = Op::None;
  bool leave_answer_pending_ = false;  ///< a left_room of a room we already gave up is due
  bool sync_scene_ = false;
  bool tick_posted_ = false;
  // Received calls held while the message queue is off, with the room they came in.
  bool queue_running_ = true;
  std::vector<std::pair<std::string, RemoteCall>> held_calls_;

  // the local identity, kept across connections and rooms
  std::string nickname_;
  RoomProperties props_;
  std::string user_id_;
  std::size_t max_nickname_bytes_ = 128;
  bool identity_changed_ = false;  ///< changed while reconnecting: sent after the rejoin

  std::optional<RoomState> room_;
  // The rejoin token this client chose for the room it is entering. A connection
  // lost before `joined` came back rejoins with it (`entering_`: room_ is then only
  // the name and that token): the server may have seated us, and a slot we do not
  // know of would keep us out of the room until its time-to-live ran out.
  std::string entry_token_;
  std::string entry_room_;
  std::int64_t entry_ttl_ms_ = 0;  ///< how long the server would keep the slot we may hold
  bool entering_ = false;
  int retry_ = 0;
  long reconnects_ = 0;  ///< reconnects started
  double next_try_s_ = 0;
  double give_up_s_ = 0;
  bool rejoin_socket_open_ = false;
  bool hello_sent_ = false;  ///< the connecting socket is open and hello went out

  // the node of the room, when a redirect sent us there (empty: the configured address)
  std::string node_address_;
  std::optional<RedirectMsg> redirected_join_;  ///< a join to send again on the owning node
  int redirects_ = 0;                           ///< redirects followed for this operation

  // the quick-match queue
  RoomOptions queue_options_;
  bool queued_told_ = false;           ///< `on_queued` was said for this `join_queue`
  bool queue_socket_opening_ = false;  ///< queued again: the connection to the configured server opens
  bool unqueue_pending_ = false;       ///< `unqueue` sent, its answer not yet in
  bool leave_unwanted_room_ = false;   ///< paired just as we left the queue: the leave's answer is due
};

}  // namespace qv::remote
