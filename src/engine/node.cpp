/*
 * Implements the scene tree's nodes: ownership of children, activation passed down the branches,
 * world transforms cached on demand, and the parts and components a node carries. Structural and
 * transform edits go through transform_changed, which bumps the engine-wide epoch and marks the
 * cached transforms below as stale; the next read recomputes them from the root down. Activation
 * runs the other way round, eagerly: a change walks the subtree at once and reports each switched
 * node to the engine. Those engine hooks may edit the tree, so state is stored before a hook is
 * called. Destruction is only marked and queued here.
 */
#include "engine/node.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/scene.h"

namespace qv {

Node::Node(Engine& engine, Scene& scene, std::string name)
    : engine_(&engine), scene_(&scene), name_(std::move(name)), transform_epoch_(&engine.transform_epoch()) {}

Node::~Node() = default;

// The new tag is in place before the engine is told, and the old one goes along as an argument
// because the node no longer holds it.
void Node::set_tag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  engine_->on_tag_changed(*this, old);
}

// A root has no parent to hide it, so it counts as having an active one.
void Node::set_active(bool active) {
  if (active == active_self_) return;
  active_self_ = active;
  refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
}

void Node::refresh_active(bool parent_active) {
  const bool now = parent_active && active_self_;
  // An unchanged result ends the walk, as the subtree already agrees with it. For example, a child
  // switched off itself stays inactive when its parent is switched on, and nothing below it is
  // visited.
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  engine_->on_active_changed(*this, now);
  if (children_.empty()) return;
  // The hooks just run (and those of the children) may add, move or re-order
  // children, or switch this node again: walk a snapshot and hand down the
  // state this node has now, not the one it had when the walk began.
  std::vector<Node*> snapshot;
  snapshot.reserve(children_.size());
  for (auto& child : children_) snapshot.push_back(child.get());
  // A hook may have moved a child elsewhere, where set_parent has already refreshed it against its
  // new parent; the parent check skips it here.
  for (Node* child : snapshot)
    if (child->parent_ == this) child->refresh_active(active_in_hierarchy_);
}

Node& Node::add_child(std::string name) {
  auto child = std::make_unique<Node>(*engine_, *scene_, std::move(name));
  child->parent_ = this;
  transform_changed();
  // Copied directly rather than through refresh_active, so a new child under a hidden parent
  // starts hidden without an activation hook.
  child->active_in_hierarchy_ = active_in_hierarchy_;
  Node& ref = *child;
  children_.push_back(std::move(child));
  return ref;
}

// Hands ownership to the caller, who must store the result or the node dies with it. Returns
// nullptr when `child` is not a direct child.
std::unique_ptr<Node> Node::detach_child(Node& child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == &child) {
      std::unique_ptr<Node> owned = std::move(*it);
      children_.erase(it);
      owned->parent_ = nullptr;
      transform_changed();
      // The child has left children_, so the parent's invalidation no longer reaches it and its
      // own subtree must be marked stale separately.
      owned->invalidate_world();
      return owned;
    }
  }
  return nullptr;
}

void Node::set_scene_recursive(Scene& scene) {
  scene_ = &scene;
  for (auto& child : children_) child->set_scene_recursive(scene);
}

void Node::set_parent(Node& new_parent, bool keep_world_position) {
  if (&new_parent == parent_) {
    set_as_last_sibling();
    return;
  }
  if (!QV_ASSERT(parent_, "a scene's root stays its root")) return;
  // The walk starts at new_parent itself, so making a node its own parent is refused too. This
  // must happen before detaching, as a cycle would leave the branch owning itself.
  for (const Node* p = &new_parent; p; p = p->parent_)
    if (!QV_ASSERT(p != this, "set_parent would make a node its own ancestor")) return;
  // Read while the old parent is still linked; detaching clears parent_ and the old place could
  // not be computed any more.
  const Vec2 world = world_position();
  std::unique_ptr<Node> owned = parent_->detach_child(*this);
  parent_ = &new_parent;
  transform_changed();
  if (&new_parent.scene() != scene_) set_scene_recursive(new_parent.scene());
  new_parent.children_.push_back(std::move(owned));
  if (keep_world_position) set_world_position(world);
  // Runs last, so the activation hooks see the node in its new place, with its scene, parent and
  // position settled.
  refresh_active(new_parent.active_in_hierarchy_);
}

// Only the draw order changes, so no transform is marked stale. The other siblings keep their
// relative order.
void Node::set_as_last_sibling() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == this) {
      std::unique_ptr<Node> owned = std::move(*it);
      siblings.erase(it);
      siblings.push_back(std::move(owned));
      return;
    }
  }
}

std::size_t Node::sibling_index() const {
  if (!parent_) return 0;
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return 0;
}

Node* Node::find_child(std::string_view name) const {
  for (const auto& child : children_)
    if (child->name_ == name) return child.get();
  return nullptr;
}

Node* Node::find(std::string_view name) {
  if (name_ == name) return this;
  for (auto& child : children_)
    if (Node* hit = child->find(name)) return hit;
  return nullptr;
}

std::string Node::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

// --- transform ----------------------------------------------------------------

