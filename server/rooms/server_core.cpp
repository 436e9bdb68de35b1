// The room server's logic: messages in, routing, room rules, messages out.
#include "server/rooms/server_core.h"

#include "server/rooms/metrics_text.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "server/protocol/decode.h"
#include "server/protocol/json_writer.h"
#include "server/protocol/name_text.h"
#include "server/rooms/in_memory_directory.h"
#include "server/rooms/in_memory_match_queue.h"
#include "server/rooms/token_bucket.h"

namespace qv::server {

// The state kept for one connection, from `open` to `close_conn`. Outgoing messages are not sent
// one by one: they gather in `out`, `dirty` puts the connection on the flush list once, and
// `flush` sends them as a single frame. `room` and `actor` are set and cleared together; the
// player's lasting state is in the room's Slot, which can outlive this object. Answers that come
// later must look the connection up by id rather than hold a pointer to it.
struct ServerCore::Connection {
  ConnId id = 0;
  Sink sink;
  bool hello = false;
  std::string app_version;
  std::string user_id;
  std::string nickname;
  Properties props;
  TokenBucket bucket;
  TokenBucket creates;  ///< room creations of this connection
  std::string address;  ///< the client's address; empty: unknown
  std::int64_t last_seen_ms = 0;
  std::int64_t last_ping_ms = 0;
  Room* room = nullptr;
  std::int32_t actor = 0;
  bool pending_op = false;                    ///< a directory (or queue) answer is awaited
  std::optional<std::string> proposed_token;  ///< the rejoin token its pending join chose
  bool queued = false;                        ///< waiting in the quick-match queue
  std::string queue_room;                     ///< the hidden room it holds while it waits (or asks the queue)
  std::int64_t queued_since_ms = 0;
  RoomOptionsMsg queue_options;         ///< the options it queued with, for its room
  std::uint64_t acked_in_seq = 0;       ///< last `ack` sent to this client
  std::int64_t ack_owed_since_ms = -1;  ///< when the oldest call not yet acknowledged was accepted; -1: none
  std::string out = "[";                ///< pending messages, comma separated, after a '['
  std::size_t out_count = 0;
  bool dirty = false;
  bool closed = false;
};

namespace {

// Compares plain ASCII ranges, so the result does not depend on the locale, and limits the length
// to 32 bytes. The names made for hidden quick-match rooms ("q" and 24 hex digits, 25 characters)
// fit this rule too, so a player of such a room can later name it in a rejoin.
bool valid_room_name(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
  });
}

// Upper bound on the emptied call texts kept in `spare_` for reuse by `deliver`; beyond it, a
// dropped call's buffer is simply freed.
constexpr std::size_t kMaxSpareBuffers = 4096;
/// Calls from a client that make the server acknowledge at once, without other output.
constexpr std::uint64_t kAckEvery = 64;
/// An ack with nothing to ride on goes alone at the first tick this long after the
/// oldest call it covers: in a match the other player's next call nearly always comes
/// first and carries it, so acks cost no frame of their own.
constexpr std::int64_t kAckAloneAfterMs = 250;
/// A connection silent for this part of the idle timeout is pinged (and again after
/// as long): a client has three quarters of the timeout to answer.
constexpr std::int64_t kPingsPerIdleTimeout = 4;
/// Server-made user ids: "u" and this many random bytes in hex, so that no client
/// can name one before it is handed out, and no two nodes hand out the same.
constexpr std::size_t kUserIdRandomBytes = 12;
/// A kept call's bytes beyond its tail: `{"t":"call","seq":` and the longest seq.
constexpr std::size_t kCallHeadBytes = 18 + 20;
/// How often the table of creations per address drops addresses that have been quiet.
constexpr std::int64_t kAddressPruneMs = 60000;
/// A hidden quick-match room is "q" and this many random bytes in hex: no one can
/// name it to join it without the pairing.
constexpr std::size_t kQueueRoomRandomBytes = 12;
/// A quick match is for two.
constexpr std::int32_t kQueuePlayers = 2;

}  // namespace

// `directory_`, `queue_` and `random_` are plain pointers that are set here in every case: to the
// objects in the config, which this core does not own, or to in-memory and kernel ones that it
// does. The rest of the code therefore uses them without a null check.
ServerCore::ServerCore(CoreConfig config) : config_(std::move(config)) {
  random_ = config_.random ? config_.random : &kernel_random_;
  if (config_.directory) {
    directory_ = config_.directory;
  } else {
    own_directory_ = std::make_unique<InMemoryDirectory>();
    directory_ = own_directory_.get();
  }
  if (config_.queue) {
    queue_ = config_.queue;
  } else {
    own_queue_ = std::make_unique<InMemoryMatchQueue>();
    queue_ = own_queue_.get();
  }
}

ServerCore::~ServerCore() {
  // The services may answer later; they must not answer into a core that is gone.
  if (config_.services)
    for (auto& [id, c] : conns_)
      if (!c->closed) config_.services->closed(id);
}

// --- entry points ----------------------------------------------------------

void ServerCore::begin(std::int64_t now_ms) {
  ++depth_;
  now_ms_ = std::max(now_ms_, now_ms);
}

// Only the outermost `end` sends output and frees closed connections and removed rooms, so
// references held further up the stack stay valid until then. For example, a create answered at
// once by an in-memory directory runs at depth 2; its `end` drops the depth to 1 and returns, and
// the `end` of `receive` does the work.
void ServerCore::end() {
  if (--depth_ > 0) return;
  // The depth is raised again while flushing, so that an entry point called from a sink during
  // `flush` is a nested one: it neither starts a second flush nor empties the graveyards under the
  // loop.
  ++depth_;
  flush();
  --depth_;
  graveyard_conns_.clear();
  graveyard_rooms_.clear();
}

bool ServerCore::open(ConnId id, Sink sink, std::int64_t now_ms, std::string_view address) {
  begin(now_ms);
  // Id 0 is refused because 0 stands for "inactive" in `Slot::conn` and for "nobody waits" in
  // `Room::queue_host`. A refused connection is told through its own sink and is not entered in
  // `conns_`; it counts among the closes but not among the opened connections.
  if (conns_.size() >= config_.limits.max_connections || conns_.count(id) != 0 || id == 0) {
    if (sink.close) sink.close(close_code(CloseReason::ServerFull), close_name(CloseReason::ServerFull));
    ++metrics_.closes[std::string(close_name(CloseReason::ServerFull))];
    log(LogLevel::Warning, conn_name(id, address) + " refused: server_full");
    end();
    return false;
  }
  auto c = std::make_unique<Connection>();
  c->id = id;
  c->sink = std::move(sink);
  c->bucket = TokenBucket(config_.limits.max_msgs_per_s, config_.limits.msg_burst, now_ms);
  const double creates = config_.limits.creates_per_min_per_conn;
  // Tokens per second and burst both come from the per-minute limit. With a limit of 6 the bucket
  // refills at 0.1 per second and allows 6 creations in a row.
  c->creates = TokenBucket(creates / 60.0, creates, now_ms);
  c->address = std::string(address);
  c->last_seen_ms = now_ms;
  conns_.emplace(id, std::move(c));
  metrics_.connections = conns_.size();
  ++metrics_.connections_opened;
  log(LogLevel::Info, conn_name(id, address) + " open");
  end();
  return true;
}

// Handles one incoming frame: size check, decoding, rate limit, then the messages in order. The
// replies gather in the connections' buffers and leave at `end`, so a batch of messages is
// answered with one frame where possible. A frame for an unknown or closed connection is dropped
// without being counted.
void ServerCore::receive(ConnId id, std::string_view text, std::int64_t now_ms, FrameKind kind) {
  begin(now_ms);
  Connection* c = conn(id);
  if (!c) {
    end();
    return;
  }
  ++metrics_.frames_in;
  metrics_.bytes_in += text.size();
  c->last_seen_ms = now_ms_;
  if (text.size() > config_.limits.max_frame_bytes) {
    close_conn(*c, CloseReason::FrameTooLarge, true);
    end();
    return;
  }
  // Decoded calls point into `text`; the vector is reused between frames.
  std::vector<Decoded> decoded;
  // The member's buffer is swapped out for the time of this call and back at the end. This saves
  // an allocation per frame, and a nested call would find an empty vector instead of overwriting
  // the messages being handled here.
  decoded.swap(decoded_);
  if (kind == FrameKind::Binary) {
    decoded.clear();
    decoded.emplace_back(DecodeError{ErrorCode::BadJson, "a binary frame: messages are JSON in text frames", ""});
  } else {
    decode_into(text, decoded);
  }
  metrics_.messages_in += decoded.size();
  // A frame costs as many tokens as it holds messages, and at least one: a batch of 5 costs 5, an
  // empty batch costs 1. Batching therefore does not get round the message rate. When the tokens
  // do not suffice, none of the frame's messages is handled.
  if (!c->bucket.take(static_cast<double>(std::max<std::size_t>(1, decoded.size())), now_ms_)) {
    close_conn(*c, CloseReason::RateLimit, true);
  } else {
    for (Decoded& d : decoded) {
      // An earlier message of the same batch can close the connection, as a call that floods a
      // recipient does; what follows it must not be handled.
      if (c->closed) break;
      handle(*c, d);
    }
  }
  decoded.swap(decoded_);
  end();
}

