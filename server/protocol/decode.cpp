// Client frame decoder: a validation pass over the whole frame that also splits a
// batch into its messages, then one pass per message that picks its fields by name.
#include "server/protocol/decode.h"

#include <algorithm>
#include <array>
#include <limits>

#include "server/protocol/json_scan.h"
#include "server/protocol/name_text.h"
#include "server/protocol/service_limits.h"

namespace qv::server {
namespace {

// Capacity of the fixed array in Fields. It counts every member of a message, including those no
// decoder looks up.
constexpr std::size_t kMaxFields = 16;
// In `hello` this bounds the decoded text; in a call it bounds the raw text between the quotes.
constexpr std::size_t kMaxNameBytes = 64;

struct Field {
  std::string_view key;  ///< without quotes, escapes not decoded
  // The value's JSON text, with quotes and escapes as sent. Field owns no bytes, so the text
  // behind both views must outlive it.
  std::string_view raw;
};

/// The fields of one message object and typed access to them.
class Fields {
 public:
  // Walks the members once and stores each name with its value's text, decoding neither. n_ is not
  // reset here, so each object needs a fresh Fields.
  bool read(std::string_view raw_object, DecodeError& err) {
    JsonScanner s(raw_object);
    if (!s.consume('{')) {
      err = {ErrorCode::BadMessage, "a message must be a JSON object", ""};
      return false;
    }
    if (s.consume('}')) return true;
    for (;;) {
      std::string_view key;
      std::string_view raw;
      if (!s.raw_string(key) || !s.consume(':') || !s.value(raw)) {
        err = {ErrorCode::BadJson, s.error(), ""};
        return false;
      }
      // Tested before the store, so a 17th member ends the read instead of writing past the array.
      if (n_ == kMaxFields) {
        err = {ErrorCode::BadMessage, "too many fields", ""};
        return false;
      }
      // The scanned key still has its quotes: "seq" is 5 bytes with them, and substr(1, 3) leaves
      // seq.
      fields_[n_++] = {key.substr(1, key.size() - 2), raw};
      if (s.consume(',')) continue;
      if (s.consume('}')) return true;
      err = {ErrorCode::BadJson, "expected ',' or '}'", ""};
      return false;
    }
  }

  // Searches from the front, so the first of several equal names wins. Keys are compared
  // undecoded: a name spelled with a JSON escape does not match its plain form.
  const Field* find(std::string_view key) const {
    for (std::size_t i = 0; i < n_; ++i)
      if (fields_[i].key == key) return &fields_[i];
    return nullptr;
  }

 private:
  std::array<Field, kMaxFields> fields_{};
  std::size_t n_ = 0;
};

/// Reads typed fields of one message, remembering the first problem.
class Reader {
 public:
  Reader(const Fields& fields, std::string ref) : fields_(fields), ref_(std::move(ref)) {}

  bool ok() const { return ok_; }
  DecodeError error() const { return {code_, message_, ref_}; }

  /// The raw value of `key`, or null when absent (an error if `required`).
  const Field* raw(std::string_view key, bool required) {
    const Field* f = fields_.find(key);
    if (!f && required) fail(key, "missing");
    return f;
  }

  // True only when `out` was written. An absent optional field gives false without recording a
  // problem, so callers chain range checks behind the result with && and ask ok() once at the end.
  bool string(std::string_view key, bool required, std::string& out) {
    const Field* f = raw(key, required);
    if (!f) return false;
    if (json_kind(f->raw) != JsonKind::String) return fail(key, "must be a string");
    out = json_unescape(f->raw);
    return true;
  }

  // Decodes into a local first, so `out` stays untouched when the field is absent or of the wrong
  // type.
  bool optional_string(std::string_view key, std::optional<std::string>& out) {
    std::string s;
    if (!string(key, false, s)) return false;
    out = std::move(s);
    return true;
  }

  // Hands out the text with its quotes and escapes, which saves the decoding that string() does;
  // comparisons and length limits must allow for the quotes.
  bool raw_string(std::string_view key, bool required, std::string_view& out) {
    const Field* f = raw(key, required);
    if (!f) return false;
    if (json_kind(f->raw) != JsonKind::String) return fail(key, "must be a string");
    out = f->raw;
    return true;
  }

