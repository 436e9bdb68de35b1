// A small validating JSON scanner for the room protocol's hot path.
//
// It checks syntax and UTF-8 without building a tree, and hands back raw spans of
// the input so that the server can pass call arguments on byte for byte. Spans
// point into the scanned text and live as long as it does. Depth is bounded so
// hostile input cannot overflow the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::server {

/// What a JSON value starts with.
enum class JsonKind { Invalid, Object, Array, String, Number, True, False, Null };

/// The kind of the value whose text is `raw` (no leading whitespace).
JsonKind json_kind(std::string_view raw);

/// Reads JSON from a text, left to right. Every method returns false (and sets
/// `error()`) on bad input; after a failure the scanner should be dropped.
class JsonScanner {
 public:
  explicit JsonScanner(std::string_view text) : text_(text) {}

  /// Skips whitespace; true when input remains.
  bool skip_ws();
  bool at_end() {
    skip_ws();
    return pos_ >= text_.size();
  }
  /// Consumes `c` (after whitespace) if it is next.
  bool consume(char c);

  /// Validates one value of any kind and returns its raw text.
  bool value(std::string_view& raw);
  /// A string value: `raw` with its quotes. Escapes are not decoded.
  bool raw_string(std::string_view& raw);

  /// Where the scan stopped and why (for error messages).
  std::size_t position() const { return pos_; }
  const std::string& error() const { return error_; }

 private:
  bool value_at(int depth, std::string_view& raw);
  bool string_body();
  bool number();
  bool literal(std::string_view word);
  bool fail(const char* why);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

/// Decodes a validated raw JSON string (with quotes) into UTF-8 text.
std::string json_unescape(std::string_view raw_string);

/// The integer in raw number text; nullopt when it has a fraction or exponent or
/// does not fit.
std::optional<std::int64_t> json_integer(std::string_view raw_number);

/// Appends `text` as a JSON string (quotes included), escaping as JSON needs.
/// `text` must be valid UTF-8.
void append_json_string(std::string& out, std::string_view text);

/// Appends the decimal digits of `value`.
void append_int(std::string& out, std::int64_t value);

/// True when `text` is valid UTF-8 (no overlongs, no surrogates).
bool valid_utf8(std::string_view text);

}  // namespace qv::server