// Notes a sign of life that carries no message, so that the idle timeout and the ping start over.
// It produces no output and closes nothing, which is why it needs no `begin` and `end`.
void ServerCore::alive(ConnId id, std::int64_t now_ms) {
  if (Connection* c = conn(id)) c->last_seen_ms = std::max(c->last_seen_ms, now_ms);
}

// For a connection that the transport reports as gone or wants to drop: the sink is neither
// written to nor closed here (`notify` is false). The player's slot is still handled by the room's
// rules, as with other closes.
void ServerCore::close(ConnId id, CloseReason reason, std::int64_t now_ms) {
  begin(now_ms);
  if (Connection* c = conn(id)) close_conn(*c, reason, false);
  end();
}

void ServerCore::close_all(CloseReason reason, std::int64_t now_ms) {
  begin(now_ms);
  // `close_conn` erases from `conns_`, so the connections are collected first and closed after the
  // loop. The pointers stay good because closed connections live in the graveyard until `end`.
  std::vector<Connection*> all;
  all.reserve(conns_.size());
  for (auto& [cid, c] : conns_) all.push_back(c.get());
  for (Connection* c : all) close_conn(*c, reason, true);
  end();
}

// The timer tick. The order is: close idle connections, ping quiet ones, free expired slots, send
// overdue acks, let the queue do its timed work, prune the address table. The loops that would
// change the table they walk collect their victims first and act afterwards.
void ServerCore::advance(std::int64_t now_ms) {
  begin(now_ms);
  std::vector<Connection*> idle;
  for (auto& [cid, c] : conns_)
    if (now_ms_ - c->last_seen_ms >= config_.limits.idle_timeout_ms) idle.push_back(c.get());
  for (Connection* c : idle) close_conn(*c, CloseReason::IdleTimeout, true);
  // With an idle timeout of 20000 ms this is 5000: a silent client is pinged after about 5, 10 and
  // 15 seconds and closed at 20. `last_ping_ms` is checked as well as `last_seen_ms`, otherwise
  // each tick after the first 5 seconds would ping again.
  const std::int64_t ping_after_ms = config_.limits.idle_timeout_ms / kPingsPerIdleTimeout;
  for (auto& [cid, c] : conns_) {
    if (!c->sink.ping || now_ms_ - c->last_seen_ms < ping_after_ms || now_ms_ - c->last_ping_ms < ping_after_ms)
      continue;
    c->last_ping_ms = now_ms_;
    c->sink.ping();
  }

  // Room names are kept instead of pointers, and looked up again below, because freeing the last
  // slot of a room takes that room out of `rooms_`.
  std::vector<std::pair<std::string, std::int32_t>> expired;
  for (auto& [name, room] : rooms_)
    for (const Slot& s : room->slots)
      if (!s.active() && s.expires_at_ms <= now_ms_) expired.emplace_back(name, s.actor);
  for (const auto& e : expired)
    if (Room* r = find_room(e.first)) free_slot(*r, e.second, "ttl");
  // Acknowledgements still owed go out now.
  std::vector<Connection*> full;
  for (auto& [cid, c] : conns_) {
    if (!c->room || c->closed) continue;
    const Slot* s = c->room->find(c->actor);
    // A lone ack needs three things: a call accepted but not yet acknowledged, a start time for
    // the debt, and that debt being old enough. A failed send is only noted here, since closing
    // the connection now would erase from the map under the loop.
    if (s && s->in_seq > c->acked_in_seq && c->ack_owed_since_ms >= 0 &&
        now_ms_ - c->ack_owed_since_ms >= kAckAloneAfterMs && !send_pending(*c, true))
      full.push_back(c.get());
  }
  for (Connection* c : full) close_conn(*c, CloseReason::SendQueueFull, true);
  queue_->advance(now_ms_);
  if (now_ms_ >= next_address_prune_ms_) {
    // A bucket untouched for a minute is full again: the address needs no entry.
    next_address_prune_ms_ = now_ms_ + kAddressPruneMs;
    for (auto it = creates_by_address_.begin(); it != creates_by_address_.end();)
      it = now_ms_ - it->second.last_ms >= kAddressPruneMs ? creates_by_address_.erase(it) : std::next(it);
  }
  end();
}

// The earliest time at which a connection times out, is due for a ping, or an inactive slot
// expires; the largest 64-bit value when there is none of these. The ping time uses the later of
// last sign of life and last ping, which matches the two conditions in `advance`.
std::int64_t ServerCore::next_deadline_ms() const {
  std::int64_t next = std::numeric_limits<std::int64_t>::max();
  const std::int64_t ping_after_ms = config_.limits.idle_timeout_ms / kPingsPerIdleTimeout;
  for (const auto& [cid, c] : conns_) {
    next = std::min(next, c->last_seen_ms + config_.limits.idle_timeout_ms);
    if (c->sink.ping) next = std::min(next, std::max(c->last_seen_ms, c->last_ping_ms) + ping_after_ms);
  }
  for (const auto& [name, room] : rooms_)
    for (const Slot& s : room->slots)
      if (!s.active()) next = std::min(next, s.expires_at_ms);
  return next;
}

const Room* ServerCore::room(std::string_view name) const {
  auto it = rooms_.find(std::string(name));
  return it == rooms_.end() ? nullptr : it->second.get();
}

// --- output ----------------------------------------------------------------

JsonWriter ServerCore::message(Connection& c) {
  if (c.out_count++ > 0) c.out += ',';
  if (!c.dirty) {
    c.dirty = true;
    dirty_.push_back(&c);
  }
  return JsonWriter(c.out);
}

// Sends what has gathered as one frame and returns false when the sink does not accept it; the
// caller then closes the connection. An ack for the player's accepted calls is added if something
// is going out anyway, if `ack_now` is set, or if 64 or more sequence numbers are unacknowledged.
bool ServerCore::send_pending(Connection& c, bool ack_now) {
  // Cleared before anything else, so that a message written after this point lists the connection
  // for flushing again.
  c.dirty = false;
  if (c.room) {
    // Acks ride along with other messages; alone they wait for a batch of calls or the tick.
    const Slot* s = c.room->find(c.actor);
    if (s && s->in_seq > c.acked_in_seq && (c.out_count > 0 || ack_now || s->in_seq - c.acked_in_seq >= kAckEvery)) {
      if (c.out_count++ > 0) c.out += ',';
      JsonWriter(c.out).begin_object().field("t", "ack").field("seq", s->in_seq).end_object();
      c.acked_in_seq = s->in_seq;
      c.ack_owed_since_ms = -1;
    }
  }
  if (c.out_count == 0) return true;
  std::string_view frame;
  // The buffer begins with '[' and separates messages with commas. A single message is sent as a
  // bare object by skipping that first byte; two or more get the closing ']' and go as an array.
  // Cutting the buffer back to one byte afterwards keeps the '[' and the allocated memory.
  if (c.out_count == 1) {
    frame = std::string_view(c.out).substr(1);
  } else {
    c.out += ']';
    frame = c.out;
  }
  ++metrics_.frames_out;
  metrics_.bytes_out += frame.size();
  const bool ok = c.sink.send ? c.sink.send(frame) : true;
  c.out.resize(1);
  c.out_count = 0;
  return ok;
}

// Closing a connection whose send failed tells the other players of its room, which makes more
// connections dirty. The outer loop runs until no output is left; the swap gives each round a list
// that new entries cannot disturb.
void ServerCore::flush() {
  while (!dirty_.empty()) {
    flush_batch_.clear();
    flush_batch_.swap(dirty_);
    for (Connection* c : flush_batch_) {
      // A connection can be closed, or have had its output sent, after it was put on the list:
      // `close_conn` and the lone acks in `advance` call `send_pending` directly.
      if (c->closed || !c->dirty) continue;
      if (!send_pending(*c)) close_conn(*c, CloseReason::SendQueueFull, true);
    }
  }
}

// `ref` names the type of the request that failed, so the client can match the error to it; the
// field is left out when empty.
void ServerCore::send_error(Connection& c, ErrorCode code, std::string_view text, std::string_view ref) {
  ++metrics_.errors_sent;
  JsonWriter w = message(c);
  w.begin_object()
      .field("t", "error")
      .field("code", static_cast<std::int32_t>(code))
      .field("name", error_name(code))
      .field("message", text);
  if (!ref.empty()) w.field("ref", ref);
  w.end_object();
}

// The refusal of a room operation. `type` is the message type itself, such as "join_failed", and
// takes the place of the general "error"; it does not count in `errors_sent`.
void ServerCore::send_failed(Connection& c, std::string_view type, std::string_view room, ErrorCode code,
                             std::string_view text) {
  message(c)
      .begin_object()
      .field("t", type)
      .field("room", room)
      .field("code", static_cast<std::int32_t>(code))
      .field("name", error_name(code))
      .field("message", text)
      .end_object();
  log(LogLevel::Info, conn_name(c.id, c.address) + " " + std::string(type) + " " + std::string(room) + ": " +
                          std::string(error_name(code)));
}