  bool integer(std::string_view key, bool required, std::int64_t& out) {
    const Field* f = raw(key, required);
    if (!f) return false;
    // Two cases end in the same message: a value that is no number, and a number for which
    // json_integer has no result.
    const auto v = json_kind(f->raw) == JsonKind::Number ? json_integer(f->raw) : std::nullopt;
    if (!v) return fail(key, "must be an integer");
    out = *v;
    return true;
  }

  // The messages cover the lower bounds 0 and 1, the ones passed here. Either rules out negatives,
  // so the cast to unsigned keeps the value.
  bool counter(std::string_view key, bool required, std::int64_t min, std::uint64_t& out) {
    std::int64_t v = 0;
    if (!integer(key, required, v)) return false;
    if (v < min) return fail(key, min == 0 ? "must not be negative" : "must be at least 1");
    out = static_cast<std::uint64_t>(v);
    return true;
  }

  bool boolean(std::string_view key, std::optional<bool>& out) {
    const Field* f = raw(key, false);
    if (!f) return false;
    const JsonKind k = json_kind(f->raw);
    if (k != JsonKind::True && k != JsonKind::False) return fail(key, "must be true or false");
    out = k == JsonKind::True;
    return true;
  }

  // Appends one change per member in the order sent, with duplicates kept. Names are stored
  // decoded, values as raw JSON text. Changes appended before a failure stay in `out`, so the
  // caller must check ok() before using it.
  bool props(std::string_view key, bool allow_delete, std::vector<PropertyChange>& out) {
    const Field* f = raw(key, false);
    if (!f) return false;
    if (json_kind(f->raw) != JsonKind::Object) return fail(key, "must be an object");
    JsonScanner s(f->raw);
    s.consume('{');
    if (s.consume('}')) return true;
    std::string why;
    for (;;) {
      std::string_view k;
      std::string_view v;
      // The results are ignored because Fields::read has already scanned this value as JSON.
      s.raw_string(k);
      s.consume(':');
      s.value(v);
      std::string name = json_unescape(k);
      if (name.empty()) return fail(key, "holds an empty property name");
      if (json_kind(v) == JsonKind::Null) {
        if (!allow_delete) return fail(key, "holds null for '" + name + "'");
        // Empty text marks a deletion. It cannot be confused with a value being set, because even
        // an empty JSON string has two bytes of text.
        out.push_back({std::move(name), std::string()});
      } else if (!check_value(v, why)) {
        return fail(key, "'" + name + "': " + why);
      } else {
        out.push_back({std::move(name), std::string(v)});
      }
      if (s.consume(',')) continue;
      s.consume('}');
      return true;
    }
  }

  // Keeps the first problem and ignores later ones, so decoders can go on checking after a
  // failure. The constant false lets a getter return the call directly.
  bool fail(std::string_view key, std::string_view what) {
    if (ok_) {
      ok_ = false;
      message_ = "field '";
      message_ += key;
      message_ += "' ";
      message_ += what;
    }
    return false;
  }

