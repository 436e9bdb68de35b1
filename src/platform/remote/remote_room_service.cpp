// The remote room service's protocol logic; see the header for the rules it keeps.
#include "platform/remote/remote_room_service.h"

#include <algorithm>
#include <utility>

#include "platform/remote/client_messages.h"
#include "platform/remote/decode_server_frame.h"
#include "platform/remote/random_hex.h"
#include "platform/remote/utf8_text.h"

namespace qv::remote {

// `user_id_` reads the `config_` member and not the parameter, which has been moved from by then.
// Members initialise in declaration order, so `config_` must stay declared ahead of `user_id_`.
// Nothing connects here; `connect_using_settings` does that.
RemoteRoomService::RemoteRoomService(RemoteRoomConfig config, std::unique_ptr<RoomTransport> transport, Log& log,
                                     MainThreadQueue& queue, std::function<double()> real_now_s)
    : config_(std::move(config)),
      transport_(std::move(transport)),
      log_(log),
      queue_(queue),
      now_s_(std::move(real_now_s)),
      user_id_(config_.settings.user_id) {}

RemoteRoomService::~RemoteRoomService() {
  // The transport first, so none of its events reach a half-destroyed service.
  if (transport_) transport_->close();
  transport_.reset();
}

// --- connection --------------------------------------------------------------

ConnectionState RemoteRoomService::state() const {
  if (entering_) return ConnectionState::JoiningRoom;  // back for a `joined` lost on the way
  switch (phase_) {
    case Phase::Idle:
      return ConnectionState::Disconnected;
    case Phase::Connecting:
      return ConnectionState::Connecting;
    case Phase::Ready:
      return ConnectionState::Connected;
    case Phase::Joining:
      return ConnectionState::JoiningRoom;
    case Phase::Leaving:
      return ConnectionState::LeavingRoom;
    case Phase::Queued:
      return ConnectionState::Queued;
    // An outage is hidden from callers of `state()`: while the slot is being asked back for, the
    // room still reads as InRoom, and `room_` stays filled so players and properties remain
    // readable.
    case Phase::InRoom:
    case Phase::Reconnecting:
    case Phase::Rejoining:
      return ConnectionState::InRoom;
  }
  return ConnectionState::Disconnected;
}

// Starts only from Idle. The phase is set before the transport is asked to connect, because
// `on_opened` picks what to send by phase, and `node_address_` is cleared so that the configured
// server is used and not a node from an earlier redirect.
void RemoteRoomService::connect_using_settings() {
  if (phase_ != Phase::Idle) {
    log_.debug("room service: connect ignored, a connection is already up or on its way");
    return;
  }
  phase_ = Phase::Connecting;
  hello_sent_ = false;
  node_address_.clear();
  open_connection();
}

// Shared by first connects, redirects, rejoins and requeues; the phase and flags set beforehand
// decide what follows. Each event checks the weak copy of `alive_` first, so an event that arrives
// after the service is gone does not touch `this`.
void RemoteRoomService::open_connection() {
  std::weak_ptr<char> alive = alive_;
  RoomTransport::Events events;
  events.opened = [this, alive] {
    if (!alive.expired()) on_opened();
  };
  events.frame = [this, alive](std::string_view frame) {
    if (!alive.expired()) on_frame(frame);
  };
  events.closed = [this, alive](std::string_view cause) {
    if (!alive.expired()) on_closed(cause);
  };
  transport_->connect(node_address_.empty() ? config_.settings.server_address : node_address_, std::move(events));
}

// Ends everything on the game's request. What was going on is read into locals before the state is
// cleared, then the outcomes are posted in order: the failed create, join or queue, then the room
// left, then the disconnect. They are posted so that no listener runs inside the game's own call.
void RemoteRoomService::disconnect() {
  if (phase_ == Phase::Idle) return;
  transport_->close();
  // A room still being entered was never reported as joined, so its end is not reported as left. A
  // leave whose answer is still due does count, since the game has not yet heard that it is out.
  const bool had_room = (room_.has_value() && !entering_) || leave_answer_pending_;
  const Op op = op_;
  entering_ = false;
  phase_ = Phase::Idle;
  op_ = Op::None;
  leave_answer_pending_ = false;
  room_.reset();
  if (op == Op::Create) post([](RoomListener& l) { l.on_create_room_failed(kConnectionLostCode, "disconnected"); });
  if (op == Op::Join) post([](RoomListener& l) { l.on_join_room_failed(kConnectionLostCode, "disconnected"); });
  if (op == Op::Queue) post([](RoomListener& l) { l.on_queue_failed(kConnectionLostCode, "disconnected"); });
  if (had_room) post([](RoomListener& l) { l.on_left_room(RoomExit::Left); });
  post([](RoomListener& l) { l.on_disconnected("disconnected by the game"); });
}

// Hello goes first in every branch, and the request that the phase stands for follows on the same
// socket without waiting for the welcome. Nickname and properties are taken at this moment, so
// changes made while the socket was opening are included.
void RemoteRoomService::on_opened() {
  HelloFields hello;
  hello.app_version = config_.settings.app_version;
  hello.user_id = user_id_;
  hello.nickname = std::string(cut_utf8(nickname_, max_nickname_bytes_));
  hello.props = props_;
  if (phase_ == Phase::Connecting) {
    send(encode_hello(hello));
    hello_sent_ = true;
  } else if (phase_ == Phase::Joining && redirected_join_) {
    send(encode_hello(hello));
    send(encode_join(redirected_join_->room, redirected_join_->seat));
  } else if (phase_ == Phase::Queued && queue_socket_opening_) {
    queue_socket_opening_ = false;
    send(encode_hello(hello));
    send(encode_queue(queue_options_));
  } else if (phase_ == Phase::Rejoining && room_) {
    rejoin_socket_open_ = true;
    send(encode_hello(hello));
    // The last sequence number we took tells the server where our copy of the calls ends. It
    // therefore counts as an ack, and the two lines below settle any ack still owed.
    send(encode_rejoin(room_->name, room_->token, room_->in_seq));
    room_->acked_in = room_->in_seq;  // the rejoin says what we have
    room_->ack_owed_since_s = -1;
  }
}

// Decides by phase what a lost connection means: nothing, a disconnect report, a new try for the
// same slot, or the end of the room. The phase and room are updated before listeners are told, so
// a listener that asks for the state, or connects again at once, finds the service already
// settled.
void RemoteRoomService::on_closed(std::string_view cause) {
  const std::string why(cause);
  switch (phase_) {
    case Phase::Idle:
      return;
    case Phase::Queued:
      // Waiting in the queue holds no slot to come back to, so the wait ends here and the game has
      // to connect and queue anew.
      phase_ = Phase::Idle;
      op_ = Op::None;
      queue_socket_opening_ = false;
      warn("room service: connection lost while waiting in the queue (" + why + ")");
      notify([&](RoomListener& l) { l.on_queue_failed(kConnectionLostCode, why); });
      notify([&](RoomListener& l) { l.on_disconnected(why); });
      return;
    case Phase::Connecting:
    case Phase::Ready:
      phase_ = Phase::Idle;
      warn("room service: connection to " + config_.settings.server_address + " ended (" + why +
           "); connect again when the network is back");
      notify([&](RoomListener& l) { l.on_disconnected(why); });
      return;
    case Phase::Joining: {
      // The partner's node of a pairing cannot be reached (it died): as a failed join, queue again.
      if (op_ == Op::Queue && redirected_join_ && !leave_answer_pending_) return queue_again(why);
      // Only a direct create or join with a token of our own can be resumed. A redirected join is
      // sent without such a token, and while an earlier leave is unanswered the loss is reported
      // as a plain failure.
      if ((op_ == Op::Create || op_ == Op::Join) && !redirected_join_ && !leave_answer_pending_ &&
          !entry_token_.empty()) {
        // The server may have seated us before the connection went: ask for that slot
        // back with our own token rather than leave it holding a place in the room.
        RoomState room;
        room.name = entry_room_;
        // No actor number has been given yet, so -1 marks a provisional room. Its name and token
        // are what the rejoin in `on_opened` needs, and its time-to-live sets how long
        // `start_reconnect` keeps trying.
        room.actor = -1;
        room.token = entry_token_;
        room.player_ttl_ms = entry_ttl_ms_;
        room_ = std::move(room);
        // Sets this attempt apart from a normal rejoin: `state` answers JoiningRoom, a timeout or
        // refusal ends in `entry_failed`, and a `joined` is taken as a first entry through
        // `take_room`.
        entering_ = true;
        warn("room service: connection lost while entering room " + entry_room_ + " (" + why +
             "); asking for the slot back");
        start_reconnect(why);
        return;
      }
      redirected_join_.reset();
      redirects_ = 0;
      const Op op = op_;
      const bool left = leave_answer_pending_;
      phase_ = Phase::Idle;
      op_ = Op::None;
      leave_answer_pending_ = false;
      warn("room service: connection lost while entering a room (" + why + ")");
      // The room that was being left when this entry began is reported first, so the game hears
      // its end before the failure of the next one.
      if (left) notify([](RoomListener& l) { l.on_left_room(RoomExit::Left); });
      if (op == Op::Create) notify([&](RoomListener& l) { l.on_create_room_failed(kConnectionLostCode, why); });
      if (op == Op::Join) notify([&](RoomListener& l) { l.on_join_room_failed(kConnectionLostCode, why); });
      if (op == Op::Queue) notify([&](RoomListener& l) { l.on_queue_failed(kConnectionLostCode, why); });
      notify([&](RoomListener& l) { l.on_disconnected(why); });
      return;
    }
    case Phase::InRoom:
      // A time-to-live of zero means the server holds no place for us, so the case falls through
      // and the room ends at once with ServerGone.
      if (room_ && room_->player_ttl_ms > 0) {
        start_reconnect(why);
        return;
      }
      [[fallthrough]];
    case Phase::Leaving: {
      // Our own leave needs no answer; a room that keeps no slot is lost with the connection.
      const RoomExit exit = phase_ == Phase::Leaving ? RoomExit::Left : RoomExit::ServerGone;
      phase_ = Phase::Idle;
      room_.reset();
      warn("room service: connection lost in a room that keeps no slot (" + why + ")");
      notify([exit](RoomListener& l) { l.on_left_room(exit); });
      notify([&](RoomListener& l) { l.on_disconnected(why); });
      return;
    }
    case Phase::Rejoining:
      phase_ = Phase::Reconnecting;
      rejoin_socket_open_ = false;
      log_.info("room service: reconnect failed (" + why + "); trying again");
      // The wait doubles with each failed try up to `max_retry_s`. With `first_retry_s` at 0.5,
      // the first try comes after 0.5 s and the waits after failures are 1, 2 and 4 s. The shift
      // is capped at 16 so that a long outage cannot overflow the integer.
      next_try_s_ = now_s_() + std::min(config_.max_retry_s, config_.first_retry_s * (1 << std::min(retry_, 16)));
      ++retry_;
      schedule_tick();
      return;
    case Phase::Reconnecting:
      return;
  }
}

// --- reconnecting --------------------------------------------------------------

void RemoteRoomService::start_reconnect(std::string_view cause) {
  // Needs `room_` to be set, because the deadline comes from its time-to-live: 60000 ms gives up
  // 60 s from now. The deadline is fixed once per outage and failed tries do not extend it.
  // `retry_` starts at 1 because the first, undoubled wait is set here.
  phase_ = Phase::Reconnecting;
  ++reconnects_;
  retry_ = 1;
  rejoin_socket_open_ = false;
  const double now = now_s_();
  next_try_s_ = now + config_.first_retry_s;
  give_up_s_ = now + static_cast<double>(room_->player_ttl_ms) / 1000.0;
  log_.info("room service: connection lost in room " + room_->name + " (" + std::string(cause) + "); reconnecting");
  schedule_tick();
}

void RemoteRoomService::schedule_tick() {
  // At most one tick is in the queue at a time. Reconnecting and the owed ack share it, so either
  // may ask for a tick without starting a second chain.
  if (tick_posted_) return;
  tick_posted_ = true;
  std::weak_ptr<char> alive = alive_;
  queue_.post([this, alive] {
    if (alive.expired()) return;
    // Cleared before `tick` runs, since `tick` posts its own successor through `schedule_tick`;
    // with the flag still set the chain would stop after one round.
    tick_posted_ = false;
    tick();
  });
}

// Does two jobs by turns. Outside an outage it waits until an owed ack is old enough and then
// sends it; during one it watches the deadline and starts the next try. It reposts itself only
// while one of these is still open.
void RemoteRoomService::tick() {
  if (!is_reconnecting()) {
    if (!room_ || room_->ack_owed_since_s < 0) return;
    if (phase_ != Phase::InRoom) {
      room_->ack_owed_since_s = -1;  // a rejoin or the end of the room settles it
      return;
    }
    if (now_s_() - room_->ack_owed_since_s >= config_.ack_delay_s) send_ack();
    // `send_ack` sets the time to -1, so the chain ends once the ack has gone and goes on only
    // while it is still waiting.
    if (room_->ack_owed_since_s >= 0) schedule_tick();
    return;
  }
  const double now = now_s_();
  // Once the rejoin is on the wire the server decides; before that the slot's
  // time-to-live on our own clock does.
  if (!rejoin_socket_open_ && now >= give_up_s_) {
    transport_->close();
    if (entering_)
      entry_failed("the server could not be reached again in time", false);
    else
      give_up("the room's player time-to-live ran out before the server could be reached");
    return;
  }
  if (phase_ == Phase::Reconnecting && now >= next_try_s_) {
    // The phase changes before the socket is opened, so that `on_opened` sends the rejoin and a
    // failure in `on_closed` counts as a failed try. It also keeps later ticks from opening a
    // second socket meanwhile.
    phase_ = Phase::Rejoining;
    open_connection();
  }
  schedule_tick();
}

// The end of an outage that outlasted the slot. The caller has already closed the transport; the
// room is dropped before the listeners run, and they hear of the room's end before the disconnect.
void RemoteRoomService::give_up(std::string_view cause) {
  const std::string why(cause);
  phase_ = Phase::Idle;
  room_.reset();
  warn("room service: left the room: " + why + "; connect again when the network is back");
  notify([](RoomListener& l) { l.on_left_room(RoomExit::ServerGone); });
  notify([&](RoomListener& l) { l.on_disconnected(why); });
}

// --- identity ------------------------------------------------------------------

void RemoteRoomService::set_local_nickname(std::string_view nickname) {
  nickname_ = std::string(cut_utf8(nickname, max_nickname_bytes_));
  sync_local_entry();
  if (is_reconnecting()) {
    // There is no room connection to send on, so the change is only marked; `on_joined` sends the
    // nickname and all properties once we are back. In other phases without a ready socket the
    // coming hello carries them.
    identity_changed_ = true;
  } else if (socket_ready()) {
    send(encode_player(nickname_, {}));
  }
}

void RemoteRoomService::set_local_property(std::string_view key, RpcValue value) {
  // Only the changed key goes over the wire, while `props_` keeps the full set for hello and
  // rejoin. The value is copied here and moved below, so the two lines must keep their order.
  RoomProperties one;
  one.insert_or_assign(std::string(key), value);
  props_.insert_or_assign(std::string(key), std::move(value));
  sync_local_entry();
  if (is_reconnecting()) {
    identity_changed_ = true;
  } else if (socket_ready()) {
    send(encode_player(std::nullopt, one));
  }
}

RoomPlayer RemoteRoomService::local_player() const {
  RoomPlayer p;
  // Zero stands for not being in a room. Nickname and properties come from our own fields, so this
  // answer works before any connection.
  p.actor_number = room_ ? room_->actor : 0;
  p.nickname = nickname_;
  p.user_id = user_id_;
  p.properties = props_;
  p.is_local = true;
  p.is_master_client = is_master_client();
  return p;
}

void RemoteRoomService::sync_local_entry() {
  if (!room_) return;
  if (RoomPlayer* me = find_player(room_->actor)) {
    me->nickname = nickname_;
    me->properties = props_;
  }
}

// --- rooms -----------------------------------------------------------------------

bool RemoteRoomService::create_room(std::string_view name, const RoomOptions& options) {
  // Returning true means the outcome comes through the listener, here a posted busy failure.
  // False, as further down, means the request was not taken and no callback follows.
  if (op_ == Op::Queue) {
    warn("room service: cannot create room " + std::string(name) + ": waiting in the quick-match queue");
    post([](RoomListener& l) { l.on_create_room_failed(kBusyCode, "waiting in the quick-match queue"); });
    return true;
  }
  if (phase_ != Phase::Ready && phase_ != Phase::Leaving) {
    warn("room service: cannot create room " + std::string(name) +
         (phase_ == Phase::Idle || phase_ == Phase::Connecting ? ": not connected; connect first"
                                                               : ": already in or entering a room; leave first"));
    return false;
  }
  if (phase_ == Phase::Leaving) {  // the server takes the leave first; its answer is still due
    // The room goes out of sight now, but its `left_room` answer arrives while we are already
    // joining the next one. This flag lets `on_left_room` report the old room's end without
    // disturbing the new entry.
    leave_answer_pending_ = true;
    room_.reset();
  }
  phase_ = Phase::Joining;
  op_ = Op::Create;
  // A room that keeps no slot of a lost connection holds no place to ask back for.
  entry_token_ = options.player_ttl_ms > 0 ? RandomHex(kEntryTokenDigits).value_or("") : std::string();
  // Name, token and time-to-live are kept aside because `room_` stays empty until `joined`
  // arrives. If the connection drops before that, `on_closed` builds the provisional room from
  // them.
  entry_room_ = std::string(name);
  entry_ttl_ms_ = options.player_ttl_ms;
  send(encode_create(name, options, entry_token_));
  return true;
}

bool RemoteRoomService::join_room(std::string_view name) {
  if (op_ == Op::Queue) {
    warn("room service: cannot join room " + std::string(name) + ": waiting in the quick-match queue");
    post([](RoomListener& l) { l.on_join_room_failed(kBusyCode, "waiting in the quick-match queue"); });
    return true;
  }
  if (phase_ != Phase::Ready && phase_ != Phase::Leaving) {
    warn("room service: cannot join room " + std::string(name) +
         (phase_ == Phase::Idle || phase_ == Phase::Connecting ? ": not connected; connect first"
                                                               : ": already in or entering a room; leave first"));
    return false;
  }
  if (phase_ == Phase::Leaving) {
    // Works as in `create_room`: the leave was sent first, and its answer is matched up later by
    // this flag.
    leave_answer_pending_ = true;
    room_.reset();
  }
  phase_ = Phase::Joining;
  op_ = Op::Join;
  entry_token_ = RandomHex(kEntryTokenDigits).value_or("");  // none: the server makes one
  entry_room_ = std::string(name);
  entry_ttl_ms_ = kEntryResumeMs;  // the room's own is told only in `joined`
  send(encode_join(name, std::nullopt, entry_token_));
  return true;
}

bool RemoteRoomService::leave_room(bool become_inactive) {
  if (phase_ == Phase::InRoom) {
    // `room_` is kept until the server's `left_room`, so calls already on their way are still
    // taken by `on_call`. A create, join or queue request may follow at once without waiting for
    // that answer.
    phase_ = Phase::Leaving;
    send(encode_leave(become_inactive));
    return true;
  }
  if (is_reconnecting()) {
    // No connection to say it on: the server keeps the slot for its time-to-live,
    // which is what leaving inactive asks for. A fresh connection takes its place.
    transport_->close();
    room_.reset();
    phase_ = Phase::Connecting;
    // The exit is posted so that the listener hears it after this call has returned. The phase is
    // Connecting by then, so a successful hello on the new socket brings `on_connected`.
    post([](RoomListener& l) { l.on_left_room(RoomExit::Left); });
    open_connection();
    return true;
  }
  log_.debug("room service: leave ignored, not in a room");
  return false;
}

// Takes the same two starting phases as create and join: connected, or leaving a room whose answer
// is still due. The options are stored because `queue_again` and a reopened socket send the same
// request once more.
bool RemoteRoomService::join_queue(const RoomOptions& options) {
  if (phase_ != Phase::Ready && phase_ != Phase::Leaving) {
    warn(std::string("room service: cannot wait for a quick match: ") +
         (phase_ == Phase::Idle || phase_ == Phase::Connecting ? "not connected; connect first"
                                                               : "already queued, in or entering a room"));
    return false;
  }
  if (phase_ == Phase::Leaving) {
    leave_answer_pending_ = true;
    room_.reset();
  }
  phase_ = Phase::Queued;
  op_ = Op::Queue;
  queue_options_ = options;
  // Reset only for a new request by the game. `queue_again` leaves it alone, so the game hears
  // `on_queued` once however many pairings fail in between.
  queued_told_ = false;
  send(encode_queue(options));
  return true;
}

bool RemoteRoomService::leave_queue() {
  if (op_ != Op::Queue) {
    log_.debug("room service: leave_queue ignored, not queued");
    return false;
  }
  if (phase_ == Phase::Queued && !queue_socket_opening_) {
    send(encode_unqueue());
    // The phase turns Ready without waiting for the server, which may have paired us just before.
    // While this is set, a `joined` is answered with a leave, and an error for the unqueue is
    // taken as a sign of that crossing.
    unqueue_pending_ = true;
    phase_ = Phase::Ready;
    op_ = Op::None;
    log_.info("room service: left the quick-match queue");
    return true;
  }
  // On the way to the partner's node, or back to ours: that connection goes, and a
  // fresh one to the configured server takes its place (the partner waits again).
  back_to_lobby();
  return true;
}

// Drops whatever connection there is and starts as `connect_using_settings` does. The redirect and
// its address must go first, or the new socket would lead to the partner's node again.
void RemoteRoomService::back_to_lobby() {
  transport_->close();
  op_ = Op::None;
  queue_socket_opening_ = false;
  redirected_join_.reset();
  redirects_ = 0;
  node_address_.clear();
  phase_ = Phase::Connecting;
  hello_sent_ = false;
  open_connection();
}

// `op_` stays Queue throughout, so to the game the wait simply goes on. With the address cleared,
// the new socket goes to the configured server, and `queue_socket_opening_` makes `on_opened` send
// hello and the stored queue options.
void RemoteRoomService::queue_again(std::string_view why) {
  log_.info("room service: the pairing's room could not be entered (" + std::string(why) + "); queueing again");
  redirected_join_.reset();
  redirects_ = 0;
  node_address_.clear();
  phase_ = Phase::Queued;
  queue_socket_opening_ = true;
  open_connection();
}

std::vector<RoomPlayer> RemoteRoomService::players() const {
  return room_ ? room_->players : std::vector<RoomPlayer>{};
}

std::int32_t RemoteRoomService::player_count() const {
  return room_ ? static_cast<std::int32_t>(room_->players.size()) : 0;
}

void RemoteRoomService::set_room_open(bool open) {
  if (!room_ || !is_master_client()) {
    warn("room service: set_room_open ignored: only the master client of a room may");
    return;
  }
  // Our own copy changes at once, so the master reads back what it set. The server's room flags
  // message later overwrites it in `handle`. During an outage the message waits in `deferred`.
  room_->open = open;
  send_in_room(encode_set_room(open, std::nullopt));
}

void RemoteRoomService::set_room_visible(bool visible) {
  if (!room_ || !is_master_client()) {
    warn("room service: set_room_visible ignored: only the master client of a room may");
    return;
  }
  room_->visible = visible;
  send_in_room(encode_set_room(std::nullopt, visible));
}

void RemoteRoomService::load_level(std::string_view scene_name) {
  if (!room_ || !is_master_client()) {
    warn("room service: load_level " + std::string(scene_name) + " ignored: only the master client of a room may");
    return;
  }
  room_->level = std::string(scene_name);
  send_in_room(encode_load_level(scene_name));
  // The posted callback runs after this call has returned, when the caller's view may no longer be
  // valid, so it captures a copy. The master loads through this path whatever `sync_scene_` says.
  std::string scene(scene_name);
  post([scene](RoomListener& l) { l.on_level_load(scene); });
}

void RemoteRoomService::send_remote_call(std::string_view object_id, std::string_view method, RoomTarget target,
                                         RpcArgs args) {
  if (!room_ || (phase_ != Phase::InRoom && !is_reconnecting())) {
    log_.debug("room service: call " + std::string(object_id) + "." + std::string(method) + " dropped: not in a room");
    return;
  }
  // A call to the master by the master goes nowhere else (the server would drop it).
  const CallDelivery delivery = DeliveryOf(target, is_master_client());
  if (delivery.goes_out) {
    // Numbers are given in an outage too, so calls made meanwhile continue the same sequence.
    // Example: with 7 sent before the drop, the next call becomes 8, is only stored, and goes out
    // after the rejoin.
    const std::uint64_t seq = ++room_->out_seq;
    std::string text = encode_call(seq, target, object_id, method, args);
    if (phase_ == Phase::InRoom) send(text);
    // Kept until the server acks it, whether or not it was sent just now. This is the list
    // `on_joined` resends from, so it must stay in sequence order.
    room_->unacked.push_back({seq, std::move(text)});
  }
  // The sender's own copy runs at once, inside this call, and is not held back when the message
  // queue is off. The arguments can be moved here because the outgoing text has already been
  // encoded.
  if (delivery.runs_on_sender) {
    RemoteCall call;
    call.object_id = std::string(object_id);
    call.method = std::string(method);
    call.args = std::move(args);
    RpcSender me;
    me.actor_number = room_->actor;
    me.nickname = nickname_;
    me.user_id = user_id_;
    call.sender = std::move(me);
    notify([&](RoomListener& l) { l.on_remote_call(call); });
  }
}

// --- frames ----------------------------------------------------------------------

void RemoteRoomService::on_frame(std::string_view frame) {
  ServerFrame decoded = decode_server_frame(frame);
  for (const std::string& problem : decoded.problems)
    warn("room service: ignored a bad server message (" + problem + "); the server and client may differ in version");
  bool had_calls = false;
  for (ServerMessage& msg : decoded.messages) {
    if (std::holds_alternative<CallMsg>(msg)) had_calls = true;
    handle(msg);
  }
  // Looked at after the whole frame, so a batch of calls needs one ack at most. The room and phase
  // are checked again because a message or a listener may have ended the room meanwhile.
  if (!had_calls || !room_ || phase_ != Phase::InRoom || room_->in_seq <= room_->acked_in) return;
  // Many calls are acked at once, few after a delay. If `ack_every_calls` were 16, `in_seq` 20
  // with `acked_in` 4 would send now, while 19 would start the timer. A running timer is not
  // restarted, so the delay counts from the oldest unacked call.
  if (room_->in_seq - room_->acked_in >= config_.ack_every_calls) {
    send_ack();
  } else if (room_->ack_owed_since_s < 0) {
    room_->ack_owed_since_s = now_s_();
    schedule_tick();
  }
}

// Settles the owed ack before sending. It goes straight to the transport because `send` itself
// calls this when an ack does not fit beside a message. The caller must have checked that there is
// a room.
void RemoteRoomService::send_ack() {
  room_->acked_in = room_->in_seq;
  room_->ack_owed_since_s = -1;
  transport_->send(encode_ack(room_->in_seq));
}

void RemoteRoomService::handle(ServerMessage& msg) {
  if (auto* m = std::get_if<CallMsg>(&msg)) return on_call(*m);
  // An ack covers everything up to its number: with 5, 6, 7 and 8 stored, an ack of 7 leaves only
  // 8. Popping from the front is enough because the list is in sequence order.
  if (auto* m = std::get_if<AckMsg>(&msg)) {
    if (room_)
      while (!room_->unacked.empty() && room_->unacked.front().seq <= m->seq) room_->unacked.pop_front();
    return;
  }
  if (auto* m = std::get_if<WelcomeMsg>(&msg)) return on_welcome(*m);
  if (auto* m = std::get_if<JoinedMsg>(&msg)) return on_joined(*m);
  if (auto* m = std::get_if<RefusedMsg>(&msg)) return on_refused(*m);
  if (auto* m = std::get_if<EnteredMsg>(&msg)) return on_player_message(m->player, true);
  // A player back from an outage is reported with `on_player_entered`, the counterpart of the
  // `on_player_left` sent when that player went inactive.
  if (auto* m = std::get_if<ReturnedMsg>(&msg)) return on_player_message(m->player, true);
  if (auto* m = std::get_if<PlayerChangedMsg>(&msg)) return on_player_message(m->player, false);
  if (auto* m = std::get_if<LeftMsg>(&msg)) return on_left(*m);
  if (auto* m = std::get_if<LeftRoomMsg>(&msg)) return on_left_room(*m);
  if (auto* m = std::get_if<MasterMsg>(&msg)) return on_master(m->actor);
  if (auto* m = std::get_if<RedirectMsg>(&msg)) return on_redirect(*m);
  if (std::holds_alternative<QueuedMsg>(msg)) {
    if (phase_ != Phase::Queued) return log_.debug("room service: a queued after the queue was left");
    if (queued_told_) return;  // queued again after a failed pairing: the game still waits
    queued_told_ = true;
    log_.info("room service: waiting in the quick-match queue");
    notify([](RoomListener& l) { l.on_queued(); });
    return;
  }
  if (std::holds_alternative<UnqueuedMsg>(msg)) {
    unqueue_pending_ = false;
    return;
  }
  if (auto* m = std::get_if<RoomFlagsMsg>(&msg)) {
    if (room_) {
      room_->open = m->open;
      room_->visible = m->visible;
    }
    return;
  }
  if (auto* m = std::get_if<LevelMsg>(&msg)) {
    if (!room_ || phase_ != Phase::InRoom) return outside_room("room service: ignored a level outside a room");
    // Remembered even when scene sync is off, so that a later rejoin can compare levels and tell
    // whether it changed.
    room_->level = m->level;
    if (sync_scene_) {
      const std::string level = m->level;
      notify([&](RoomListener& l) { l.on_level_load(level); });
    }
    return;
  }
  if (auto* m = std::get_if<ErrorMsg>(&msg)) {
    if (m->ref == "unqueue" && unqueue_pending_) {  // paired just before it: the room is being left
      unqueue_pending_ = false;
      return log_.debug("room service: the unqueue came after the pairing");
    }
    warn("room service: the server refused '" + (m->ref.empty() ? std::string("?") : m->ref) + "': " + m->name + " (" +
         m->message + ")");
    if (m->ref == "hello") {  // without hello nothing else works: end this connection
      transport_->close();
      // Called by hand so that the current phase's handling of a lost connection runs and the
      // listeners hear the refusal as the cause.
      on_closed("the server refused hello: " + m->message);
    }
    return;
  }
}

void RemoteRoomService::on_welcome(const WelcomeMsg& m) {
  // From here on the server's id is ours: later hellos, `local_player` and the sender of local
  // calls all use it.
  user_id_ = m.user_id;
  if (m.max_nickname_bytes > 0) max_nickname_bytes_ = static_cast<std::size_t>(m.max_nickname_bytes);
  // Hello was cut to the limit known at that time. If the server's limit is smaller, the nickname
  // is cut again and sent, so that both sides hold the same one.
  if (nickname_.size() > max_nickname_bytes_) {
    nickname_ = std::string(cut_utf8(nickname_, max_nickname_bytes_));
    send(encode_player(nickname_, {}));
  }
  if (phase_ == Phase::Connecting) {
    phase_ = Phase::Ready;
    log_.info("room service: connected as " + user_id_);
    notify([](RoomListener& l) { l.on_connected(); });
  } else if (phase_ != Phase::Rejoining && phase_ != Phase::Queued && !(phase_ == Phase::Joining && redirected_join_)) {
    warn("room service: ignored an unexpected welcome");
  }
}

// Handles four cases in order: an entry whose answer was lost, a return after an outage, a pairing
// that crossed our unqueue, and a normal entry. The first must be tested before the second, whose
// condition it also meets.
void RemoteRoomService::on_joined(JoinedMsg& m) {
  if (phase_ == Phase::Rejoining && m.rejoin && entering_ && room_ && m.room == room_->name) {
    rejoin_socket_open_ = false;
    log_.info("room service: the server had seated us in room " + m.room + " before the connection was lost");
    take_room(m);
    return;
  }
  if (phase_ == Phase::Rejoining && m.rejoin && room_ && m.room == room_->name) {
    // Back in: rebuild the list, tell the game only what changed while away.
    const std::vector<RoomPlayer> before = room_->players;
    // Master and level are saved with the old player list before being overwritten; the
    // comparisons further down decide from them what the listeners hear.
    const std::int32_t master_before = room_->master;
    const std::optional<std::string> level_before = room_->level;
    room_->players.clear();
    for (const WirePlayer& p : m.players) room_->players.push_back(to_player(p));
    room_->actor = m.actor;
    room_->token = m.token;
    room_->master = m.master;
    room_->player_ttl_ms = m.player_ttl_ms;
    room_->open = m.open;
    room_->visible = m.visible;
    room_->level = m.level;
    // The players were converted while `room_` still held the old actor and master, so their role
    // flags are set again now that both are current.
    mark_roles();
    phase_ = Phase::InRoom;
    rejoin_socket_open_ = false;
    redirects_ = 0;
    log_.info("room service: rejoined room " + room_->name + " after a dropped connection");
    while (!room_->unacked.empty() && room_->unacked.front().seq <= m.ack) room_->unacked.pop_front();
    // What the server has not seen is sent again under its old numbers. Example: stored 4 to 7 and
    // an ack of 5 drops 4 and 5 and resends 6 and 7. Deferred room changes follow, then the
    // identity.
    for (const SentCall& c : room_->unacked) send(c.text);
    std::vector<std::string> deferred;
    deferred.swap(room_->deferred);
    for (std::string& d : deferred) send(std::move(d));
    if (identity_changed_) {
      identity_changed_ = false;
      // Everything is sent, since single changes were not recorded during the outage. The local
      // entry is then corrected because the list just received from the server may still show the
      // old values.
      send(encode_player(nickname_, props_));
      sync_local_entry();
    }
    std::vector<RoomPlayer> gone;
    std::vector<RoomPlayer> came;
    for (const RoomPlayer& old : before) {
      const RoomPlayer* now = find_player(old.actor_number);
      if (!now) {
        RoomPlayer p = old;
        // Missing from the new list means gone for good, so the copy is marked not inactive, as in
        // a final leave. A player who still has a slot but is now inactive is reported with the
        // flag set.
        p.is_inactive = false;
        gone.push_back(p);
      } else if (!old.is_inactive && now->is_inactive && !now->is_local) {
        gone.push_back(*now);
      } else if (old.is_inactive && !now->is_inactive && !now->is_local) {
        came.push_back(*now);
      }
    }
    for (const RoomPlayer& p : room_->players) {
      const bool known = std::any_of(before.begin(), before.end(),
                                     [&p](const RoomPlayer& o) { return o.actor_number == p.actor_number; });
      if (!known) came.push_back(p);
    }
    // Both lists hold copies and are complete before the first listener runs. A listener may leave
    // the room, which is why `room_` is tested again before the master and level reports.
    for (const RoomPlayer& p : gone) notify([&p](RoomListener& l) { l.on_player_left(p); });
    for (const RoomPlayer& p : came) notify([&p](RoomListener& l) { l.on_player_entered(p); });
    if (room_ && room_->master != master_before)
      if (const RoomPlayer* mp = find_player(room_->master)) {
        const RoomPlayer copy = *mp;
        notify([&copy](RoomListener& l) { l.on_master_client_switched(copy); });
      }
    if (room_ && sync_scene_ && room_->level && room_->level != level_before) {
      const std::string level = *room_->level;
      notify([&level](RoomListener& l) { l.on_level_load(level); });
    }
    return;
  }
  if (phase_ == Phase::Ready && unqueue_pending_ && !m.rejoin) {
    // The queue paired us as we left it: out of that room at once, for good.
    log_.info("room service: paired in room " + m.room + " after leaving the queue; leaving it");
    leave_unwanted_room_ = true;
    // The leave is final and `room_` is not filled, so the game hears nothing of this room.
    // `leave_unwanted_room_` makes `on_left_room` swallow the answer.
    send(encode_leave(false));
    return;
  }
  if ((phase_ != Phase::Joining && phase_ != Phase::Queued) || m.rejoin) {
    warn("room service: ignored an unexpected joined for room " + m.room);
    return;
  }
  take_room(m);
}

// Builds the room from scratch, for a first entry or one recovered after a lost connection. Roles
// can be marked only after `room_` is replaced, and our own entry is then overwritten with the
// current nickname and properties, which may have changed while we were joining.
void RemoteRoomService::take_room(const JoinedMsg& m) {
  RoomState room;
  room.name = m.room;
  room.actor = m.actor;
  room.token = m.token;
  room.master = m.master;
  for (const WirePlayer& p : m.players) room.players.push_back(to_player(p));
  room.player_ttl_ms = m.player_ttl_ms;
  room.open = m.open;
  room.visible = m.visible;
  room.level = m.level;
  room_ = std::move(room);
  entering_ = false;
  entry_token_.clear();
  mark_roles();
  sync_local_entry();
  phase_ = Phase::InRoom;
  op_ = Op::None;
  redirected_join_.reset();
  redirects_ = 0;
  log_.info("room service: in room " + m.room + " as actor " + std::to_string(m.actor));
  notify([](RoomListener& l) { l.on_joined_room(); });
  // The `on_joined_room` listener may already have left, so the room is tested again before its
  // level is handed out.
  if (room_ && sync_scene_ && room_->level) {
    const std::string level = *room_->level;
    notify([&level](RoomListener& l) { l.on_level_load(level); });
  }
}

// Ends the attempt to get back a slot whose `joined` never came. With `connected` true the server
// answered and the socket stays usable, so the phase is Ready and no disconnect is reported. The
// game gets the failure of the create or join it first asked for.
void RemoteRoomService::entry_failed(std::string_view cause, bool connected) {
  const std::string why(cause);
  const Op op = op_;
  entering_ = false;
  entry_token_.clear();
  room_.reset();
  op_ = Op::None;
  rejoin_socket_open_ = false;
  phase_ = connected ? Phase::Ready : Phase::Idle;
  warn("room service: did not get into room " + entry_room_ + ": " + why);
  if (op == Op::Create) notify([&](RoomListener& l) { l.on_create_room_failed(kConnectionLostCode, why); });
  if (op == Op::Join) notify([&](RoomListener& l) { l.on_join_room_failed(kConnectionLostCode, why); });
  if (!connected) notify([&](RoomListener& l) { l.on_disconnected(why); });
}

void RemoteRoomService::on_refused(const RefusedMsg& m) {
  const std::string line = "room service: room " + m.room + " refused: " + m.name + " (" + m.message + ")";
  // A refusal is accepted only if it fits the phase and operation under way; others are logged and
  // change nothing. The connection survives, so accepted ones normally end in Ready.
  if (m.of == RefusedMsg::Of::Rejoin) {
    if (phase_ != Phase::Rejoining) return warn("room service: ignored an unexpected rejoin_failed");
    if (entering_) return entry_failed("the server had not seated us (" + m.name + ")", true);
    phase_ = Phase::Ready;
    rejoin_socket_open_ = false;
    room_.reset();
    warn(line + "; the match is over");
    notify([](RoomListener& l) { l.on_left_room(RoomExit::SlotExpired); });
    return;
  }
  if (m.of == RefusedMsg::Of::Queue) {
    if (phase_ != Phase::Queued) return warn("room service: ignored an unexpected queue_failed");
    phase_ = Phase::Ready;
    op_ = Op::None;
    log_.info("room service: the quick-match queue refused: " + m.name + " (" + m.message + ")");
    const std::int32_t code = m.code;
    const std::string message = m.message;
    notify([&](RoomListener& l) { l.on_queue_failed(code, message); });
    return;
  }
  // The join of a pairing was our own step and not the game's request, so its refusal leads back
  // to the queue and is not reported as a failed join.
  if (m.of == RefusedMsg::Of::Join && phase_ == Phase::Joining && op_ == Op::Queue) return queue_again(m.name);
  const bool create = m.of == RefusedMsg::Of::Create;
  if (phase_ != Phase::Joining || op_ != (create ? Op::Create : Op::Join))
    return warn("room service: ignored an unexpected " + std::string(create ? "create_failed" : "join_failed"));
  phase_ = Phase::Ready;
  op_ = Op::None;
  redirected_join_.reset();
  redirects_ = 0;
  log_.info(line);
  const std::int32_t code = m.code;
  const std::string message = m.message;
  if (create)
    notify([&](RoomListener& l) { l.on_create_room_failed(code, message); });
  else
    notify([&](RoomListener& l) { l.on_join_room_failed(code, message); });
}

// Switching on hands over the held calls in the order they came. They are swapped out first
// because a listener may switch the queue off again, in which case the remaining ones go back into
// `held_calls_` in the same order.
void RemoteRoomService::set_message_queue_running(bool on) {
  queue_running_ = on;
  if (!on) return;
  std::vector<std::pair<std::string, RemoteCall>> held;
  held.swap(held_calls_);
  for (const auto& entry : held) {
    const std::string& room = entry.first;
    const RemoteCall& call = entry.second;
    if (!queue_running_) {  // a listener switched it off again: the rest waits on
      held_calls_.push_back(entry);
      continue;
    }
    // Calls are held with their room's name, so one from a room we have since left does not reach
    // the game in the next room.
    if (!room_ || room_->name != room) {
      log_.info("room service: dropped a held call " + call.object_id + "." + call.method + " of room " + room +
                ", which this device has left");
      continue;
    }
    notify([&call](RoomListener& l) { l.on_remote_call(call); });
  }
}

void RemoteRoomService::on_call(CallMsg& m) {
  // Calls still count while we are leaving, because the server may have sent them before it took
  // the leave.
  if (!room_ || (phase_ != Phase::InRoom && phase_ != Phase::Leaving)) {
    outside_room("room service: ignored a call " + m.obj + "." + m.method + " outside a room");
    return;
  }
  if (m.seq <= room_->in_seq) return;  // seen before a rejoin: exactly once
  if (m.seq != room_->in_seq + 1)
    warn("room service: call seq jumped from " + std::to_string(room_->in_seq) + " to " + std::to_string(m.seq));
  // Advances when the call is taken, even if it is then held, so acks and a later rejoin treat it
  // as received. A gap in the numbers is logged and the call is still delivered.
  room_->in_seq = m.seq;
  RemoteCall call;
  call.object_id = std::move(m.obj);
  call.method = std::move(m.method);
  call.args = std::move(m.args);
  // The sender is filled in from the player list. If that actor is not in it, the call is
  // delivered without one.
  if (const RoomPlayer* from = find_player(m.from)) {
    RpcSender sender;
    sender.actor_number = from->actor_number;
    sender.nickname = from->nickname;
    sender.user_id = from->user_id;
    call.sender = std::move(sender);
  }
  if (!queue_running_) {
    if (held_calls_.size() >= kMostHeldCalls) {
      warn("room service: " + std::to_string(held_calls_.size()) +
           " calls held while the message queue is off; handing them over");
      // The cap keeps memory bounded if the game leaves the queue off. The held calls are older,
      // so they are handed over before this one falls through to its own delivery.
      set_message_queue_running(true);
    } else {
      held_calls_.emplace_back(room_->name, std::move(call));
      return;
    }
  }
  notify([&call](RoomListener& l) { l.on_remote_call(call); });
}

void RemoteRoomService::on_player_message(const WirePlayer& wire, bool entered) {
  if (!room_ || phase_ != Phase::InRoom) return outside_room("room service: ignored a player message outside a room");
  RoomPlayer p = to_player(wire);
  // A known player, for example one returning from inactive, is replaced in place. A new one is
  // appended and the list sorted by actor number again. A change for an actor we do not know is
  // refused, since it does not say that the player entered.
  if (RoomPlayer* known = find_player(wire.actor)) {
    *known = p;
  } else if (entered) {
    room_->players.push_back(p);
    std::sort(room_->players.begin(), room_->players.end(),
              [](const RoomPlayer& a, const RoomPlayer& b) { return a.actor_number < b.actor_number; });
  } else {
    return warn("room service: ignored a change of unknown player " + std::to_string(wire.actor));
  }
  if (entered)
    notify([&p](RoomListener& l) { l.on_player_entered(p); });
  else
    notify([&p](RoomListener& l) { l.on_player_properties_changed(p); });
}

void RemoteRoomService::on_left(const LeftMsg& m) {
  if (!room_ || phase_ != Phase::InRoom) return outside_room("room service: ignored a left outside a room");
  auto it = std::find_if(room_->players.begin(), room_->players.end(),
                         [&m](const RoomPlayer& p) { return p.actor_number == m.actor; });
  if (it == room_->players.end())
    return warn("room service: ignored a left of unknown player " + std::to_string(m.actor));
  // Copied before the erase below, which would leave the iterator invalid. An inactive player
  // stays in the list and so still counts in `player_count`; only a final leave removes the entry.
  RoomPlayer p = *it;
  p.is_inactive = m.inactive;
  if (m.inactive)
    it->is_inactive = true;
  else
    room_->players.erase(it);
  notify([&p](RoomListener& l) { l.on_player_left(p); });
}

void RemoteRoomService::on_left_room(const LeftRoomMsg& m) {
  // One message can answer three things: the leave of a room we never wanted, a leave followed at
  // once by a new entry, or the current room. The first two must be sorted out first so that they
  // do not end the wrong room.
  if (leave_unwanted_room_ && phase_ != Phase::InRoom && phase_ != Phase::Leaving) {
    leave_unwanted_room_ = false;
    return;
  }
  if (leave_answer_pending_ && (phase_ == Phase::Joining || phase_ == Phase::Queued)) {
    leave_answer_pending_ = false;
    notify([](RoomListener& l) { l.on_left_room(RoomExit::Left); });
    return;
  }
  if (phase_ != Phase::Leaving && phase_ != Phase::InRoom) {
    warn("room service: ignored an unexpected left_room for " + m.room);
    return;
  }
  // We did not ask to leave if the phase is still InRoom, so this is a removal by the server. It
  // is worked out before the phase is overwritten.
  const RoomExit exit = phase_ == Phase::InRoom ? RoomExit::TakenOut : RoomExit::Left;
  if (exit == RoomExit::TakenOut)
    warn("room service: the server took us out of room " + m.room + " (" + m.reason + ")");
  phase_ = Phase::Ready;
  leave_answer_pending_ = false;
  room_.reset();
  notify([exit](RoomListener& l) { l.on_left_room(exit); });
}

void RemoteRoomService::on_master(std::int32_t actor) {
  if (!room_ || phase_ != Phase::InRoom) return outside_room("room service: ignored a master change outside a room");
  room_->master = actor;
  // Moves the master flag in the player list before listeners run, so the player they receive
  // already carries it.
  mark_roles();
  if (const RoomPlayer* p = find_player(actor)) {
    const RoomPlayer copy = *p;
    notify([&copy](RoomListener& l) { l.on_master_client_switched(copy); });
  }
}

void RemoteRoomService::on_redirect(const RedirectMsg& m) {
  // A code can move between nodes while we follow it (its node died); more hops than
  // that is a loop between misconfigured nodes.
  constexpr int kMaxRedirects = 3;
  // A join redirect answers the game's own join or a pairing in the queue. A rejoin redirect must
  // also name the room we are returning to.
  const bool join = m.op == RedirectMsg::Op::Join &&
                    ((phase_ == Phase::Joining && op_ == Op::Join) || (phase_ == Phase::Queued && op_ == Op::Queue));
  const bool rejoin = m.op == RedirectMsg::Op::Rejoin && phase_ == Phase::Rejoining && room_ && m.room == room_->name;
  if (!join && !rejoin) return warn("room service: ignored an unexpected redirect for room " + m.room);
  // Three hops are followed and the fourth ends the attempt. The count returns to zero once a room
  // is entered or a join is refused, so it covers one journey and not the whole session.
  if (++redirects_ > kMaxRedirects) {
    transport_->close();
    warn("room service: room " + m.room + " was redirected " + std::to_string(kMaxRedirects) +
         " times; the servers disagree about where it is");
    // Runs the loss handling of the current phase: a pairing already redirected queues again, a
    // rejoin waits for its next try, and a plain join fails.
    on_closed("too many redirects");
    return;
  }
  log_.info("room service: room " + m.room + " is on " + m.address + "; going there");
  node_address_ = m.address;
  if (join) {
    // The whole message is kept because `on_opened` needs its room and seat for the join on the
    // new node. `op_` is left as it was, which is how a pairing is later told from the game's own
    // join.
    redirected_join_ = m;
    phase_ = Phase::Joining;  // a pairing's redirect: the seated join it asks for
  }
  rejoin_socket_open_ = false;
  open_connection();
}

// --- helpers ---------------------------------------------------------------------

bool RemoteRoomService::socket_ready() const {
  // Before the socket opens nothing may go ahead of hello (the server refuses
  // it); the hello itself carries the nickname and properties of that moment.
  return phase_ == Phase::Ready || phase_ == Phase::Joining || phase_ == Phase::InRoom || phase_ == Phase::Leaving ||
         (phase_ == Phase::Queued && !queue_socket_opening_) || (phase_ == Phase::Connecting && hello_sent_);
}

void RemoteRoomService::send(std::string message) {
  // An ack owed rides in the same frame, ahead of the message (a batch).
  constexpr std::size_t kMostFrameBytes = 65536 - 64;
  // Applies only inside a room. During a rejoin hello must come first, so no ack may be put in
  // front of it.
  if (room_ && room_->ack_owed_since_s >= 0 && phase_ == Phase::InRoom && !message.empty()) {
    std::string ack = encode_ack(room_->in_seq);
    // The 3 bytes are two brackets and a comma: a 100-byte message with a 20-byte ack makes a
    // 123-byte frame. If that exceeds the limit, the ack goes ahead in a frame of its own.
    if (message.size() + ack.size() + 3 <= kMostFrameBytes) {
      room_->acked_in = room_->in_seq;
      room_->ack_owed_since_s = -1;
      std::string frame;
      frame.reserve(message.size() + ack.size() + 3);
      frame += '[';
      frame += ack;
      frame += ',';
      // A message that is already a batch is merged, not nested: `[a,b]` becomes `[ack,a,b]`. Its
      // opening bracket is skipped and its own closing one ends the frame.
      if (message.front() == '[')
        frame.append(message, 1, std::string::npos);
      else
        (frame += message) += ']';
      transport_->send(std::move(frame));
      return;
    }
    send_ack();
  }
  transport_->send(std::move(message));
}

// For room changes other than calls. In an outage they wait in `deferred` and are sent by
// `on_joined` after the rejoin; calls have their own list because they are numbered and acked.
void RemoteRoomService::send_in_room(std::string message) {
  if (is_reconnecting())
    room_->deferred.push_back(std::move(message));
  else
    send(std::move(message));
}

RoomPlayer RemoteRoomService::to_player(const WirePlayer& p) const {
  RoomPlayer out;
  out.actor_number = p.actor;
  out.nickname = p.nickname;
  out.user_id = p.user_id;
  out.properties = p.props;
  out.is_inactive = p.inactive;
  // The roles can be told only against a current room. Callers that replace the actor or master
  // afterwards must run `mark_roles`.
  if (room_) {
    out.is_local = p.actor == room_->actor;
    out.is_master_client = p.actor == room_->master;
  }
  return out;
}

// The pointer leads into the `players` vector, so adding, sorting or erasing entries, or dropping
// the room, makes it invalid. Callers therefore copy the player before they notify listeners, who
// may cause any of these.
RoomPlayer* RemoteRoomService::find_player(std::int32_t actor) {
  if (!room_) return nullptr;
  for (RoomPlayer& p : room_->players)
    if (p.actor_number == actor) return &p;
  return nullptr;
}

void RemoteRoomService::mark_roles() {
  if (!room_) return;
  for (RoomPlayer& p : room_->players) {
    p.is_local = p.actor_number == room_->actor;
    p.is_master_client = p.actor_number == room_->master;
  }
}

// Delivers at once, on the caller's stack, and is used for news from the server. Listeners may
// call back into the service, so members should be settled before it is called and tested again
// afterwards.
void RemoteRoomService::notify(const std::function<void(RoomListener&)>& deliver) {
  listeners_.notify([&deliver](RoomListener& l) { deliver(l); });
}

// Delivers later from the main-thread queue, for outcomes of the game's own calls. `deliver` must
// own what it captures, since it outlives the caller's scope, and it is skipped if the service is
// gone by then.
void RemoteRoomService::post(std::function<void(RoomListener&)> deliver) {
  std::weak_ptr<char> alive = alive_;
  queue_.post([this, alive, deliver = std::move(deliver)] {
    if (!alive.expired()) notify(deliver);
  });
}

void RemoteRoomService::warn(const std::string& line) { log_.warn(line); }

void RemoteRoomService::outside_room(const std::string& line) {
  // What the server sent of a room before it took our leave is expected news.
  if (phase_ == Phase::Leaving || leave_answer_pending_)
    log_.debug(line);
  else
    warn(line);
}

}  // namespace qv::remote
