// A node of the scene tree: name, tag, activation, ordered children (their order
// is the draw order, last drawn on top), a local transform, an optional rect
// size, optional parts (image, text, button, ...) and components (game logic).
//
// Nodes are owned by their parent (the root by its scene). Destruction is
// queued and applied at the end of the frame, so nothing disappears while the
// tree or the component list is being walked. Activation is immediate, and
// switching a node off stops the routines of its whole subtree.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/parts.h"
#include "engine/vec2.h"

namespace qv {

class Engine;
class Scene;

/// A node's place on screen: world position, scale and rotation (degrees), as
/// composed from the root down. One walk up the tree gives all three.
struct WorldTransform {
  Vec2 position;
  Vec2 scale{1, 1};
  float rotation_deg = 0;
};

class Node {
 public:
  Node(Engine& engine, Scene& scene, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- identity ----------------------------------------------------------
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  /// Tags are indexed, so "find an active object tagged X" does not walk the tree.
  void set_tag(std::string tag);

  // --- activation --------------------------------------------------------
  bool active_self() const { return active_self_; }
  /// Active itself and every ancestor active; hidden nodes are not drawn,
  /// updated, hit or found by tag.
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  // --- hierarchy ---------------------------------------------------------
  Node* parent() const { return parent_; }
  std::size_t child_count() const { return children_.size(); }
  Node& child(std::size_t index) const { return *children_[index]; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  /// Makes a new child, drawn above its existing siblings.
  Node& add_child(std::string name);
  /// Moves this node under `new_parent` (as its last child). With
  /// `keep_world_position` the node stays where it is on screen.
  void set_parent(Node& new_parent, bool keep_world_position = false);
  /// Draws this node above its siblings.
  void set_as_last_sibling();
  std::size_t sibling_index() const;
  /// Direct child by name, or nullptr.
  Node* find_child(std::string_view name) const;
  /// First node of that name in this subtree (depth first, this node included), or nullptr.
  Node* find(std::string_view name);
  /// Path of names from the scene root, "/"-separated.
  std::string path() const;
  Scene& scene() const { return *scene_; }
  Engine& engine() const { return *engine_; }

  // --- transform (design units, y up, degrees counter-clockwise) ----------
  Vec2 local_position() const { return local_position_; }
  void set_local_position(Vec2 p) { assign_transform(local_position_, p); }
  void set_local_x(float x) { assign_transform(local_position_.x, x); }
  void set_local_y(float y) { assign_transform(local_position_.y, y); }
  Vec2 world_position() const;
  void set_world_position(Vec2 p);
  Vec2 scale() const { return scale_; }
  void set_scale(float uniform) { assign_transform(scale_, Vec2{uniform, uniform}); }
  void set_scale(Vec2 s) { assign_transform(scale_, s); }
  float rotation() const { return rotation_deg_; }
  void set_rotation(float degrees) { assign_transform(rotation_deg_, degrees); }
  Vec2 world_scale() const;
  float world_rotation() const;
  /// Position, scale and rotation together. Kept from the last call until this
  /// node's or an ancestor's transform or parent changes, so asking every frame
  /// or trigger step costs a test while it stands still, however much else moves.
  WorldTransform world_transform() const { return world_valid_ ? world_ : compute_world_transform(); }
  /// Changes whenever this node's world transform may have changed (its own
  /// transform or parent, or an ancestor's): a value computed from the node's
  /// world transform stays right while it is the same.
  std::uint64_t world_version() const { return world_version_; }
  /// Changes whenever any transform or parent of the engine's nodes changes:
  /// a value computed from world transforms stays right while it is the same.
  std::uint64_t transform_epoch() const { return *transform_epoch_; }
  /// Changes whenever this node's own transform or parent changes (not its
  /// ancestors'): a value computed from the node's local transform stays right
  /// while it is the same.
  std::uint64_t local_version() const { return local_version_; }
  /// Width and height of the node's rect, centred on its position (before scale).
  Vec2 size() const { return size_; }
  void set_size(Vec2 s) { size_ = s; }
  /// Screen-space rect half extents after world scale.
  Vec2 world_half_extents() const;
  /// True when `world_point` lies inside the node's rect (rotation ignored).
  bool contains(Vec2 world_point) const;

  // --- parts -------------------------------------------------------------
  Image& add_image(std::string path = {});
  Text& add_text(std::string text = {});
  Button& add_button();
  Slider& add_slider();
  TextField& add_text_field();
  TriggerArea& add_trigger(Vec2 half_extents, bool body);
  Particles& add_particles();
  FrameAnimation& add_animation();
  Image* image() const { return image_.get(); }
  Text* text() const { return text_.get(); }
  Button* button() const { return button_.get(); }
  Slider* slider() const { return slider_.get(); }
  TextField* text_field() const { return text_field_.get(); }
  TriggerArea* trigger() const { return trigger_.get(); }
  Particles* particles() const { return particles_.get(); }
  FrameAnimation* animation() const { return animation_.get(); }
  /// True when a tap at this node stops here (button, slider, field or an enabled raycast image).
  bool takes_taps() const;

  // --- components ---------------------------------------------------------
  /// Makes a component on this node; its awake runs at once (or, while the
  /// scene is being built, once the whole scene exists).
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned), declares_update<T>(), declares_late_update<T>());
    return ref;
  }
  template <class T>
  T* get_component() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Queues this node and its subtree for destruction at the end of the frame.
  void destroy();
  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class Engine;
  friend class Scene;
  void attach(std::unique_ptr<Component> component, bool has_update, bool has_late_update);
  void refresh_active(bool parent_active);
  void set_scene_recursive(Scene& scene);
  std::unique_ptr<Node> detach_child(Node& child);
  WorldTransform compute_world_transform() const;
  /// Writes a transform field; a changed value (bit for bit: -0 and NaN count)
  /// makes every kept world transform of the engine stale.
  template <class T>
  void assign_transform(T& field, T value) {
    if (std::memcmp(&field, &value, sizeof(T)) != 0) transform_changed();
    field = value;
  }
  void transform_changed() {
    ++*transform_epoch_;
    ++local_version_;
    invalidate_world();
  }
  /// Drops the kept world transform of this node and its subtree. A node whose
  /// kept one is stale already has a stale subtree (a child's is computed from
  /// its parent's, which is kept first), so the walk stops there.
  void invalidate_world();

  Engine* engine_;
  Scene* scene_;
  std::string name_;
  std::string tag_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroy_pending_ = false;
  Vec2 local_position_;
  Vec2 scale_{1, 1};
  float rotation_deg_ = 0;
  Vec2 size_{100, 100};
  std::uint64_t* transform_epoch_;    ///< the engine's count of transform changes
  mutable bool world_valid_ = false;  ///< `world_` holds the world transform as it is now
  std::uint64_t world_version_ = 1;   ///< counts the times `world_` went stale
  std::uint64_t local_version_ = 0;
  mutable WorldTransform world_;
  std::unique_ptr<Image> image_;
  std::unique_ptr<Text> text_;
  std::unique_ptr<Button> button_;
  std::unique_ptr<Slider> slider_;
  std::unique_ptr<TextField> text_field_;
  std::unique_ptr<TriggerArea> trigger_;
  std::unique_ptr<Particles> particles_;
  std::unique_ptr<FrameAnimation> animation_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace qv
