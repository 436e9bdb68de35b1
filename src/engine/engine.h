// The engine: one per running game (an App holds one; two Apps in one process
// are two independent phones). It owns the clock, the random source, routines,
// scheduled steps, tweens, trigger areas, input and the scenes, and runs the
// frame in a fixed order:
//
//   update(dt):  clock -> 50 Hz trigger steps -> input -> component start/update
//                -> scheduled steps -> routines -> tweens -> late updates
//   (the front end draws here)
//   end_frame(): end-of-frame routines -> scene load -> queued destructions
//
// A headless run may also jump over frames in which nothing is due
// (`idle_frames`, `skip_frames`): the clocks, the trigger steps' time and every
// component's per-frame sums move on as if the frames had run, and the first
// frame at which something is due runs as usual, so the game goes on exactly as
// frame by frame.
//
// Nothing changes the tree or the component list under a walk: destruction
// and scene loads are queued and applied in end_frame().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/clock.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"

namespace qv {

class Invoker;
class TriggerWorld;
class Tweens;

class Engine {
 public:
  explicit Engine(std::uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  RoutineRunner& routines() { return routines_; }
  Invoker& invoker() { return *invoker_; }
  Tweens& tweens() { return *tweens_; }
  TriggerWorld& triggers() { return *triggers_; }
  Input& input() { return input_; }
  SceneManager& scenes() { return scenes_; }

  /// Runs one frame that lasted `real_dt_s` of real time, up to drawing.
  void update(double real_dt_s);
  /// Finishes the frame after drawing.
  void end_frame();
  /// Unloads every scene, the persistent one included (on_destroy hooks run
  /// now, while whatever they use still exists). Idempotent; the destructor
  /// calls it too.
  void shutdown();
  /// update + end_frame, for runs that draw nothing.
  void step(double real_dt_s) {
    update(real_dt_s);
    end_frame();
  }

  // --- conveniences for components (owner = the node the logic sits on) ----
  /// Starts a routine owned by `owner`; refused (empty id) while `owner` is inactive.
  RoutineId start_routine(Node& owner, Routine routine);
  void stop_routines(Node& owner) { routines_.stop_owner(&owner); }
  /// Schedules `step` by name, `delay_s` later.
  void invoke(Node& owner, std::string name, double delay_s, std::function<void()> step,
              TimeKind clock = TimeKind::Game);
  void invoke_repeating(Node& owner, std::string name, double delay_s, double period_s, std::function<void()> step,
                        TimeKind clock = TimeKind::Game);
  bool is_invoking(const Node& owner, std::string_view name) const;
  void cancel_invoke(const Node& owner, std::string_view name);

  // --- finding ---------------------------------------------------------------
  /// An active-in-hierarchy node carrying `tag`, or nullptr (an index, not a walk).
  Node* find_active_with_tag(std::string_view tag) const;
  /// The front-most active node named `name` in any loaded scene (walks the trees).
  Node* find_active(std::string_view name) const;
  /// Every node of the loaded scenes in draw order (active scene, then the persistent one).
  void for_each_node(const std::function<void(Node&)>& fn, bool active_only) const;

  // --- pausing one scene --------------------------------------------------------
  /// Holds `scene` still: its routines, scheduled steps and tweens, of game and
  /// real time alike, keep the time they had left (new ones wait too), its
  /// components are not updated (except those that ask to be), so their frame
  /// timers stop, and its trigger bodies report nothing. Input still reaches
  /// it. Unlike the time scale, other scenes go on.
  void pause_scene(Scene& scene);
  /// Carries the scene on exactly where `pause_scene` held it.
  void resume_scene(Scene& scene);

  // --- jumping over idle frames (headless runs) --------------------------------
  /// Starts noting which frames change nothing but what components catch up,
  /// which `idle_frames` needs. Off by default: a run frame by frame pays nothing.
  void watch_idle(bool on);
  /// How many of the coming frames of `real_dt_s` (at most `max`) may be jumped
  /// over: the trigger steps in them would change nothing, only visual tweens
  /// play (and none starts a step, fires a callback or ends in them), no
  /// routine or scheduled step is due in them and every updating component says
  /// it is idle for them. 0 while anything else is under way (or not watching).
  std::int64_t idle_frames(double real_dt_s, std::int64_t max) const;
  /// Passes over `frames` frames that `idle_frames` allowed: the clock runs
  /// them one by one (the same sums), the trigger steps' time too, and each
  /// updating component catches up.
  void skip_frames(std::int64_t frames, double real_dt_s);
  /// Something outside the engine changed the game between frames (a service's answer).
  void note_activity() { ++activity_; }

  /// Moves a root-level node (and its logic) into the persistent scene.
  void dont_destroy_on_load(Node& node);

  // --- pictures --------------------------------------------------------------
  using PictureSizeFn = std::function<std::optional<Vec2>(std::string_view path)>;
  /// Tells the engine how large a picture is (the front end or a PNG header reader).
  void set_picture_size_provider(PictureSizeFn fn) { picture_size_ = std::move(fn); }
  std::optional<Vec2> picture_size(std::string_view path) const;
  /// Sizes the node's rect to its image's picture ("show at its native size").
  void set_native_size(Node& node) const;

 private:
  // --- used by Node and SceneManager only ----------------------------------------
  friend class Node;
  friend class SceneManager;
  void on_component_added(Component& component);
  void on_tag_changed(Node& node, const std::string& old_tag);
  void on_active_changed(Node& node, bool now_active);
  void on_trigger_added(Node& node);
  /// Counts transform and parent changes of every node, so a node's world
  /// transform is computed again only after something moved.
  std::uint64_t& transform_epoch() { return transform_epoch_; }
  /// True while a scene builder runs.
  bool building() const { return building_ > 0; }
  void queue_destroy(Node& node);
  void build_scene(Scene& scene, const std::function<void(Scene&)>& builder);
  void teardown_scene(Scene& scene);

  void run_updates(bool late);
  /// The component's scene is paused and it does not ask to run meanwhile.
  bool held(const Component& c) const;
  void flush_destroyed();
  void run_destroy_hooks(Node& node);  ///< on_disable / on_destroy of a dying node's components
  void forget_node(Node& node);        ///< drops every reference the engine holds to a dying node
  void forget_subtree(Node& root);     ///< hooks of the whole subtree, then its references
  void finish_awakes();
  /// Sum of every count of things done (routines, steps, tweens, transforms,
  /// activations, contacts, components made): the same twice means nothing happened between.
  std::uint64_t activity() const;
  /// The component updates or late-updates now (its hooks would run this frame).
  bool updates_now(const Component& c) const;

  Clock clock_;
  Random random_;
  RoutineRunner routines_;
  // Behind pointers, so that what uses the engine sees their headers only if it uses them.
  std::unique_ptr<Invoker> invoker_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<TriggerWorld> triggers_;
  Input input_;
  void drop_destroyed_components();
  // Both in creation order (the update order); a component that declares
  // neither hook leaves both lists once started, and costs the frame nothing.
  std::vector<Component*> updating_;       ///< not started yet, or declares update
  std::vector<Component*> late_updating_;  ///< declares late_update
  bool updating_stale_ = false;            ///< started components without update still in updating_
  std::vector<Component*> pending_awake_;
  int building_ = 0;
  bool shut_down_ = false;
  bool components_dirty_ = false;
  /// Looks up a tag by string_view without making a string (it is asked every frame).
  struct TagHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<Node*>, TagHash, std::equal_to<>> tagged_;
  std::vector<Node*> destroy_queue_;
  PictureSizeFn picture_size_;
  std::uint64_t transform_epoch_ = 1;  ///< before scenes_: every node points at it
  // Watching for idle frames.
  bool watch_idle_ = false;
  std::uint64_t activity_ = 0;         ///< activations, components made, destructions queued, outside news
  bool frame_calm_ = false;            ///< the last frame did nothing beyond what components catch up
  std::uint64_t calm_mark_ = 0;        ///< activity() at the start (while running) or end of the last frame
  std::uint64_t calm_since_step_ = 0;  ///< trigger steps counted when the current calm stretch began
  SceneManager scenes_;                // last: its scenes' nodes call back into the members above while dying
};

}  // namespace qv
