// What one device's copy of a realtime match remembers about the turn in
// progress, so that it can tell the calls an honest peer sends from calls the
// rules cannot produce (a second roll, a roll played twice, a hand-over before
// the move is over, a gem without a climb, a finish that did not happen).
//
// A new turn starts empty when the hand-over completes.
#pragma once

#include <cstdint>

namespace qv {

struct RealtimeTurn {
  bool rolled = false;        ///< a DiceRollMethod was accepted in this turn
  std::int32_t roll = 0;      ///< its value, 1..6
  int values_shown = 0;       ///< GetDiceValue calls run for it (one per device)
  bool tested = false;        ///< the move permission (PinBlinkerOn) has been asked for it
  bool lost = false;          ///< this device's test found that the roll does not fit: the turn passes
  bool played = false;        ///< PinChalo has moved the target square for it
  bool landed = false;        ///< PinStatus has resolved the landing
  bool climbing = false;      ///< the landing was a ladder's foot
  int gems_due = 0;           ///< AddGem calls this device may still run for the climb
  bool handing_over = false;  ///< the hand-over step has started
};

}  // namespace qv
