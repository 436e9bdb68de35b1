// A minimal WebSocket client over a raw TCP socket, for the socket tests and the
// load program: handshake, masked text frames out, text/close/ping frames in.
// Not part of the server; blocking by default, with a non-blocking read for
// event loops.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv::server::testing {

class WsClient {
 public:
  /// Connects and upgrades; null with `error` set on failure. `rcvbuf_bytes` > 0
  /// shrinks the socket's receive buffer (to make a slow reader).
  static std::unique_ptr<WsClient> connect(const std::string& host, std::uint16_t port, std::string& error,
                                           int rcvbuf_bytes = 0);
  ~WsClient();
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;

  /// Sends one text frame; false when the socket failed.
  bool send_text(std::string_view text);
  /// Sends raw bytes as they are (to build broken frames).
  bool send_raw(std::string_view bytes);

  /// The next text message, waiting up to `timeout_ms`; nullopt on timeout, close or error.
  std::optional<std::string> read(int timeout_ms);
  /// Reads what the socket has without waiting; false when the connection is gone.
  bool pump();
  /// A complete text message already received, if any (after `pump`).
  std::optional<std::string> next_buffered();

  bool closed() const { return closed_; }
  /// The server's close frame (code 0 when the connection dropped without one).
  std::uint16_t close_code() const { return close_code_; }
  const std::string& close_reason() const { return close_reason_; }
  int fd() const { return fd_; }
  void set_nonblocking();

 private:
  explicit WsClient(int fd) : fd_(fd) {}
  bool write_all(const char* data, std::size_t n);
  bool send_frame(std::uint8_t opcode, std::string_view payload);
  /// Parses one frame from `in_`; a text message into `out`.
  bool parse(std::string& out);

  int fd_ = -1;
  std::string in_;
  std::size_t in_pos_ = 0;
  std::string frame_;
  std::uint32_t mask_state_ = 0x9e3779b9u;
  bool closed_ = false;
  std::uint16_t close_code_ = 0;
  std::string close_reason_;
};

}  // namespace qv::server::testing
