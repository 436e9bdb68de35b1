/*
 * Fills the caller's buffer from getrandom, or logs why it could not and returns false.
 */
#include "platform/desktop/kernel_secrets.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qv {

bool KernelSecrets::fill(std::span<std::uint8_t> out) {
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = getrandom(out.data() + got, out.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      log_.error(std::string("the kernel's random source failed: ") + std::strerror(errno));
      return false;
    }
    // A call may return fewer bytes than asked, so the next one continues after them.
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace qv