// The public view of a slot. The rejoin token is left out on purpose, as it is the proof for
// taking the slot over; `enter` writes it to its owner alone. Property values are JSON text
// checked earlier, so they are written raw, without being quoted again.
void ServerCore::write_player(JsonWriter& w, const Slot& s) const {
  w.begin_object()
      .field("actor", s.actor)
      .field("user_id", s.user_id)
      .field("nickname", s.nickname)
      .key("props")
      .begin_object();
  for (const auto& [k, v] : s.props) w.key(k).raw(v);
  w.end_object().field("inactive", !s.active()).end_object();
}

// Sends the slot's state to the active players of the room other than `except`. Inactive players
// get nothing and need nothing: `joined` gives them the full list when they come back.
void ServerCore::broadcast_player(Room& room, std::string_view type, const Slot& s, std::int32_t except) {
  for (Slot& to : room.slots) {
    if (!to.active() || to.actor == except) continue;
    if (Connection* c = conn(to.conn)) {
      JsonWriter w = message(*c);
      w.begin_object().field("t", type).key("player");
      write_player(w, s);
      w.end_object();
    }
  }
}

void ServerCore::broadcast_left(Room& room, std::int32_t actor, bool inactive, std::string_view reason) {
  for (Slot& to : room.slots) {
    if (!to.active() || to.actor == actor) continue;
    if (Connection* c = conn(to.conn))
      message(*c)
          .begin_object()
          .field("t", "left")
          .field("actor", actor)
          .field("inactive", inactive)
          .field("reason", reason)
          .end_object();
  }
}

void ServerCore::broadcast_master(Room& room) {
  log(LogLevel::Info, "room " + room.name + " master is now actor " + std::to_string(room.master));
  for (Slot& to : room.slots) {
    if (!to.active()) continue;
    if (Connection* c = conn(to.conn))
      message(*c).begin_object().field("t", "master").field("actor", room.master).end_object();
  }
}

// --- messages --------------------------------------------------------------

void ServerCore::handle(Connection& c, Decoded& msg) {
  // Errors from decoding arrive as ordinary elements, so one bad message in a batch does not stop
  // the others.
  if (auto* err = std::get_if<DecodeError>(&msg)) {
    // Before hello a message of any other type is answered no_hello, whatever is wrong with it.
    if (!c.hello && !err->ref.empty() && err->ref != "hello")
      return send_error(c, ErrorCode::NoHello, "send hello first", err->ref);
    send_error(c, err->code, err->message, err->ref);
    return;
  }
  // Until hello has been accepted the connection has no user id or app version, and the handlers
  // below rely on both.
  if (!c.hello && !std::holds_alternative<HelloMsg>(msg)) {
    send_error(c, ErrorCode::NoHello, "send hello first", "");
    return;
  }
  if (auto* m = std::get_if<CallMsg>(&msg)) return on_call(c, *m);
  if (auto* m = std::get_if<AckMsg>(&msg)) return on_ack(c, *m);
  if (auto* m = std::get_if<HelloMsg>(&msg)) return on_hello(c, *m);
  if (auto* m = std::get_if<PlayerMsg>(&msg)) return on_player(c, *m);
  if (auto* m = std::get_if<CreateMsg>(&msg)) return on_create(c, *m);
  if (auto* m = std::get_if<JoinMsg>(&msg)) return on_join(c, *m);
  if (auto* m = std::get_if<RejoinMsg>(&msg)) return on_rejoin(c, *m);
  if (auto* m = std::get_if<LeaveMsg>(&msg)) return on_leave(c, *m);
  if (auto* m = std::get_if<SetRoomMsg>(&msg)) return on_set_room(c, *m);
  if (auto* m = std::get_if<LoadLevelMsg>(&msg)) return on_load_level(c, *m);
  if (auto* m = std::get_if<QueueMsg>(&msg)) return on_queue(c, *m);
  if (std::holds_alternative<UnqueueMsg>(msg)) return on_unqueue(c);
  // What no branch above has taken is a request to the game services.
  on_service(c, msg);
}

void ServerCore::on_service(Connection& c, const Decoded& msg) {
  if (!config_.services) {
    // The ref lets a client match the refusal to its request.
    std::string_view ref = "sign_in";
    if (std::holds_alternative<ReportScoreMsg>(msg)) ref = "report_score";
    if (std::holds_alternative<LoadScoresMsg>(msg)) ref = "load_scores";
    if (std::holds_alternative<LoadUsersMsg>(msg)) ref = "load_users";
    send_error(c, ErrorCode::UnknownType, "this server keeps no game services", ref);
    return;
  }
  const ConnId id = c.id;
  // The callback holds the connection's id, not a reference, because the answer may come after the
  // connection is gone; it is then dropped. `begin` and `end` make a late answer an entry point of
  // its own, so that it is flushed, and a nested one when the answer comes at once.
  config_.services->handle(c.id, msg, now_ms_, [this, id](const std::function<void(JsonWriter&)>& write) {
    // At once (inside this receive) or later, when the store answered.
    begin(now_ms_);
    if (Connection* to = conn(id)) {
      JsonWriter w = message(*to);
      write(w);
    }
    end();
  });
}

// Applies a nickname and property changes as a whole or not at all: everything is checked on a
// copy, and on the first fault the error is sent and the connection stays as it was. Used by hello
// and by later player messages; in a room, the slot is updated too and the others are told.
bool ServerCore::apply_identity(Connection& c, const std::optional<std::string>& nickname,
                                const std::vector<PropertyChange>& props, std::string_view ref) {
  const Limits& lim = config_.limits;
  if (nickname && nickname->size() > lim.max_nickname_bytes) {
    send_error(
        c, ErrorCode::BadNickname,
        "nickname is " + std::to_string(nickname->size()) + " bytes; at most " + std::to_string(lim.max_nickname_bytes),
        ref);
    return false;
  }
  if (nickname && !safe_name(*nickname)) {
    send_error(c, ErrorCode::BadNickname, "nickname holds a control or bidirectional formatting character", ref);
    return false;
  }
  Properties merged = c.props;
  for (const PropertyChange& p : props) {
    // An empty value removes the property. Removing one that is not there does nothing.
    if (p.raw_value.empty()) {
      merged.erase(p.key);
      continue;
    }
    // Key and value count together. With a limit of 100 bytes, a key of 10 leaves 90 for the JSON
    // text of the value, its quotes included.
    if (p.key.size() + p.raw_value.size() > lim.max_property_bytes) {
      send_error(c, ErrorCode::PropertyTooLarge,
                 "property '" + p.key + "' is over " + std::to_string(lim.max_property_bytes) + " bytes", ref);
      return false;
    }
    merged[p.key] = p.raw_value;
  }
  // Counted after merging, so what matters is the resulting set: a player at the limit may remove
  // one property and add another in the same message, in either order.
  if (merged.size() > lim.max_properties) {
    send_error(c, ErrorCode::TooManyProperties, "at most " + std::to_string(lim.max_properties) + " properties", ref);
    return false;
  }
  if (nickname) c.nickname = *nickname;
  c.props = std::move(merged);
  if (c.room) {
    if (Slot* s = c.room->find(c.actor)) {
      s->nickname = c.nickname;
      s->props = c.props;
      broadcast_player(*c.room, "player", *s, s->actor);
    }
  }
  return true;
}

void ServerCore::on_hello(Connection& c, HelloMsg& m) {
  if (c.hello) return send_error(c, ErrorCode::AlreadyHello, "hello was already sent", "hello");
  // A refused identity leaves `hello` false, so the client may correct it and send hello again on
  // the same connection.
  if (!apply_identity(c, m.nickname, m.props, "hello")) return;
  c.hello = true;
  c.app_version = std::move(m.app_version);
  // A client may bring its own user id; otherwise it gets "u" and 24 hex digits. The id matters
  // later: a room does not take a second slot for the same user.
  c.user_id = m.user_id ? std::move(*m.user_id) : "u" + random_hex(*random_, kUserIdRandomBytes);
  const Limits& lim = config_.limits;
  message(c)
      .begin_object()
      .field("t", "welcome")
      .field("user_id", c.user_id)
      .field("protocol", std::int32_t{1})
      .key("limits")
      .begin_object()
      .field("max_frame_bytes", static_cast<std::uint64_t>(lim.max_frame_bytes))
      .field("max_msgs_per_s", static_cast<std::int64_t>(lim.max_msgs_per_s))
      .field("max_nickname_bytes", static_cast<std::uint64_t>(lim.max_nickname_bytes))
      .field("max_properties", static_cast<std::uint64_t>(lim.max_properties))
      .field("max_property_bytes", static_cast<std::uint64_t>(lim.max_property_bytes))
      .field("max_kept_calls", static_cast<std::uint64_t>(lim.max_kept_calls))
      .field("idle_timeout_s", lim.idle_timeout_ms / 1000)
      .end_object()
      .end_object();
  log(LogLevel::Info, conn_name(c.id, c.address) + " hello user " + c.user_id + " app " + c.app_version);
}

void ServerCore::on_player(Connection& c, PlayerMsg& m) { apply_identity(c, m.nickname, m.props, "player"); }

