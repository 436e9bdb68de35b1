// The raw-socket WebSocket client of the tests and the load program.
#include "server/testing/ws_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::server::testing {

// The host must be a dotted IPv4 address, since inet_pton looks up no names. The socket blocks
// during the connect and the request.
std::unique_ptr<WsClient> WsClient::connect(const std::string& host, std::uint16_t port, std::string& error,
                                            int rcvbuf_bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // Set before connect, because TCP agrees on its window scale while the connection is being made.
  if (rcvbuf_bytes > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf_bytes, sizeof rcvbuf_bytes);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = "connect: " + std::string(std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  // The client owns the descriptor from here, so the later failure returns close it through the
  // destructor.
  std::unique_ptr<WsClient> c(new WsClient(fd));
  const std::string req = "GET / HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (!c->write_all(req.data(), req.size())) {
    error = "handshake write failed";
    return nullptr;
  }
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // The five seconds apply to each wait, not to the whole handshake.
    if (::poll(&p, 1, 5000) <= 0) {
      error = "handshake timed out";
      return nullptr;
    }
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      error = "handshake: connection closed";
      return nullptr;
    }
    head.append(buf, static_cast<std::size_t>(n));
  }
  if (head.rfind("HTTP/1.1 101", 0) != 0) {
    error = "handshake refused: " + head.substr(0, head.find("\r\n"));
    return nullptr;
  }
  // The server may send its first frames together with the 101 answer; bytes after the blank line
  // are kept for parse() or they would be lost. The 4 skips the blank line's own characters.
  c->in_ = head.substr(head.find("\r\n\r\n") + 4);
  return c;
}

WsClient::~WsClient() {
  if (fd_ >= 0) ::close(fd_);
}

// The old flags are read first so that only O_NONBLOCK is added.
void WsClient::set_nonblocking() { ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK); }

// Sends everything or fails: send may take only part, and a half-sent frame would garble all that
// follow. On a non-blocking socket it waits for room, so the call can still block. MSG_NOSIGNAL
// turns a closed peer into an error instead of a SIGPIPE.
bool WsClient::write_all(const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd_, data, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 1000);
        continue;
      }
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool WsClient::send_raw(std::string_view bytes) { return write_all(bytes.data(), bytes.size()); }

bool WsClient::send_frame(std::uint8_t opcode, std::string_view payload) {
  frame_.clear();
  // The high bit marks a final frame, so each message is one frame. The high bit of the next byte
  // says the payload is masked, as a client's must be.
  frame_ += static_cast<char>(0x80 | opcode);
  const std::size_t n = payload.size();
  if (n < 126) {
    frame_ += static_cast<char>(0x80 | n);
  } else if (n < 65536) {
    // The marker 126 announces a 16-bit length, high byte first: 300 bytes give 0xFE, 0x01, 0x2C.
    frame_ += static_cast<char>(0x80 | 126);
    frame_ += static_cast<char>(n >> 8);
    frame_ += static_cast<char>(n & 0xFF);
  } else {
    frame_ += static_cast<char>(0x80 | 127);
    for (int i = 7; i >= 0; --i) frame_ += static_cast<char>((static_cast<std::uint64_t>(n) >> (8 * i)) & 0xFF);
  }
  // A xorshift step gives each frame a new mask; from a non-zero state it never reaches zero. The
  // start value is fixed, so a client's masks repeat from run to run.
  mask_state_ ^= mask_state_ << 13;
  mask_state_ ^= mask_state_ >> 17;
  mask_state_ ^= mask_state_ << 5;
  char mask[4];
  std::memcpy(mask, &mask_state_, 4);
  frame_.append(mask, 4);
  const std::size_t start = frame_.size();
  frame_.append(payload.data(), n);
  // The mask's four bytes repeat over the payload, so byte 5 uses mask[1]. The copy in frame_ is
  // changed, not the caller's text.
  for (std::size_t i = 0; i < n; ++i) frame_[start + i] = static_cast<char>(frame_[start + i] ^ mask[i & 3]);
  return write_all(frame_.data(), frame_.size());
}

bool WsClient::send_text(std::string_view text) { return send_frame(0x1, text); }

// Handles control frames on the way and stops at the first text. False means either an unfinished
// frame or a close; closed_ tells them apart.
bool WsClient::parse(std::string& out) {
  for (;;) {
    const std::size_t avail = in_.size() - in_pos_;
    if (avail < 2) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(in_.data() + in_pos_);
    const std::uint8_t opcode = p[0] & 0x0F;
    std::uint64_t len = p[1] & 0x7F;
    std::size_t head = 2;
    if (len == 126) {
      if (avail < 4) return false;
      len = (std::uint64_t{p[2]} << 8) | p[3];
      head = 4;
    } else if (len == 127) {
      if (avail < 10) return false;
      len = 0;
      for (int i = 0; i < 8; ++i) len = (len << 8) | p[2 + i];
      head = 10;
    }
    // An incomplete frame stays unread at in_pos_, and the next call starts again from its header.
    if (avail < head + len) return false;
    const std::string_view payload(in_.data() + in_pos_ + head, static_cast<std::size_t>(len));
    in_pos_ += head + static_cast<std::size_t>(len);
    // Read bytes are dropped only once the buffer is used up, which avoids moving the rest after
    // each frame.
    if (in_pos_ == in_.size()) {
      in_.clear();
      in_pos_ = 0;
    }
    if (opcode == 0x1 || opcode == 0x0) {
      out.assign(payload.data(), payload.size());
      return true;
    }
    if (opcode == 0x8) {
      closed_ = true;
      if (payload.size() >= 2) {
        // The code is two bytes, high first: 0x03 0xE8 is 1000. A close without them leaves the
        // code 0.
        close_code_ = static_cast<std::uint16_t>((static_cast<unsigned char>(payload[0]) << 8) |
                                                 static_cast<unsigned char>(payload[1]));
        close_reason_ = std::string(payload.substr(2));
      }
      send_frame(0x8, std::string_view(payload.data(), std::min<std::size_t>(payload.size(), 2)));
      ::shutdown(fd_, SHUT_WR);  // the close handshake is done: let the server finish its teardown
      return false;
    }
    // The pong returns the ping's payload, and the loop goes on to the next frame.
    if (opcode == 0x9) send_frame(0xA, std::string(payload));
  }
}

bool WsClient::pump() {
  char buf[65536];
  for (;;) {
    // MSG_DONTWAIT keeps this call from waiting even on a blocking socket.
    const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      in_.append(buf, static_cast<std::size_t>(n));
      // A short read means the socket was emptied, which saves a further recv.
      if (static_cast<std::size_t>(n) < sizeof buf) return true;
      continue;
    }
    if (n == 0) {
      closed_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

std::optional<std::string> WsClient::next_buffered() {
  std::string out;
  if (parse(out)) return out;
  return std::nullopt;
}

// The timeout starts anew after each arrival, so pings or partial frames can stretch the total
// wait.
std::optional<std::string> WsClient::read(int timeout_ms) {
  for (;;) {
    if (auto m = next_buffered()) return m;
    if (closed_) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
    // If the connection ended but bytes are left, one more round lets a last complete message out.
    if (!pump() && in_.size() == in_pos_) {
      closed_ = true;
      return std::nullopt;
    }
  }
}

}  // namespace qv::server::testing
