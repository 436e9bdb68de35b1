// Checks a realtime replay's rolls against the fair dice it keeps: the two
// devices' commitments and links (the FairCommit and FairLink calls) are run
// through the same check as in the match, and each roll the recording device
// played must be the one both links of it fix. It holds no secret: everything
// it needs is in the file.
//
// A forged call the match dropped does not make a replay unfair: only the rolls
// the device played (the replay's roll lines) are judged.
#pragma once

#include <string>

#include "match/replay.h"

namespace qv {

struct ReplayDiceCheck {
  enum class Verdict {
    Fair,         ///< every roll is the one its links fix
    Unfair,       ///< a roll is not (see `first_bad`)
    NotVerified,  ///< no commitments: a replay of an older game, or not a realtime match
    Unchecked,    ///< both devices ran with forced rolls let through (a test setting)
  };
  Verdict verdict = Verdict::NotVerified;
  int rolls = 0;      ///< the rolls the device played
  int verified = 0;   ///< of those, the ones its links fix, from the first on
  int first_bad = 0;  ///< Unfair: the number (1, 2, ...) of the first roll that is not verified
  std::string why;    ///< Unfair: what is wrong with it
};

ReplayDiceCheck CheckReplayDice(const Replay& replay);

/// "fair: 34 of 34 rolls verified", "not fair: roll 5 of 34 ...", "not verified: ...", "unchecked: ...".
std::string ReplayDiceCheckText(const ReplayDiceCheck& check);

/// The exit status of `quorvane --verify-replay`: 0 fair, 1 not fair, 3 not verified or unchecked.
int ReplayDiceCheckStatus(const ReplayDiceCheck& check);

}  // namespace qv
