#include "engine/routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/assert.h"

namespace qv {

// --- Routine -------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
  RoutineTask* task = awaiting.promise().task;
  handle_.promise().task = task;
  handle_.promise().continuation = awaiting;
  if (task) task->leaf = handle_;
  return handle_;  // run the inner routine now, in the same slot
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation && !p.failed) {
    if (p.task) {
      p.task->leaf = p.continuation;
      p.task->wait = WaitKind::None;
    }
    return p.continuation;
  }
  if (p.task) p.task->runner->finish(*p.task);
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  // A routine is game logic; an exception escaping it is a programming error.
  // It is reported as a failed check (which ends a test run), and the routine
  // ends here rather than unwinding through the frame loop.
  std::string what = "routine ended by an unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = std::string("routine ended by exception: ") + e.what();
  } catch (...) {
  }
  failed = true;
  if (task) task->runner->finish(*task);
  assert_failed("no exception escapes a routine", __FILE__, __LINE__, what.c_str());
}

// --- awaitables ----------------------------------------------------------

namespace {
RoutineTask* prepare(Routine::Handle h, WaitKind kind) {
  RoutineTask* task = h.promise().task;
  if (!task) return nullptr;
  task->leaf = h;
  task->wait = kind;
  task->since_frame = task->runner->clock().frame();
  return task;
}
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  if (RoutineTask* task = prepare(h, WaitKind::Seconds)) {
    task->clock = clock;
    task->wake_s = task->runner->clock().now_s(clock) + seconds;
    task->left_s = seconds;  // what a paused task still has to wait once its group resumes
  }
}

void WaitNextFrame::await_suspend(Routine::Handle h) const noexcept { prepare(h, WaitKind::NextFrame); }

void WaitEndOfFrame::await_suspend(Routine::Handle h) const noexcept {
  if (RoutineTask* task = prepare(h, WaitKind::EndOfFrame)) task->since_frame = 0;  // this very frame
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  if (RoutineTask* task = prepare(h, WaitKind::Until)) task->until = std::move(predicate);
}

// --- RoutineRunner -------------------------------------------------------

RoutineRunner::~RoutineRunner() {
  // A dying frame's locals may call back into the runner (stop, start): walk a
  // list of our own so that they only ever see a consistent one.
  while (!tasks_.empty()) {
    std::vector<std::unique_ptr<RoutineTask>> dying;
    dying.swap(tasks_);
    for (auto& task : dying) {
      task->finished = true;
      if (task->root) task->root.destroy();
    }
  }
}

RoutineId RoutineRunner::start(const void* owner, const void* group, Routine routine) {
  Routine::Handle root = routine.release();
  if (!root) return {};
  auto task = std::make_unique<RoutineTask>();
  task->owner = owner;
  task->group = group;
  task->root = root;
  task->leaf = root;
  task->id = ++next_id_;
  task->runner = this;
  task->paused = group_paused(group);
  root.promise().task = task.get();
  RoutineTask* raw = task.get();
  tasks_.push_back(std::move(task));
  const RoutineId id{raw->id};
  if (raw->paused) {
    // Its scene is held: not even its first steps run now. It starts at the
    // first pass after the scene resumes, as if it waited for a frame.
    raw->wait = WaitKind::NextFrame;
    raw->since_frame = clock_.frame();
    return id;
  }
  ++activity_;
  ++resuming_;
  raw->leaf.resume();  // up to the first wait, as the design's steps expect
  --resuming_;
  if (resuming_ == 0) collect();
  return id;
}

void RoutineRunner::stop(RoutineId id) {
  for (auto& task : tasks_)
    if (task->id == id.value) finish(*task);
  if (resuming_ == 0) collect();
}

void RoutineRunner::stop_owner(const void* owner) {
  for (auto& task : tasks_)
    if (task->owner == owner) finish(*task);
  if (resuming_ == 0) collect();
}

void RoutineRunner::stop_group(const void* group) {
  for (auto& task : tasks_)
    if (task->group == group) finish(*task);
  if (resuming_ == 0) collect();
}

void RoutineRunner::set_group(const void* owner, const void* group) {
  const bool now_paused = group_paused(group);
  for (auto& task : tasks_) {
    if (task->owner != owner) continue;
    task->group = group;
    if (now_paused) {
      hold(*task);
    } else {
      release(*task);
    }
  }
}

bool RoutineRunner::group_paused(const void* group) const {
  return std::find(paused_groups_.begin(), paused_groups_.end(), group) != paused_groups_.end();
}

void RoutineRunner::hold(RoutineTask& task) {
  if (task.paused) return;
  task.paused = true;
  if (task.wait == WaitKind::Seconds) task.left_s = std::max(0.0, task.wake_s - clock_.now_s(task.clock));
}

void RoutineRunner::release(RoutineTask& task) {
  if (!task.paused) return;
  task.paused = false;
  if (task.wait == WaitKind::Seconds) task.wake_s = clock_.now_s(task.clock) + task.left_s;
}

void RoutineRunner::pause_group(const void* group) {
  if (group_paused(group)) return;
  paused_groups_.push_back(group);
  for (auto& task : tasks_)
    if (task->group == group) hold(*task);
}

void RoutineRunner::resume_group(const void* group) {
  if (!group_paused(group)) return;
  std::erase(paused_groups_, group);
  for (auto& task : tasks_)
    if (task->group == group) release(*task);
}

bool RoutineRunner::is_running(RoutineId id) const {
  for (const auto& task : tasks_)
    if (task->id == id.value) return !task->finished;
  return false;
}

std::size_t RoutineRunner::running_count() const {
  std::size_t n = 0;
  for (const auto& task : tasks_) n += !task->finished;
  return n;
}

void RoutineRunner::resume_due() { resume_matching(false); }
void RoutineRunner::resume_end_of_frame() { resume_matching(true); }

void RoutineRunner::resume_matching(bool end_of_frame_pass) {
  const std::uint64_t frame = clock_.frame();
  ++resuming_;
  // Routines started during the pass are appended and already ran to their
  // first wait; they are not looked at until the next pass.
  const std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineTask* task = tasks_[i].get();
    if (task->finished || task->paused) continue;
    bool due = false;
    if (end_of_frame_pass) {
      due = task->wait == WaitKind::EndOfFrame;
    } else if (task->since_frame < frame) {
      switch (task->wait) {
        case WaitKind::Seconds:
          due = clock_.reached(task->clock, task->wake_s);
          break;
        case WaitKind::NextFrame:
          due = true;
          break;
        case WaitKind::Until:
          due = !task->until || task->until();
          break;
        default:
          break;
      }
    }
    if (!due || task->finished) continue;
    task->wait = WaitKind::None;
    task->until = nullptr;
    ++activity_;
    task->leaf.resume();
  }
  --resuming_;
  if (resuming_ == 0) collect();
}

bool RoutineRunner::earliest_wake(double (&wake_s)[2]) const {
  for (const auto& task : tasks_) {
    if (task->finished || task->paused) continue;
    if (task->wait != WaitKind::Seconds) return false;
    double& w = wake_s[task->clock == TimeKind::Game ? 0 : 1];
    w = std::min(w, task->wake_s);
  }
  return true;
}

void RoutineRunner::collect() {
  // Destroying a frame may stop other routines (destructors of its locals);
  // repeat until nothing finished is left.
  while (any_finished_) {
    any_finished_ = false;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
      if (!tasks_[i]->finished) continue;
      std::unique_ptr<RoutineTask> task = std::move(tasks_[i]);
      tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
      if (task->root) task->root.destroy();
    }
  }
}

}  // namespace qv
