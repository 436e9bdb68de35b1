// A layer under the WebSocket stream that hands Beast every incoming text frame
// marked binary, and remembers which messages were text.
//
// Beast fails the connection (close 1007, no reason) on a text message that is
// not UTF-8, before the server sees it; the protocol answers such a frame
// bad_json and goes on. The room core checks UTF-8 itself, so the check is left
// to it: this layer flips the opcode of client frames as they arrive (a byte of
// the frame header, in place) and keeps the kind of each message in order.
#pragma once

// Before Boost: asio's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdint>
#include <deque>

namespace qv::server {

template <class Next>
class TextAsBinary {
 public:
  using next_layer_type = Next;
  using executor_type = typename Next::executor_type;

  explicit TextAsBinary(Next&& next) : next_(std::move(next)) {}

  Next& next_layer() { return next_; }
  const Next& next_layer() const { return next_; }
  executor_type get_executor() { return next_.get_executor(); }

  /// Whether the oldest message not yet taken came as text; call once per message read.
  bool take_was_text() {
    if (kinds_.empty()) return false;
    const bool text = kinds_.front();
    kinds_.pop_front();
    return text;
  }

  template <class Buffers, class Handler>
  void async_read_some(const Buffers& buffers, Handler&& handler) {
    next_.async_read_some(buffers,
                          ReadDone<Buffers, std::decay_t<Handler>>{this, buffers, std::forward<Handler>(handler)});
  }

  template <class Buffers, class Handler>
  void async_write_some(const Buffers& buffers, Handler&& handler) {
    next_.async_write_some(buffers, std::forward<Handler>(handler));
  }

 private:
  /// Completes a read: scans what came, then calls the reader's handler on its own executor.
  template <class Buffers, class Handler>
  struct ReadDone {
    TextAsBinary* self;
    Buffers buffers;
    Handler handler;

    using executor_type = boost::asio::associated_executor_t<Handler, typename Next::executor_type>;
    executor_type get_executor() const noexcept {
      return boost::asio::get_associated_executor(handler, self->next_.get_executor());
    }
    using allocator_type = boost::asio::associated_allocator_t<Handler>;
    allocator_type get_allocator() const noexcept { return boost::asio::get_associated_allocator(handler); }

    void operator()(boost::beast::error_code ec, std::size_t n) {
      std::size_t left = n;
      for (auto it = boost::asio::buffer_sequence_begin(buffers);
           left > 0 && it != boost::asio::buffer_sequence_end(buffers); ++it) {
        const boost::asio::mutable_buffer b = *it;
        const std::size_t k = std::min(left, b.size());
        self->scan(static_cast<unsigned char*>(b.data()), k);
        left -= k;
      }
      std::move(handler)(ec, n);
    }
  };

  /// Follows the frame headers through the byte stream (payloads are skipped by length).
  void scan(unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n;) {
      if (payload_left_ > 0) {
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(payload_left_, n - i));
        payload_left_ -= k;
        i += k;
        continue;
      }
      const unsigned char b = p[i++];
      switch (state_) {
        case State::First: {
          const unsigned opcode = b & 0x0Fu;
          if (opcode == 0x1) p[i - 1] = static_cast<unsigned char>((b & 0xF0u) | 0x2u);
          if (opcode == 0x1 || opcode == 0x2) kinds_.push_back(opcode == 0x1);
          state_ = State::Length;
          break;
        }
        case State::Length: {
          const unsigned len7 = b & 0x7Fu;
          mask_left_ = (b & 0x80u) ? 4 : 0;
          ext_left_ = len7 == 126 ? 2 : len7 == 127 ? 8 : 0;
          length_ = ext_left_ ? 0 : len7;
          state_ = ext_left_ ? State::Extended : State::Mask;
          break;
        }
        case State::Extended:
          length_ = (length_ << 8) | b;
          if (--ext_left_ == 0) state_ = State::Mask;
          break;
        case State::Mask:
          --mask_left_;
          break;
      }
      if (state_ == State::Mask && mask_left_ == 0) {
        payload_left_ = length_;
        state_ = State::First;
      }
    }
  }

  enum class State { First, Length, Extended, Mask };

  Next next_;
  std::deque<bool> kinds_;
  State state_ = State::First;
  int ext_left_ = 0;
  int mask_left_ = 0;
  std::uint64_t length_ = 0;
  std::uint64_t payload_left_ = 0;
};

template <class Next>
void teardown(boost::beast::role_type role, TextAsBinary<Next>& stream, boost::beast::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), ec);
}

template <class Next, class Handler>
void async_teardown(boost::beast::role_type role, TextAsBinary<Next>& stream, Handler&& handler) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

}  // namespace qv::server