 private:
  // A reference, so the Fields must outlive the Reader.
  const Fields& fields_;
  std::string ref_;
  bool ok_ = true;
  ErrorCode code_ = ErrorCode::BadMessage;
  std::string message_;
};

bool check_int32(std::string_view raw) {
  if (json_kind(raw) != JsonKind::Number) return false;
  const auto v = json_integer(raw);
  // Both ends are included: 2147483647 passes and 2147483648 does not.
  return v && *v >= std::numeric_limits<std::int32_t>::min() && *v <= std::numeric_limits<std::int32_t>::max();
}

// Leaves the object, method and arguments as raw JSON text. The checks do not stop at the first
// failure; ok() decides at the end whether the message or the first problem is returned.
Decoded decode_call(Reader& r) {
  CallMsg m;
  r.counter("seq", true, 1, m.seq);
  std::string_view to;
  if (r.raw_string("to", true, to)) {
    // The literals include the quotes because raw_string keeps them, and a target spelled with
    // escapes is refused.
    if (to == "\"all\"")
      m.to = Target::All;
    else if (to == "\"others\"")
      m.to = Target::Others;
    else if (to == "\"master\"")
      m.to = Target::Master;
    else
      r.fail("to", "must be \"all\", \"others\" or \"master\"");
  }
  // The size counts both quotes, so 3 is a one-byte name and 66 the longest allowed. Escapes count
  // as written: an escaped newline takes two bytes.
  if (r.raw_string("obj", true, m.raw_obj) && (m.raw_obj.size() < 3 || m.raw_obj.size() > kMaxNameBytes + 2))
    r.fail("obj", "must be 1 to 64 bytes");
  if (r.raw_string("m", true, m.raw_method) && (m.raw_method.size() < 3 || m.raw_method.size() > kMaxNameBytes + 2))
    r.fail("m", "must be 1 to 64 bytes");
  // Absent arguments become an empty array, so a decoded call carries array text either way.
  m.raw_args = "[]";
  if (const Field* f = r.raw("args", false)) {
    if (json_kind(f->raw) != JsonKind::Array) {
      r.fail("args", "must be an array");
    } else {
      JsonScanner s(f->raw);
      s.consume('[');
      std::string why;
      std::size_t index = 0;
      if (!s.consume(']')) {
        for (;;) {
          std::string_view v;
          s.value(v);
          if (!check_value(v, why)) {
            // The index is zero-based and moves on only after a good element: for [1,null] the
            // problem is reported against args[1].
            r.fail("args[" + std::to_string(index) + "]", why);
            break;
          }
          ++index;
          if (s.consume(',')) continue;
          break;
        }
      }
      m.raw_args = f->raw;
    }
  }
  if (!r.ok()) return r.error();
  return m;
}

bool valid_user_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxUserIdBytes) return false;
  for (char ch : id)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-'))
      return false;
  return true;
}

/// A display name: decoded, then checked for length, UTF-8 (an escaped lone
/// surrogate decodes to bytes that are not UTF-8) and characters a name must not hold.
std::optional<DecodeError> check_name(const std::string& name, std::string_view ref) {
  // Counts bytes after unescaping, not characters. The order of the checks also means that
  // safe_name is given only valid UTF-8.
  if (name.size() > kMaxDisplayNameBytes)
    return DecodeError{ErrorCode::BadName, "field 'name' is longer than 64 bytes", std::string(ref)};
  if (!valid_utf8(name)) return DecodeError{ErrorCode::BadName, "field 'name' is not UTF-8", std::string(ref)};
  if (!safe_name(name))
    return DecodeError{ErrorCode::BadName, "field 'name' holds a control or bidirectional formatting character",
                       std::string(ref)};
  return std::nullopt;
}

// -1 is in range, and it is also what `sign_in` stores when no avatar is sent.
bool avatar_in_range(std::int64_t v) { return v >= -1 && v <= kMaxAvatar; }

