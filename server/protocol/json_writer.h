// Writes compact JSON into a caller's string, for the messages the server sends.
//
// Appends only (no tree, no allocation beyond the string's growth). Commas are
// placed by the writer; the caller pairs begin/end calls. Raw values must be
// valid JSON (they come from the decoder's checked spans).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/protocol/json_scan.h"

namespace qv::server {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& begin_object() {
    sep();
    out_ += '{';
    push();
    return *this;
  }
  JsonWriter& end_object() {
    out_ += '}';
    pop();
    return *this;
  }
  JsonWriter& begin_array() {
    sep();
    out_ += '[';
    push();
    return *this;
  }
  JsonWriter& end_array() {
    out_ += ']';
    pop();
    return *this;
  }

  /// The key of the next member of an object.
  JsonWriter& key(std::string_view k) {
    sep();
    append_json_string(out_, k);
    out_ += ':';
    after_key_ = true;
    return *this;
  }

  JsonWriter& str(std::string_view v) {
    sep();
    append_json_string(out_, v);
    return *this;
  }
  JsonWriter& num(std::int64_t v) {
    sep();
    append_int(out_, v);
    return *this;
  }
  JsonWriter& boolean(bool v) {
    sep();
    out_ += v ? "true" : "false";
    return *this;
  }
  JsonWriter& null() {
    sep();
    out_ += "null";
    return *this;
  }
  JsonWriter& raw(std::string_view json) {
    sep();
    out_ += json;
    return *this;
  }

  /// Shorthands for one member.
  JsonWriter& field(std::string_view k, std::string_view v) { return key(k).str(v); }
  JsonWriter& field(std::string_view k, const char* v) { return key(k).str(v); }
  JsonWriter& field(std::string_view k, std::int64_t v) { return key(k).num(v); }
  JsonWriter& field(std::string_view k, std::int32_t v) { return key(k).num(v); }
  JsonWriter& field(std::string_view k, std::uint64_t v) { return key(k).num(static_cast<std::int64_t>(v)); }
  JsonWriter& field(std::string_view k, bool v) { return key(k).boolean(v); }

 private:
  void sep() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (depth_ > 0 && (has_item_ >> depth_) & 1u) out_ += ',';
    has_item_ |= (1ull << depth_);
  }
  void push() {
    ++depth_;
    has_item_ &= ~(1ull << depth_);
  }
  void pop() { --depth_; }

  std::string& out_;
  int depth_ = 0;
  std::uint64_t has_item_ = 0;  ///< bit d: the container at depth d has an item
  bool after_key_ = false;
};

}  // namespace qv::server
