// The scene table and scene loading.
//
// A load is only requested during the frame; it is applied at the end of the
// frame: the old scene's objects, routines, scheduled steps and tweens are
// destroyed, then the new scene is built. Long-lived objects live in the
// persistent scene, which is never unloaded (and is drawn above the others).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene.h"

namespace qv {

class Engine;

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Engine& engine);
  ~SceneManager();

  /// Registers the builder of scene `number`, also reachable by `name` (may be
  /// empty). Each number and each name is registered once: a second one is a
  /// failed check and is not registered.
  void register_scene(int number, std::string name, Builder builder);
  /// Puts `builder` (and `name`) in place of scene `number`'s, or registers it:
  /// for a caller that shows a registered scene its own way (a replay playing
  /// a match mode's scene).
  void replace_scene(int number, std::string name, Builder builder);
  bool has_scene(int number) const;

  /// Requests scene `number`; false (and nothing changes) if none is registered.
  bool load(int number);
  /// Requests the scene registered under `name`.
  bool load(std::string_view name);
  bool load_pending() const { return pending_.has_value(); }

  /// The scene on screen, or nullptr before the first load.
  Scene* active() const { return active_.get(); }
  /// Number of the scene on screen, -1 before the first load.
  int active_number() const { return active_ ? active_->number() : -1; }
  /// Home of the long-lived objects (the design's "survives scene changes").
  Scene& persistent() { return *persistent_; }

  /// Applies a requested load; called by the engine at the end of the frame.
  void apply_pending();
  /// Unloads the active scene (end of the run).
  void unload_active();

 private:
  struct Entry {
    int number;
    std::string name;
    Builder builder;
  };
  const Entry* entry(int number) const;
  Engine& engine_;
  std::vector<Entry> entries_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
  std::optional<int> pending_;
};

}  // namespace qv