/// The services messages, or nullopt when `type` is not one of them.
std::optional<Decoded> decode_service(std::string_view type, const Fields& fields) {
  Reader r(fields, std::string(type));
  if (type == "sign_in") {
    SignInMsg m;
    if (r.string("user_id", true, m.user_id) && !valid_user_id(m.user_id))
      r.fail("user_id", "must be 1 to 64 of A-Z a-z 0-9 _ -");
    if (r.string("secret", true, m.secret)) {
      // Accepts codes 33 to 126, so a space is refused. Bytes of 128 and up fail whether char is
      // signed or not: they are either negative or too large.
      const bool printable =
          std::all_of(m.secret.begin(), m.secret.end(), [](char ch) { return ch > ' ' && ch < 127; });
      if (m.secret.size() < kMinSecretBytes || m.secret.size() > kMaxSecretBytes || !printable)
        r.fail("secret", "must be 32 to 128 printable ASCII characters");
    }
    r.string("name", true, m.name);
    std::int64_t avatar = -1;
    if (r.integer("avatar", false, avatar) && !avatar_in_range(avatar)) r.fail("avatar", "must be -1 to 1023");
    if (!r.ok()) return r.error();
    // Runs after ok() so that a missing or mistyped field is reported first. It returns its own
    // error because the Reader can only report BadMessage, not BadName.
    if (auto bad = check_name(m.name, type)) return *bad;
    m.avatar = static_cast<std::int32_t>(avatar);
    return m;
  }
  if (type == "report_score") {
    ReportScoreMsg m;
    r.string("board", true, m.board);
    if (const Field* f = r.raw("score", true)) {
      // Any number outside the range (a fraction, a huge one, a negative) is a bad score.
      if (json_kind(f->raw) != JsonKind::Number) {
        r.fail("score", "must be an integer");
      } else {
        const std::optional<std::int64_t> v = json_integer(f->raw);
        // A number without an integer result becomes -1, fails the range test below and so gets
        // the same BadScore as a real negative.
        const std::int64_t score = v.value_or(-1);
        // Returns at once, so a bad score takes precedence over a problem already recorded in the
        // Reader, such as a missing board.
        if (score < 0 || score > kMaxScore)
          return DecodeError{ErrorCode::BadScore, "field 'score' must be 0 to 2147483647", std::string(type)};
        m.score = score;
      }
    }
    r.optional_string("name", m.name);
    std::int64_t avatar = -1;
    if (r.integer("avatar", false, avatar)) {
      if (!avatar_in_range(avatar)) r.fail("avatar", "must be -1 to 1023");
      // Assigned only when the field was sent, so an absent avatar leaves the message's initial
      // value. An out-of-range value is stored too, but the ok() test below discards the message.
      m.avatar = static_cast<std::int32_t>(avatar);
    }
    if (!r.ok()) return r.error();
    if (m.name)
      if (auto bad = check_name(*m.name, type)) return *bad;
    return m;
  }
  if (type == "load_scores") {
    LoadScoresMsg m;
    r.string("board", true, m.board);
    // The count used when the field is absent.
    std::int64_t count = 3;
    if (r.integer("count", false, count) && (count < 1 || count > kMaxRows)) r.fail("count", "must be 1 to 100");
    if (!r.ok()) return r.error();
    m.count = static_cast<std::int32_t>(count);
    return m;
  }
  if (type == "load_users") {
    LoadUsersMsg m;
    const Field* f = r.raw("user_ids", true);
    if (f && json_kind(f->raw) != JsonKind::Array) r.fail("user_ids", "must be an array of strings");
    // Must come before the scan: `f` is null when user_ids is absent, and this return keeps it
    // from being dereferenced.
    if (!r.ok()) return r.error();
    JsonScanner s(f->raw);
    s.consume('[');
    // An empty array is accepted and gives a message with no ids.
    if (!s.consume(']')) {
      for (;;) {
        std::string_view v;
        s.value(v);
        if (json_kind(v) != JsonKind::String) {
          r.fail("user_ids", "must be an array of strings");
          return r.error();
        }
        // Tested before the push, so a list of exactly kMaxUserIds passes and the next id fails
        // the whole message.
        if (m.user_ids.size() == kMaxUserIds) {
          r.fail("user_ids", "holds more than 100 ids");
          return r.error();
        }
        m.user_ids.push_back(json_unescape(v));
        if (s.consume(',')) continue;
        break;
      }
    }
    return m;
  }
  return std::nullopt;
}

}  // namespace

// The value rule shared by call arguments and properties. It expects text that has already been
// scanned as JSON, which is why the list loop ignores the scanner's results. `why` is written only
// on refusal.
bool check_value(std::string_view raw, std::string& why) {
  switch (json_kind(raw)) {
    case JsonKind::True:
    case JsonKind::False:
    case JsonKind::String:
      return true;
    case JsonKind::Number:
      if (check_int32(raw)) return true;
      why = "a number must be a 32-bit integer (write floats as {\"f\":x})";
      return false;
    case JsonKind::Array: {
      JsonScanner s(raw);
      s.consume('[');
      if (s.consume(']')) return true;
      for (;;) {
        std::string_view v;
        s.value(v);
        // Each element must itself be a 32-bit integer, so nested lists, strings and {"f":x}
        // inside a list are refused.
        if (!check_int32(v)) {
          why = "a list may hold only 32-bit integers";
          return false;
        }
        if (s.consume(',')) continue;
        return true;
      }
    }
    case JsonKind::Object: {
      JsonScanner s(raw);
      std::string_view k;
      std::string_view v;
      s.consume('{');
      // Each step advances the scanner, so the order matters. The closing brace must follow the
      // number directly: {"f":1.5,"x":2} is refused at the comma. The number itself has no range
      // limit here.
      if (s.raw_string(k) && k == "\"f\"" && s.consume(':') && s.value(v) && json_kind(v) == JsonKind::Number &&
          s.consume('}'))
        return true;
      why = "an object value must be {\"f\":number}";
      return false;
    }
    case JsonKind::Null:
      why = "null is not a value";
      return false;
    case JsonKind::Invalid:
      break;
  }
  why = "not a value";
  return false;
}

