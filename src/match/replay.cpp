/*
 * Turns a recorded match into a line-based text and back, and answers who won and which side was
 * played on this device. FormatReplay writes the header, the settings, the moves and the calls;
 * ParseReplay reads the lines word by word and stops at the first one that breaks a rule, giving
 * its number. Both rest on the same small helpers, so a change to how a value is written needs the
 * matching change in its reader. Free text is escaped so that it stays a single word on its line.
 */
#include "match/replay.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace qv {

namespace {

// The first line that is not blank must equal this text exactly, so changing it makes replays
// written before unreadable.
constexpr std::string_view kHeader = "quorvane replay 1";

/// The next space-separated word of `line`, consumed.
std::string_view word(std::string_view& line) {
  // An empty result means that nothing but spaces was left; callers use it as the end of the line.
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const std::size_t end = line.find(' ');
  const std::string_view w = line.substr(0, end);
  // The space after the word stays in `line`, and the next call skips it together with any
  // repeated spaces.
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return w;
}

// Succeeds only if the whole text is the number: "12x" stops early, "+5" is not accepted by
// from_chars, and a value too large for T sets an error. A minus sign passes for signed types, so
// callers check the range themselves.
template <typename T>
bool number(std::string_view text, T& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool plain_decimal(std::string_view text, double& out) {
  // Plain digits with an optional fraction: no signs, exponents or "nan".
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  // The character filter lets "1.2.3" through, but parsing stops at the second point and the end
  // check in number() refuses it.
  return number(text, out) && std::isfinite(out);
}

/// Appends `value` with `decimals` places, as "%.Nf" writes it (std::to_chars
/// rounds the same way and does not go through the C locale or a format string:
/// a replay is written after every match, and the simulator plays thousands).
void append_fixed(std::string& out, double value, int decimals) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec == std::errc()) {
    out.append(buf, end);
    return;
  }
  // The largest double has 309 digits before the point, so even with 6 decimals it fits into 512.
  std::vector<char> big(512);  // a number too wide for the buffer: no replay time is
  std::snprintf(big.data(), big.size(), "%.*f", decimals, value);
  out += big.data();
}

// Negative, infinite and undefined times become 0.000, because plain_decimal() would refuse them
// on reading.
void append_time(std::string& out, double s) { append_fixed(out, s < 0 || !std::isfinite(s) ? 0.0 : s, 3); }

std::string time_text(double s) {
  std::string out;
  append_time(out, s);
  return out;
}

// The sides belong to the kind: a roll by "X" is refused. The limit of 0 to 8 for marks also
// protects ReplayWinner, which uses the value as an index into nine cells.
bool valid_move(const ReplayMove& m) {
  if (m.kind == "roll") return (m.side == "YELLOW" || m.side == "RED") && m.value >= 1 && m.value <= 6;
  if (m.kind == "mark") return (m.side == "X" || m.side == "O") && m.value >= 0 && m.value <= 8;
  return false;
}

/// A name of an object or method: letters, digits and '_' only, as every catalogue name is.
bool plain_name(std::string_view w) {
  // Since spaces are excluded, a name stays one word in a call line. The cast below is needed
  // because isalnum is undefined for negative char values.
  if (w.empty() || w.size() > 64) return false;
  for (const char c : w)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Writes control characters, spaces, '%' and 0x7f as '%' and two hex digits, so "a b%" becomes
// "a%20b%25". Bytes from 0x80 up pass unchanged, which keeps UTF-8 text intact.
std::string escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == '%' || c == 0x7f) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Reverses escape(); hex digits in lower case are accepted as well. A '%' without two hex digits
// after it makes the whole text invalid.
std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    // Both digits must lie inside the text: in "%41" the last index is 2 and passes, while "%4" is
    // refused before anything is read past the end.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

// The letter before the colon records the type, so that parse_arg() restores the same alternative:
// 5 becomes "i:5", true "b:1", and the list 3, -1 "l:3,-1".
std::string arg_text(const RpcValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return "i:" + std::to_string(*i);
  if (const auto* f = std::get_if<float>(&v)) {
    char buf[32];
    // Nine significant digits are enough to give back exactly the same float.
    std::snprintf(buf, sizeof buf, "f:%.9g", static_cast<double>(*f));
    return buf;
  }
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "b:1" : "b:0";
  if (const auto* t = std::get_if<std::string>(&v)) return "s:" + escape(*t);
  std::string out = "l:";
  const auto& list = std::get<std::vector<std::int32_t>>(v);
  for (std::size_t k = 0; k < list.size(); ++k) out += (k ? "," : "") + std::to_string(list[k]);
  return out;
}

