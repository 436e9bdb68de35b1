// The scanner behind the room protocol's decoder: syntax and UTF-8 checks only.
#include "server/protocol/json_scan.h"

#include "text/utf8.h"

#include <charconv>
#include <limits>

namespace qv::server {
namespace {

// Validates JSON text in one left-to-right pass and converts single strings and integers between
// raw JSON and C++ values. JsonScanner keeps a position and the first error; value() enters
// value_at, which recurses through objects and arrays and leaves strings, numbers and words to
// helpers that move the same position. Results are views into the scanned text, not copies. The
// free functions work on such spans: json_unescape relies on the scanner having accepted its
// input, while json_integer does its own checking.
constexpr int kMaxDepth = 16;

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Needs four characters from i that have already passed hex_value: a -1 would set every bit of the
// result, and the length is not checked. "00e9" gives 0xE9.
std::uint32_t read_hex4(std::string_view s, std::size_t i) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = (v << 4) | static_cast<std::uint32_t>(hex_value(s[i + k]));
  return v;
}

}  // namespace

// Looks at the first byte alone, so "tru" still counts as True; validation is left to JsonScanner.
JsonKind json_kind(std::string_view raw) {
  if (raw.empty()) return JsonKind::Invalid;
  switch (raw[0]) {
    case '{':
      return JsonKind::Object;
    case '[':
      return JsonKind::Array;
    case '"':
      return JsonKind::String;
    case 't':
      return JsonKind::True;
    case 'f':
      return JsonKind::False;
    case 'n':
      return JsonKind::Null;
    default:
      break;
  }
  if (raw[0] == '-' || (raw[0] >= '0' && raw[0] <= '9')) return JsonKind::Number;
  return JsonKind::Invalid;
}

// Keeps the first message, so a later failure cannot hide the original cause. The constant false
// result lets callers write `return fail(...)`.
bool JsonScanner::fail(const char* why) {
  if (error_.empty()) {
    error_ = why;
    error_ += " at byte ";
    error_ += std::to_string(pos_);
  }
  return false;
}

bool JsonScanner::skip_ws() {
  while (pos_ < text_.size() && is_ws(text_[pos_])) ++pos_;
  return pos_ < text_.size();
}

// A mismatch records no error and leaves the character in place, which lets value_at try ',' and
// then the closing bracket.
bool JsonScanner::consume(char c) {
  if (skip_ws() && text_[pos_] == c) {
    ++pos_;
    return true;
  }
  return false;
}

// Stops right after the value; whatever follows it is left for the caller to check, for instance
// with at_end(). On failure `raw` is left untouched.
bool JsonScanner::value(std::string_view& raw) {
  skip_ws();
  return value_at(0, raw);
}

bool JsonScanner::raw_string(std::string_view& raw) {
  skip_ws();
  if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a string");
  const std::size_t start = pos_;
  ++pos_;
  if (!string_body()) return false;
  raw = text_.substr(start, pos_ - start);
  return true;
}

// Starts just past the opening quote and, on success, ends just past the closing one.
bool JsonScanner::string_body() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return true;
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be taken for
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
    if (c == '\\') {
      if (pos_ + 1 >= text_.size()) return fail("unfinished escape");
      const char e = text_[pos_ + 1];
      if (e == 'u') {
        if (pos_ + 6 > text_.size()) return fail("unfinished \\u escape");
        for (std::size_t k = 2; k < 6; ++k)
          if (hex_value(text_[pos_ + k]) < 0) return fail("bad \\u escape");
        const std::uint32_t u = read_hex4(text_, pos_ + 2);
        pos_ += 6;
        if (u >= 0xDC00 && u <= 0xDFFF) return fail("lone low surrogate");
        if (u >= 0xD800 && u <= 0xDBFF) {
          if (pos_ + 6 > text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
            return fail("lone high surrogate");
          for (std::size_t k = 2; k < 6; ++k)
            if (hex_value(text_[pos_ + k]) < 0) return fail("bad \\u escape");
          const std::uint32_t low = read_hex4(text_, pos_ + 2);
          if (low < 0xDC00 || low > 0xDFFF) return fail("lone high surrogate");
          pos_ += 6;
        }
        continue;
      }
      if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't')
        return fail("bad escape");
      pos_ += 2;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      const std::size_t len = DecodeUtf8(text_, pos_).length;
      // Length 0 marks a malformed sequence; adding it to the position would loop forever.
      if (len == 0) return fail("invalid UTF-8");
      pos_ += len;
      continue;
    }
    ++pos_;
  }
  return fail("unterminated string");
}

