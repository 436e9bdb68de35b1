// Balance arithmetic: coins, gems, spins and the record's counters are signed
// 32-bit fields. Every change of one goes through SaturatingAdd, so a huge
// prize or a doubled payout sticks at the end of the range instead of wrapping
// to a negative balance (which would then also be posted as the score).
#pragma once

#include <cstdint>

namespace qv {

/// `balance + delta`, held within [INT32_MIN, INT32_MAX].
std::int32_t SaturatingAdd(std::int32_t balance, std::int64_t delta);

}  // namespace qv
