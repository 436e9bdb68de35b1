#include "engine/invoker.h"

#include <algorithm>

namespace qv {

namespace {
int clock_index(TimeKind clock) { return clock == TimeKind::Game ? 0 : 1; }
}  // namespace

void Invoker::invoke(const void* owner, const void* group, std::string name, double delay_s, std::function<void()> step,
                     TimeKind clock) {
  invoke_repeating(owner, group, std::move(name), delay_s, -1, std::move(step), clock);
}

void Invoker::invoke_repeating(const void* owner, const void* group, std::string name, double delay_s, double period_s,
                               std::function<void()> step, TimeKind clock) {
  auto owned = std::make_unique<Entry>();
  Entry& e = *owned;
  e.owner = owner;
  e.group = group;
  e.name = std::move(name);
  e.clock = clock;
  e.due_s = clock_.now_s(clock) + std::max(0.0, delay_s);
  e.period_s = period_s;
  e.step = std::move(step);
  e.order = ++next_order_;
  ++activity_;
  if (group_paused(group)) {
    e.paused = true;
    e.left_s = std::max(0.0, delay_s);
  }
  entries_.push_back(std::move(owned));
  if (!e.paused) schedule(e);
}

void Invoker::schedule(Entry& e) {
  std::vector<Due>& heap = heaps_[clock_index(e.clock)];
  heap.push_back({e.due_s, e.order, ++e.serial, &e});
  std::push_heap(heap.begin(), heap.end(), later);
}

void Invoker::drop_stale(std::vector<Due>& heap) {
  do {
    std::pop_heap(heap.begin(), heap.end(), later);
    heap.pop_back();
  } while (!heap.empty() && stale(heap.front()));
}

bool Invoker::is_pending(const void* owner, std::string_view name) const {
  for (const auto& e : entries_)
    if (!e->cancelled && e->owner == owner && e->name == name) return true;
  return false;
}

bool Invoker::is_pending(const void* owner) const {
  for (const auto& e : entries_)
    if (!e->cancelled && e->owner == owner) return true;
  return false;
}

void Invoker::cancel_entry(Entry& e) {
  e.cancelled = true;
  any_cancelled_ = true;
  ++activity_;
}

void Invoker::cancel(const void* owner, std::string_view name) {
  for (auto& e : entries_)
    if (e->owner == owner && e->name == name && !e->cancelled) cancel_entry(*e);
  compact();
}

void Invoker::cancel_owner(const void* owner) {
  for (auto& e : entries_)
    if (e->owner == owner && !e->cancelled) cancel_entry(*e);
  compact();
}

void Invoker::cancel_group(const void* group) {
  for (auto& e : entries_)
    if (e->group == group && !e->cancelled) cancel_entry(*e);
  compact();
}

void Invoker::set_group(const void* owner, const void* group) {
  const bool now_paused = group_paused(group);
  for (auto& owned : entries_) {
    Entry& e = *owned;
    if (e.owner != owner) continue;
    e.group = group;
    if (now_paused && !e.paused) {
      e.paused = true;
      e.left_s = std::max(0.0, e.due_s - clock_.now_s(e.clock));
    } else if (!now_paused && e.paused) {
      e.paused = false;
      e.due_s = clock_.now_s(e.clock) + e.left_s;
      if (!e.cancelled) schedule(e);
    }
  }
}

bool Invoker::group_paused(const void* group) const {
  return std::find(paused_groups_.begin(), paused_groups_.end(), group) != paused_groups_.end();
}

void Invoker::pause_group(const void* group) {
  if (group_paused(group)) return;
  paused_groups_.push_back(group);
  for (auto& owned : entries_) {
    Entry& e = *owned;
    if (e.group != group || e.paused) continue;
    e.paused = true;
    e.left_s = std::max(0.0, e.due_s - clock_.now_s(e.clock));
  }
}

void Invoker::resume_group(const void* group) {
  if (!group_paused(group)) return;
  std::erase(paused_groups_, group);
  for (auto& owned : entries_) {
    Entry& e = *owned;
    if (e.group != group || !e.paused) continue;
    e.paused = false;
    e.due_s = clock_.now_s(e.clock) + e.left_s;
    if (!e.cancelled) schedule(e);
  }
}

void Invoker::run_due() {
  if (entries_.empty()) return;
  ++running_;
  // The steps due now are taken off the heaps first, then run earliest first
  // (equal times in the order scheduled): what a step schedules or reschedules
  // waits for the next pass, as a repeating step's next turn does.
  due_.clear();
  for (int k = 0; k < 2; ++k) {
    std::vector<Due>& heap = heaps_[k];
    const TimeKind kind = k == 0 ? TimeKind::Game : TimeKind::Real;
    for (drop_stale_top(heap); !heap.empty() && clock_.reached(kind, heap.front().due_s); drop_stale_top(heap)) {
      std::pop_heap(heap.begin(), heap.end(), later);
      due_.push_back(heap.back());
      heap.pop_back();
    }
  }
  if (due_.size() > 1) std::sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return later(b, a); });
  for (const Due& d : due_) {
    // Entries are not dropped while a pass runs (compact waits), so `d.entry` lives.
    Entry& e = *d.entry;
    if (e.cancelled || e.paused) continue;  // an earlier step may have cancelled it or paused its scene
    // The step runs from a local: it may schedule more steps or cancel its own
    // entry. A one-off entry is done, so its step is moved out rather than
    // copied; a repeating one keeps its own.
    std::function<void()> step;
    ++activity_;
    if (e.period_s >= 0) {
      step = e.step;
      e.due_s += std::max(e.period_s, 1e-6);
      schedule(e);
    } else {
      step = std::move(e.step);
      e.cancelled = true;
      any_cancelled_ = true;
    }
    step();
  }
  --running_;
  compact();
}

void Invoker::earliest_due(double (&due_s)[2]) const {
  if (entries_.empty()) return;  // the common case between steps: nothing scheduled
  for (int k = 0; k < 2; ++k) {
    drop_stale_top(heaps_[k]);
    if (!heaps_[k].empty()) due_s[k] = std::min(due_s[k], heaps_[k].front().due_s);
  }
}

void Invoker::compact() {
  if (running_ != 0 || !any_cancelled_) return;
  any_cancelled_ = false;
  for (std::vector<Due>& heap : heaps_) {
    if (std::erase_if(heap, [](const Due& d) { return d.entry->cancelled; }) > 0)
      std::make_heap(heap.begin(), heap.end(), later);
  }
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->cancelled; });
}

}  // namespace qv