std::optional<RpcValue> parse_arg(std::string_view w) {
  // Two characters are the minimum, so "s:" is a valid empty string and "l:" a valid empty list,
  // while "i:" fails later for want of a number.
  if (w.size() < 2 || w[1] != ':') return std::nullopt;
  const std::string_view body = w.substr(2);
  switch (w[0]) {
    case 'i': {
      std::int32_t i = 0;
      if (!number(body, i)) return std::nullopt;
      return RpcValue{i};
    }
    case 'f': {
      float f = 0;
      if (!number(body, f) || !std::isfinite(f)) return std::nullopt;
      return RpcValue{f};
    }
    case 'b':
      if (body != "0" && body != "1") return std::nullopt;
      return RpcValue{body == "1"};
    case 's': {
      std::optional<std::string> t = unescape(body);
      if (!t) return std::nullopt;
      return RpcValue{std::move(*t)};
    }
    case 'l': {
      std::vector<std::int32_t> list;
      std::string_view rest = body;
      // Takes one number up to the next comma per round. In "4,,5" the second round gets an empty
      // piece, which number() refuses.
      while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::int32_t i = 0;
        if (!number(rest.substr(0, comma), i)) return std::nullopt;
        list.push_back(i);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
        if (rest.empty()) return std::nullopt;  // a trailing comma
      }
      return RpcValue{std::move(list)};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string FormatReplay(const Replay& r) {
  std::string out(kHeader);
  out += "\nmode " + r.mode + "\nboard " + std::to_string(r.board) + "\ntheme " + std::to_string(r.theme) + "\nseed " +
         std::to_string(r.seed) + "\nend " + (r.finished ? "finished" : "left") + "\n";
  out.reserve(out.size() + r.moves.size() * 32);
  // Sixteen characters hold any 32-bit int; the longest, -2147483648, takes 11.
  char number_buf[16];
  for (const ReplayMove& m : r.moves) {
    out += m.kind;
    out += ' ';
    out += m.side;
    out += ' ';
    out.append(number_buf, std::to_chars(number_buf, number_buf + sizeof number_buf, m.value).ptr);
    out += ' ';
    append_time(out, m.game_s);
    // Odds outside 0 to 1 are left out rather than written, since the parser takes them as
    // optional but refuses values above 1. With odds a line reads "roll YELLOW 4 12.500 0.250000".
    if (m.kind == "roll" && m.yellow_odds >= 0 && m.yellow_odds <= 1) {
      out += ' ';
      append_fixed(out, m.yellow_odds, 6);
    }
    out += '\n';
  }
  // Empty texts get no line, because the parser refuses these keys without a value.
  if (!r.played.empty()) out += "played " + escape(r.played) + "\n";
  if (!r.opponent.empty()) out += "opponent " + escape(r.opponent) + "\n";
  for (const ReplayCall& c : r.calls) {
    // A finished line reads, for example, "call 3.250 here Dice DiceRollMethod i:4".
    out += "call " + time_text(c.game_s) + (c.from_here ? " here " : " peer ") + c.object_id + " " + c.method;
    for (const RpcValue& a : c.args) out += " " + arg_text(a);
    out += "\n";
  }
  return out;
}

std::string ReplayWinner(const Replay& r) {
  if (!r.finished || r.moves.empty()) return "";
  // Outside tic-tac-toe the side that made the last move of a finished match counts as the winner.
  if (r.mode != "tictac") return r.moves.back().side;
  int cells[9] = {};
  // X counts -1 and O counts 1, so a line sums to -3 or 3 only when one side holds all three
  // cells. The value is used unchecked and must be 0 to 8, as valid_move() ensures for parsed
  // replays.
  for (const ReplayMove& m : r.moves) cells[m.value] = m.side == "X" ? -1 : 1;
  static constexpr int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                       {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
  for (const auto& l : kLines) {
    const int sum = cells[l[0]] + cells[l[1]] + cells[l[2]];
    if (sum == -3) return "X";
    if (sum == 3) return "O";
  }
  return "";
}

std::string ReplayLocalSide(const Replay& r) {
  if (r.mode == "offline") return "";
  if (r.mode == "tictac") return "X";
  if (r.mode != "realtime") return "YELLOW";
  // The first dice call decides: it is taken as yellow's, so the device that sent it played
  // yellow. With no such call the answer falls back to yellow.
  for (const ReplayCall& c : r.calls)
    if (c.object_id == "Dice" && c.method == "DiceRollMethod") return c.from_here ? "YELLOW" : "RED";
  return "YELLOW";
}

ReplayParse ParseReplay(std::string_view text) {
  Replay r;
  int line_no = 0;
  bool header = false, have_mode = false, have_end = false;
  // Captures line_no by reference, so a message carries the number of the line being read when it
  // fails.
  auto fail = [&](std::string why) {
    return ReplayParse{std::nullopt, "line " + std::to_string(line_no) + ": " + why};
  };
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // Blank lines are counted before they are skipped, so the number matches what a text editor
    // shows.
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (!header) {
      if (line != kHeader) return fail("not a replay (expected \"" + std::string(kHeader) + "\")");
      header = true;
      continue;
    }
    const std::string_view key = word(line);
    // The settings may come in any order, and a repeated one overwrites the earlier value. Only
    // mode and end are required; the others keep the defaults of Replay.
    if (key == "mode") {
      const std::string_view m = word(line);
      if (m != "offline" && m != "robot" && m != "online" && m != "realtime" && m != "tictac")
        return fail("unknown mode");
      r.mode = m;
      have_mode = true;
    } else if (key == "board") {
      if (!number(word(line), r.board) || r.board < 0) return fail("bad board");
    } else if (key == "theme") {
      if (!number(word(line), r.theme) || r.theme < 0) return fail("bad theme");
    } else if (key == "seed") {
      if (!number(word(line), r.seed)) return fail("bad seed");
    } else if (key == "end") {
      const std::string_view e = word(line);
      if (e != "finished" && e != "left") return fail("bad end");
      r.finished = e == "finished";
      have_end = true;
    } else if (key == "roll" || key == "mark") {
      ReplayMove m;
      m.kind = key;
      m.side = word(line);
      // The || chain runs from left to right, so the words are consumed in file order: value
      // first, then time. valid_move() comes last because it needs the parsed value.
      if (!number(word(line), m.value) || !plain_decimal(word(line), m.game_s) || !valid_move(m))
        return fail("bad " + m.kind);
      if (const std::string_view odds = word(line); !odds.empty()) {
        if (m.kind != "roll" || !plain_decimal(odds, m.yellow_odds) || m.yellow_odds > 1) return fail("bad odds");
      }
      // Equal times are allowed, which matters because writing rounds to milliseconds and can make
      // two close moves coincide.
      if (!r.moves.empty() && m.game_s < r.moves.back().game_s) return fail("moves out of time order");
      r.moves.push_back(std::move(m));
    } else if (key == "played" || key == "opponent") {
      std::optional<std::string> value = unescape(word(line));
      // The limit of 200 applies to the unescaped bytes, so a text full of spaces is not refused
      // for its longer written form.
      if (!value || value->empty() || value->size() > 200) return fail("bad " + std::string(key));
      (key == "played" ? r.played : r.opponent) = std::move(*value);
    } else if (key == "call") {
      ReplayCall c;
      const std::string_view when = word(line), who = word(line);
      if (!plain_decimal(when, c.game_s) || (who != "here" && who != "peer")) return fail("bad call");
      c.from_here = who == "here";
      c.object_id = word(line);
      c.method = word(line);
      if (!plain_name(c.object_id) || !plain_name(c.method)) return fail("bad call");
      for (std::string_view w = word(line); !w.empty(); w = word(line)) {
        std::optional<RpcValue> arg = parse_arg(w);
        // The quoted argument is cut to 40 characters to keep the message short.
        if (!arg) return fail("bad call argument \"" + std::string(w.substr(0, 40)) + "\"");
        c.args.push_back(std::move(*arg));
      }
      // Calls are ordered among themselves only; their times are not compared with those of the
      // moves.
      if (!r.calls.empty() && c.game_s < r.calls.back().game_s) return fail("calls out of time order");
      r.calls.push_back(std::move(c));
    } else {
      return fail("unknown item \"" + std::string(key) + "\"");
    }
    // The branches above take just the words they know, so anything left over is an error. A call
    // has already used up its line as arguments.
    if (!word(line).empty()) return fail("extra text");
  }
  if (!header) return fail("empty file");
  // Checked after the last line, so a text cut off before its mode or end line is refused, with
  // the last line's number in the message.
  if (!have_mode || !have_end) return fail("missing mode or end");
  return {std::move(r), {}};
}

}  // namespace qv
