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
#pragma once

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

 private:
  friend class Node;
  friend class Engine;
  Node* node_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_ = false;  ///< on_enable delivered and not yet matched by on_disable
  bool destroyed_ = false;
};

}  // namespace qv
