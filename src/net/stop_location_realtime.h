// StopLocationrealtime: the realtime match's square marker. The rule of the
// shared squares is unchanged; each device applies it to its own copies of the
// two tokens, and nothing of it is sent between devices.
#pragma once

#include "match/match_mode.h"
#include "match/square_marker.h"

namespace qv {

class StopLocationrealtime : public SquareMarker {
 public:
  /// `tokens` (the realtime die) finds the token behind a contacting node.
  StopLocationrealtime(TokenLookup& tokens, int square)
      : SquareMarker(match_mode(MatchModeId::Realtime), tokens, square) {}
};

}  // namespace qv
