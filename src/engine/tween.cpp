/*
 * Animates node properties over time with tweens, each a timeline of steps kept in a reusable
 * slot. A TweenHandle names a slot and a generation, and its calls do nothing once that tween has
 * ended or the slot holds another. Steps are placed on the timeline as they are added; update then
 * moves playing tweens along it through advance, evaluate_step and write_property. A step without
 * a target is a callback. quiet_frames and pass_over let a caller jump over frames in which only
 * looks would change.
 */
#include "engine/tween.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/scene.h"

namespace qv {

// --- properties ------------------------------------------------------------

float read_property(const Node& node, TweenProperty property) {
  // A node without the part asked for reads as opacity 1, fill 0 or slider value 0. Scale is read
  // from x alone, as it is written as one number.
  switch (property) {
    case TweenProperty::LocalX:
      return node.local_position().x;
    case TweenProperty::LocalY:
      return node.local_position().y;
    case TweenProperty::PositionX:
      return node.world_position().x;
    case TweenProperty::PositionY:
      return node.world_position().y;
    case TweenProperty::Scale:
      return node.scale().x;
    case TweenProperty::Rotation:
      return node.rotation();
    case TweenProperty::Opacity:
      if (node.image()) return node.image()->color.a;
      if (node.text()) return node.text()->color.a;
      return 1;
    case TweenProperty::Fill:
      return node.image() ? node.image()->fill_amount : 0;
    case TweenProperty::SliderValue:
      return node.slider() ? node.slider()->value : 0;
  }
  return 0;
}

void write_property(Node& node, TweenProperty property, float value) {
  switch (property) {
    case TweenProperty::LocalX:
      node.set_local_x(value);
      break;
    case TweenProperty::LocalY:
      node.set_local_y(value);
      break;
    case TweenProperty::PositionX:
      node.set_world_position({value, node.world_position().y});
      break;
    case TweenProperty::PositionY:
      node.set_world_position({node.world_position().x, value});
      break;
    case TweenProperty::Scale:
      node.set_scale(value);
      break;
    case TweenProperty::Rotation:
      node.set_rotation(value);
      break;
    case TweenProperty::Opacity:
      if (node.image()) node.image()->color.a = value;
      if (node.text()) node.text()->color.a = value;
      break;
    case TweenProperty::Fill:
      if (node.image()) node.image()->fill_amount = std::clamp(value, 0.0f, 1.0f);
      break;
    case TweenProperty::SliderValue:
      if (node.slider()) node.slider()->set_value(value);
      break;
  }
}

// --- handle ----------------------------------------------------------------

TweenHandle& TweenHandle::ease(Ease e) {
  // Applies to the step added last, so call it right after adding that step.
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr)
    if (!t->steps.empty()) t->steps.back().ease = e;
  return *this;
}
TweenHandle& TweenHandle::delay(double seconds) {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) t->delay_s = t->delay_left_s = std::max(0.0, seconds);
  return *this;
}
TweenHandle& TweenHandle::loops(int count, LoopType type) {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) {
    // A negative count loops without end (advance tests loops >= 0); 0 is taken as 1.
    t->loops = count == 0 ? 1 : count;
    t->loop_type = type;
  }
  return *this;
}
TweenHandle& TweenHandle::id(std::string id) {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) t->id = std::move(id);
  return *this;
}
TweenHandle& TweenHandle::real_time(bool on) {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) t->clock = on ? TimeKind::Real : TimeKind::Game;
  return *this;
}
TweenHandle& TweenHandle::relative(bool on) {
  // Makes the last step's end an offset, to which evaluate_step adds the start value when the step
  // starts.
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr)
    if (!t->steps.empty()) t->steps.back().relative = on;
  return *this;
}
TweenHandle& TweenHandle::on_complete(std::function<void()> fn) {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) t->on_complete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::visual(bool on) {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) t->visual = on;
  return *this;
}
TweenHandle& TweenHandle::append(Node& target, TweenProperty property, float end, double duration_s) {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr)
    tweens_->add_step(*t, target, property, end, duration_s, false);
  return *this;
}
TweenHandle& TweenHandle::join(Node& target, TweenProperty property, float end, double duration_s) {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) tweens_->add_step(*t, target, property, end, duration_s, true);
  return *this;
}
TweenHandle& TweenHandle::append_interval(double seconds) {
  // Only the length grows: the next append starts that much later, or, with nothing after it, the
  // tween ends that much later.
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) t->total_s += std::max(0.0, seconds);
  return *this;
}
TweenHandle& TweenHandle::append_callback(std::function<void()> fn) {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) {
    Tweens::Step s;
    s.at_s = t->total_s;
    s.callback = std::move(fn);
    t->steps.push_back(std::move(s));
  }
  return *this;
}
void TweenHandle::kill() {
  // Values stay as last written, and on_complete is not called.
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) tweens_->release(*t);
}
void TweenHandle::pause() {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) t->paused = true;
}
void TweenHandle::play() {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) t->paused = false;
}
void TweenHandle::restart() {
  if (auto* t = tweens_ ? tweens_->get(*this) : nullptr) tweens_->restart(*t);
}
bool TweenHandle::is_active() const { return tweens_ && tweens_->get(*this) != nullptr; }
bool TweenHandle::is_playing() const {
  const auto* t = tweens_ ? tweens_->get(*this) : nullptr;
  return t && !t->paused;
}
double TweenHandle::loop_duration_s() const {
  const auto* t = tweens_ ? tweens_->get(*this) : nullptr;
  return t ? t->total_s : 0;
}

