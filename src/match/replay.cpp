#include "match/replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

constexpr std::string_view kHeader = "quorvane replay 1";

/// The next space-separated word of `line`, consumed.
std::string_view word(std::string_view& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const std::size_t end = line.find(' ');
  const std::string_view w = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return w;
}

template <typename T>
bool number(std::string_view text, T& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool plain_decimal(std::string_view text, double& out) {
  // Plain digits with an optional fraction: no signs, exponents or "nan".
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  return number(text, out) && std::isfinite(out);
}

std::string time_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s < 0 || !std::isfinite(s) ? 0.0 : s);
  return buf;
}

bool valid_move(const ReplayMove& m) {
  if (m.kind == "roll") return (m.side == "YELLOW" || m.side == "RED") && m.value >= 1 && m.value <= 6;
  if (m.kind == "mark") return (m.side == "X" || m.side == "O") && m.value >= 0 && m.value <= 8;
  return false;
}

}  // namespace

std::string FormatReplay(const Replay& r) {
  std::string out(kHeader);
  out += "\nmode " + r.mode + "\nboard " + std::to_string(r.board) + "\ntheme " + std::to_string(r.theme) + "\nseed " +
         std::to_string(r.seed) + "\nend " + (r.finished ? "finished" : "left") + "\n";
  for (const ReplayMove& m : r.moves) {
    out += m.kind + " " + m.side + " " + std::to_string(m.value) + " " + time_text(m.game_s);
    if (m.kind == "roll" && m.yellow_odds >= 0 && m.yellow_odds <= 1) {
      char odds[16];
      std::snprintf(odds, sizeof odds, " %.6f", m.yellow_odds);
      out += odds;
    }
    out += "\n";
  }
  return out;
}

ReplayParse ParseReplay(std::string_view text) {
  Replay r;
  int line_no = 0;
  bool header = false, have_mode = false, have_end = false;
  auto fail = [&](std::string why) {
    return ReplayParse{std::nullopt, "line " + std::to_string(line_no) + ": " + why};
  };
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (!header) {
      if (line != kHeader) return fail("not a replay (expected \"" + std::string(kHeader) + "\")");
      header = true;
      continue;
    }
    const std::string_view key = word(line);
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
      if (!number(word(line), m.value) || !plain_decimal(word(line), m.game_s) || !valid_move(m))
        return fail("bad " + m.kind);
      if (const std::string_view odds = word(line); !odds.empty()) {
        if (m.kind != "roll" || !plain_decimal(odds, m.yellow_odds) || m.yellow_odds > 1) return fail("bad odds");
      }
      if (!r.moves.empty() && m.game_s < r.moves.back().game_s) return fail("moves out of time order");
      r.moves.push_back(std::move(m));
    } else {
      return fail("unknown item \"" + std::string(key) + "\"");
    }
    if (!word(line).empty()) return fail("extra text");
  }
  if (!header) return fail("empty file");
  if (!have_mode || !have_end) return fail("missing mode or end");
  return {std::move(r), {}};
}

}  // namespace qv
