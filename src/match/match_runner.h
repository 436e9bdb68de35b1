// Plays one whole match of the real controllers on virtual time, with no
// window: for the simulator, the benchmark and long-run tests. The person's
// die (both sides in the Offline mode, yellow in the Robot mode) is tapped as
// soon as a roll is allowed; the computer plays as in the game.
#pragma once

#include <cstdint>
#include <functional>

#include "match/match_mode.h"
#include "match/turn_controller.h"

namespace qv {

class Context;

struct MatchRunOptions {
  /// Virtual frame. Every timed step of the match is a multiple of 1/60 s or
  /// longer than 1/30 s, so up to 1/30 s the order of events and every random
  /// draw stay as at 60 frames a second; only waits end up to a frame later.
  double frame_s = 1.0 / 30.0;
  double limit_s = 7200;  ///< virtual seconds after which a match counts as unfinished
};

struct MatchResult {
  bool finished = false;
  bool yellow_won = false;
  MatchStats stats;
  double virtual_s = 0;  ///< virtual time the match took
};

/// Jumps over at most the given number of frames of the given virtual seconds
/// in which nothing is due, and says how many (HeadlessRun::skip_idle).
using SkipIdleFrames = std::function<std::int64_t(std::int64_t max, double frame_s)>;

/// Opens the mode's scene at once (no loading screen) and plays it to the end.
/// `frame` runs one frame of the given virtual seconds (the App's frame). With
/// `skip`, the frames in which nothing is due are jumped over; the match, its
/// rolls and its virtual time are the same as frame by frame.
MatchResult PlayMatch(Context& ctx, const MatchMode& mode, const MatchRunOptions& options,
                      const std::function<void(double)>& frame, const SkipIdleFrames& skip = {});

}  // namespace qv
