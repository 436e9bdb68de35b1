#include "engine/engine.h"

#include <algorithm>
#include <limits>

#include "engine/invoker.h"
#include "engine/node.h"
#include "engine/triggers.h"
#include "engine/tween.h"

namespace qv {

Engine::Engine(std::uint64_t seed)
    : random_(seed),
      routines_(clock_),
      invoker_(std::make_unique<Invoker>(clock_)),
      tweens_(std::make_unique<Tweens>(clock_)),
      triggers_(std::make_unique<TriggerWorld>()),
      input_(*this),
      scenes_(*this) {}

Engine::~Engine() { shutdown(); }

void Engine::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  scenes_.unload_active();
  teardown_scene(scenes_.persistent());
}

// --- frame -------------------------------------------------------------------

void Engine::update(double real_dt_s) {
  if (watch_idle_) {
    // A calm stretch goes on while each frame, and the time between frames,
    // changed nothing; the trigger steps taken within it repeated themselves.
    const bool stretch_goes_on = frame_calm_ && activity() == calm_mark_;
    if (!stretch_goes_on) calm_since_step_ = triggers_->steps();
    frame_calm_ = true;
    calm_mark_ = activity();
  }
  clock_.begin_frame(real_dt_s);
  triggers_->advance(clock_.delta_s(TimeKind::Game));
  input_.process();
  run_updates(false);
  invoker_->run_due();
  routines_.resume_due();
  tweens_->update();
  run_updates(true);
}

void Engine::end_frame() {
  routines_.resume_end_of_frame();
  scenes_.apply_pending();
  flush_destroyed();
  input_.end_frame();
  if (watch_idle_) {
    frame_calm_ = frame_calm_ && activity() == calm_mark_;
    calm_mark_ = activity();
  }
}

// --- jumping over idle frames ----------------------------------------------------

std::uint64_t Engine::activity() const {
  return activity_ + (transform_epoch_ - tweens_->visual_moves()) + routines_.activity() + invoker_->activity() +
         tweens_->activity() + triggers_->contact_changes();
}

void Engine::watch_idle(bool on) {
  watch_idle_ = on;
  frame_calm_ = false;
}

bool Engine::updates_now(const Component& c) const {
  return !c.destroyed_ && c.awoken_ && c.node_->active_in_hierarchy() && !held(c);
}

std::int64_t Engine::idle_frames(double real_dt_s, std::int64_t max) const {
  if (!watch_idle_ || max <= 0) return 0;
  if (scenes_.load_pending() || !destroy_queue_.empty() || !pending_awake_.empty() || !input_.idle()) return 0;
  constexpr double kNever = std::numeric_limits<double>::infinity();
  double due_s[2] = {kNever, kNever};  // game, real
  if (!routines_.earliest_wake(due_s)) return 0;
  invoker_->earliest_due(due_s);
  // Whole frames before the first at which a wait or a step is due, counted on
  // a copy of the clock so that its sums are those of the frames themselves.
  Clock ahead = clock_;
  ahead.begin_frame(real_dt_s);
  const double game_dt_s = ahead.delta_s(TimeKind::Game);
  std::int64_t n = tweens_->quiet_frames(game_dt_s, ahead.delta_s(TimeKind::Real), max);
  if (n > 0 && (due_s[0] < kNever || due_s[1] < kNever)) {
    const std::int64_t cap = n;
    n = 0;
    while (n < cap && !ahead.reached(TimeKind::Game, due_s[0]) && !ahead.reached(TimeKind::Real, due_s[1])) {
      ++n;
      ahead.begin_frame(real_dt_s);
    }
  }
  for (const std::vector<Component*>* list : {&updating_, &late_updating_}) {
    for (const Component* c : *list) {
      if (n == 0) return 0;
      if (!updates_now(*c)) continue;
      if (!c->started_) return 0;  // its start runs in the next frame
      if (list == &updating_ && !c->has_update_) continue;
      n = std::min(n, c->idle_frames(game_dt_s, n));
    }
  }
  if (n == 0) return 0;
  // The trigger steps of the jumped frames must change nothing. Either a calm
  // stretch shows it (a step taken within it, after the last change, repeated
  // itself: the step after a token stops re-seats it, say), or the contacts'
  // handlers say so for the step as it would run now. Asked last: it costs most.
  const bool calm_stretch =
      frame_calm_ && activity() == calm_mark_ && (!triggers_->has_bodies() || triggers_->steps() != calm_since_step_);
  return calm_stretch || triggers_->at_rest() ? n : 0;
}

