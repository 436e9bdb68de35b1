// The kernel's random source, and secrets written as hex.
#include "server/rooms/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qv::server {

void KernelRandom::fill(std::uint8_t* out, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::getrandom(out, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Without randomness every token would be guessable: stopping is the safe answer.
      std::perror("quorvane-server: getrandom");
      std::abort();
    }
    out += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::string random_hex(RandomSource& source, std::size_t bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint8_t buf[64];
  std::string out;
  out.reserve(bytes * 2);
  while (bytes > 0) {
    const std::size_t n = bytes < sizeof buf ? bytes : sizeof buf;
    source.fill(buf, n);
    for (std::size_t i = 0; i < n; ++i) {
      out += kHex[buf[i] >> 4];
      out += kHex[buf[i] & 0xF];
    }
    bytes -= n;
  }
  return out;
}

}  // namespace qv::server
