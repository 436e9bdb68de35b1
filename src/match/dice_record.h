// The one recorder of the player's own rolls: each place where a roll is drawn
// for the person at this device (never for the computer, never a forced value)
// hands the face here, and it is counted into the DiceTally kept under
// "DiceTally". The profile's dice page reads the same tally back.
#pragma once

#include <cstdint>

#include "match/dice_tally.h"

namespace qv {

class Context;

/// The stored tally; a missing key is a fresh tally, and so is a damaged line
/// (with one log line saying it was started again).
DiceTally LoadDiceTally(Context& ctx);

/// Counts one drawn roll of the person's own side and stores the tally at once.
void RecordOwnRoll(Context& ctx, int face);

/// Counts one realtime roll, of either side, that this device checked against
/// both devices' links (the fair dice of the realtime match).
void RecordVerifiedRoll(Context& ctx);
/// Realtime rolls checked so far.
std::int32_t VerifiedRolls(Context& ctx);

}  // namespace qv
