// A token bucket on passed-in time: the per-connection message rate limit.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qv::server {

class TokenBucket {
 public:
  TokenBucket() = default;
  /// `rate_per_s` tokens flow in per second up to `burst`; starts full.
  TokenBucket(double rate_per_s, double burst, std::int64_t now_ms)
      : rate_per_ms_(rate_per_s / 1000.0), burst_(burst), tokens_(burst), last_ms_(now_ms) {}

  /// Takes `n` tokens at `now_ms`; false when there are not enough (nothing taken).
  bool take(double n, std::int64_t now_ms) {
    if (now_ms > last_ms_) {
      tokens_ = std::min(burst_, tokens_ + static_cast<double>(now_ms - last_ms_) * rate_per_ms_);
      last_ms_ = now_ms;
    }
    if (tokens_ < n) return false;
    tokens_ -= n;
    return true;
  }

 private:
  double rate_per_ms_ = 0;
  double burst_ = 0;
  double tokens_ = 0;
  std::int64_t last_ms_ = 0;
};

}  // namespace qv::server
