// Watching a playback turn by turn: what the replay tests compare with the
// match that wrote the replay.
#pragma once

#include <vector>

#include "app/replay_playback.h"
#include "match/replay_player.h"

namespace qv::test {

/// The board after each turn: the two tokens' squares, or the nine cells.
using Positions = std::vector<std::vector<int>>;

/// Runs `playback` at `speed` with frames of `frame_s` until it has played out
/// (or `max_frames` have run), noting the board after each turn.
inline Positions PlayBackTurns(ReplayPlayback& playback, int speed, double frame_s, int max_frames) {
  playback.set_speed(speed);
  Positions seen;
  for (int f = 0; f < max_frames; ++f) {
    playback.frame(frame_s);
    ReplayDriver* d = playback.driver();
    if (!d) break;
    while (static_cast<int>(seen.size()) < d->turns_done()) seen.push_back(d->position());
    if (d->played_out()) break;
  }
  return seen;
}

}  // namespace qv::test
