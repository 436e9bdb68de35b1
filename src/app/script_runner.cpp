#include "app/script_runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text_trim.h"
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/app.h"
#include "engine/node.h"

namespace qv {

namespace {
/// Splits off the first word.
std::string_view take_word(std::string_view& rest) {
  rest = trim(rest);
  const auto space = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : trim(rest.substr(space));
  return word;
}
}  // namespace

ScriptRunner::ScriptRunner(std::vector<std::string> lines, ScreenshotFn screenshot, std::ostream& out,
                           std::ostream& err)
    : lines_(std::move(lines)), screenshot_(std::move(screenshot)), out_(out), err_(err) {}

bool ScriptRunner::read_file(const std::filesystem::path& path, std::vector<std::string>& lines, std::ostream& err) {
  std::ifstream in(path);
  if (!in) {
    err << "script: cannot read " << path.string() << "\n";
    return false;
  }
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return true;
}

void ScriptRunner::error(std::string_view message) {
  ++errors_;
  err_ << "script line " << line_number_ << ": " << message << "\n";
}

void ScriptRunner::before_frame(App& app, double last_frame_s) {
  if (release_back_) {
    app.engine().input().set_back_key(false);
    release_back_ = false;
  }
  if (wait_left_s_ > 0) {
    wait_left_s_ -= last_frame_s;
    if (wait_left_s_ > 1e-9) return;
    wait_left_s_ = 0;
  }
  while (next_ < lines_.size() && wait_left_s_ <= 0 && !release_back_ && !quit_) {
    ++line_number_;
    run(app, lines_[next_++]);
  }
}

void ScriptRunner::run(App& app, std::string_view raw) {
  std::string_view rest = trim(raw);
  if (rest.empty() || rest.front() == '#') return;
  const std::string_view command = take_word(rest);
  Engine& engine = app.engine();

  if (command == "tap") {
    const std::string name(trim(rest));
    if (name.empty()) return error("tap needs a node name");
    Node* node = engine.find_active(name);
    if (!node) {
      bool exists = false;
      engine.for_each_node([&](Node& n) { exists = exists || n.name() == name; }, false);
      return error("tap " + name + ": " + (exists ? "the node is hidden" : "no node of that name"));
    }
    Node* cover = nullptr;
    const TapResult result = engine.input().tap(*node, &cover);
    if (result != TapResult::Ok) {
      std::string why(to_string(result));
      if (result == TapResult::Covered && cover) why += " (" + cover->path() + ")";
      error("tap " + name + ": refused, " + why);
    }
  } else if (command == "type") {
    const std::string name(take_word(rest));
    Node* node = name.empty() ? nullptr : engine.find_active(name);
    if (!node) return error("type " + name + ": no active node of that name");
    if (!node->text_field()) return error("type " + name + ": the node is not a text field");
    if (!node->text_field()->interactable) return error("type " + name + ": the field is not interactable");
    engine.input().set_field_text(*node, rest);
  } else if (command == "key") {
    if (trim(rest) != "back") return error("key: only \"key back\" is known");
    engine.input().set_back_key(true);
    release_back_ = true;
  } else if (command == "wait") {
    const std::string_view value = trim(rest);
    double seconds = -1;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (ec != std::errc() || p != value.data() + value.size() || seconds < 0)
      return error("wait needs a number of seconds, got \"" + std::string(value) + "\"");
    wait_left_s_ = seconds;
  } else if (command == "shot") {
    const std::string file(trim(rest));
    if (file.empty()) return error("shot needs a file name");
    if (!screenshot_ || !screenshot_(file)) error("shot " + file + ": could not save the screenshot");
  } else if (command == "dump") {
    dump(app);
  } else if (command == "focus") {
    if (trim(rest) != "lost") return error("focus: only \"focus lost\" is known");
    app.focus_lost();
  } else if (command == "quit") {
    quit_ = true;
  } else {
    error("unknown command \"" + std::string(command) + "\"");
  }
}

namespace {
/// "#rrggbbaa", as a designer reads a colour.
std::string color_text(const Color& c) {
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
        j["text"] = n.text() ? n.text()->text : (n.text_field() ? n.text_field()->text : "");
        bool interactable = false;
        if (n.button()) interactable = n.button()->interactable;
        if (n.slider()) interactable = n.slider()->interactable;
        if (n.text_field()) interactable = n.text_field()->interactable;
        j["interactable"] = interactable;
        j["fill"] = n.image() ? n.image()->fill_amount : (n.slider() ? n.slider()->value : 1.0f);
        const Vec2 p = n.world_position();
        j["x"] = p.x;
        j["y"] = p.y;
        // The node's box in design units (its rect at its world scale).
        const Vec2 scale = n.world_scale();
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
        out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      },
      true);
  out_.flush();
}

}  // namespace qv
