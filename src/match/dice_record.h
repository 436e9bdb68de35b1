// The one recorder of the player's own rolls: each place where a roll is drawn
// for the person at this device (never for the computer, never a forced value)
// hands the face here, and it is counted into the DiceTally kept under
// "DiceTally". The profile's dice page reads the same tally back.
#pragma once

#include "match/dice_tally.h"

namespace qv {

class Context;

/// The stored tally; a missing key is a fresh tally, and so is a damaged line
/// (with one log line saying it was started again).
DiceTally LoadDiceTally(Context& ctx);

/// Counts one drawn roll of the person's own side and stores the tally at once.
void RecordOwnRoll(Context& ctx, int face);

}  // namespace qv