// --- Tweens ----------------------------------------------------------------

Tweens::Tween* Tweens::get(const TweenHandle& h) {
  if (h.slot_ >= tweens_.size()) return nullptr;
  Tween& t = tweens_[h.slot_];
  return t.in_use && t.active && t.generation == h.generation_ ? &t : nullptr;
}
const Tweens::Tween* Tweens::get(const TweenHandle& h) const { return const_cast<Tweens*>(this)->get(h); }

TweenHandle Tweens::allocate(Node& owner) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(tweens_.size());
    // slots_ keeps this address, so the elements of tweens_ must stay where they are as more are
    // added.
    slots_.push_back(&tweens_.emplace_back());
  }
  ++in_use_;
  ++activity_;
  Tween& t = tweens_[slot];
  // Counted up across the reset below, so that handles to the slot's former tween no longer match.
  const std::uint32_t generation = t.generation + 1;
  t = Tween{};
  t.generation = generation;
  t.slot = slot;
  t.in_use = true;
  t.active = true;
  t.owner = &owner;
  t.group = &owner.scene();
  t.group_paused = std::find(paused_groups_.begin(), paused_groups_.end(), t.group) != paused_groups_.end();
  // update skips a tween in the frame it was made in, so settings chained on the handle are in
  // place before it first runs.
  t.born_frame = clock_.frame();
  return TweenHandle(this, slot, generation);
}

void Tweens::add_step(Tween& t, Node& target, TweenProperty property, float end, double duration_s, bool join) {
  Step s;
  s.target = &target;
  s.property = property;
  s.end = end;
  s.duration_s = std::max(0.0, duration_s);
  if (join) {
    // Joined steps start with the last timed step, not after it.
    double at = 0;
    for (auto it = t.steps.rbegin(); it != t.steps.rend(); ++it)
      if (it->target) {
        at = it->at_s;
        break;
      }
    s.at_s = at;
  } else {
    s.at_s = t.total_s;
  }
  // Appending 2 s and then 1 s places the steps at 0 and 2, with a total of 3; joining 4 s then
  // starts at 2 as well and makes the total 6.
  t.total_s = std::max(t.total_s, s.at_s + s.duration_s);
  t.steps.push_back(std::move(s));
}

TweenHandle Tweens::to(Node& target, TweenProperty property, float end, double duration_s) {
  TweenHandle h = allocate(target);
  add_step(*get(h), target, property, end, duration_s, false);
  return h;
}

TweenHandle Tweens::sequence(Node& owner) { return allocate(owner); }

// Clearing the steps destroys their callbacks, which is why advance runs a copy. The in_use test
// keeps a slot from entering free_ twice.
void Tweens::release(Tween& t) {
  if (!t.in_use) return;
  t.in_use = false;
  --in_use_;
  ++activity_;
  t.active = false;
  t.steps.clear();
  t.on_complete = nullptr;
  free_.push_back(t.slot);
}

