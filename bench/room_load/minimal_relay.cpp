// The floor room_load compares the server against: a WebSocket relay with no
// JSON, no rooms and no limits, on one thread over level-triggered epoll.
// Connections pair up in the order they upgrade (the first with the second, the
// third with the fourth, ...) and each text frame one sends goes to the other as
// it came (unmasked). What it costs a call is what the kernel's loopback TCP and
// the WebSocket framing cost: a wake, a read and a write, shared by whatever
// arrived together.
#include "minimal_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/sha.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::bench {

namespace {

constexpr std::size_t kReadBytes = 64 * 1024;

struct Conn {
  int fd = -1;
  bool open = false;  ///< upgraded
  int peer = -1;      ///< index of the other connection of the pair, -1 until it upgrades
  std::string in;
  std::string out;
  bool dirty = false;
};

std::string AcceptKey(std::string_view key) {
  const std::string text = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (int i = 0; i < SHA_DIGEST_LENGTH; i += 3) {
    const unsigned v = (digest[i] << 16) | ((i + 1 < SHA_DIGEST_LENGTH ? digest[i + 1] : 0) << 8) |
                       (i + 2 < SHA_DIGEST_LENGTH ? digest[i + 2] : 0);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < SHA_DIGEST_LENGTH ? kB64[(v >> 6) & 63] : '=';
    out += i + 2 < SHA_DIGEST_LENGTH ? kB64[v & 63] : '=';
  }
  return out;
}

/// Appends an unmasked server frame of `payload` with `opcode`.
void AppendFrame(std::string& out, unsigned opcode, std::string_view payload) {
  out += static_cast<char>(0x80 | opcode);
  if (payload.size() < 126) {
    out += static_cast<char>(payload.size());
  } else if (payload.size() < 65536) {
    out += static_cast<char>(126);
    out += static_cast<char>(payload.size() >> 8);
    out += static_cast<char>(payload.size() & 0xFF);
  } else {
    out += static_cast<char>(127);
    for (int s = 56; s >= 0; s -= 8) out += static_cast<char>((payload.size() >> s) & 0xFF);
  }
  out.append(payload.data(), payload.size());
}

class Relay {
 public:
  explicit Relay(int listener) : listener_(listener), ep_(epoll_create1(0)) { watch(listener_, -1); }

  void run() {
    epoll_event events[256];
    std::vector<int> dirty;
    for (;;) {
      const int n = epoll_wait(ep_, events, 256, -1);
      for (int e = 0; e < n; ++e) {
        if (events[e].data.u64 == kListener) {
          accept_one();
          continue;
        }
        read_from(static_cast<int>(events[e].data.u64), dirty);
      }
      for (int index : dirty) flush(index);
      dirty.clear();
    }
  }

 private:
  static constexpr std::uint64_t kListener = ~0ull;

  void watch(int fd, int index) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = index < 0 ? kListener : static_cast<std::uint64_t>(index);
    epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev);
  }

  void accept_one() {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    conns_.push_back(std::make_unique<Conn>());
    conns_.back()->fd = fd;
    watch(fd, static_cast<int>(conns_.size() - 1));
  }

  void close_conn(int index) {
    Conn& c = *conns_[static_cast<std::size_t>(index)];
    if (c.fd < 0) return;
    epoll_ctl(ep_, EPOLL_CTL_DEL, c.fd, nullptr);
    close(c.fd);
    c.fd = -1;
  }

  /// One read per wake: the epoll is level-triggered, so what is left wakes it again.
  void read_from(int index, std::vector<int>& dirty) {
    Conn& c = *conns_[static_cast<std::size_t>(index)];
    char buf[kReadBytes];
    const ssize_t got = recv(c.fd, buf, sizeof buf, 0);
    if (got <= 0) return close_conn(index);
    c.in.append(buf, static_cast<std::size_t>(got));
    if (!c.open) return upgrade(index, dirty);
    std::size_t pos = 0;
    for (;;) {
      const std::size_t have = c.in.size() - pos;
      if (have < 2) break;
      const auto* p = reinterpret_cast<const unsigned char*>(c.in.data() + pos);
      const unsigned opcode = p[0] & 0x0F;
      std::uint64_t len = p[1] & 0x7F;
      std::size_t head = 2;
      if (len == 126) {
        if (have < 4) break;
        len = (std::uint64_t{p[2]} << 8) | p[3];
        head = 4;
      } else if (len == 127) {
        if (have < 10) break;
        len = 0;
        for (int i = 0; i < 8; ++i) len = (len << 8) | p[2 + i];
        head = 10;
      }
      const bool masked = (p[1] & 0x80) != 0;
      const std::size_t key_at = head;
      if (masked) head += 4;
      if (have < head + len) break;
      char* payload = c.in.data() + pos + head;
      if (masked)
        for (std::uint64_t i = 0; i < len; ++i) payload[i] ^= static_cast<char>(p[key_at + (i & 3)]);
      if (opcode == 0x8) return close_conn(index);
      if ((opcode == 0x1 || opcode == 0x2) && c.peer >= 0) {
        Conn& to = *conns_[static_cast<std::size_t>(c.peer)];
        AppendFrame(to.out, opcode, std::string_view(payload, static_cast<std::size_t>(len)));
        if (!to.dirty) {
          to.dirty = true;
          dirty.push_back(c.peer);
        }
      }
      pos += head + len;
    }
    c.in.erase(0, pos);
  }

  void upgrade(int index, std::vector<int>& dirty) {
    Conn& c = *conns_[static_cast<std::size_t>(index)];
    const auto end = c.in.find("\r\n\r\n");
    if (end == std::string::npos) return;
    const std::string_view head(c.in.data(), end);
    const std::string_view field = "Sec-WebSocket-Key: ";
    const auto at = head.find(field);
    if (at == std::string_view::npos) return close_conn(index);
    const auto key_end = head.find("\r\n", at);
    const std::string_view key = head.substr(at + field.size(), key_end - at - field.size());
    c.out += "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
             AcceptKey(key) + "\r\n\r\n";
    c.dirty = true;
    dirty.push_back(index);
    c.in.erase(0, end + 4);
    c.open = true;
    // Pairs in the order of upgrading.
    if (waiting_ < 0) {
      waiting_ = index;
    } else {
      c.peer = waiting_;
      conns_[static_cast<std::size_t>(waiting_)]->peer = index;
      waiting_ = -1;
    }
  }

  void flush(int index) {
    Conn& c = *conns_[static_cast<std::size_t>(index)];
    c.dirty = false;
    if (c.fd < 0) return c.out.clear();
    std::size_t done = 0;
    while (done < c.out.size()) {
      const ssize_t w = send(c.fd, c.out.data() + done, c.out.size() - done, MSG_NOSIGNAL);
      if (w <= 0) break;  // a full socket buffer: the load program reads; what is left goes next time
      done += static_cast<std::size_t>(w);
    }
    c.out.erase(0, done);
  }

  int listener_;
  int ep_;
  std::vector<std::unique_ptr<Conn>> conns_;
  int waiting_ = -1;
};

}  // namespace

int RunMinimalRelay() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4096) != 0) {
    std::perror("minimal relay: listen");
    return 1;
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::printf("listening on 127.0.0.1:%u\n", ntohs(addr.sin_port));
  std::fflush(stdout);
  Relay(fd).run();
  return 0;
}

}  // namespace qv::bench
