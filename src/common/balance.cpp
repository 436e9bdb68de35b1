#include "common/balance.h"

#include <limits>

namespace qv {

std::int32_t SaturatingAdd(std::int32_t balance, std::int64_t delta) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  // delta is clamped first so that balance + delta cannot overflow 64 bits.
  if (delta > hi - lo) delta = hi - lo;
  if (delta < lo - hi) delta = lo - hi;
  const std::int64_t sum = static_cast<std::int64_t>(balance) + delta;
  return static_cast<std::int32_t>(sum < lo ? lo : (sum > hi ? hi : sum));
}

}  // namespace qv