// First half of a create: the checks that need no directory, then the claim of the name.
// `finish_create` does the rest when the directory answers, which may be before `claim` returns or
// much later. Until then `pending_op` keeps this connection from starting another room operation.
void ServerCore::on_create(Connection& c, CreateMsg& m) {
  if (!may_ask_for_room(c, "create_failed", m.room)) return;
  if (m.options.max_players < 0 || m.options.player_ttl_ms < 0)
    return send_failed(c, "create_failed", m.room, ErrorCode::BadOptions, "options must not be negative");
  // Claims still awaiting an answer count as rooms. With a limit of 100, 98 rooms and 2 pending
  // claims, the next create is refused; without the pending ones, several creates in flight could
  // overshoot the limit together.
  if (rooms_.size() + pending_creates_ >= config_.limits.max_rooms)
    return send_failed(c, "create_failed", m.room, ErrorCode::TooManyRooms, "the server holds its maximum of rooms");
  // Asked after the other checks, because it spends tokens: a create refused for its options or
  // for lack of space costs the client nothing.
  if (const char* refused = ration_room(c)) {
    ++metrics_.creates_refused;
    return send_failed(c, "create_failed", m.room, ErrorCode::TooManyRequests, refused);
  }
  c.pending_op = true;
  ++pending_creates_;
  const ConnId id = c.id;
  // The callback keeps its own copy of the message and the connection's id, since both the decoded
  // message and the connection may be gone when it runs.
  directory_->claim(m.room, [this, id, m](RoomDirectory::Claim claim) { finish_create(id, m, claim); });
}

void ServerCore::finish_create(ConnId id, const CreateMsg& m, RoomDirectory::Claim claim) {
  begin(now_ms_);
  --pending_creates_;
  Connection* c = conn(id);
  if (!c) {
    // The client left while the directory answered. A name that was claimed must be given back, or
    // it would stay taken for a room that does not exist.
    if (claim == RoomDirectory::Claim::Claimed) directory_->release(m.room);
    end();
    return;
  }
  c->pending_op = false;
  if (claim == RoomDirectory::Claim::Unavailable) {
    send_failed(*c, "create_failed", m.room, ErrorCode::DirectoryUnavailable,
                "the room directory cannot be reached; try again shortly");
    end();
    return;
  }
  if (claim == RoomDirectory::Claim::Exists || rooms_.count(m.room) != 0) {
    send_failed(*c, "create_failed", m.room, ErrorCode::RoomExists, "a room of this name exists");
    end();
    return;
  }
  const Limits& lim = config_.limits;
  auto room = std::make_unique<Room>();
  room->name = m.room;
  room->app_version = c->app_version;
  // Zero asks for the server's maximum, and larger wishes are cut down to it. With a maximum of
  // 20: 0 gives 20, 50 gives 20, 4 gives 4.
  room->max_players = (m.options.max_players == 0 || m.options.max_players > lim.max_players)
                          ? lim.max_players
                          : static_cast<std::int32_t>(m.options.max_players);
  room->player_ttl_ms = std::min(m.options.player_ttl_ms, lim.max_player_ttl_ms);
  room->open = m.options.open;
  room->visible = m.options.visible;
  Slot slot;
  // Actor numbers count up from 1 and are not reused within a room. New slots are added at the
  // back, so the slots stay sorted by actor number, which the choice of the next master relies on.
  slot.actor = room->next_actor++;
  slot.user_id = c->user_id;
  slot.nickname = c->nickname;
  slot.props = c->props;
  slot.token = m.token ? *m.token : make_token();  // a new room: no other slot's token to meet
  slot.conn = c->id;
  room->master = slot.actor;
  room->slots.push_back(std::move(slot));
  // Taken before the pointer moves into the table. The Room itself stays where it is on the heap,
  // so the reference remains valid.
  Room& r = *room;
  rooms_.emplace(m.room, std::move(room));
  metrics_.rooms = rooms_.size();
  log(LogLevel::Info, "room " + r.name + " created by " + conn_name(c->id, c->address) + " (max " +
                          std::to_string(r.max_players) + ", ttl " + std::to_string(r.player_ttl_ms) + " ms)");
  enter(*c, r, r.slots.back(), false);
  end();
}

// Spends one creation from the connection's bucket and, if the address is known, one from the
// bucket that all connections of that address share. Returns null when the creation may go ahead,
// otherwise the text for the refusal. The connection's token is spent even when the address is
// then refused.
const char* ServerCore::ration_room(Connection& c) {
  // One client must not fill the room table: creations are rationed per connection and per address.
  if (!c.creates.take(1, now_ms_)) return "this connection creates rooms too often; try again in a minute";
  if (c.address.empty()) return nullptr;
  auto it = creates_by_address_.find(c.address);
  if (it == creates_by_address_.end()) {
    const double per_min = config_.limits.creates_per_min_per_address;
    it = creates_by_address_.emplace(c.address, AddressCreates{TokenBucket(per_min / 60.0, per_min, now_ms_), 0}).first;
  }
  // Set before the check, so refused attempts count as activity too and an address that keeps
  // trying is not pruned from the table.
  it->second.last_ms = now_ms_;
  if (!it->second.bucket.take(1, now_ms_)) return "this address creates rooms too often; try again in a minute";
  return nullptr;
}

// The checks shared by create, join and rejoin. On false the refusal named by `failed` has been
// sent and the caller just returns. `queued` is tested before `pending_op` because a player whose
// queue request is still being answered has both set, and the first gives the more useful message.
bool ServerCore::may_ask_for_room(Connection& c, std::string_view failed, const std::string& room) {
  if (c.room)
    send_failed(c, failed, room, ErrorCode::InRoom, "leave the current room first");
  else if (c.queued)
    send_failed(c, failed, room, ErrorCode::Busy, "waiting in the quick-match queue; unqueue first");
  else if (c.pending_op)
    send_failed(c, failed, room, ErrorCode::Busy, "a room operation is in progress");
  else if (!valid_room_name(room))
    send_failed(c, failed, room, ErrorCode::BadRoomName, "a room name is 1 to 32 of A-Z a-z 0-9 _ -");
  else
    return true;
  return false;
}

// Turns the directory's answer into a room on this node that the client's app version may enter,
// or sends the refusal and returns null. A directory that cannot be reached is reported as such
// even if the room is here; `finish_rejoin` changes the answer beforehand to get round that.
Room* ServerCore::room_to_enter(Connection& c, std::string_view failed, const std::string& name,
                                RoomDirectory::Lookup found) {
  Room* room = find_room(name);
  if (found == RoomDirectory::Lookup::Unavailable)
    send_failed(c, failed, name, ErrorCode::DirectoryUnavailable,
                "the room directory cannot be reached; try again shortly");
  else if (found == RoomDirectory::Lookup::Missing || !room)
    send_failed(c, failed, name, ErrorCode::NoSuchRoom, "no room of this name");
  else if (room->app_version != c.app_version)
    send_failed(c, failed, name, ErrorCode::VersionMismatch, "the room belongs to app version " + room->app_version);
  else
    return room;
  return nullptr;
}

void ServerCore::on_join(Connection& c, JoinMsg& m) {
  if (!may_ask_for_room(c, "join_failed", m.room)) return;
  c.pending_op = true;
  // Overwritten on each join, also with nothing, so that a token proposed for an earlier, failed
  // join is not used for this one.
  c.proposed_token = m.token;
  const ConnId id = c.id;
  std::string name = m.room;
  if (m.seat) {
    // Sent here by another node: the seat it reserved stands for the directory's answer.
    directory_->take_seat(*m.seat, m.room, c.user_id, [this, id, name](RoomDirectory::Seat seat) {
      // Only a valid seat passes `seated` as true, which is what opens a hidden quick-match room
      // in `finish_join`. An unreachable directory goes the same way but ends in a refusal there;
      // an invalid seat is answered below.
      if (seat != RoomDirectory::Seat::Invalid) {
        const bool valid = seat == RoomDirectory::Seat::Valid;
        return finish_join(id, name, {valid ? RoomDirectory::Lookup::Here : RoomDirectory::Lookup::Unavailable, {}},
                           valid);
      }
      begin(now_ms_);
      if (Connection* k = conn(id)) {
        k->pending_op = false;
        // No seat can make a room that is not here (a node without a directory, a room gone with its node).
        if (find_room(name))
          send_failed(*k, "join_failed", name, ErrorCode::BadSeat, "the reserved seat is unknown, used or expired");
        else
          send_failed(*k, "join_failed", name, ErrorCode::NoSuchRoom, "no room of this name");
      }
      end();
    });
    return;
  }
  directory_->locate(m.room, [this, id, name](const RoomDirectory::Location& found) { finish_join(id, name, found); });
}

// Tells the client to repeat the operation at another node; nothing of it stays behind here. A
// join carries the seat reserved for it, while a rejoin has none, because its token is already the
// proof the owning node asks for.
void ServerCore::redirect(Connection& c, std::string_view type, const std::string& room, const std::string& address,
                          const std::optional<std::string>& seat) {
  ++metrics_.redirects;
  JsonWriter w = message(c);
  w.begin_object().field("t", "redirect").field("room", room).field("op", type).field("address", address);
  if (seat) w.field("seat", *seat);
  w.end_object();
  log(LogLevel::Info, conn_name(c.id, c.address) + " " + std::string(type) + " " + room + ": redirected to " + address);
}

