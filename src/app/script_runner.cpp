/*
 * Steps through a list of script lines from the frame loop. Before each frame, before_frame runs
 * lines one after another until one of them sets a wait, a held back key or a quit, and run
 * carries out each line through the engine's input or the app. Failures are counted and printed
 * with their line number, and the script goes on with the next line. The state between frames is
 * the position in the list, the time left to wait and the back key's pending release.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>

#include "app/app.h"
#include "app/script_line.h"
#include "engine/node.h"

namespace qv {

// out and err are kept as references, so both streams must outlive the runner.
ScriptRunner::ScriptRunner(std::vector<std::string> lines, ScreenshotFn screenshot, std::ostream& out,
                           std::ostream& err)
    : lines_(std::move(lines)), screenshot_(std::move(screenshot)), out_(out), err_(err) {}

bool ScriptRunner::read_file(const std::filesystem::path& path, std::vector<std::string>& lines, std::ostream& err) {
  // A folder opens as a stream on Linux and reads as nothing: say so instead.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    err << "script: " << path.string() << " is a folder, not a script file\n";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "script: cannot read " << path.string() << ": " << std::strerror(errno) << "\n";
    return false;
  }
  // Lines are appended to what the vector already holds. Blank lines and comments are kept too, so
  // that the line numbers in errors match the file.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (in.bad()) {
    err << "script: error while reading " << path.string() << "\n";
    return false;
  }
  // Editors on some systems start a UTF-8 file with a byte-order mark; it is not part of the first command.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Only the first line can carry the mark. Left in place, it would make the first word an unknown
  // command.
  if (!lines.empty() && lines.front().starts_with(kByteOrderMark)) lines.front().erase(0, kByteOrderMark.size());
  return true;
}

// Uses the number of the line being run, so it is meant to be called from within run.
void ScriptRunner::error(std::string_view message) {
  ++errors_;
  err_ << "script line " << line_number_ << ": " << message << "\n";
}

void ScriptRunner::before_frame(App& app, double last_frame_s) {
  // The key was pressed during the previous call, so one frame has seen it held. It is released
  // before any further line runs, which lets a second "key back" count as a new press.
  if (release_back_) {
    app.engine().input().set_back_key(false);
    release_back_ = false;
  }
  // The time of the call that read the wait is not counted; the countdown starts with the next
  // one. For "wait 0.03" and frames of 0.01 s, the third call after it ends the wait and runs the
  // following lines in that same call.
  if (wait_left_s_ > 0) {
    wait_left_s_ -= last_frame_s;
    // Repeated subtraction can leave a tiny remainder instead of zero; without the tolerance it
    // would cost one more frame.
    if (wait_left_s_ > 1e-9) return;
    // Time beyond the end of the wait is dropped, not taken off a later wait.
    wait_left_s_ = 0;
  }
  // The last three conditions are set by run itself, so they are tested again after each line.
  // "wait 0" does not stop the loop.
  while (next_ < lines_.size() && wait_left_s_ <= 0 && !release_back_ && !quit_) {
    ++line_number_;
    run(app, lines_[next_++]);
  }
}

void ScriptRunner::run(App& app, std::string_view raw) {
  const ScriptLine line = ParseScriptLine(raw);
  if (!line.error.empty()) return error(line.error);
  if (!line.command) return;  // blank or a comment
  const ScriptCommand& c = *line.command;
  Engine& engine = app.engine();

  switch (c.kind) {
    case ScriptCommand::Kind::Tap: {
      Node* node = engine.find_active(c.name);
      if (!node) {
        // find_active misses hidden nodes, so a second walk, passing false where dump passes true,
        // tells a hidden node from a name that does not exist.
        bool exists = false;
        engine.for_each_node([&](Node& n) { exists = exists || n.name() == c.name; }, false);
        return error("tap " + c.name + ": " + (exists ? "the node is hidden" : "no node of that name"));
      }
      // Filled in by tap; the path of the covering node is added to the message so that the
      // script's writer can see what is in the way.
      Node* cover = nullptr;
      const TapResult result = engine.input().tap(*node, &cover);
      if (result != TapResult::Ok) {
        std::string why(to_string(result));
        if (result == TapResult::Covered && cover) why += " (" + cover->path() + ")";
        error("tap " + c.name + ": refused, " + why);
      }
      return;
    }
    case ScriptCommand::Kind::Type: {
      Node* node = engine.find_active(c.name);
      if (!node) return error("type " + c.name + ": no active node of that name");
      if (!node->text_field()) return error("type " + c.name + ": the node is not a text field");
      if (!node->text_field()->interactable) return error("type " + c.name + ": the field is not interactable");
      engine.input().set_field_text(*node, c.text);
      return;
    }
    case ScriptCommand::Kind::KeyBack:
      engine.input().set_back_key(true);
      // Ends this call's loop and keeps finished() false until the next call has released the key,
      // even when this is the last line.
      release_back_ = true;
      return;
    case ScriptCommand::Kind::Wait:
      wait_left_s_ = c.seconds;
      return;
    case ScriptCommand::Kind::Shot:
      // A runner made without a screenshot function reports each shot as an error.
      if (!screenshot_ || !screenshot_(c.name)) error("shot " + c.name + ": could not save the screenshot");
      return;
    case ScriptCommand::Kind::Dump:
      dump(app);
      return;
    case ScriptCommand::Kind::FocusLost:
      app.focus_lost();
      return;
    case ScriptCommand::Kind::Quit:
      // Stops the loop in before_frame, so lines after "quit" are not run; the caller learns of it
      // through quit_requested().
      quit_ = true;
      return;
  }
}

namespace {
/// "#rrggbbaa", as a designer reads a colour.
std::string color_text(const Color& c) {
  // Clamping keeps each channel to two hex digits. Rounding is to the nearest step: 0.5 gives
  // 127.5, which becomes 128, or "80".
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}
}  // namespace

void ScriptRunner::dump(App& app) {
  app.engine().for_each_node(
      [&](Node& n) {
        nlohmann::ordered_json j;
        j["path"] = n.path();
        j["name"] = n.name();
        j["tag"] = n.tag();
        // A label's own text comes first, then an input field's; a node with neither gets an empty
        // string.
        j["text"] = n.text() ? n.text()->text : (n.text_field() ? n.text_field()->text : "");
        bool interactable = false;
        // The checks run in order and the last match wins, so a text field's flag overrides a
        // slider's or a button's.
        if (n.button()) interactable = n.button()->interactable;
        if (n.slider()) interactable = n.slider()->interactable;
        if (n.text_field()) interactable = n.text_field()->interactable;
        j["interactable"] = interactable;
        // An image's fill is preferred to a slider's value, and a node with neither reports 1.
        j["fill"] = n.image() ? n.image()->fill_amount : (n.slider() ? n.slider()->value : 1.0f);
        const Vec2 p = n.world_position();
        j["x"] = p.x;
        j["y"] = p.y;
        // The node's box in design units (its rect at its world scale).
        const Vec2 scale = n.world_scale();
        // A mirrored node has a negative scale; the absolute value keeps its width positive.
        j["w"] = n.size().x * std::abs(scale.x);
        j["h"] = n.size().y * std::abs(scale.y);
        if (n.image()) j["color"] = color_text(n.image()->color);
        if (const Text* t = n.text()) {
          j["text_color"] = color_text(t->color);
          j["text_size"] = t->size;
          auto [shown, size] = fit_ ? fit_(n) : std::pair<std::string, float>{t->text, t->size};
          j["fitted_text"] = shown;
          j["fitted_size"] = size;
        }
        // The indent of -1 keeps each node on one line. Invalid UTF-8, which a script or a name
        // could bring in, is replaced; the default handler would throw in the middle of the dump.
        out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      },
      true);
  // Lets a program reading the output see the dump while the game is still running.
  out_.flush();
}

}  // namespace qv
