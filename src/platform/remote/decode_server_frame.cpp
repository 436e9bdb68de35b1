// Server frame decoder: a syntax pass per message with the server's scanner,
// then typed access to the fields by name.
#include "platform/remote/decode_server_frame.h"

#include <limits>
#include <utility>

#include "platform/remote/rpc_value_json.h"
#include "server/protocol/json_scan.h"
#include "server/protocol/name_text.h"

namespace qv::remote {
namespace {

using server::JsonKind;
using server::JsonScanner;

/// The fields of one message object and typed access to them; the first problem
/// is kept in `why` (nothing is thrown).
class Reader {
 public:
  /// Reads the members of a raw object; false (with `why`) when it is not one.
  bool open(std::string_view raw) {
    JsonScanner s(raw);
    if (!s.consume('{')) return fail("a message must be a JSON object");
    // An empty object is accepted here; missing fields are noticed when they are asked for.
    if (s.consume('}')) return true;
    for (;;) {
      std::string_view key;
      std::string_view value;
      if (!s.raw_string(key) || !s.consume(':') || !s.value(value)) return fail("bad object: " + s.error());
      // The key comes with its quotes, which are cut off, but escapes inside it are left as they
      // are. Both views point into `raw`, so that text must outlive the reader.
      fields_.emplace_back(key.substr(1, key.size() - 2), value);
      if (s.consume(',')) continue;
      if (s.consume('}')) return true;
      return fail("bad object: expected ',' or '}'");
    }
  }

  const std::string& why() const { return why_; }
  bool ok() const { return why_.empty(); }

  // The first of several equal keys wins. Names are compared in their escaped form, and nullopt
  // means absent, whereas a JSON null comes back as a value of kind Null.
  std::optional<std::string_view> raw(std::string_view key) const {
    for (const auto& [k, v] : fields_)
      if (k == key) return v;
    return std::nullopt;
  }

  // A wrong field is noted and an empty text returned, so `decode_one` can read a message straight
  // through and leave the check of `ok` to its caller. The other typed getters follow the same
  // scheme.
  std::string string(std::string_view key) {
    const auto v = raw(key);
    if (!v || server::json_kind(*v) != JsonKind::String) {
      field_fail(key, "a string");
      return {};
    }
    return server::json_unescape(*v);
  }

  std::optional<std::string> optional_string(std::string_view key) {
    const auto v = raw(key);
    if (!v || server::json_kind(*v) == JsonKind::Null) return std::nullopt;
    return string(key);
  }

  // An absent field, a value that is no integer and one out of range all end in the same note.
  // With a minimum of 1, a `seq` of 0 gives "field 'seq' missing or not an integer from 1 to
  // 9223372036854775807".
  std::int64_t integer(std::string_view key, std::int64_t min, std::int64_t max) {
    const auto v = raw(key);
    const auto i = v && server::json_kind(*v) == JsonKind::Number ? server::json_integer(*v) : std::nullopt;
    if (!i || *i < min || *i > max) {
      field_fail(key, "an integer from " + std::to_string(min) + " to " + std::to_string(max));
      return 0;
    }
    return *i;
  }

