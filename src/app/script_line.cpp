/*
 * Turns one line of text into a command, an error message or nothing, with no state kept between
 * calls. The first word picks the command, and what is left of the line is its argument, checked
 * there for presence or form. Whether a named node or file exists is left to the code that runs
 * the command.
 */
#include "app/script_line.h"

#include <charconv>
#include <cmath>

#include "common/text_trim.h"

namespace qv {

namespace {

/// Splits off the first word.
std::string_view take_word(std::string_view& rest) {
  // Returns the word and leaves the trimmed remainder in rest: "type Name hello" gives "type" and
  // leaves "Name hello". With no space left, the word is everything and rest becomes empty.
  rest = trim(rest);
  const auto space = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : trim(rest.substr(space));
  return word;
}

ScriptLine refused(std::string message) { return {std::nullopt, std::move(message)}; }

ScriptLine command(ScriptCommand::Kind kind, std::string name = {}, std::string text = {}, double seconds = 0) {
  return {ScriptCommand{kind, std::move(name), std::move(text), seconds}, {}};
}

}  // namespace

ScriptLine ParseScriptLine(std::string_view line) {
  using Kind = ScriptCommand::Kind;
  std::string_view rest = trim(line);
  // Neither command nor error is set, which is how a caller tells a skipped line from a refused
  // one.
  if (rest.empty() || rest.front() == '#') return {};
  const std::string_view word = take_word(rest);

  if (word == "tap") {
    if (rest.empty()) return refused("tap needs a node name");
    // The whole remainder is the name, so a tapped node's name may contain spaces.
    return command(Kind::Tap, std::string(rest));
  }
  if (word == "type") {
    // Here the name is one word only, because the text follows it. The text may be empty, which
    // clears the field.
    const std::string_view name = take_word(rest);
    if (name.empty()) return refused("type needs a node name");
    return command(Kind::Type, std::string(name), std::string(rest));
  }
  if (word == "key") {
    if (rest != "back") return refused("key: only \"key back\" is known");
    return command(Kind::KeyBack);
  }
  if (word == "wait") {
    // The number must use up the whole argument: "1.5" is accepted, while "1.5s" stops at the "s"
    // and is refused.
    double seconds = -1;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
    // from_chars reads "nan" and "inf" too; a wait that never ends is refused with the rest.
    if (ec != std::errc() || end != rest.data() + rest.size() || !std::isfinite(seconds) || seconds < 0)
      return refused("wait needs a number of seconds, got \"" + std::string(rest) + "\"");
    return command(Kind::Wait, {}, {}, seconds);
  }
  if (word == "shot") {
    if (rest.empty()) return refused("shot needs a file name");
    return command(Kind::Shot, std::string(rest));
  }
  if (word == "dump") return command(Kind::Dump);
  if (word == "focus") {
    if (rest != "lost") return refused("focus: only \"focus lost\" is known");
    return command(Kind::FocusLost);
  }
  if (word == "quit") return command(Kind::Quit);
  return refused("unknown command \"" + std::string(word) + "\"");
}

}  // namespace qv
