#include "platform/main_thread_queue.h"

#include <utility>

namespace qv {

void MainThreadQueue::post(Task task) {
  if (!task) return;
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  waiting_.store(tasks_.size(), std::memory_order_release);
}

std::size_t MainThreadQueue::run_pending() {
  if (in_run_) return 0;  // a task that pumps the queue again waits for the next frame
  if (waiting_.load(std::memory_order_acquire) == 0) return 0;  // the usual frame: nothing came
  {
    std::lock_guard lock(mutex_);
    running_.swap(tasks_);
    waiting_.store(0, std::memory_order_release);
  }
  in_run_ = true;
  for (auto& task : running_) task();
  in_run_ = false;
  const std::size_t ran = running_.size();
  running_.clear();
  return ran;
}

std::size_t MainThreadQueue::pending() const { return waiting_.load(std::memory_order_acquire); }

}  // namespace qv
