// The class-wide values of a snakes-and-ladders turn controller: one set per
// mode, kept between the matches of one run (a match start does not reset the
// turn timer, for example). They live in the running game's Context.
#pragma once

#include <cstdint>

namespace qv {

struct DiceValues {
  std::int32_t specificvalue = 0;     ///< forced roll; 0 = off
  bool DiceClick = false;             ///< true while the die may be rolled
  std::int32_t DiceCurrentValue = 0;  ///< the last roll, read by the tokens
  float timeLeft = 10;                ///< seconds left in the current turn
};

}  // namespace qv