namespace {

/// The rejoin token a client may choose for its slot in `create` or `join`: 32
/// lowercase hex digits (128 bits, as the server's own).
void read_proposed_token(Reader& r, std::optional<std::string>& token) {
  r.optional_string("token", token);
  // Covers an absent token, which is allowed, and one of the wrong type, whose problem
  // optional_string has already recorded.
  if (!token) return;
  const bool hex = token->size() == 32 && std::all_of(token->begin(), token->end(), [](char ch) {
                     return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
                   });
  if (!hex) r.fail("token", "must be 32 lowercase hexadecimal digits");
}

/// The `options` object of a create or a queue; an error of its own when a member is wrong.
std::optional<DecodeError> read_room_options(Reader& r, std::string_view type, RoomOptionsMsg& options) {
  const Field* f = r.raw("options", false);
  if (!f) return std::nullopt;
  if (json_kind(f->raw) != JsonKind::Object) {
    // Recorded in the caller's Reader, so nullopt here does not mean success: the caller still has
    // to test ok(). A wrong member comes back as the return value instead.
    r.fail("options", "must be an object");
    return std::nullopt;
  }
  Fields opts;
  DecodeError inner;
  opts.read(f->raw, inner);
  Reader o(opts, std::string(type));
  // Only the type is checked: any value that integer() accepts passes, and an absent member leaves
  // the option as it was.
  o.integer("max_players", false, options.max_players);
  o.integer("player_ttl_ms", false, options.player_ttl_ms);
  std::optional<bool> b;
  if (o.boolean("open", b)) options.open = *b;
  b.reset();
  if (o.boolean("visible", b)) options.visible = *b;
  if (o.ok()) return std::nullopt;
  DecodeError e = o.error();
  // Tells the member from a top-level field, as in "options: field 'open' must be true or false".
  e.message = "options: " + e.message;
  return e;
}

}  // namespace

