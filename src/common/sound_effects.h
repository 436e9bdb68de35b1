// The sound effects by name, with their clip numbers ("sound effect N"): the
// clip list of the resources is indexed by these numbers. Clip 7 is shipped
// and played by nothing.
#pragma once

namespace qv {

enum class Sfx : int {
  Click = 0,            ///< a button
  DiceRoll = 1,         ///< a tap on the die
  TokenStep = 2,        ///< each square of a walk, and the tap that starts it
  SnakeBite = 3,        ///< a token stopping on a snake's head (with a 50 ms buzz)
  Ladder = 4,           ///< a token stopping at a ladder's foot
  GameOver = 5,         ///< a token on square 100; the end of a tic-tac-toe game
  TurnChange = 6,       ///< the hand-over between turns
  Unused = 7,           ///< shipped, played by nothing
  Mark = 8,             ///< a tic-tac-toe mark
  Combo = 9,            ///< the combo banner after a climb
  WheelSpin = 10,       ///< a spin of the wheel starts
  Reward = 11,          ///< a reward pop-up
  OpponentSearch = 12,  ///< the opponent search (looped)
  OpponentFound = 13,   ///< the opponent is shown
};

/// The clip number of a sound effect.
constexpr int SfxIndex(Sfx sfx) { return static_cast<int>(sfx); }

}  // namespace qv