namespace {
// Counter-clockwise for positive degrees with y up: (20, 0) turned by 90 becomes (0, 20).
Vec2 rotate_by(Vec2 v, float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Almost nothing is turned: the test stays inline, the trigonometry out of line.
inline Vec2 rotate(Vec2 v, float degrees) { return degrees == 0 ? v : rotate_by(v, degrees); }
}  // namespace

Vec2 Node::world_scale() const { return world_transform().scale; }

float Node::world_rotation() const { return world_transform().rotation_deg; }

// Asking the parent first fills its cache too, so a node with a valid transform has valid
// ancestors; invalidate_world relies on this to stop early. Example: a parent at (100, 50), scale
// 2, turned 90 degrees, and a local position of (10, 0) give (20, 0) scaled, (0, 20) turned, and
// (100, 70) in the world.
WorldTransform Node::compute_world_transform() const {
  // Composed from the root down with the same arithmetic, in the same order, as
  // before there was a cache, so the results are bit for bit the same.
  if (!parent_) {
    world_ = {local_position_, scale_, rotation_deg_};
  } else {
    const WorldTransform p = parent_->world_transform();
    const Vec2 scaled{local_position_.x * p.scale.x, local_position_.y * p.scale.y};
    world_ = {p.position + rotate(scaled, p.rotation_deg),
              {p.scale.x * scale_.x, p.scale.y * scale_.y},
              p.rotation_deg + rotation_deg_};
  }
  world_valid_ = true;
  return world_;
}

void Node::invalidate_world() {
  if (!world_valid_) return;
  world_valid_ = false;
  // Counts only the step from valid to stale: two moves with no read between them raise it once,
  // which is enough because nobody could have used the place in between.
  ++world_version_;
  for (auto& child : children_) child->invalidate_world();
}

Vec2 Node::world_position() const { return world_transform().position; }

void Node::set_world_position(Vec2 p) {
  if (!parent_) {
    assign_transform(local_position_, p);
    return;
  }
  const WorldTransform parent = parent_->world_transform();
  // Undoes the composition in reverse order: offset, turn back, then divide by scale. With the
  // parent at (100, 50), scale 2, turned 90, the point (100, 70) becomes (0, 20), (20, 0) and
  // finally (10, 0). An axis with zero scale has no inverse, so its local coordinate becomes 0.
  const Vec2 d = rotate(p - parent.position, -parent.rotation_deg);
  const Vec2 ps = parent.scale;
  assign_transform(local_position_, Vec2{ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0});
}

Vec2 Node::world_half_extents() const {
  const Vec2 s = world_scale();
  // A negative scale mirrors the node, so the absolute value keeps the extents usable: width 100
  // at scale -2 gives 100.
  return {std::abs(size_.x * s.x) / 2, std::abs(size_.y * s.y) / 2};
}

bool Node::contains(Vec2 world_point) const {
  const Vec2 c = world_position();
  const Vec2 h = world_half_extents();
  // Points exactly on the edge count as inside.
  return std::abs(world_point.x - c.x) <= h.x && std::abs(world_point.y - c.y) <= h.y;
}

// --- parts ----------------------------------------------------------------------

Image& Node::add_image(std::string path) {
  // A repeated call keeps the existing part, so references to it stay valid, and replaces only the
  // path.
  if (!image_) image_ = std::make_unique<Image>();
  image_->path = std::move(path);
  return *image_;
}
Text& Node::add_text(std::string text) {
  if (!text_) text_ = std::make_unique<Text>();
  text_->text = std::move(text);
  return *text_;
}
Button& Node::add_button() {
  if (!button_) button_ = std::make_unique<Button>();
  return *button_;
}
Scroll& Node::add_scroll() {
  if (!scroll_) scroll_ = std::make_unique<Scroll>();
  return *scroll_;
}
Slider& Node::add_slider() {
  if (!slider_) slider_ = std::make_unique<Slider>();
  return *slider_;
}
TextField& Node::add_text_field() {
  if (!text_field_) text_field_ = std::make_unique<TextField>();
  return *text_field_;
}
TriggerArea& Node::add_trigger(Vec2 half_extents, bool body) {
  // The engine is told once per trigger, after its extents and body flag are filled in; a later
  // call just changes those values in place.
  const bool fresh = !trigger_;
  if (fresh) trigger_ = std::make_unique<TriggerArea>();
  trigger_->half_extents = half_extents;
  trigger_->body = body;
  if (fresh) engine_->on_trigger_added(*this);
  return *trigger_;
}
Particles& Node::add_particles() {
  if (!particles_) {
    particles_ = std::make_unique<Particles>();
    // Made on a node already on screen (outside a scene build): it plays now, as
    // it would on becoming active. A scene build starts its effects at its end.
    if (active_in_hierarchy_ && !engine_->building()) {
      particles_->playing = true;
      particles_->started_real_s = engine_->clock().now_s(TimeKind::Real);
    }
  }
  return *particles_;
}
FrameAnimation& Node::add_animation() {
  if (!animation_) animation_ = std::make_unique<FrameAnimation>();
  return *animation_;
}

bool Node::takes_taps() const {
  // A switched-off image is not drawn, so it does not block what the player sees under it.
  return button_ || slider_ || text_field_ || (image_ && image_->enabled && image_->raycast_target);
}

// --- components and destruction ---------------------------------------------------

void Node::attach(std::unique_ptr<Component> component, bool has_update, bool has_late_update) {
  component->node_ = this;
  component->has_update_ = has_update;
  component->has_late_update_ = has_late_update;
  Component& ref = *component;
  components_.push_back(std::move(component));
  // The node link and update flags are set and the component is stored before the engine hears of
  // it, so code run from the hook can already use its node.
  engine_->on_component_added(ref);
}

void Node::destroy() {
  if (destroy_pending_) return;
  // Marks the whole subtree at once, so destroy_pending is true for descendants immediately and a
  // later destroy on one of them does nothing. Only the top node is queued, since it owns the
  // rest.
  std::function<void(Node&)> mark = [&](Node& n) {
    n.destroy_pending_ = true;
    for (auto& child : n.children_) mark(*child);
  };
  mark(*this);
  engine_->queue_destroy(*this);
}

}  // namespace qv