void ServerCore::finish_join(ConnId id, const std::string& name, const RoomDirectory::Location& found, bool seated) {
  begin(now_ms_);
  Connection* c = conn(id);
  if (!c) {
    end();
    return;
  }
  // A room held here wins over a directory that places it elsewhere; the client is sent on only
  // when this node does not have it. `pending_op` stays set until the seat is reserved, so the
  // client cannot start something else in between.
  if (found.where == RoomDirectory::Lookup::Elsewhere && !find_room(name)) {
    // The room lives on another node: reserve a seat there and send the client on.
    const std::string address = found.address;
    directory_->reserve_seat(name, c->user_id, [this, id, name, address](std::optional<std::string> seat) {
      begin(now_ms_);
      if (Connection* k = conn(id)) {
        k->pending_op = false;
        if (seat)
          redirect(*k, "join", name, address, seat);
        else
          send_failed(*k, "join_failed", name, ErrorCode::DirectoryUnavailable,
                      "the room directory cannot be reached; try again shortly");
      }
      end();
    });
    end();
    return;
  }
  c->pending_op = false;
  Room* room = room_to_enter(*c, "join_failed", name, found.where);
  auto refuse = [&](ErrorCode code, std::string_view text) { send_failed(*c, "join_failed", name, code, text); };
  // The waiting player is looked up by id on each use, since it may have disconnected since the
  // room was made.
  Connection* host = room && room->queue_host != 0 ? conn(room->queue_host) : nullptr;
  if (!room) {
    // room_to_enter has sent the refusal
  } else if (room->queue_host != 0) {
    // A hidden quick-match room takes only the partner the queue sent, with its seat;
    // one whose waiting player has gone is no room (the partner queues again).
    if (seated && host && host->queued && host->user_id != c->user_id)
      seat_pair(*room, *host, *c);
    else
      refuse(ErrorCode::NoSuchRoom, "no room of this name");
  } else if (!room->open) {
    refuse(ErrorCode::RoomClosed, "the room is closed");
  } else if (room->active_count() == 0) {
    // A newcomer cannot enter a room whose players are all away. They can still come back
    // themselves, as a rejoin does not pass through these checks.
    refuse(ErrorCode::NoActivePlayer, "no player in the room is active");
  } else if (room->slots.size() >= static_cast<std::size_t>(room->max_players)) {
    // Inactive slots count, so a player who dropped keeps the place until the slot expires. A room
    // for 2 with one active and one inactive player is full.
    refuse(ErrorCode::RoomFull, "the room is full");
  } else if (std::any_of(room->slots.begin(), room->slots.end(),
                         [c](const Slot& s) { return s.user_id == c->user_id; })) {
    refuse(ErrorCode::UserInRoom, "this user is already in the room");
  } else {
    Slot slot;
    slot.actor = room->next_actor++;
    slot.user_id = c->user_id;
    slot.nickname = c->nickname;
    slot.props = c->props;
    // The client's own token lets it rejoin when `joined` is lost on the way; one
    // that another slot holds already is not taken (the client then learns the
    // server's from `joined`).
    slot.token = c->proposed_token && !room->find_token(*c->proposed_token) ? *c->proposed_token : make_token();
    slot.conn = c->id;
    room->slots.push_back(std::move(slot));
    Slot& s = room->slots.back();
    // The newcomer gets `joined`, with itself in the player list, while the others get `entered`.
    // The reference `s` points into the vector of slots and is good only as long as no slot is
    // added or removed.
    enter(*c, *room, s, false);
    broadcast_player(*room, "entered", s, s.actor);
    settle_master(*room);
  }
  end();
}

// Takes a kept slot back by its token. The user id of the connection is not compared; whoever
// holds the token gets the slot, with its nickname, properties and kept calls.
void ServerCore::on_rejoin(Connection& c, RejoinMsg& m) {
  if (!may_ask_for_room(c, "rejoin_failed", m.room)) return;
  c.pending_op = true;
  const ConnId id = c.id;
  // A room held here needs no directory: the token is the proof, and a running match
  // goes on while the directory is away.
  if (find_room(m.room)) return finish_rejoin(id, m, RoomDirectory::Lookup::Here);
  directory_->locate(m.room, [this, id, m](const RoomDirectory::Location& found) {
    if (found.where != RoomDirectory::Lookup::Elsewhere) return finish_rejoin(id, m, found.where);
    begin(now_ms_);
    if (Connection* k = conn(id)) {
      k->pending_op = false;
      // The slot and its token live on the owning node: the client rejoins there.
      redirect(*k, "rejoin", m.room, found.address, std::nullopt);
    }
    end();
  });
}

void ServerCore::finish_rejoin(ConnId id, const RejoinMsg& m, RoomDirectory::Lookup found) {
  begin(now_ms_);
  Connection* c = conn(id);
  if (!c) {
    end();
    return;
  }
  // While the directory was answering, the room can have appeared or gone here, so `finish_rejoin`
  // looks it up afresh below instead of relying on what `on_rejoin` saw.
  c->pending_op = false;
  // A room held here needs no directory (the token is the proof).
  if (found == RoomDirectory::Lookup::Unavailable && find_room(m.room)) found = RoomDirectory::Lookup::Here;
  Room* room = room_to_enter(*c, "rejoin_failed", m.room, found);
  Slot* slot = room ? room->find_token(m.token) : nullptr;
  if (!room) {
    // room_to_enter has sent the refusal
  } else if (!slot) {
    send_failed(*c, "rejoin_failed", m.room, ErrorCode::BadToken, "no kept slot has this token");
  } else {
    const bool was_inactive = !slot->active();
    if (!was_inactive) {
      if (Connection* old = conn(slot->conn)) {
        // The old connection is taken out of the room before it is closed. Otherwise `close_conn`
        // would deactivate the slot that is being handed over, and the others would be told that
        // the player left. They see no change at all in this case.
        old->room = nullptr;
        old->actor = 0;
        message(*old)
            .begin_object()
            .field("t", "left_room")
            .field("room", room->name)
            .field("reason", "replaced")
            .end_object();
        close_conn(*old, CloseReason::Replaced, true);
      }
    }
    while (!slot->outbox.empty() && slot->outbox.front().seq <= m.ack) drop_kept_front(*slot);
    // Must come before the master is settled: the slot counts as active from here on, so a
    // returning player can be chosen, or remain, as master.
    slot->conn = c->id;
    c->nickname = slot->nickname;
    c->props = slot->props;
    // The master is settled first, so that `joined` names the one the room has now.
    const bool master_moved = room->settle_master();
    enter(*c, *room, *slot, true);
    if (was_inactive) broadcast_player(*room, "returned", *slot, slot->actor);
    if (master_moved) broadcast_master(*room);
  }
  end();
}

// Binds the connection to its slot and sends `joined`, the full state of the room. On a rejoin the
// kept calls follow in the same buffer, after `joined`, with the sequence numbers they had before,
// so the client can tell which ones it has seen already.
void ServerCore::enter(Connection& c, Room& room, Slot& slot, bool rejoin) {
  c.room = &room;
  c.actor = slot.actor;
  // `joined` carries `in_seq` in its `ack` field, so everything accepted so far counts as
  // acknowledged and no separate ack is owed.
  c.acked_in_seq = slot.in_seq;
  c.ack_owed_since_ms = -1;
  JsonWriter w = message(c);
  w.begin_object()
      .field("t", "joined")
      .field("room", room.name)
      .field("actor", slot.actor)
      .field("token", slot.token)
      .field("master", room.master)
      .key("players")
      .begin_array();
  for (const Slot& s : room.slots) write_player(w, s);
  w.end_array()
      .field("max_players", room.max_players)
      .field("player_ttl_ms", room.player_ttl_ms)
      .field("open", room.open)
      .field("visible", room.visible)
      .key("level");
  if (room.level)
    w.str(*room.level);
  else
    w.null();
  w.field("rejoin", rejoin).field("ack", slot.in_seq).field("seq", slot.out_seq).end_object();
  if (rejoin)
    for (KeptCall& k : slot.outbox) {
      message(c).raw(k.text);
      // The grace period for acknowledging starts over with the new connection; calls kept while
      // the player was away had 0 here.
      k.sent_ms = now_ms_;
    }
  log(LogLevel::Info, conn_name(c.id, c.address) + (rejoin ? " rejoined" : " joined") + " room " + room.name +
                          " as actor " + std::to_string(slot.actor));
}

void ServerCore::on_leave(Connection& c, const LeaveMsg& m) {
  if (!c.room) return send_error(c, ErrorCode::NotInRoom, "not in a room", "leave");
  Room& room = *c.room;
  const std::int32_t actor = c.actor;
  // Cleared first, so that `free_slot` sees that this player is out of the room already and does
  // not send a second `left_room`.
  c.room = nullptr;
  c.actor = 0;
  message(c).begin_object().field("t", "left_room").field("room", room.name).field("reason", "leave").end_object();
  if (m.inactive)
    deactivate(room, actor, "leave");
  else
    free_slot(room, actor, "leave");
}

// Keeps the slot for the room's time to live and tells the others that the player is inactive.
// With a time to live of 30000 ms, a player who drops at 100000 loses the slot at the first tick
// from 130000 on. A room without one frees the slot at once.
void ServerCore::deactivate(Room& room, std::int32_t actor, std::string_view reason) {
  Slot* s = room.find(actor);
  if (!s) return;
  if (room.player_ttl_ms <= 0) return free_slot(room, actor, reason);
  // From here on the slot is inactive, so calls for it are only kept, and `settle_master` may pass
  // the master role on.
  s->conn = 0;
  s->inactive_since_ms = now_ms_;
  s->expires_at_ms = now_ms_ + room.player_ttl_ms;
  log(LogLevel::Info,
      "room " + room.name + " actor " + std::to_string(actor) + " inactive (" + std::string(reason) + ")");
  broadcast_left(room, actor, true, reason);
  settle_master(room);
}

