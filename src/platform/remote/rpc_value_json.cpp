// RpcValue <-> JSON for calls and properties.
#include "platform/remote/rpc_value_json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/remote/utf8_text.h"
#include "server/protocol/json_scan.h"

namespace qv::remote {
namespace {

using server::JsonKind;
using server::JsonScanner;

// Checks the kind first, so a string, list or object gives nullopt here. Both the number case and
// the list case of read_rpc_value rely on this.
std::optional<std::int32_t> read_int32(std::string_view raw) {
  if (server::json_kind(raw) != JsonKind::Number) return std::nullopt;
  const auto v = server::json_integer(raw);
  // The range is tested on the wider value, before the cast: 2147483648 is refused rather than
  // wrapped to a negative number.
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

void append_float(std::string& out, float f) {
  if (!std::isfinite(f)) f = 0.0f;
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float. 2.0f
  // becomes plain "2", which only the {"f":2} wrapper tells apart from an integer. No terminator
  // is written, so the end comes from result.ptr.
  const auto result = std::to_chars(buf, buf + sizeof buf, f);
  out += "{\"f\":";
  out.append(buf, result.ptr);
  out += '}';
}

void append_text(std::string& out, const std::string& text) {
  if (server::valid_utf8(text)) {
    server::append_json_string(out, text);
  } else {
    server::append_json_string(out, repair_utf8(text));
  }
}

}  // namespace

// Exactly one branch runs per value. A kind added to RpcValue needs a branch here too: without one
// nothing is appended, and a list of arguments would come out as [1,,2].
void append_rpc_value(std::string& out, const RpcValue& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    server::append_int(out, *i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    append_float(out, *f);
  } else if (const auto* b = std::get_if<bool>(&value)) {
    out += *b ? "true" : "false";
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    append_text(out, *s);
  } else if (const auto* list = std::get_if<std::vector<std::int32_t>>(&value)) {
    out += '[';
    for (std::size_t k = 0; k < list->size(); ++k) {
      if (k > 0) out += ',';
      server::append_int(out, (*list)[k]);
    }
    out += ']';
  }
}

void append_rpc_args(std::string& out, const RpcArgs& args) {
  out += '[';
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (k > 0) out += ',';
    append_rpc_value(out, args[k]);
  }
  out += ']';
}

void append_properties(std::string& out, const RoomProperties& props) {
  out += '{';
  bool first = true;
  // The map iterates in key order, so equal properties give the same text.
  for (const auto& [key, value] : props) {
    if (!first) out += ',';
    first = false;
    append_text(out, key);
    out += ':';
    append_rpc_value(out, value);
  }
  out += '}';
}

// `why` is written only on failure; on success it keeps what it held.
std::optional<RpcValue> read_rpc_value(std::string_view raw, std::string& why) {
  switch (server::json_kind(raw)) {
    case JsonKind::Number: {
      if (auto i = read_int32(raw)) return RpcValue{*i};
      why = "number " + std::string(raw) + " is not a 32-bit integer (floats are {\"f\":x})";
      return std::nullopt;
    }
    case JsonKind::True:
      return RpcValue{true};
    case JsonKind::False:
      return RpcValue{false};
    case JsonKind::String:
      return RpcValue{server::json_unescape(raw)};
    case JsonKind::Array: {
      std::vector<std::int32_t> list;
      JsonScanner s(raw);
      s.consume('[');
      // The empty list is taken here because the loop below expects a value first.
      if (s.consume(']')) return RpcValue{std::move(list)};
      for (;;) {
        std::string_view item;
        if (!s.value(item)) {
          why = "bad array: " + s.error();
          return std::nullopt;
        }
        // One element that is not an integer, such as a nested list or {"f":1}, refuses the whole
        // list.
        const auto i = read_int32(item);
        if (!i) {
          why = "a list may hold only 32-bit integers";
          return std::nullopt;
        }
        list.push_back(*i);
        if (s.consume(',')) continue;
        if (s.consume(']')) return RpcValue{std::move(list)};
        why = "bad array";
        return std::nullopt;
      }
    }
    case JsonKind::Object: {
      JsonScanner s(raw);
      std::string_view key;
      std::string_view number;
      // The key is compared in raw form, quotes included. A second member, as in {"f":1,"g":2},
      // fails at the closing brace.
      if (s.consume('{') && s.raw_string(key) && key == "\"f\"" && s.consume(':') && s.value(number) &&
          s.consume('}') && server::json_kind(number) == JsonKind::Number) {
        float f = 0;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), f);
        // A number beyond float range, such as 1e99, sets ec and falls through to the refusal
        // below.
        if (result.ec == std::errc() && result.ptr == number.data() + number.size()) return RpcValue{f};
      }
      why = "an object value must be {\"f\":number}";
      return std::nullopt;
    }
    default:
      // Takes whatever has no case above, such as null, and quotes at most 16 bytes of it to keep
      // the message short.
      why = "a value may not be " + std::string(raw.substr(0, 16));
      return std::nullopt;
  }
}

}  // namespace qv::remote
