// Timed routines written as C++20 coroutines, so a step list of the design reads
// as code:
//
//   Routine DiceScript::RollDice() {
//     co_await wait(TimeKind::Real, 1.0);
//     ...
//   }
//   runner.start(&node, RollDice());
//
// A routine runs synchronously until its first wait, then is resumed by the
// frame loop. It belongs to an owner (a node) and is stopped for good when the
// owner is deactivated or destroyed; its frame is then destroyed, never resumed.
// A routine may await another routine; the inner one runs in the same slot.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/clock.h"

namespace qv {

class RoutineRunner;
struct RoutineTask;

/// The coroutine type. Move-only; a started routine is owned by its runner.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;           ///< the runner slot this frame runs in
    std::coroutine_handle<> continuation;  ///< the awaiting routine, when nested
    bool failed = false;                   ///< ended by an exception: the awaiting routine must not go on
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine runs it to completion inside the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
  void await_resume() const noexcept {}

 private:
  friend class RoutineRunner;
  explicit Routine(Handle h) : handle_(h) {}
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  Handle handle_;
};

/// What a suspended routine waits for.
enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

/// One started routine: its root frame, the innermost frame now waiting, and the wait.
struct RoutineTask {
  const void* owner = nullptr;
  const void* group = nullptr;  ///< the owner's scene, so an unload stops them all
  Routine::Handle root;
  std::coroutine_handle<> leaf;  ///< the frame to resume
  WaitKind wait = WaitKind::None;
  TimeKind clock = TimeKind::Game;
  double wake_s = 0;              ///< clock time at which a Seconds wait ends
  std::uint64_t since_frame = 0;  ///< frame the wait began in; never resumed in the same frame
  std::function<bool()> until;
  bool paused = false;    ///< its group is paused: not resumed, its wait does not run down
  double left_s = 0;      ///< a paused Seconds wait: the time it still has to go
  bool finished = false;  ///< ran to its end, or was stopped
  std::uint64_t id = 0;
  RoutineRunner* runner = nullptr;
};

// Awaitables. They work only inside a routine started by a RoutineRunner.
struct WaitSeconds {
  TimeKind clock;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> predicate;
  // Always suspends, like every other wait: the condition is first checked in the next frame.
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

/// Waits `seconds` of the given clock (at least until the next frame).
inline WaitSeconds wait(TimeKind clock, double seconds) { return {clock, seconds}; }
/// Resumes in the next frame, after that frame's updates.
inline WaitNextFrame next_frame() { return {}; }
/// Resumes after this frame's updates and drawing.
inline WaitEndOfFrame end_of_frame() { return {}; }
/// Resumes in the first frame (after this one) in which `predicate` holds; checked once per frame.
inline WaitUntil until(std::function<bool()> predicate) { return {std::move(predicate)}; }

/// Identifies a started routine, to stop it or ask whether it still runs.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

class RoutineRunner {
 public:
  explicit RoutineRunner(const Clock& clock) : clock_(clock) {}
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  /// Starts `routine` for `owner` (in `group`, normally the owner's scene) and runs it
  /// up to its first wait; in a paused group it runs nothing until the group resumes.
  RoutineId start(const void* owner, const void* group, Routine routine);
  /// Stops one routine; it is never resumed again.
  void stop(RoutineId id);
  /// Stops every routine of `owner`.
  void stop_owner(const void* owner);
  /// Stops every routine of a group (a scene being unloaded).
  void stop_group(const void* group);
  /// Moves the routines of `owner` into another group (an object made long-lived).
  void set_group(const void* owner, const void* group);
  /// Holds every routine of `group` (a paused scene), new ones included: none is
  /// resumed and a timed wait keeps the time it had left, which counts again
  /// from `resume_group`.
  void pause_group(const void* group);
  void resume_group(const void* group);
  bool is_running(RoutineId id) const;
  /// Number of routines that have not finished.
  std::size_t running_count() const;

  /// Resumes the routines whose time waits, next-frame waits or conditions are due.
  void resume_due();
  /// Resumes the routines waiting for the end of the frame.
  void resume_end_of_frame();

  const Clock& clock() const { return clock_; }
  /// Marks a task finished (its frame is destroyed at the next collect). Every
  /// path that ends a task goes through here, so collect need not look when
  /// nothing ended.
  void finish(RoutineTask& task) {
    task.finished = true;
    any_finished_ = true;
    ++activity_;
  }

  /// Counts starts, resumptions and ends: unchanged while no routine did anything.
  std::uint64_t activity() const { return activity_; }
  /// Lowers `wake_s[clock]` (0 game, 1 real) to the earliest timed wait of each
  /// clock among the routines that are not held. False when one waits for
  /// something else (a frame, the frame's end, a condition): then the next
  /// frame must run.
  bool earliest_wake(double (&wake_s)[2]) const;

 private:
  void resume_matching(bool end_of_frame_pass);
  void collect();
  bool group_paused(const void* group) const;
  void hold(RoutineTask& task);
  void release(RoutineTask& task);
  std::vector<const void*> paused_groups_;
  const Clock& clock_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::uint64_t next_id_ = 0;
  int resuming_ = 0;           ///< >0 while a pass walks the tasks: frames are destroyed only after it
  bool any_finished_ = false;  ///< some task was finished since the last collect
  std::uint64_t activity_ = 0;
};

}  // namespace qv
