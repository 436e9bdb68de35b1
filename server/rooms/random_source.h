// Where the server's secrets come from: rejoin tokens, seats, the user ids it
// makes. The kernel's random source (getrandom) by default: unguessable and
// cheap (std::random_device may be RDSEED with retries, tens of µs a draw).
// Tests that need the same secrets every run give a source of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::server {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  /// Fills `size` bytes at `out`.
  virtual void fill(std::uint8_t* out, std::size_t size) = 0;
};

/// getrandom(2); never blocks once the kernel's pool is seeded (early boot).
class KernelRandom final : public RandomSource {
 public:
  void fill(std::uint8_t* out, std::size_t size) override;
};

/// `bytes` random bytes from `source` as lower-case hex (2 digits a byte).
std::string random_hex(RandomSource& source, std::size_t bytes);

}  // namespace qv::server
