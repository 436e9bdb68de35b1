/*
 * Keeps the table of scene builders and swaps the scene on screen. A load call only notes a number
 * the table holds in pending_; apply_pending later tears the active scene down, makes an empty
 * Scene and has the engine run the builder on it. The persistent scene is made with the manager
 * and takes no part in the swap.
 */
#include "engine/scene_manager.h"

#include "engine/assert.h"
#include "engine/engine.h"

namespace qv {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
  persistent_ = std::make_unique<Scene>(engine, -1, "Persistent");
}

SceneManager::~SceneManager() = default;

void SceneManager::register_scene(int number, std::string name, Builder builder) {
  // Two builders for one number: the later one would silently win. A caller
  // that shows a scene its own way says so with replace_scene.
  if (!QV_ASSERT(!entry(number), "a scene number is registered once")) return;
  if (!name.empty())
    for (const Entry& e : entries_)
      if (!QV_ASSERT(e.name != name, "a scene name is registered once")) return;
  entries_.push_back({number, std::move(name), std::move(builder)});
}

void SceneManager::replace_scene(int number, std::string name, Builder builder) {
  for (Entry& e : entries_) {
    if (e.number == number) {
      e.name = std::move(name);
      e.builder = std::move(builder);
      return;
    }
  }
  entries_.push_back({number, std::move(name), std::move(builder)});
}

bool SceneManager::has_scene(int number) const { return entry(number) != nullptr; }

const SceneManager::Entry* SceneManager::entry(int number) const {
  for (const Entry& e : entries_)
    if (e.number == number) return &e;
  return nullptr;
}

bool SceneManager::load(int number) {
  if (!entry(number)) return false;
  // The last request before apply_pending wins.
  pending_ = number;
  return true;
}

bool SceneManager::load(std::string_view name) {
  for (const Entry& e : entries_) {
    if (!name.empty() && e.name == name) {
      pending_ = e.number;
      return true;
    }
  }
  return false;
}

void SceneManager::apply_pending() {
  if (!pending_) return;
  const int number = *pending_;
  // Cleared before the teardown and the build, so that a load requested during either of them
  // stays pending for the next call.
  pending_.reset();
  unload_active();
  const Entry* e = entry(number);
  active_ = std::make_unique<Scene>(engine_, number, e->name);
  engine_.build_scene(*active_, e->builder);
}

void SceneManager::unload_active() {
  if (!active_) return;
  // Torn down first, while the Scene still exists.
  engine_.teardown_scene(*active_);
  active_.reset();
}

}  // namespace qv
