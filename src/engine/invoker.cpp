#include "engine/invoker.h"

#include <algorithm>

namespace qv {

void Invoker::invoke(const void* owner, const void* group, std::string name, double delay_s, std::function<void()> step,
                     TimeKind clock) {
  invoke_repeating(owner, group, std::move(name), delay_s, -1, std::move(step), clock);
}

void Invoker::invoke_repeating(const void* owner, const void* group, std::string name, double delay_s, double period_s,
                               std::function<void()> step, TimeKind clock) {
  Entry e;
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
  entries_.push_back(std::move(e));
}

bool Invoker::is_pending(const void* owner, std::string_view name) const {
  for (const Entry& e : entries_)
    if (!e.cancelled && e.owner == owner && e.name == name) return true;
  return false;
}

bool Invoker::is_pending(const void* owner) const {
  for (const Entry& e : entries_)
    if (!e.cancelled && e.owner == owner) return true;
  return false;
}

void Invoker::cancel(const void* owner, std::string_view name) {
  for (Entry& e : entries_)
    if (e.owner == owner && e.name == name && !e.cancelled) {
      e.cancelled = true;
      ++activity_;
    }
  compact();
}

void Invoker::cancel_owner(const void* owner) {
  for (Entry& e : entries_)
    if (e.owner == owner && !e.cancelled) {
      e.cancelled = true;
      ++activity_;
    }
  compact();
}

void Invoker::cancel_group(const void* group) {
  for (Entry& e : entries_)
    if (e.group == group && !e.cancelled) {
      e.cancelled = true;
      ++activity_;
    }
  compact();
}

void Invoker::set_group(const void* owner, const void* group) {
  const bool now_paused = group_paused(group);
  for (Entry& e : entries_) {
    if (e.owner != owner) continue;
    e.group = group;
    if (now_paused && !e.paused) {
      e.paused = true;
      e.left_s = std::max(0.0, e.due_s - clock_.now_s(e.clock));
    } else if (!now_paused && e.paused) {
      e.paused = false;
      e.due_s = clock_.now_s(e.clock) + e.left_s;
    }
  }
}

bool Invoker::group_paused(const void* group) const {
  return std::find(paused_groups_.begin(), paused_groups_.end(), group) != paused_groups_.end();
}

void Invoker::pause_group(const void* group) {
  if (group_paused(group)) return;
  paused_groups_.push_back(group);
  for (Entry& e : entries_) {
    if (e.group != group || e.paused) continue;
    e.paused = true;
    e.left_s = std::max(0.0, e.due_s - clock_.now_s(e.clock));
  }
}

void Invoker::resume_group(const void* group) {
  if (!group_paused(group)) return;
  std::erase(paused_groups_, group);
  for (Entry& e : entries_) {
    if (e.group != group || !e.paused) continue;
    e.paused = false;
    e.due_s = clock_.now_s(e.clock) + e.left_s;
  }
}

void Invoker::run_due() {
  if (entries_.empty()) return;
  ++running_;
  due_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (!e.cancelled && !e.paused && clock_.now_s(e.clock) >= e.due_s) due_.push_back(i);
  }
  std::sort(due_.begin(), due_.end(), [&](std::size_t a, std::size_t b) {
    const Entry& x = entries_[a];
    const Entry& y = entries_[b];
    return x.due_s != y.due_s ? x.due_s < y.due_s : x.order < y.order;
  });
  for (std::size_t index : due_) {
    // A step may schedule more steps (the vector grows) or cancel others.
    Entry& e = entries_[index];
    if (e.cancelled || e.paused) continue;  // an earlier step may have paused its scene
    // The step runs from a local: it may schedule more steps (the vector
    // moves) or cancel its own entry. A one-off entry is done, so its step is
    // moved out rather than copied; a repeating one keeps its own.
    std::function<void()> step;
    ++activity_;
    if (e.period_s >= 0) {
      step = e.step;
      e.due_s += std::max(e.period_s, 1e-6);
    } else {
      step = std::move(e.step);
      e.cancelled = true;
    }
    step();
  }
  --running_;
  compact();
}

void Invoker::earliest_due(double (&due_s)[2]) const {
  for (const Entry& e : entries_) {
    if (e.cancelled || e.paused) continue;
    double& d = due_s[e.clock == TimeKind::Game ? 0 : 1];
    d = std::min(d, e.due_s);
  }
}

void Invoker::compact() {
  if (running_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace qv
