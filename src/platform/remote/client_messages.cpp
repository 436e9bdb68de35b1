// Client message encoders over the server's JSON writer.
#include "platform/remote/client_messages.h"

#include "platform/remote/rpc_value_json.h"
#include "platform/remote/utf8_text.h"
#include "server/protocol/json_writer.h"

namespace qv::remote {
namespace {

using server::JsonWriter;

/// Texts from the game may hold invalid UTF-8; the server would refuse the frame.
std::string clean(std::string_view text) { return server::valid_utf8(text) ? std::string(text) : repair_utf8(text); }

std::string props_json(const RoomProperties& props) {
  std::string out;
  append_properties(out, props);
  return out;
}

}  // namespace

std::string encode_hello(const HelloFields& hello) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().field("t", "hello").field("app_version", clean(hello.app_version));
  // An empty `user_id` is left out of the message altogether, not sent as an empty text, so the
  // server sees no such field.
  if (!hello.user_id.empty()) w.field("user_id", clean(hello.user_id));
  w.field("nickname", clean(hello.nickname)).key("props").raw(props_json(hello.props));
  w.field("protocol", std::int32_t{1}).end_object();
  return out;
}

// Absent parts are left out: no nickname and no properties gives a message holding just its type.
// A `nickname` that is given but empty is still sent, as an empty text.
std::string encode_player(const std::optional<std::string>& nickname, const RoomProperties& props) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().field("t", "player");
  if (nickname) w.field("nickname", clean(*nickname));
  if (!props.empty()) w.key("props").raw(props_json(props));
  w.end_object();
  return out;
}

std::string encode_create(std::string_view room, const RoomOptions& options, std::string_view token) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().field("t", "create").field("room", clean(room)).key("options").begin_object();
  w.field("max_players", options.max_players)
      .field("player_ttl_ms", options.player_ttl_ms)
      .field("open", options.is_open)
      .field("visible", options.is_visible)
      .end_object();
  // The options object has been closed above, so the token lands beside it in the outer object.
  if (!token.empty()) w.field("token", clean(token));
  w.end_object();
  return out;
}

std::string encode_join(std::string_view room, const std::optional<std::string>& seat, std::string_view token) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().field("t", "join").field("room", clean(room));
  // The two optional fields are tested differently: a seat is sent whenever it is given, even if
  // empty, while an empty token is left out.
  if (seat) w.field("seat", clean(*seat));
  if (!token.empty()) w.field("token", clean(token));
  w.end_object();
  return out;
}

std::string encode_rejoin(std::string_view room, std::string_view token, std::uint64_t ack) {
  std::string out;
  JsonWriter(out)
      .begin_object()
      .field("t", "rejoin")
      .field("room", clean(room))
      .field("token", clean(token))
      .field("ack", ack)
      .end_object();
  return out;
}

std::string encode_leave(bool inactive) {
  std::string out;
  JsonWriter(out).begin_object().field("t", "leave").field("inactive", inactive).end_object();
  return out;
}

// Each flag has three states: true and false are both written, and a missing one is left out.
// `encode_set_room(false, std::nullopt)` therefore names `open` but not `visible`.
std::string encode_set_room(std::optional<bool> open, std::optional<bool> visible) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().field("t", "set_room");
  if (open) w.field("open", *open);
  if (visible) w.field("visible", *visible);
  w.end_object();
  return out;
}

std::string encode_load_level(std::string_view level) {
  std::string out;
  JsonWriter(out).begin_object().field("t", "load_level").field("level", clean(level)).end_object();
  return out;
}

std::string encode_call(std::uint64_t seq, RoomTarget target, std::string_view obj, std::string_view method,
                        const RpcArgs& args) {
  // Any target other than All and Others falls through to "master", so a new enum value needs a
  // branch here.
  const char* to = target == RoomTarget::All ? "all" : target == RoomTarget::Others ? "others" : "master";
  std::string out;
  JsonWriter(out)
      .begin_object()
      .field("t", "call")
      .field("seq", seq)
      .field("to", to)
      .field("obj", clean(obj))
      .field("m", clean(method));
  // `append_rpc_args` works on the string and not through the writer, so the comma, the key and
  // the closing brace are written by hand. The writer's object is left unended above, as its brace
  // would otherwise come before the arguments.
  out += ",\"args\":";
  append_rpc_args(out, args);
  out += '}';
  return out;
}

std::string encode_ack(std::uint64_t seq) {
  std::string out;
  JsonWriter(out).begin_object().field("t", "ack").field("seq", seq).end_object();
  return out;
}

// Sends two of the options; `is_open` and `is_visible` are not passed on, unlike in
// `encode_create`. The first `end_object` closes the options, the second the message.
std::string encode_queue(const RoomOptions& options) {
  std::string out;
  JsonWriter w(out);
  w.begin_object()
      .field("t", "queue")
      .key("options")
      .begin_object()
      .field("max_players", options.max_players)
      .field("player_ttl_ms", options.player_ttl_ms)
      .end_object()
      .end_object();
  return out;
}

std::string encode_unqueue() { return R"({"t":"unqueue"})"; }

}  // namespace qv::remote