void Engine::skip_frames(std::int64_t frames, double real_dt_s) {
  if (frames <= 0) return;
  for (std::int64_t i = 0; i < frames; ++i) {
    clock_.begin_frame(real_dt_s);
    triggers_->advance_at_rest(clock_.delta_s(TimeKind::Game));
  }
  const double game_dt_s = clock_.delta_s(TimeKind::Game);
  tweens_->pass_over(frames, game_dt_s, clock_.delta_s(TimeKind::Real));
  // Each component once, in the update order: those that update, then those that only late-update.
  for (Component* c : updating_)
    if (c->started_ && c->has_update_ && updates_now(*c)) c->catch_up(frames, game_dt_s);
  for (Component* c : late_updating_)
    if (c->started_ && !c->has_update_ && updates_now(*c)) c->catch_up(frames, game_dt_s);
}

void Engine::run_updates(bool late) {
  // Components made during the walk are appended and first updated next frame.
  // Components whose hook is Component's empty one are not in the list walked:
  // skipping them leaves the order and the effect of the others as they were.
  if (late) {
    const std::size_t n = late_updating_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = late_updating_[i];
      if (c->destroyed_ || !c->awoken_ || !c->node_->active_in_hierarchy()) continue;
      if (held(*c)) continue;
      if (!c->started_) continue;
      if (watch_idle_ && frame_calm_ && !c->has_update_ && c->idle_frames(clock_.delta_s(), 1) < 1) frame_calm_ = false;
      c->late_update();
    }
    return;
  }
  const std::size_t n = updating_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updating_[i];
    if (c->destroyed_ || !c->awoken_ || !c->node_->active_in_hierarchy()) continue;
    if (held(*c)) continue;
    if (!c->started_) {
      frame_calm_ = false;
      c->started_ = true;
      if (!c->has_update_) updating_stale_ = true;
      c->start();
      if (c->destroyed_ || !c->node_->active_in_hierarchy()) continue;
    }
    if (!c->has_update_) continue;
    if (watch_idle_ && frame_calm_ && c->idle_frames(clock_.delta_s(), 1) < 1) frame_calm_ = false;
    c->update();
  }
  if (updating_stale_) {
    updating_stale_ = false;
    std::erase_if(updating_, [](const Component* c) { return c->started_ && !c->has_update_; });
  }
}

bool Engine::held(const Component& c) const { return !c.updates_while_paused_ && c.node_->scene().paused(); }

void Engine::pause_scene(Scene& scene) {
  if (scene.paused_) return;
  scene.paused_ = true;
  scene.paused_at_real_s_ = clock_.now_s(TimeKind::Real);
  routines_.pause_group(&scene);
  invoker_->pause_group(&scene);
  tweens_->pause_group(&scene);
}

void Engine::resume_scene(Scene& scene) {
  if (!scene.paused_) return;
  scene.paused_ = false;
  scene.paused_real_s_ += clock_.now_s(TimeKind::Real) - scene.paused_at_real_s_;
  routines_.resume_group(&scene);
  invoker_->resume_group(&scene);
  tweens_->resume_group(&scene);
}

// --- components and nodes ------------------------------------------------------

void Engine::on_component_added(Component& component) {
  ++activity_;
  updating_.push_back(&component);
  if (component.has_late_update_) late_updating_.push_back(&component);
  if (building_ > 0) {
    pending_awake_.push_back(&component);
    return;
  }
  component.awoken_ = true;
  component.awake();
  if (!component.destroyed_ && !component.enabled_ && component.node_->active_in_hierarchy()) {
    component.enabled_ = true;
    component.on_enable();
  }
}

void Engine::finish_awakes() {
  // Awake for the whole scene first (every reference exists), then enable.
  std::vector<Component*> batch;
  batch.swap(pending_awake_);
  for (Component* c : batch) {
    c->awoken_ = true;
    c->awake();
  }
  for (Component* c : batch) {
    if (c->destroyed_ || c->enabled_ || !c->node_->active_in_hierarchy()) continue;
    c->enabled_ = true;
    c->on_enable();
  }
}

