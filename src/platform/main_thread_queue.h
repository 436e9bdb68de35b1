// The hand-over point between a platform service and the game's main thread.
//
// Every service callback (an ad that loaded, a sign-in answer, a room event) must
// run on the main thread, between frames, and never inside the call that asked
// for it: a caller can then finish its own step before the answer arrives, as it
// would with a phone's service. Implementations `post` their callbacks here, from
// any thread; the frame loop calls `run_pending` once per frame.
//
// One queue belongs to one running App (two Apps in one process are two phones
// with two queues).
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>
#include <functional>
#include <mutex>

namespace qv {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  /// Queues `task` to run at the next `run_pending`. Safe from any thread.
  void post(Task task);

  /// Runs, in posting order, the tasks that were queued when the call began; tasks
  /// posted while they run wait for the next call (so a task that re-posts itself
  /// cannot hold the frame). Main thread only. Returns how many ran.
  std::size_t run_pending();

  /// Number of tasks waiting. Safe from any thread.
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Task> tasks_;
  std::vector<Task> running_;  ///< the batch being run; reused, so an empty frame allocates nothing
  bool in_run_ = false;
  std::atomic<std::size_t> waiting_{0};  ///< tasks_.size(), readable without the lock
};

}  // namespace qv
