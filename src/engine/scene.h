// A scene: one screen of the game (the splash, the menu, a match), built by a
// builder registered under its number and name, owning its node tree.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/node.h"

namespace qv {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, int number, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  int number() const { return number_; }
  const std::string& name() const { return name_; }
  Node& root() { return *root_; }
  const Node& root() const { return *root_; }
  Engine& engine() const { return *engine_; }
  /// First node of that name, active or not (depth first); for set-up, not per frame.
  Node* find(std::string_view name) { return root_->find(name); }
  /// True while the engine holds this scene still (Engine::pause_scene).
  bool paused() const { return paused_; }
  /// Real time this scene has run unpaused, at real time `real_now_s`: the time
  /// a picture animated in real time follows, so that it stands still, like
  /// everything else of the scene, while the scene is paused.
  double running_real_s(double real_now_s) const { return (paused_ ? paused_at_real_s_ : real_now_s) - paused_real_s_; }

 private:
  friend class Engine;
  Engine* engine_;
  int number_;
  std::string name_;
  std::unique_ptr<Node> root_;
  bool paused_ = false;
  double paused_at_real_s_ = 0;  ///< real time of the pause going on
  double paused_real_s_ = 0;     ///< real time spent in the pauses that ended
};

}  // namespace qv