// Removes a slot for good, for a leaver, an expired slot or one over its kept calls. If its
// connection is still in the room, that connection is told and put outside, but stays open. The
// slot's memory goes with `erase`, so pointers to this and to later slots of the room are invalid
// afterwards.
void ServerCore::free_slot(Room& room, std::int32_t actor, std::string_view reason) {
  Slot* s = room.find(actor);
  if (!s) return;
  if (s->active()) {
    // A leaver has been told already and is out of the room (on_leave).
    Connection* c = conn(s->conn);
    if (c && c->room == &room) {
      c->room = nullptr;
      c->actor = 0;
      message(*c).begin_object().field("t", "left_room").field("room", room.name).field("reason", reason).end_object();
    }
  }
  // The slot's kept calls leave the server-wide totals before the slot is erased. Without this the
  // totals would creep up until calls were refused for a budget that is not really used.
  metrics_.kept_bytes -= s->outbox_bytes;
  metrics_.kept_calls -= s->outbox.size();
  for (KeptCall& k : s->outbox)
    if (spare_.size() < kMaxSpareBuffers) spare_.push_back(std::move(k.text));
  room.erase(actor);
  log(LogLevel::Info, "room " + room.name + " actor " + std::to_string(actor) + " left (" + std::string(reason) + ")");
  // The order matters to clients: they hear that the actor has left, then who the new master is.
  // The room is removed last, once its slots are settled.
  broadcast_left(room, actor, false, reason);
  settle_master(room);
  remove_room_if_empty(room);
}

void ServerCore::settle_master(Room& room) {
  if (room.settle_master()) broadcast_master(room);
}

// Does nothing while the room has slots. Otherwise the name is released in the directory and can
// be claimed again, and the room leaves the table.
void ServerCore::remove_room_if_empty(Room& room) {
  if (!room.slots.empty()) return;
  auto it = rooms_.find(room.name);
  if (it == rooms_.end()) return;
  log(LogLevel::Info, "room " + room.name + " removed");
  directory_->release(room.name);
  // Callers up the stack may still hold the room: it dies at the end of the entry point.
  graveyard_rooms_.push_back(std::move(it->second));
  rooms_.erase(it);
  metrics_.rooms = rooms_.size();
}

// Changes only the options present in the message, then sends both to the active players, the
// master included, so that everyone ends with the same values. `open` also affects the master
// rule: a closed room keeps an absent master for as long as its slot exists.
void ServerCore::on_set_room(Connection& c, const SetRoomMsg& m) {
  if (!c.room) return send_error(c, ErrorCode::NotInRoom, "not in a room", "set_room");
  Room& room = *c.room;
  if (room.master != c.actor) return send_error(c, ErrorCode::NotMaster, "only the master client may", "set_room");
  if (m.open) room.open = *m.open;
  if (m.visible) room.visible = *m.visible;
  for (Slot& to : room.slots) {
    if (!to.active()) continue;
    if (Connection* t = conn(to.conn))
      message(*t)
          .begin_object()
          .field("t", "room")
          .field("open", room.open)
          .field("visible", room.visible)
          .end_object();
  }
  settle_master(room);
}

void ServerCore::on_load_level(Connection& c, const LoadLevelMsg& m) {
  if (!c.room) return send_error(c, ErrorCode::NotInRoom, "not in a room", "load_level");
  Room& room = *c.room;
  if (room.master != c.actor) return send_error(c, ErrorCode::NotMaster, "only the master client may", "load_level");
  // Remembered so that players who join or rejoin later get it in `joined`. The sender is left out
  // below, since it knows the level it has just loaded.
  room.level = m.level;
  for (Slot& to : room.slots) {
    if (!to.active() || to.actor == c.actor) continue;
    if (Connection* t = conn(to.conn))
      message(*t).begin_object().field("t", "level").field("level", m.level).end_object();
  }
}

// Relays a call in four steps: drop duplicates, check that the recipients can keep it, make room
// in the server-wide budget, then accept and deliver. A sender refused in the middle steps has not
// had its call accepted, and no recipient has received it.
void ServerCore::on_call(Connection& c, const CallMsg& m) {
  if (!c.room) return send_error(c, ErrorCode::NotInRoom, "not in a room", "call");
  Room& room = *c.room;
  Slot* from = room.find(c.actor);
  if (!from) return;
  // Numbers must rise but need not be consecutive. With `in_seq` at 7, a re-sent 5, 6 or 7 is
  // dropped and 8 is accepted.
  if (m.seq <= from->in_seq) {
    ++metrics_.calls_duplicate;
    return;
  }
  // The part of the message that is the same for each recipient, built once; `deliver` puts the
  // head with the recipient's own sequence number in front. Object, method and arguments are
  // passed on as the raw JSON that came in, without being parsed again.
  tail_.clear();
  tail_ += ",\"from\":";
  append_int(tail_, c.actor);
  tail_ += ",\"obj\":";
  tail_ += m.raw_obj;
  tail_ += ",\"m\":";
  tail_ += m.raw_method;
  tail_ += ",\"args\":";
  tail_ += m.raw_args;
  tail_ += '}';
  const Limits& lim = config_.limits;
  const std::size_t size = kCallHeadBytes + tail_.size();
  // The sender does not get its own call back. A master who calls the master therefore has no
  // recipient, and the call is still accepted and acknowledged.
  auto is_recipient = [&](const Slot& to) {
    return to.actor != c.actor && (m.to != Target::Master || to.actor == room.master);
  };
  // A call that would overrun a recipient's kept calls is the fault of whoever is behind:
  // a recipient that acknowledges in time keeps its seat and the flooding sender goes,
  // unacknowledged (it re-sends the call after a rejoin). An inactive recipient cannot
  // acknowledge, so its kept calls never cost it the slot either.
  std::vector<std::int32_t> lagging;
  bool flood = false;
  std::size_t recipients = 0;
  for (const Slot& to : room.slots) {
    if (!is_recipient(to)) continue;
    ++recipients;
    // Either limit is enough to stop a call: the number of kept calls or their bytes. `size`
    // allows 20 digits for the sequence number, so the real text is not larger than what is
    // checked here.
    if (to.outbox.size() < lim.max_kept_calls && to.outbox_bytes + size <= lim.max_kept_bytes) continue;
    if (to.active() && behind_on_acks(to))
      lagging.push_back(to.actor);
    else
      flood = true;
  }
  // One recipient that is full without being at fault is enough to close the sender. This comes
  // before any lagging slot is freed, so nobody loses a place for a call that is refused.
  if (flood) {
    ++metrics_.calls_refused;
    log(LogLevel::Warning, conn_name(c.id, c.address) + " calls faster than room " + room.name + " takes them");
    return close_conn(c, CloseReason::CallFlood, true);
  }
  for (std::int32_t actor : lagging) {
    Slot* s = room.find(actor);
    if (!s) continue;
    Connection* slow = conn(s->conn);
    // The connection was looked up before this, as the slot is gone afterwards. Freeing first also
    // takes the connection out of the room, so `close_conn` does not try to keep the slot as
    // inactive.
    free_slot(room, actor, "kept_calls");
    if (slow) close_conn(*slow, CloseReason::AckOverflow, true);
    --recipients;
  }
  // The server-wide budget: abandoned slots give way first, then the sender is refused.
  const std::size_t need = size * recipients;
  if (metrics_.kept_bytes + need > lim.max_total_kept_bytes && !shed_abandoned(need)) {
    ++metrics_.calls_refused;
    log(LogLevel::Warning, conn_name(c.id, c.address) + " refused: the server's kept calls are at their budget");
    return close_conn(c, CloseReason::ServerFull, true);
  }
  // Looked up again because the steps above may have erased slots, which moves the later ones
  // within the vector and leaves the earlier pointer wrong.
  from = room.find(c.actor);
  if (!from) return;
  // The point where the call counts as accepted. It comes after the refusals, so a sender closed
  // above can send the same number again after a rejoin and is not taken for a duplicate.
  from->in_seq = m.seq;
  if (c.ack_owed_since_ms < 0) c.ack_owed_since_ms = now_ms_;
  ++metrics_.calls_received;
  if (!c.dirty) {  // the ack goes out with this connection's next frame
    c.dirty = true;
    dirty_.push_back(&c);
  }
  for (Slot& to : room.slots)
    if (is_recipient(to)) deliver(to, tail_);
}

// Looks at the oldest kept call alone, as acks cover everything up to their number. A call not yet
// handed to a connection has `sent_ms` 0 and does not count against the player; with a grace of
// 5000 ms, one sent at 1000 makes the player late from 6000 on.
bool ServerCore::behind_on_acks(const Slot& s) const {
  return !s.outbox.empty() && s.outbox.front().sent_ms != 0 &&
         now_ms_ - s.outbox.front().sent_ms >= config_.limits.ack_grace_ms;
}