void Tweens::kill(const Node& target) {
  for (Tween& t : tweens_) {
    if (!t.in_use) continue;
    bool hit = t.owner == &target;
    // A sequence owned by another node goes too if one of its steps drives this one, since steps
    // hold plain pointers to their targets.
    for (const Step& s : t.steps) hit = hit || s.target == &target;
    if (hit) release(t);
  }
}

void Tweens::kill_id(std::string_view id) {
  for (Tween& t : tweens_)
    if (t.in_use && t.id == id) release(t);
}
void Tweens::pause_id(std::string_view id) {
  for (Tween& t : tweens_)
    if (t.in_use && t.active && t.id == id) t.paused = true;
}
void Tweens::play_id(std::string_view id) {
  for (Tween& t : tweens_)
    if (t.in_use && t.active && t.id == id) t.paused = false;
}
void Tweens::restart_id(std::string_view id) {
  for (Tween& t : tweens_)
    if (t.in_use && t.active && t.id == id) restart(t);
}
void Tweens::kill_group(const void* group) {
  for (Tween& t : tweens_) {
    if (!t.in_use) continue;
    bool hit = t.group == group;
    // Also catches tweens that set_group gave another group but that drive a node of this scene.
    // Targets are asked for their scene, so they must still exist.
    for (const Step& s : t.steps) hit = hit || (s.target && &s.target->scene() == group);
    if (hit) release(t);
  }
}

// The group is remembered so that tweens made in it later start held. group_paused is kept apart
// from paused, so resuming the group does not wake a tween paused on its own.
void Tweens::pause_group(const void* group) {
  if (std::find(paused_groups_.begin(), paused_groups_.end(), group) == paused_groups_.end())
    paused_groups_.push_back(group);
  for (Tween* t : slots_)
    if (t->in_use && t->group == group) t->group_paused = true;
}

void Tweens::resume_group(const void* group) {
  std::erase(paused_groups_, group);
  for (Tween* t : slots_)
    if (t->in_use && t->group == group) t->group_paused = false;
}

void Tweens::set_group(const Node& owner, const void* group) {
  for (Tween& t : tweens_)
    if (t.in_use && t.owner == &owner) {
      t.group = group;
      t.group_paused = std::find(paused_groups_.begin(), paused_groups_.end(), group) != paused_groups_.end();
    }
}

std::size_t Tweens::active_count() const {
  std::size_t n = 0;
  for (const Tween& t : tweens_) n += t.in_use && t.active;
  return n;
}

bool Tweens::any_playing() const {
  if (in_use_ == 0) return false;
  for (const Tween* t : slots_)
    if (playing(*t)) return true;
  return false;
}

// Works on copies of the times and changes nothing. With dt 0.25, no delay, nothing elapsed, a
// total of 1 s and the steps captured, the fourth frame reaches the end, so the answer is 3.
std::int64_t Tweens::quiet_frames_of(const Tween& t, double dt, std::int64_t max) {
  // The same arithmetic as advance, frame by frame, stopping before the first
  // frame that would capture a step's start, fire a callback or end a loop.
  const bool backwards = t.loop_type == LoopType::Yoyo && t.loop_index % 2 == 1;
  double delay = t.delay_left_s;
  double elapsed = t.elapsed_s;
  for (std::int64_t k = 0; k < max; ++k) {
    double d = dt;
    if (delay > 0) {
      delay -= d;
      if (!reached(0, delay, dt)) continue;
      d = std::max(0.0, -delay);
      delay = 0;
    }
    elapsed += d;
    if (reached(elapsed, t.total_s, dt)) return k;
    const double local = backwards ? t.total_s - elapsed : elapsed;
    for (const Step& s : t.steps) {
      if (s.target) {
        if (!s.captured && reached(local, s.at_s, dt)) return k;
      } else if (!backwards && !s.fired && reached(elapsed, s.at_s, dt)) {
        return k;
      }
    }
  }
  return max;
}

