// The menu's background music track.
#pragma once

#include "sound/wav.h"

namespace qv::assets {

/// Synthesises the looping menu track: stereo 44.1 kHz, 32 bars at 120 bpm (64 s), peak
/// about -3 dBFS; its last sample runs on into its first, so it loops without a seam.
PcmSound make_music();

}  // namespace qv::assets