// Frees inactive slots that hold kept calls, longest absent first, until `need` more bytes fit.
// With a budget of 1000, 950 in use and 100 needed, slots of 30 and 40 bytes both go: 920 + 100 is
// still too much, 880 + 100 fits. Returns false if even freeing them all is not enough.
bool ServerCore::shed_abandoned(std::size_t need) {
  struct Abandoned {
    std::int64_t since_ms;
    Room* room;
    std::int32_t actor;
  };
  std::vector<Abandoned> abandoned;
  for (auto& [name, r] : rooms_)
    for (const Slot& s : r->slots)
      if (!s.active() && s.outbox_bytes > 0) abandoned.push_back({s.inactive_since_ms, r.get(), s.actor});
  // Sorted into a list of its own first, because freeing slots changes both the rooms and the
  // table of rooms.
  std::sort(abandoned.begin(), abandoned.end(),
            [](const Abandoned& a, const Abandoned& b) { return a.since_ms < b.since_ms; });
  const std::size_t budget = config_.limits.max_total_kept_bytes;
  for (const Abandoned& a : abandoned) {
    if (metrics_.kept_bytes + need <= budget) break;
    if (!a.room->find(a.actor)) continue;
    ++metrics_.slots_shed;
    // Freeing the last slot removes the room; the room object lives to the end of the entry point.
    free_slot(*a.room, a.actor, "kept_calls");
  }
  return metrics_.kept_bytes + need <= budget;
}

// Numbers the call for this recipient, sends it if the player is connected, and keeps the text
// until it is acknowledged. A player whose `out_seq` is 6 gets it as number 7, whatever number the
// sender used, so each player sees one rising sequence across all senders.
void ServerCore::deliver(Slot& to, std::string_view tail) {
  std::string text;
  if (!spare_.empty()) {
    text = std::move(spare_.back());
    spare_.pop_back();
    text.clear();
  }
  text += "{\"t\":\"call\",\"seq\":";
  append_int(text, static_cast<std::int64_t>(to.out_seq + 1));
  text += tail;
  ++to.out_seq;
  ++metrics_.calls_relayed;
  std::int64_t sent_ms = 0;
  if (to.active())
    if (Connection* t = conn(to.conn)) {
      message(*t).raw(text);
      sent_ms = now_ms_;
    }
  // Counted from the text as built, so that `drop_kept_front` and `free_slot` later subtract
  // exactly what was added here.
  to.outbox_bytes += text.size();
  metrics_.kept_bytes += text.size();
  ++metrics_.kept_calls;
  to.outbox.push_back({to.out_seq, std::move(text), sent_ms});
}

// Forgets the oldest kept call; the outbox must not be empty. The size is read before the text is
// moved to the spare buffers, as a moved-from string no longer tells it.
void ServerCore::drop_kept_front(Slot& s) {
  const std::size_t bytes = s.outbox.front().text.size();
  s.outbox_bytes -= bytes;
  metrics_.kept_bytes -= bytes;
  --metrics_.kept_calls;
  if (spare_.size() < kMaxSpareBuffers) spare_.push_back(std::move(s.outbox.front().text));
  s.outbox.pop_front();
}

// An ack covers every call up to its number: with 4 to 9 kept, an ack of 7 leaves 8 and 9. An old
// or repeated one finds nothing to drop. An ack that arrives after the player left the room is
// ignored without an error, as it may have crossed with the leave.
void ServerCore::on_ack(Connection& c, const AckMsg& m) {
  if (!c.room) return;
  Slot* s = c.room->find(c.actor);
  if (!s) return;
  while (!s->outbox.empty() && s->outbox.front().seq <= m.seq) drop_kept_front(*s);
}

// --- the quick-match queue --------------------------------------------------

void ServerCore::send_queue_failed(Connection& c, ErrorCode code, std::string_view text) {
  message(c)
      .begin_object()
      .field("t", "queue_failed")
      .field("code", static_cast<std::int32_t>(code))
      .field("name", error_name(code))
      .field("message", text)
      .end_object();
  log(LogLevel::Info, conn_name(c.id, c.address) + " queue: " + std::string(error_name(code)));
}

void ServerCore::on_queue(Connection& c, const QueueMsg& m) {
  if (c.queued) return send_queue_failed(c, ErrorCode::AlreadyQueued, "already waiting in the queue");
  if (c.room) return send_queue_failed(c, ErrorCode::InRoom, "leave the current room first");
  if (c.pending_op) return send_queue_failed(c, ErrorCode::Busy, "a room operation is in progress");
  if (m.options.max_players < 0 || m.options.player_ttl_ms < 0)
    return send_queue_failed(c, ErrorCode::BadOptions, "options must not be negative");
  if (rooms_.size() + pending_creates_ >= config_.limits.max_rooms)
    return send_queue_failed(c, ErrorCode::TooManyRooms, "the server holds its maximum of rooms");
  // Each wait makes a hidden room (and, with several nodes, an entry in Redis): rationed as creates are.
  if (const char* refused = ration_room(c)) {
    ++metrics_.creates_refused;
    return send_queue_failed(c, ErrorCode::TooManyRequests, refused);
  }
  // Set before the queue is asked, because the queue may answer within `seek_partner`, and
  // `finish_queue` treats a player who is not `queued` as one who has left.
  c.queued = true;
  c.queued_since_ms = now_ms_;
  c.queue_options = m.options;
  ++metrics_.queue_waiting;
  log(LogLevel::Info, conn_name(c.id, c.address) + " queued");
  seek_partner(c);
}

// Makes a hidden room for the player and asks the queue to pair or to keep it waiting. Also called
// again from `finish_queue` when a partner turned out to be gone; that costs no further creation
// token, and the waiting time goes on from the first request.
void ServerCore::seek_partner(Connection& c) {
  // The hidden room exists before the queue hears of it, so that a partner sent here
  // from another node finds it at once.
  auto room = std::make_unique<Room>();
  room->name = "q" + random_hex(*random_, kQueueRoomRandomBytes);
  room->app_version = c.app_version;
  room->max_players = kQueuePlayers;
  room->player_ttl_ms = std::min(c.queue_options.player_ttl_ms, config_.limits.max_player_ttl_ms);
  // Closed for the whole life of the room. Together with `queue_host` this keeps ordinary joins
  // out, and once the match runs it makes the room keep its master while that player's slot
  // exists.
  room->open = false;
  room->visible = false;
  room->queue_host = c.id;
  const std::string name = room->name;
  rooms_.emplace(name, std::move(room));
  metrics_.rooms = rooms_.size();
  c.queue_room = name;
  c.pending_op = true;
  const ConnId id = c.id;
  queue_->pair_or_wait({name, c.user_id, c.app_version},
                       [this, id, name](MatchQueue::Outcome outcome, MatchQueue::Partner partner) {
                         finish_queue(id, name, outcome, std::move(partner));
                       });
}

// Acts on the queue's answer for the hidden room `mine`. By now the player may have left, so its
// present state decides first. Otherwise there are four ways on: the queue failed, the player
// waits, the partner is on another node, or the partner is here.
void ServerCore::finish_queue(ConnId id, const std::string& mine, MatchQueue::Outcome outcome,
                              MatchQueue::Partner partner) {
  using Outcome = MatchQueue::Outcome;
  begin(now_ms_);
  Connection* c = conn(id);
  // The name ties the answer to the request it belongs to; a connection that holds another room,
  // or none, is left alone.
  if (c && c->queue_room == mine) c->pending_op = false;
  Room* own = find_room(mine);
  const bool still_waiting = c && c->queued && c->queue_room == mine;
  // Removes this player's own hidden room, unless players already sit in it, and forgets its name.
  // Needed whenever the player is not the one who waits, since a room without slots is not removed
  // by itself.
  auto drop_own = [&] {
    if (own && own->slots.empty()) {
      own->queue_host = 0;
      remove_room_if_empty(*own);
    }
    own = nullptr;
    if (c && c->queue_room == mine) c->queue_room.clear();
  };
  if (!still_waiting) {
    // The player left the queue (or dropped) while the queue answered: undo its step.
    if (outcome == Outcome::Waiting) queue_->withdraw(mine);
    // The partner was already taken out of the queue for a player who is no longer there, so it
    // goes back and can be matched with someone else.
    if (outcome == Outcome::Paired) queue_->give_back(partner);
    drop_own();
  } else if (outcome == Outcome::Unavailable) {
    // Run before `end_wait`, which then finds no room name and leaves the queue alone: no entry
    // was added that would have to be withdrawn.
    drop_own();
    end_wait(*c, false);
    send_queue_failed(*c, ErrorCode::DirectoryUnavailable, "the queue cannot be reached; try again shortly");
  } else if (outcome == Outcome::Waiting) {
    message(*c).begin_object().field("t", "queued").end_object();
    // Registered like any room, so that a rejoin through another node finds it once it runs.
    directory_->claim(mine, [this, mine](RoomDirectory::Claim claim) {
      // A failed claim does not end the wait; pairing works through the queue, and the room is
      // still found on this node.
      if (claim != RoomDirectory::Claim::Claimed)
        return log(LogLevel::Warning, "queue room " + mine + " not registered in the directory");
      if (!find_room(mine)) directory_->release(mine);  // gone while the directory answered
    });
  } else if (!partner.address.empty()) {
    // The partner waits on another node: this player goes there with the seat reserved for it.
    drop_own();
    end_wait(*c, true);
    redirect(*c, "join", partner.room, partner.address, partner.seat);
  } else {
    drop_own();
    Room* room = find_room(partner.room);
    Connection* host = room && room->queue_host != 0 ? conn(room->queue_host) : nullptr;
    // The entry is trusted only if its room is still here and its player is still waiting. The
    // room alone would not show that.
    if (host && host->queued && host != c) {
      seat_pair(*room, *host, *c);
    } else {
      // The entry outlived its player: it is gone for good, and this player looks again.
      queue_->withdraw(partner.room);
      seek_partner(*c);
    }
  }
  end();
}