std::int64_t Tweens::quiet_frames(double game_dt_s, double real_dt_s, std::int64_t max) const {
  if (in_use_ == 0) return max;
  std::int64_t n = max;
  for (const Tween* t : slots_) {
    if (n == 0) break;
    if (!playing(*t)) continue;
    // A tween not marked visual may matter to the rest of the game on any frame, so no frame can
    // be passed over.
    if (!t->visual) return 0;
    n = std::min(n, quiet_frames_of(*t, t->clock == TimeKind::Game ? game_dt_s : real_dt_s, n));
  }
  return n;
}

// frames must not exceed what quiet_frames gave for the same time steps, as loop ends and
// callbacks are not handled here. Time is added frame by frame, not multiplied, so rounding comes
// out as in advance.
void Tweens::pass_over(std::int64_t frames, double game_dt_s, double real_dt_s) {
  if (in_use_ == 0 || frames <= 0) return;
  for (Tween* tp : slots_) {
    Tween& t = *tp;
    if (!playing(t)) continue;
    const double dt = t.clock == TimeKind::Game ? game_dt_s : real_dt_s;
    bool moved = false;
    for (std::int64_t k = 0; k < frames; ++k) {
      double d = dt;
      if (t.delay_left_s > 0) {
        t.delay_left_s -= d;
        if (!reached(0, t.delay_left_s, dt)) continue;
        d = std::max(0.0, -t.delay_left_s);
        t.delay_left_s = 0;
      }
      t.elapsed_s += d;
      moved = true;
    }
    if (!moved) continue;
    // Every step met in these frames had started already, so where the last
    // frame would leave each one depends on its time alone.
    const std::uint64_t before = t.owner->transform_epoch();
    const bool backwards = t.loop_type == LoopType::Yoyo && t.loop_index % 2 == 1;
    evaluate(t, std::min(t.elapsed_s, t.total_s), backwards, dt);
    visual_moves_ += t.owner->transform_epoch() - before;
  }
}

void Tweens::evaluate_step(Step& s, double local_time, double step_s) {
  const bool started = reached(local_time, s.at_s, step_s);
  if (!s.captured) {
    if (!started) return;
    // Read now, not when the step was added, so a step carries on from where earlier ones left the
    // property. A relative end of 20 from 100 becomes 120, once; start_value and first_end keep
    // the pair for restart.
    s.from = read_property(*s.target, s.property);
    s.start_value = s.from;
    if (s.relative) s.end += s.from;
    s.first_end = s.end;
    s.captured = true;
  }
  if (!started) return;
  // A step of no length is at its end at once. From 10 to 30 over 2 s, starting at 1 s, a local
  // time of 1.5 s gives progress 0.25, and 15 if the ease leaves 0.25 unchanged.
  const double progress = s.duration_s > 0 ? std::clamp((local_time - s.at_s) / s.duration_s, 0.0, 1.0) : 1.0;
  const float eased = apply_ease(s.ease, static_cast<float>(progress));
  write_property(*s.target, s.property, s.from + (s.end - s.from) * eased);
}

void Tweens::evaluate(Tween& t, double time_s, bool backwards, double step_s) {
  // On the way back time counts down from the end: 1 s into a 3 s loop shows the 2 s mark.
  const double local_time = backwards ? t.total_s - time_s : time_s;
  for (Step& s : t.steps)
    if (s.target) evaluate_step(s, local_time, step_s);
}

void Tweens::rewind(Tween& t) {
  // Later steps first, so that the earliest step of a property leaves its start value.
  for (auto it = t.steps.rbegin(); it != t.steps.rend(); ++it) {
    if (it->target && it->captured) write_property(*it->target, it->property, it->from);
    it->fired = false;
  }
}

void Tweens::restart(Tween& t) {
  // Incremental loops have moved each step on; go back to the first loop's ends.
  for (Step& s : t.steps) {
    if (!s.target || !s.captured) continue;
    s.from = s.start_value;
    s.end = s.first_end;
  }
  // Must follow the reset of from, since rewind writes from to the targets; they jump back at
  // once, even if a delay follows.
  rewind(t);
  t.elapsed_s = 0;
  t.loop_index = 0;
  t.delay_left_s = t.delay_s;
  t.paused = false;
}

