// Tweens: animate a float of a node (local x / y, world x / y, uniform scale,
// rotation, opacity, image fill, slider value) to a value over a duration with
// an easing, optional delay and loops, ids to pause / restart / kill, and a
// completion callback. A sequence is a timeline of such steps, callbacks and
// intervals, appended one after another or joined to the previous step.
//
//   engine.tweens().to(node, TweenProperty::Scale, 0.8f, 0.5).ease(Ease::Linear)
//       .on_complete([&] { ... });
//
// Start values are taken when a step first plays (after its delay), so chained
// tweens continue from wherever the previous one left the node. Game time by
// default (stopped at time scale 0), real time on request. A tween whose node
// is destroyed ends silently: no completion callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <deque>
#include <vector>

#include "engine/clock.h"
#include "engine/ease.h"
#include "engine/tween_handle.h"

namespace qv {

class Node;

/// Reads and writes one animated float of a node.
float read_property(const Node& node, TweenProperty property);
void write_property(Node& node, TweenProperty property, float value);

class Tweens {
 public:
  explicit Tweens(const Clock& clock) : clock_(clock) {}

  /// A single tween of `target`'s `property` to `end` over `duration_s`, default easing.
  TweenHandle to(Node& target, TweenProperty property, float end, double duration_s);
  /// An empty sequence; the node is only the owner (killed with it).
  TweenHandle sequence(Node& owner);

  /// Kills every tween that animates `target` or is owned by it (no callbacks).
  void kill(const Node& target);
  void kill_id(std::string_view id);
  void pause_id(std::string_view id);
  void play_id(std::string_view id);
  void restart_id(std::string_view id);
  /// Kills every tween whose owner belongs to `group` (a scene being unloaded).
  void kill_group(const void* group);
  /// Moves the tweens owned by `owner` into another group.
  void set_group(const Node& owner, const void* group);
  /// Holds every tween of `group` (a paused scene) where it is, new ones
  /// included, until `resume_group`; apart from the pause by id, so a
  /// tween paused by id stays paused after the group resumes.
  void pause_group(const void* group);
  void resume_group(const void* group);

  /// Advances every playing tween by the frame's delta of its clock.
  void update();
  /// Tweens not yet completed or killed.
  std::size_t active_count() const;
  /// Some tween would be advanced by the next frame (not held by id or by its scene).
  bool any_playing() const;
  /// Counts tweens made, advanced and ended: unchanged while none moved but
  /// visual tweens between their starts, callbacks and ends.
  std::uint64_t activity() const { return activity_; }
  /// How many of the coming frames (at most `max`) the playing tweens would
  /// only move visual ones within their steps: 0 if a tween that is not visual plays.
  std::int64_t quiet_frames(double game_dt_s, double real_dt_s, std::int64_t max) const;
  /// Advances the playing (visual) tweens over `frames` such frames, their
  /// time summed frame by frame, and shows where they are.
  void pass_over(std::int64_t frames, double game_dt_s, double real_dt_s);
  /// Transform changes made by visual tweens in quiet frames: the engine does
  /// not count them as motion.
  std::uint64_t visual_moves() const { return visual_moves_; }

 private:
  friend class TweenHandle;
  struct Step {
    Node* target = nullptr;  ///< nullptr: an interval or callback step
    TweenProperty property = TweenProperty::LocalX;
    float end = 0;
    float from = 0;
    float start_value = 0;  ///< value when first played, for restarts
    float first_end = 0;    ///< end of the first loop (incremental loops move `from` / `end` on)
    bool captured = false;
    bool relative = false;
    double at_s = 0;
    double duration_s = 0;
    Ease ease = Ease::OutQuad;
    std::function<void()> callback;
    bool fired = false;
  };
  struct Tween {
    std::uint32_t generation = 0;
    std::uint32_t slot = 0;
    bool in_use = false;
    bool active = false;
    bool paused = false;
    bool group_paused = false;  ///< its scene is paused (see pause_group)
    Node* owner = nullptr;
    const void* group = nullptr;
    std::vector<Step> steps;
    double total_s = 0;
    double delay_s = 0;
    double elapsed_s = 0;  ///< time into the current loop, delay excluded
    double delay_left_s = 0;
    int loops = 1;
    int loop_index = 0;
    LoopType loop_type = LoopType::Restart;
    TimeKind clock = TimeKind::Game;
    std::string id;
    std::function<void()> on_complete;
    std::uint64_t born_frame = 0;
    bool visual = false;
  };

  Tween* get(const TweenHandle& h);
  const Tween* get(const TweenHandle& h) const;
  TweenHandle allocate(Node& owner);
  void add_step(Tween& t, Node& target, TweenProperty property, float end, double duration_s, bool join);
  /// `step_s`: the frame's step, for the slack with which a step's start counts as reached.
  void evaluate_step(Step& s, double local_time, double step_s);
  void evaluate(Tween& t, double time_s, bool backwards, double step_s);
  void rewind(Tween& t);
  void restart(Tween& t);  ///< back to the very start: first loop, delay again, first values
  void advance(Tween& t, double dt);
  void release(Tween& t);
  static bool playing(const Tween& t) { return t.in_use && t.active && !t.paused && !t.group_paused; }
  /// Frames (at most `max`) of `dt` in which advancing `t` only evaluates steps already started.
  static std::int64_t quiet_frames_of(const Tween& t, double dt, std::int64_t max);

  const Clock& clock_;
  std::deque<Tween> tweens_;   // stable addresses: callbacks may add tweens mid-update
  std::vector<Tween*> slots_;  ///< slots_[i] == &tweens_[i]: the frame's walk indexes this, not the deque
  std::vector<std::uint32_t> free_;
  std::size_t in_use_ = 0;  ///< slots holding a tween; none: the frame's pass is skipped
  std::vector<const void*> paused_groups_;
  std::uint64_t activity_ = 0;
  std::uint64_t visual_moves_ = 0;
};

}  // namespace qv