void Engine::on_trigger_added(Node& node) { triggers_->add(node); }

void Engine::on_tag_changed(Node& node, const std::string& old_tag) {
  if (!old_tag.empty()) {
    auto it = tagged_.find(old_tag);
    if (it != tagged_.end()) std::erase(it->second, &node);
  }
  if (!node.tag().empty()) tagged_[node.tag()].push_back(&node);
}

void Engine::on_active_changed(Node& node, bool now_active) {
  ++activity_;
  if (Particles* p = node.particles(); p && now_active && p->play_on_enable) {
    p->playing = true;
    p->started_real_s = clock_.now_s(TimeKind::Real);
  }
  if (!now_active) routines_.stop_owner(&node);
  // By index: a hook may add a component to this node (it gets its own enable).
  const std::size_t n = node.components().size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = node.components()[i].get();
    if (!c->awoken_ || c->destroyed_) continue;
    // A hook before this one may have switched the node back again.
    if (node.active_in_hierarchy() != now_active) break;
    // Enables and disables always come in pairs, whatever the hooks switch meanwhile.
    if (now_active == c->enabled_) continue;
    c->enabled_ = now_active;
    if (now_active) {
      c->on_enable();
    } else {
      c->on_disable();
    }
  }
}

RoutineId Engine::start_routine(Node& owner, Routine routine) {
  if (!owner.active_in_hierarchy() || owner.destroy_pending()) return {};
  return routines_.start(&owner, &owner.scene(), std::move(routine));
}

void Engine::invoke(Node& owner, std::string name, double delay_s, std::function<void()> step, TimeKind clock) {
  invoker_->invoke(&owner, &owner.scene(), std::move(name), delay_s, std::move(step), clock);
}

void Engine::invoke_repeating(Node& owner, std::string name, double delay_s, double period_s,
                              std::function<void()> step, TimeKind clock) {
  invoker_->invoke_repeating(&owner, &owner.scene(), std::move(name), delay_s, period_s, std::move(step), clock);
}

bool Engine::is_invoking(const Node& owner, std::string_view name) const { return invoker_->is_pending(&owner, name); }

void Engine::cancel_invoke(const Node& owner, std::string_view name) { invoker_->cancel(&owner, name); }

Node* Engine::find_active_with_tag(std::string_view tag) const {
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return nullptr;
  for (Node* n : it->second)
    if (n->active_in_hierarchy() && !n->destroy_pending()) return n;
  return nullptr;
}

namespace {
Node* find_front_most(Node& node, std::string_view name) {
  if (!node.active_in_hierarchy()) return nullptr;
  for (std::size_t i = node.child_count(); i-- > 0;)
    if (Node* hit = find_front_most(node.child(i), name)) return hit;
  return node.name() == name ? &node : nullptr;
}
void walk(Node& node, const std::function<void(Node&)>& fn, bool active_only) {
  if (active_only && !node.active_in_hierarchy()) return;
  fn(node);
  for (std::size_t i = 0; i < node.child_count(); ++i) walk(node.child(i), fn, active_only);
}
}  // namespace

Node* Engine::find_active(std::string_view name) const {
  auto& scenes = const_cast<SceneManager&>(scenes_);
  if (Node* hit = find_front_most(scenes.persistent().root(), name)) return hit;
  if (Scene* s = scenes.active())
    if (Node* hit = find_front_most(s->root(), name)) return hit;
  return nullptr;
}

void Engine::for_each_node(const std::function<void(Node&)>& fn, bool active_only) const {
  auto& scenes = const_cast<SceneManager&>(scenes_);
  if (Scene* s = scenes.active()) walk(s->root(), fn, active_only);
  walk(scenes.persistent().root(), fn, active_only);
}

void Engine::dont_destroy_on_load(Node& node) {
  Scene& target = scenes_.persistent();
  if (&node.scene() == &target) return;
  node.set_parent(target.root(), true);
  // Routines, steps and tweens already started by this subtree now belong to the
  // persistent scene, so the next unload leaves them running.
  walk(
      node,
      [&](Node& n) {
        routines_.set_group(&n, &target);
        invoker_->set_group(&n, &target);
        tweens_->set_group(n, &target);
      },
      false);
}

