// A notification with any number of subscribers (the design's RewardEvents).
//
// Subscribing or unsubscribing from inside a handler is safe: a raise walks the
// subscribers present when it began, skipping any removed since.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qv {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  /// Adds a handler; the token removes it again.
  Token subscribe(Handler handler) {
    const Token token = ++last_token_;
    handlers_.push_back({token, std::move(handler)});
    return token;
  }
  void unsubscribe(Token token) {
    for (auto& entry : handlers_)
      if (entry.token == token) entry.token = 0;
    if (raising_ == 0) compact();
  }
  void raise(Args... args) {
    ++raising_;
    const std::size_t n = handlers_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (handlers_[i].token == 0) continue;
      Handler h = handlers_[i].handler;  // copy: the vector may grow while it runs
      h(args...);
    }
    if (--raising_ == 0) compact();
  }

 private:
  struct Entry {
    Token token;
    Handler handler;
  };
  void compact() {
    std::erase_if(handlers_, [](const Entry& e) { return e.token == 0; });
  }
  std::vector<Entry> handlers_;
  Token last_token_ = 0;
  int raising_ = 0;
};

}  // namespace qv