  std::int32_t int32(std::string_view key) {
    return static_cast<std::int32_t>(
        integer(key, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }

  // The upper limit is that of int64, not uint64, since values are read as signed; with 0 as the
  // lower limit the cast cannot change a value.
  std::uint64_t counter(std::string_view key) {
    return static_cast<std::uint64_t>(integer(key, 0, std::numeric_limits<std::int64_t>::max()));
  }

  /// An optional integer with a default (the limits of `welcome` may grow).
  std::int64_t integer_or(std::string_view key, std::int64_t fallback) {
    // The fallback covers an absent field and nothing else: a null, a text or a negative number is
    // a failure.
    if (!raw(key)) return fallback;
    return integer(key, 0, std::numeric_limits<std::int64_t>::max());
  }

  bool boolean(std::string_view key) {
    const auto v = raw(key);
    const JsonKind k = v ? server::json_kind(*v) : JsonKind::Invalid;
    if (k != JsonKind::True && k != JsonKind::False) {
      field_fail(key, "true or false");
      return false;
    }
    return k == JsonKind::True;
  }

  /// A nested object's reader; a failing one marks this reader failed.
  Reader object(std::string_view key) {
    Reader inner;
    const auto v = raw(key);
    if (!v || server::json_kind(*v) != JsonKind::Object) {
      field_fail(key, "an object");
    } else if (!inner.open(*v)) {
      field_fail(key, "an object");
    }
    return inner;
  }

  // Uses a reader of its own, then hands that reader's first problem on with a prefix: actor 0
  // becomes "player: field 'actor' missing or not an integer from 1 to 2147483647". This fails the
  // whole message, even when the player is one of a list.
  WirePlayer player(std::string_view raw_player) {
    WirePlayer p;
    Reader r;
    if (!r.open(raw_player)) {
      fail("a player must be an object");
      return p;
    }
    p.actor = static_cast<std::int32_t>(r.integer("actor", 1, std::numeric_limits<std::int32_t>::max()));
    p.user_id = r.string("user_id");
    // A peer's nickname is shown: whatever the server passed on, no controls or bidi overrides.
    p.nickname = server::shown_name(r.string("nickname"));
    p.inactive = r.boolean("inactive");
    if (const auto props = r.raw("props")) {
      if (server::json_kind(*props) != JsonKind::Object) {
        r.field_fail("props", "an object");
      } else {
        Reader pr;
        pr.open(*props);
        for (const auto& [k, v] : pr.fields_) {
          std::string why;
          auto value = read_rpc_value(v, why);
          if (!value) {
            r.fail("property '" + std::string(k) + "': " + why);
            break;
          }
          // `open` stored the key without quotes and still escaped, so the quotes are put back for
          // `json_unescape`. If a property comes twice, the later value replaces the earlier one,
          // unlike in `raw`.
          p.props.insert_or_assign(server::json_unescape("\"" + std::string(k) + "\""), std::move(*value));
        }
      }
    } else {
      r.field_fail("props", "an object");
    }
    if (!r.ok()) fail("player: " + r.why());
    return p;
  }

  WirePlayer player_field(std::string_view key) {
    const auto v = raw(key);
    if (!v) {
      field_fail(key, "a player object");
      return {};
    }
    return player(*v);
  }

  RpcArgs args(std::string_view key) {
    RpcArgs out;
    const auto v = raw(key);
    if (!v) return out;  // the server always sends it; an absent one is no argument
    if (server::json_kind(*v) != JsonKind::Array) {
      field_fail(key, "an array");
      return out;
    }
    JsonScanner s(*v);
    s.consume('[');
    if (s.consume(']')) return out;
    for (;;) {
      std::string_view item;
      s.value(item);
      std::string why;
      auto value = read_rpc_value(item, why);
      if (!value) {
        // `out.size()` is the zero-based position of the item that failed, so a bad third argument
        // is reported as "argument 2".
        fail("argument " + std::to_string(out.size()) + ": " + why);
        return out;
      }
      out.push_back(std::move(*value));
      if (!s.consume(',')) break;
    }
    return out;
  }

  // Keeps the first problem and ignores later ones. `ok` tests for an empty text, so a failure
  // needs a non-empty cause. The constant false lets `open` note a problem and return in one
  // statement.
  bool fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
    return false;
  }

 private:
  void field_fail(std::string_view key, const std::string& expected) {
    fail("field '" + std::string(key) + "' missing or not " + expected);
  }

  std::vector<std::pair<std::string_view, std::string_view>> fields_;
  std::string why_;
};

// May return a message although some fields failed and hold fallback values; the caller must check
// `r.ok()` before using it.
std::optional<ServerMessage> decode_one(Reader& r, const std::string& type) {
  if (type == "call") {
    CallMsg m;
    m.seq = static_cast<std::uint64_t>(r.integer("seq", 1, std::numeric_limits<std::int64_t>::max()));
    m.from = r.int32("from");
    m.obj = r.string("obj");
    m.method = r.string("m");
    m.args = r.args("args");
    return m;
  }
  if (type == "ack") return AckMsg{r.counter("seq")};
  if (type == "welcome") {
    WelcomeMsg m;
    m.user_id = r.string("user_id");
    m.protocol = r.int32("protocol");
    // `limits` may be missing, as may its entries, and the message's own defaults then stand. The
    // nested reader collects its problems apart, so they have to be copied to `r`, or a bad limit
    // would pass unnoticed.
    if (r.raw("limits")) {
      Reader limits = r.object("limits");
      m.max_nickname_bytes = limits.integer_or("max_nickname_bytes", m.max_nickname_bytes);
      m.max_frame_bytes = limits.integer_or("max_frame_bytes", m.max_frame_bytes);
      if (!limits.ok()) r.fail("limits: " + limits.why());
    }
    return m;
  }
  if (type == "joined") {
    JoinedMsg m;
    m.room = r.string("room");
    m.actor = r.int32("actor");
    m.token = r.string("token");
    m.master = r.int32("master");
    m.max_players = r.int32("max_players");
    m.player_ttl_ms = r.integer("player_ttl_ms", 0, std::numeric_limits<std::int64_t>::max());
    m.open = r.boolean("open");
    m.visible = r.boolean("visible");
    if (const auto level = r.raw("level"); level && server::json_kind(*level) != JsonKind::Null)
      m.level = r.string("level");
    m.rejoin = r.boolean("rejoin");
    m.ack = r.counter("ack");
    m.seq = r.counter("seq");
    const auto players = r.raw("players");
    if (!players || server::json_kind(*players) != JsonKind::Array) {
      r.fail("field 'players' missing or not an array");
    } else {
      JsonScanner s(*players);
      s.consume('[');
      if (!s.consume(']')) {
        for (;;) {
          std::string_view item;
          s.value(item);
          m.players.push_back(r.player(item));
          if (!s.consume(',')) break;
        }
      }
    }
    return m;
  }
  if (type == "create_failed" || type == "join_failed" || type == "rejoin_failed") {
    RefusedMsg m;
    // The first letter is enough to tell apart the three types let in by the condition above:
    // `join_failed` starts with j and gives Join.
    m.of = type[0] == 'c' ? RefusedMsg::Of::Create : type[0] == 'j' ? RefusedMsg::Of::Join : RefusedMsg::Of::Rejoin;
    m.room = r.string("room");
    m.code = r.int32("code");
    m.name = r.string("name");
    m.message = r.string("message");
    return m;
  }
  if (type == "queue_failed") {
    RefusedMsg m;
    m.of = RefusedMsg::Of::Queue;
    m.code = r.int32("code");
    m.name = r.string("name");
    m.message = r.string("message");
    return m;
  }
  if (type == "queued") return QueuedMsg{};
  if (type == "unqueued") return UnqueuedMsg{};
  if (type == "entered") return EnteredMsg{r.player_field("player")};
  if (type == "returned") return ReturnedMsg{r.player_field("player")};
  if (type == "player") return PlayerChangedMsg{r.player_field("player")};
  if (type == "left") {
    LeftMsg m;
    m.actor = r.int32("actor");
    m.inactive = r.boolean("inactive");
    m.reason = r.string("reason");
    return m;
  }
  if (type == "left_room") {
    LeftRoomMsg m;
    m.room = r.string("room");
    m.reason = r.string("reason");
    return m;
  }
  if (type == "master") return MasterMsg{r.int32("actor")};
  if (type == "redirect") {
    RedirectMsg m;
    const std::string op = r.string("op");
    // Anything but "rejoin" is taken as Join for the moment; the test below fails the message for
    // other values, so an unknown `op` does not get through.
    m.op = op == "rejoin" ? RedirectMsg::Op::Rejoin : RedirectMsg::Op::Join;
    m.room = r.string("room");
    m.address = r.string("address");
    m.seat = r.optional_string("seat");
    if (r.ok() && op != "join" && op != "rejoin") r.fail("field 'op' is not \"join\" or \"rejoin\"");
    if (r.ok() && m.address.rfind("ws://", 0) != 0 && m.address.rfind("wss://", 0) != 0)
      r.fail("field 'address' is not a ws:// or wss:// address");
    return m;
  }
  if (type == "room") {
    RoomFlagsMsg m;
    m.open = r.boolean("open");
    m.visible = r.boolean("visible");
    return m;
  }
  if (type == "level") return LevelMsg{r.string("level")};
  if (type == "error") {
    ErrorMsg m;
    m.code = r.int32("code");
    m.name = r.string("name");
    m.message = r.string("message");
    if (r.raw("ref")) m.ref = r.string("ref");
    return m;
  }
  // An unknown type becomes a reported problem of this one message; the rest of the frame is still
  // decoded.
  r.fail("unknown message type '" + type + "'");
  return std::nullopt;
}

void decode_message(std::string_view raw, std::size_t index, ServerFrame& out) {
  Reader r;
  std::string type;
  if (r.open(raw)) type = r.string("t");
  std::optional<ServerMessage> msg;
  if (r.ok()) msg = decode_one(r, type);
  if (r.ok() && msg) {
    out.messages.push_back(std::move(*msg));
    return;
  }
  // Builds lines such as "message 2 'call': field 'obj' missing or not a string", counting from
  // zero. The type is left out when it could not be read.
  std::string line = "message " + std::to_string(index);
  if (!type.empty()) line += " '" + type + "'";
  out.problems.push_back(line + ": " + r.why());
}

}  // namespace

// Accepts one message or an array of them and keeps their order. Text that is not JSON, or has
// data after its value, yields a problem and no messages; within an array, a faulty message costs
// just itself. An array nested in the array is refused by `open`, which wants an object.
ServerFrame decode_server_frame(std::string_view frame) {
  ServerFrame out;
  JsonScanner s(frame);
  std::string_view whole;
  if (!s.value(whole)) {
    out.problems.push_back("frame is not JSON: " + s.error());
    return out;
  }
  if (!s.at_end()) {
    out.problems.push_back("frame has data after its JSON value");
    return out;
  }
  if (server::json_kind(whole) != JsonKind::Array) {
    decode_message(whole, 0, out);
    return out;
  }
  JsonScanner items(whole);
  items.consume('[');
  if (items.consume(']')) return out;
  for (std::size_t index = 0;; ++index) {
    std::string_view item;
    // The result is not tested, as `s.value` has already scanned the whole frame above.
    items.value(item);
    decode_message(item, index, out);
    if (!items.consume(',')) break;
  }
  return out;
}

}  // namespace qv::remote