std::optional<Vec2> Engine::picture_size(std::string_view path) const {
  if (!picture_size_ || path.empty()) return std::nullopt;
  return picture_size_(path);
}

void Engine::set_native_size(Node& node) const {
  if (!node.image()) return;
  if (auto size = picture_size(node.image()->path)) node.set_size(*size);
}

// --- destruction ----------------------------------------------------------------

void Engine::queue_destroy(Node& node) {
  ++activity_;
  destroy_queue_.push_back(&node);
}

void Engine::run_destroy_hooks(Node& node) {
  // By index: an on_destroy may add components (they are forgotten too).
  for (std::size_t i = 0; i < node.components().size(); ++i) {
    Component* c = node.components()[i].get();
    if (c->destroyed_) continue;
    if (c->awoken_) {
      if (c->enabled_) {
        c->enabled_ = false;
        c->on_disable();
      }
      c->on_destroy();
    }
    c->destroyed_ = true;
    components_dirty_ = true;
  }
}

void Engine::forget_node(Node& node) {
  routines_.stop_owner(&node);
  invoker_->cancel_owner(&node);
  tweens_->kill(node);
  triggers_->remove(node);
  input_.forget(node);
  if (!node.tag().empty()) {
    auto it = tagged_.find(node.tag());
    if (it != tagged_.end()) std::erase(it->second, &node);
  }
}

void Engine::forget_subtree(Node& root) {
  // Every hook of the subtree first (children before parents), then every
  // reference: a parent's on_destroy may start a tween, a step or a routine on
  // a child whose own hooks already ran, and that must die with the child.
  std::function<void(Node&)> hooks = [&](Node& n) {
    for (std::size_t i = 0; i < n.child_count(); ++i) hooks(n.child(i));
    run_destroy_hooks(n);
  };
  std::function<void(Node&)> forget = [&](Node& n) {
    for (std::size_t i = 0; i < n.child_count(); ++i) forget(n.child(i));
    forget_node(n);
  };
  hooks(root);
  forget(root);
}

void Engine::drop_destroyed_components() {
  auto dead = [](const Component* c) { return c->destroyed_; };
  std::erase_if(updating_, dead);
  std::erase_if(late_updating_, dead);
  std::erase_if(pending_awake_, dead);
  components_dirty_ = false;
}

void Engine::flush_destroyed() {
  while (!destroy_queue_.empty()) {
    std::vector<Node*> batch;
    batch.swap(destroy_queue_);
    // Drop repeats and nodes inside another queued subtree before anything dies.
    std::sort(batch.begin(), batch.end());
    batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
    std::vector<Node*> roots;
    for (Node* node : batch) {
      bool inside_other = false;
      for (Node* p = node->parent(); p && !inside_other; p = p->parent())
        inside_other = std::binary_search(batch.begin(), batch.end(), p);
      if (!inside_other) roots.push_back(node);
    }
    for (Node* node : roots) {
      forget_subtree(*node);
      if (components_dirty_) drop_destroyed_components();
      if (Node* parent = node->parent()) {
        std::unique_ptr<Node> owned = parent->detach_child(*node);
        owned.reset();
      }
    }
  }
}

// --- scenes ----------------------------------------------------------------------

void Engine::build_scene(Scene& scene, const std::function<void(Scene&)>& builder) {
  ++building_;
  builder(scene);
  --building_;
  if (building_ == 0) finish_awakes();
  triggers_->mark_static_dirty();
  // Effects that "play on enable" and were built already active start with the scene.
  const double now = clock_.now_s(TimeKind::Real);
  walk(
      scene.root(),
      [&](Node& n) {
        if (Particles* p = n.particles(); p && p->play_on_enable && !p->playing) {
          p->playing = true;
          p->started_real_s = now;
        }
      },
      true);
}

void Engine::teardown_scene(Scene& scene) {
  resume_scene(scene);  // the runners forget the group; a later scene may reuse its address
  forget_subtree(scene.root());
  routines_.stop_group(&scene);
  invoker_->cancel_group(&scene);
  tweens_->kill_group(&scene);
  drop_destroyed_components();
  std::erase_if(destroy_queue_, [&](Node* n) { return &n->scene() == &scene; });
}

}  // namespace qv