// Decodes one object by its `t` field. Fields that the chosen type does not look up are ignored.
// Errors found before the type is known have an empty ref; later ones carry the type name.
Decoded decode_message(std::string_view raw_object) {
  Fields fields;
  DecodeError err;
  if (!fields.read(raw_object, err)) return err;
  const Field* t = fields.find("t");
  if (!t) return DecodeError{ErrorCode::BadMessage, "field 't' missing", ""};
  if (json_kind(t->raw) != JsonKind::String)
    return DecodeError{ErrorCode::BadMessage, "field 't' must be a string", ""};
  // Only the quotes are removed, so a type name spelled with escapes ends as an unknown type.
  const std::string_view type = t->raw.substr(1, t->raw.size() - 2);

  // The hot path first: no copy of the type name.
  if (type == "call") {
    Reader r(fields, "call");
    return decode_call(r);
  }
  if (type == "ack") {
    Reader r(fields, "ack");
    AckMsg m;
    // Zero is accepted here, while the seq of a call starts at 1.
    r.counter("seq", true, 0, m.seq);
    if (!r.ok()) return r.error();
    return m;
  }

  Reader r(fields, std::string(type));
  if (type == "hello") {
    HelloMsg m;
    if (r.string("app_version", true, m.app_version) && (m.app_version.empty() || m.app_version.size() > kMaxNameBytes))
      r.fail("app_version", "must be 1 to 64 bytes");
    // Only the length is limited; the character set of valid_user_id applies to `sign_in`.
    if (r.optional_string("user_id", m.user_id) && (m.user_id->empty() || m.user_id->size() > kMaxNameBytes))
      r.fail("user_id", "must be 1 to 64 bytes");
    r.optional_string("nickname", m.nickname);
    // With deletion off, a null property is an error here, whereas `player` takes it as a removal.
    r.props("props", false, m.props);
    // An absent protocol counts as version 1.
    std::int64_t protocol = 1;
    if (r.integer("protocol", false, protocol) && protocol != 1) r.fail("protocol", "must be 1");
    if (!r.ok()) return r.error();
    return m;
  }
  if (type == "player") {
    PlayerMsg m;
    r.optional_string("nickname", m.nickname);
    r.props("props", true, m.props);
    if (!r.ok()) return r.error();
    return m;
  }
  if (type == "create") {
    CreateMsg m;
    r.string("room", true, m.room);
    // A wrong option returns at once, ahead of a missing room already recorded in the Reader.
    if (auto failed = read_room_options(r, "create", m.options)) return *failed;
    read_proposed_token(r, m.token);
    if (!r.ok()) return r.error();
    return m;
  }
  if (type == "queue") {
    QueueMsg m;
    if (auto failed = read_room_options(r, "queue", m.options)) return *failed;
    if (!r.ok()) return r.error();
    return m;
  }
  if (type == "unqueue") return UnqueueMsg{};
  if (type == "join") {
    JoinMsg m;
    r.string("room", true, m.room);
    r.optional_string("seat", m.seat);
    read_proposed_token(r, m.token);
    if (!r.ok()) return r.error();
    return m;
  }
  if (type == "rejoin") {
    RejoinMsg m;
    r.string("room", true, m.room);
    r.string("token", true, m.token);
    r.counter("ack", false, 0, m.ack);
    if (!r.ok()) return r.error();
    return m;
  }
  if (type == "leave") {
    LeaveMsg m;
    std::optional<bool> b;
    if (r.boolean("inactive", b)) m.inactive = *b;
    if (!r.ok()) return r.error();
    return m;
  }
  if (type == "set_room") {
    SetRoomMsg m;
    // Read straight into the message's optionals, so a field that was not sent stays distinct from
    // one sent as false.
    r.boolean("open", m.open);
    r.boolean("visible", m.visible);
    if (!r.ok()) return r.error();
    return m;
  }
  if (type == "load_level") {
    LoadLevelMsg m;
    if (r.string("level", true, m.level) && (m.level.empty() || m.level.size() > 128))
      r.fail("level", "must be 1 to 128 bytes");
    if (!r.ok()) return r.error();
    return m;
  }
  // Tried last. Nullopt means the type is unknown there too; a services message that fails its
  // checks comes back as a filled result holding the error.
  if (auto service = decode_service(type, fields)) return std::move(*service);
  return DecodeError{ErrorCode::UnknownType, "unknown message type '" + std::string(type) + "'", std::string(type)};
}

// Replaces the contents of `out`, whose capacity survives the clear and can be reused for the next
// frame. An empty batch leaves it empty.
void decode_into(std::string_view frame, std::vector<Decoded>& out) {
  out.clear();
  JsonScanner whole(frame);
  std::string_view raw;
  std::vector<std::string_view> elements;  // a batch's messages, found by the validating pass
  // The whole frame must parse before any message is decoded, so a batch broken near its end gives
  // one BadJson and none of its earlier messages.
  if (!whole.value(raw, elements) || !whole.at_end()) {
    out.emplace_back(DecodeError{
        ErrorCode::BadJson, "not JSON: " + (whole.error().empty() ? std::string("trailing text") : whole.error()), ""});
    return;
  }
  const JsonKind kind = json_kind(raw);
  if (kind == JsonKind::Object) {
    out.push_back(decode_message(raw));
    return;
  }
  if (kind != JsonKind::Array) {
    out.emplace_back(DecodeError{ErrorCode::BadMessage, "a frame must be an object or an array", ""});
    return;
  }
  // Each element adds exactly one entry in order, so a bad one does not stop the rest and
  // out.size() serves as its zero-based index: a 5 in second place is reported as batch element 1.
  for (const std::string_view element : elements) {
    if (json_kind(element) == JsonKind::Object) {
      out.push_back(decode_message(element));
    } else {
      out.emplace_back(
          DecodeError{ErrorCode::BadMessage, "batch element " + std::to_string(out.size()) + " is not an object", ""});
    }
  }
}

// Builds a new vector on each call; decode_into avoids that when the caller keeps one.
std::vector<Decoded> decode(std::string_view frame) {
  std::vector<Decoded> out;
  decode_into(frame, out);
  return out;
}

}  // namespace qv::server