void Tweens::advance(Tween& t, double dt) {
  const std::uint32_t generation = t.generation;
  // A callback may kill this tween and start another in the same slot; the generation tells the
  // two apart.
  auto alive = [&] { return t.in_use && t.active && t.generation == generation; };
  const double step_s = dt;  // the frame's step, which sets the slack of every end (see `reached`)
  if (t.delay_left_s > 0) {
    t.delay_left_s -= dt;
    if (!reached(0, t.delay_left_s, step_s)) return;
    // What is left of the frame after the delay is played: 0.25 s of delay and a 0.5 s frame give
    // 0.25 s.
    dt = std::max(0.0, -t.delay_left_s);
    t.delay_left_s = 0;
  }
  t.elapsed_s += dt;
  // One frame may end several loops: with loops to spare, a 0.25 s loop met by a 0.625 s frame
  // ends twice and is then shown at 0.125 s.
  for (;;) {
    const bool backwards = t.loop_type == LoopType::Yoyo && t.loop_index % 2 == 1;
    // A loop whose end is reached is shown at its very end, not a rounding short of it.
    const bool loop_ends = reached(t.elapsed_s, t.total_s, step_s);
    const double now = loop_ends ? t.total_s : std::min(t.elapsed_s, t.total_s);
    if (backwards) {
      evaluate(t, now, true, step_s);  // a yoyo's way back plays no callbacks
    } else {
      // In timeline order, callbacks between the steps: a callback that kills
      // its sequence leaves the steps after it untouched. A callback may add or
      // kill tweens, so the step is looked up again each time.
      for (std::size_t i = 0; i < t.steps.size(); ++i) {
        if (t.steps[i].target) {
          evaluate_step(t.steps[i], now, step_s);
          continue;
        }
        Step& s = t.steps[i];
        if (s.fired || !reached(now, s.at_s, step_s)) continue;
        s.fired = true;
        // A copy, as killing the tween from inside fn clears steps and would destroy the function
        // while it runs.
        std::function<void()> fn = s.callback;
        if (fn) fn();
        if (!alive()) return;
      }
    }
    if (!loop_ends) return;
    ++t.loop_index;
    // loop_index counts single passes, so a yoyo with loops 2 goes there and back once.
    if (t.loops >= 0 && t.loop_index >= t.loops) {
      // Taken out first because release clears it, and called last: it may start a tween in this
      // very slot, so t is not touched afterwards.
      std::function<void()> done = std::move(t.on_complete);
      release(t);
      if (done) done();
      return;
    }
    t.elapsed_s = std::max(0.0, t.elapsed_s - t.total_s);
    // A length of 0 is reached on each pass, so without the return an endless tween would never
    // leave the for loop.
    if (t.total_s <= 0) {
      t.elapsed_s = 0;
      return;  // an endless loop of nothing: once per frame
    }
    switch (t.loop_type) {
      case LoopType::Restart:
        rewind(t);
        break;
      case LoopType::Yoyo:
        for (Step& s : t.steps) s.fired = false;
        break;
      case LoopType::Incremental:
        // Moves each step on by its own distance: 0 to 10 becomes 10 to 20, then 20 to 30.
        for (Step& s : t.steps) {
          if (s.target && s.captured) {
            const float delta = s.end - s.from;
            s.from = s.end;
            s.end += delta;
          }
          s.fired = false;
        }
        break;
    }
  }
}

void Tweens::update() {
  if (in_use_ == 0) return;
  const std::uint64_t frame = clock_.frame();
  // Taken once, so slots added by callbacks during the pass wait for the next frame; a tween put
  // in a reused slot is held back by born_frame.
  const std::size_t n = slots_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = *slots_[i];
    if (!t.in_use || !t.active || t.paused || t.group_paused || t.born_frame == frame) continue;
    const double dt = clock_.delta_s(t.clock);
    // A visual tween counts as activity here only in a frame that captures a step, fires a
    // callback or ends a loop.
    if (t.visual && quiet_frames_of(t, dt, 1) == 1) {
      // Only looks move: what it changes is no news to the rest of the game.
      const std::uint64_t before = t.owner->transform_epoch();
      advance(t, dt);
      visual_moves_ += t.owner->transform_epoch() - before;
      continue;
    }
    ++activity_;
    advance(t, dt);
  }
}

}  // namespace qv
