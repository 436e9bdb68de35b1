// Secrets from the kernel's random source (getrandom), the game's default.
#pragma once

#include "platform/log.h"
#include "platform/secret_source.h"

namespace qv {

class KernelSecrets final : public SecretSource {
 public:
  explicit KernelSecrets(Log& log) : log_(log) {}
  bool fill(std::span<std::uint8_t> out) override;

 private:
  Log& log_;
};

}  // namespace qv
