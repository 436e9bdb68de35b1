// Game logic attached to a node (the design's classes: DiceScript, GameController...).
//
// The engine calls the hooks with the meanings the design assumes:
//   awake      once, when the component is made (after the scene is built);
//   on_enable  at every switch from inactive to active in hierarchy (and at creation if active);
//   start      once, just before the first frame in which the node is active;
//   update     every frame while active, in creation order;
//   late_update after every update, routine and tween of the frame;
//   on_disable at every switch from active to inactive (the node's routines are stopped);
//   on_destroy once, when the node is destroyed (scene unload included).
//
// The frame loop only walks the components that declare update / late_update
// (most do not): Node::add_component finds out from the type, see
// `declares_update` below.
#pragma once

#include <cstdint>
#include <type_traits>

namespace qv {

class Node;
class Engine;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node& node() const { return *node_; }
  Engine& engine() const;

  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

  // --- jumping over idle frames (headless runs only) --------------------------
  // A headless run may jump over frames in which nothing is due. It asks every
  // component that updates whether it may: how many of the coming frames (each
  // of `game_dt_s` game seconds, at most `max`) its update and late_update
  // would spend doing no more than `catch_up` replays, provided nothing else in
  // the game happens meanwhile. 0, the default, keeps the run going frame by
  // frame while the component updates, so a component that says nothing is
  // always updated as it always was.
  virtual std::int64_t idle_frames(double /*game_dt_s*/, std::int64_t /*max*/) const { return 0; }
  /// Does what `frames` updates (and late updates) of `game_dt_s` would have
  /// done in frames `idle_frames` allowed, bit for bit (per-frame float sums
  /// are summed frame by frame). Nothing to do by default.
  virtual void catch_up(std::int64_t /*frames*/, double /*game_dt_s*/) {}

 protected:
  /// Lets update and late_update run while the component's scene is paused
  /// (what answers the key that resumes it); other components of a paused
  /// scene are not updated.
  void set_updates_while_paused(bool on) { updates_while_paused_ = on; }

 private:
  friend class Node;
  friend class Engine;
  Node* node_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_ = false;  ///< on_enable delivered and not yet matched by on_disable
  bool destroyed_ = false;
  bool has_update_ = true;       ///< false: update is Component's empty one (no call needed)
  bool has_late_update_ = true;  ///< the same for late_update
  bool updates_while_paused_ = false;
};

/// True unless `T` (or a class between it and Component) is known to leave
/// update as Component's empty one. A hook that cannot be seen from here (a
/// private override, a name that is ambiguous or overloaded) counts as
/// declared, so the engine calls it as it always did.
template <class T>
constexpr bool declares_update() {
  if constexpr (requires { &T::update; })
    return !std::is_same_v<decltype(&T::update), void (Component::*)()>;
  else
    return true;
}
/// The same for late_update.
template <class T>
constexpr bool declares_late_update() {
  if constexpr (requires { &T::late_update; })
    return !std::is_same_v<decltype(&T::late_update), void (Component::*)()>;
  else
    return true;
}

}  // namespace qv
