#include "platform/main_thread_queue.h"

#include <utility>

namespace qv {

void MainThreadQueue::post(Task task) {
  if (!task) return;
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

std::size_t MainThreadQueue::run_pending() {
  if (in_run_) return 0;  // a task that pumps the queue again waits for the next frame
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return 0;
    running_.swap(tasks_);
  }
  in_run_ = true;
  for (auto& task : running_) task();
  in_run_ = false;
  const std::size_t ran = running_.size();
  running_.clear();
  return ran;
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace qv