// Turns the hidden room into a normal one with two players. Called for a pair on the same node by
// `finish_queue`, and by `finish_join` for a guest sent from another node, who is not in this
// node's queue.
void ServerCore::seat_pair(Room& room, Connection& host, Connection& guest) {
  // From here on the room is an ordinary one: `finish_join` no longer treats it as hidden, and
  // ending the host's wait must not remove it. That is also why the host's `queue_room` is cleared
  // before `end_wait`.
  room.queue_host = 0;
  queue_->withdraw(room.name);
  host.queue_room.clear();
  end_wait(host, true);
  if (guest.queued) end_wait(guest, true);
  ++metrics_.pairings;
  log(LogLevel::Info, "room " + room.name + " pairs " + conn_name(host.id, host.address) + " and " +
                          conn_name(guest.id, guest.address));
  // Adds a slot and returns a reference into the vector, which the next call may invalidate. The
  // host's slot is therefore entered before the guest's is added; the host gets actor 1, the guest
  // 2.
  auto seat = [&](Connection& c) -> Slot& {
    Slot slot;
    slot.actor = room.next_actor++;
    slot.user_id = c.user_id;
    slot.nickname = c.nickname;
    slot.props = c.props;
    slot.token = make_token();
    slot.conn = c.id;
    room.slots.push_back(std::move(slot));
    return room.slots.back();
  };
  // The master gets `joined` alone, then `entered` for its partner, as in a friends' room.
  room.master = seat(host).actor;
  enter(host, room, room.slots.back(), false);
  Slot& s = seat(guest);
  enter(guest, room, s, false);
  broadcast_player(room, "entered", s, s.actor);
}

// Ends a wait, and does nothing for a player who is not waiting. A paired player only has the
// waiting time added to the totals, as its entry and room are handled by the caller; one who left
// or dropped has them removed here.
void ServerCore::end_wait(Connection& c, bool paired) {
  if (!c.queued) return;
  c.queued = false;
  --metrics_.queue_waiting;
  if (paired) {
    ++metrics_.queue_waits;
    metrics_.queue_wait_ms += static_cast<std::uint64_t>(std::max<std::int64_t>(0, now_ms_ - c.queued_since_ms));
    return;
  }
  // Left or dropped: its entry and its hidden room go (unless the queue is still answering,
  // which then undoes its own step).
  if (c.pending_op || c.queue_room.empty()) return;
  queue_->withdraw(c.queue_room);
  if (Room* own = find_room(c.queue_room); own && own->slots.empty()) {
    own->queue_host = 0;
    remove_room_if_empty(*own);
  }
  c.queue_room.clear();
}

void ServerCore::on_unqueue(Connection& c) {
  if (!c.queued) return send_error(c, ErrorCode::NotQueued, "not waiting in the queue", "unqueue");
  end_wait(c, false);
  message(c).begin_object().field("t", "unqueued").end_object();
  log(LogLevel::Info, conn_name(c.id, c.address) + " unqueued");
}

// --- closing ---------------------------------------------------------------

void ServerCore::close_conn(Connection& c, CloseReason reason, bool notify) {
  if (c.closed) return;
  if (c.room) {
    Room& room = *c.room;
    const std::int32_t actor = c.actor;
    // Out of the room before `deactivate`, so that if the slot is freed at once the closing client
    // is not sent a `left_room`, and no ack is added to its last frame.
    c.room = nullptr;
    c.actor = 0;
    deactivate(room, actor, "disconnect");
  }
  if (c.queued) end_wait(c, false);
  c.closed = true;
  if (config_.services) config_.services->closed(c.id);
  if (notify) {
    // Sends what is still in the buffer, such as the reason for leaving the room, because `flush`
    // skips closed connections. Whether it succeeds no longer matters.
    send_pending(c);
    if (c.sink.close) c.sink.close(close_code(reason), close_name(reason));
  }
  const std::string_view name = close_name(reason);
  auto it = metrics_.closes.find(name);
  if (it == metrics_.closes.end()) it = metrics_.closes.emplace(std::string(name), 0).first;
  ++it->second;
  log(LogLevel::Info, conn_name(c.id, c.address) + " closed: " + std::string(name));
  auto found = conns_.find(c.id);
  if (found != conns_.end()) {
    // Moved, not destroyed: callers still hold references to this connection, and the flush lists
    // may hold pointers to it. `end` frees it when the outermost entry point is done.
    graveyard_conns_.push_back(std::move(found->second));
    conns_.erase(found);
  }
  metrics_.connections = conns_.size();
}

// --- helpers ---------------------------------------------------------------

ServerCore::Connection* ServerCore::conn(ConnId id) {
  auto it = conns_.find(id);
  return it == conns_.end() || it->second->closed ? nullptr : it->second.get();
}

Room* ServerCore::find_room(std::string_view name) {
  auto it = rooms_.find(std::string(name));
  return it == rooms_.end() ? nullptr : it->second.get();
}

// 16 random bytes as 32 hex digits. The token is the sole proof needed to take over a slot, so it
// comes from the core's random source and must not be guessable.
std::string ServerCore::make_token() { return random_hex(*random_, 16); }

void ServerCore::log(LogLevel level, const std::string& line) { config_.log.write(level, line); }

std::string ServerCore::conn_name(ConnId id, std::string_view address) {
  std::string out = "conn " + std::to_string(id);
  if (!address.empty()) out += " (" + std::string(address) + ")";
  return out;
}

// Writes the metrics as Prometheus text, followed by those of the directory and the queue. It only
// reads counters that the handlers keep up to date, so a new metric needs its counter maintained
// there.
std::string ServerCore::render_metrics() const {
  std::string out;
  auto metric = [&out](const char* name, const char* type, const char* help, std::uint64_t value) {
    AppendMetric(out, name, type, help, value);
  };
  const CoreMetrics& m = metrics_;
  metric("qv_connections", "gauge", "Open client connections.", m.connections);
  metric("qv_rooms", "gauge", "Rooms in the room table.", m.rooms);
  metric("qv_connections_opened_total", "counter", "Connections accepted.", m.connections_opened);
  metric("qv_calls_received_total", "counter", "Remote calls accepted from clients.", m.calls_received);
  metric("qv_calls_relayed_total", "counter", "Remote calls handed to recipients.", m.calls_relayed);
  metric("qv_calls_duplicate_total", "counter", "Re-sent calls dropped by sequence number.", m.calls_duplicate);
  metric("qv_frames_in_total", "counter", "Text frames received.", m.frames_in);
  metric("qv_frames_out_total", "counter", "Text frames sent.", m.frames_out);
  metric("qv_messages_in_total", "counter", "Messages received (batches counted by element).", m.messages_in);
  metric("qv_bytes_in_total", "counter", "Bytes of text frames received.", m.bytes_in);
  metric("qv_bytes_out_total", "counter", "Bytes of text frames sent.", m.bytes_out);
  metric("qv_errors_sent_total", "counter", "Error messages sent.", m.errors_sent);
  metric("qv_redirects_total", "counter", "Joins and rejoins sent on to the node that holds the room.", m.redirects);
  metric("qv_kept_calls", "gauge", "Calls kept for players until acknowledged or rejoined.", m.kept_calls);
  metric("qv_kept_bytes", "gauge", "Bytes of kept calls (the server-wide budget).", m.kept_bytes);
  metric("qv_kept_bytes_budget", "gauge", "The server-wide budget of kept calls.", config_.limits.max_total_kept_bytes);
  metric("qv_calls_refused_total", "counter", "Calls whose sender was closed instead of overrunning a recipient.",
         m.calls_refused);
  metric("qv_slots_shed_total", "counter", "Abandoned slots freed to keep the server-wide budget.", m.slots_shed);
  metric("qv_creates_refused_total", "counter", "Creates refused over a connection's or an address's rate.",
         m.creates_refused);
  metric("qv_queue_waiting", "gauge", "Players waiting in the quick-match queue on this node.", m.queue_waiting);
  metric("qv_pairings_total", "counter", "Quick-match pairs seated in a room on this node.", m.pairings);
  metric("qv_queue_waits_total", "counter", "Quick-match waits on this node that ended in a pairing.", m.queue_waits);
  metric("qv_queue_wait_ms_total", "counter", "Milliseconds of those waits, summed.", m.queue_wait_ms);
  out += "# HELP qv_closes_total Connections closed, by reason.\n# TYPE qv_closes_total counter\n";
  // One line per reason seen so far; a reason that has not occurred yet is absent rather than 0.
  for (const auto& [reason, n] : m.closes) {
    out += "qv_closes_total{reason=\"";
    out += reason;
    out += "\"} ";
    out += std::to_string(n);
    out += '\n';
  }
  out += directory_->render_metrics();
  out += queue_->render_metrics();
  return out;
}

}  // namespace qv::server
