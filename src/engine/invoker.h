// Steps scheduled by owner and name ("AutoPinClicked" 0.3 s later, a repeating
// "CheckAI"): run once after a delay, or repeatedly, in game or real time.
//
// Unlike routines, a scheduled step goes on while its owner is inactive; it is
// cancelled by name or when the owner is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"

namespace qv {

class Invoker {
 public:
  explicit Invoker(const Clock& clock) : clock_(clock) {}

  /// Runs `step` once, `delay_s` from now (a delay of 0 runs at the next pass).
  void invoke(const void* owner, const void* group, std::string name, double delay_s, std::function<void()> step,
              TimeKind clock = TimeKind::Game);
  /// Runs `step` after `delay_s`, then every `period_s` until cancelled.
  void invoke_repeating(const void* owner, const void* group, std::string name, double delay_s, double period_s,
                        std::function<void()> step, TimeKind clock = TimeKind::Game);

  /// True while a step of that owner and name waits to run.
  bool is_pending(const void* owner, std::string_view name) const;
  /// True while the owner has any step waiting.
  bool is_pending(const void* owner) const;
  void cancel(const void* owner, std::string_view name);
  void cancel_owner(const void* owner);
  void cancel_group(const void* group);
  void set_group(const void* owner, const void* group);
  /// Holds every step of `group` (a paused scene), new ones included: the
  /// time left to each is kept and counts again from `resume_group`.
  void pause_group(const void* group);
  void resume_group(const void* group);

  /// Runs the steps that are due, earliest first.
  void run_due();

  /// Counts steps scheduled, run and cancelled: unchanged while nothing happened.
  std::uint64_t activity() const { return activity_; }
  /// Lowers `due_s[clock]` (0 game, 1 real) to the earliest step of each clock that is not held.
  void earliest_due(double (&due_s)[2]) const;

 private:
  struct Entry {
    const void* owner = nullptr;
    const void* group = nullptr;
    std::string name;
    TimeKind clock = TimeKind::Game;
    double due_s = 0;
    double period_s = -1;  ///< < 0: once
    std::function<void()> step;
    bool cancelled = false;
    bool paused = false;  ///< its group is paused; `left_s` holds the time to go
    double left_s = 0;
    std::uint64_t order = 0;
    std::uint64_t serial = 0;  ///< counts the times it was put in its clock's heap: older places are stale
  };
  /// A place in a clock's heap: the entry's due time and order when it was put there.
  struct Due {
    double due_s = 0;
    std::uint64_t order = 0;
    std::uint64_t serial = 0;
    Entry* entry = nullptr;
  };
  /// Earliest due first; equal due times in the order they were scheduled.
  static bool later(const Due& a, const Due& b) { return a.due_s != b.due_s ? a.due_s > b.due_s : a.order > b.order; }
  static bool stale(const Due& d) { return d.entry->cancelled || d.entry->paused || d.entry->serial != d.serial; }
  bool group_paused(const void* group) const;
  /// Puts an entry (not held, not cancelled) in its clock's heap at its due time.
  void schedule(Entry& e);
  /// Drops the stale places at the top of a heap.
  static void drop_stale_top(std::vector<Due>& heap) {
    if (!heap.empty() && stale(heap.front())) drop_stale(heap);
  }
  static void drop_stale(std::vector<Due>& heap);
  void cancel_entry(Entry& e);
  void compact();
  const Clock& clock_;
  std::vector<std::unique_ptr<Entry>> entries_;  ///< in the order scheduled; stable addresses for the heaps
  /// Per clock (0 game, 1 real), the entries waiting to run as a min-heap. A
  /// place goes stale when its entry is cancelled, held or rescheduled, and is
  /// dropped when it reaches the top (or at the next compaction).
  mutable std::vector<Due> heaps_[2];
  std::vector<const void*> paused_groups_;
  std::vector<Due> due_;  ///< scratch list reused every pass (no allocation per frame)
  std::uint64_t next_order_ = 0;
  int running_ = 0;
  bool any_cancelled_ = false;  ///< an entry waits to be dropped by compact
  std::uint64_t activity_ = 0;
};

}  // namespace qv