// Follows the JSON grammar, so "-", "1." and "1e" fail. For "01" it stops after the 0, and the
// caller meets the 1 where it expects a separator or the end.
bool JsonScanner::number() {
  const std::size_t start = pos_;
  if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
  if (pos_ >= text_.size()) return fail("bad number");
  if (text_[pos_] == '0') {
    ++pos_;
  } else if (text_[pos_] >= '1' && text_[pos_] <= '9') {
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
  } else {
    return fail("bad number");
  }
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    const std::size_t digits = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    if (pos_ == digits) return fail("bad number");
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    const std::size_t digits = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    if (pos_ == digits) return fail("bad number");
  }
  return pos_ > start;
}

bool JsonScanner::literal(std::string_view word) {
  // Near the end of the text substr returns a shorter view, which simply fails to match, so
  // nothing is read past the end.
  if (text_.substr(pos_, word.size()) != word) return fail("bad literal");
  pos_ += word.size();
  return true;
}

bool JsonScanner::value_at(int depth, std::string_view& raw) {
  // The outermost value has depth 0, so 17 nested empty arrays pass, but a value inside the 17th
  // would be at depth 17 and fails.
  if (depth > kMaxDepth) return fail("nested too deeply");
  if (!skip_ws()) return fail("unexpected end");
  const std::size_t start = pos_;
  const char c = text_[pos_];
  bool ok = false;
  std::string_view inner;
  switch (c) {
    case '{': {
      ++pos_;
      // The empty object is handled before the loop, so inside it a key is required after each
      // comma and `{"a":1,}` is refused. Duplicate keys are not detected.
      if (consume('}')) {
        ok = true;
        break;
      }
      for (;;) {
        if (!raw_string(inner)) return false;
        if (!consume(':')) return fail("expected ':'");
        if (!value_at(depth + 1, inner)) return false;
        if (consume(',')) continue;
        if (consume('}')) break;
        return fail("expected ',' or '}'");
      }
      ok = true;
      break;
    }
    case '[': {
      ++pos_;
      if (consume(']')) {
        ok = true;
        break;
      }
      for (;;) {
        if (!value_at(depth + 1, inner)) return false;
        if (consume(',')) continue;
        if (consume(']')) break;
        return fail("expected ',' or ']'");
      }
      ok = true;
      break;
    }
    case '"':
      ++pos_;
      ok = string_body();
      break;
    case 't':
      ok = literal("true");
      break;
    case 'f':
      ok = literal("false");
      break;
    case 'n':
      ok = literal("null");
      break;
    default:
      if (c == '-' || (c >= '0' && c <= '9'))
        ok = number();
      else
        return fail("unexpected character");
  }
  if (!ok) return false;
  // The span runs from the value's first character to its last, including any whitespace inside
  // it.
  raw = text_.substr(start, pos_ - start);
  return true;
}

std::string json_unescape(std::string_view raw) {
  std::string out;
  if (raw.size() < 2) return out;
  const std::string_view s = raw.substr(1, raw.size() - 2);
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    const char e = s[++i];
    switch (e) {
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        std::uint32_t cp = read_hex4(s, i + 1);
        // Lands on the last hex digit; the loop's own ++i then steps past it. A following low
        // surrogate has its digits at i + 3.
        i += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < s.size()) {
          const std::uint32_t low = read_hex4(s, i + 3);
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
        }
        AppendUtf8(out, cp);
        break;
      }
      default:
        out += e;
        break;
    }
  }
  return out;
}

std::optional<std::int64_t> json_integer(std::string_view raw) {
  if (raw.empty() || raw.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
  // Rejects overflow, such as 9223372036854775808, and leftover characters, as in "12x".
  if (ec != std::errc() || end != raw.data() + raw.size()) return std::nullopt;
  return v;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Start of the stretch not yet copied. Plain bytes, including UTF-8 above 0x7F, are appended in
  // whole runs: for a"b, first a, then the escaped quote, then b after the loop.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

void append_int(std::string& out, std::int64_t value) {
  // The longest int64_t, the minimum value, takes 20 characters, so to_chars cannot run out of
  // room and `ec` can be ignored.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  out.append(buf, end);
}

bool valid_utf8(std::string_view text) { return IsValidUtf8(text); }

}  // namespace qv::server
