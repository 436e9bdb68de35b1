/*
 * Turns bytes from getrandom into the asked number of lowercase hex digits, repeating after short
 * reads and interrupting signals; for an odd count the last low half-byte is dropped, so 3 digits
 * use 2 bytes.
 */
#include "platform/remote/random_hex.h"

#include <sys/random.h>

#include <cerrno>
#include <vector>

namespace qv::remote {

std::optional<std::string> RandomHex(std::size_t digits) {
  std::vector<unsigned char> bytes((digits + 1) / 2);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(digits);
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    if (out.size() < digits) out.push_back(kHex[b & 15]);
  }
  return out;
}

}  // namespace qv::remote
