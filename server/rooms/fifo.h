// A first-in first-out queue over one vector, for queues that are empty most of
// the time: an empty one holds no memory (a std::deque allocates a block as it is
// made, which every idle player's slot would pay for).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace qv::server {

template <class T>
class Fifo {
 public:
  bool empty() const { return head_ == items_.size(); }
  std::size_t size() const { return items_.size() - head_; }
  T& front() { return items_[head_]; }
  const T& front() const { return items_[head_]; }
  void push_back(T item) { items_.push_back(std::move(item)); }
  /// Drops the front; the vector is emptied once drained, and compacted when the
  /// dropped front is half of it, so memory follows what is queued.
  void pop_front() {
    ++head_;
    if (head_ == items_.size()) {
      if (items_.capacity() > kKeepCapacity)
        std::vector<T>().swap(items_);  // a burst's room goes back once it is drained
      else
        items_.clear();
      head_ = 0;
    } else if (head_ >= kCompactAfter && head_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }
  auto begin() { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  auto end() const { return items_.end(); }

 private:
  static constexpr std::size_t kCompactAfter = 32;
  static constexpr std::size_t kKeepCapacity = 64;
  std::vector<T> items_;
  std::size_t head_ = 0;
};

}  // namespace qv::server
