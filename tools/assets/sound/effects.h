// The game's fourteen sound effects, by index of the sound-effect table
// (0 button click ... 13 opponent found).
#pragma once

#include "sound/wav.h"

namespace qv::assets {

/// Number of effects make_effect knows (matches qv::res::kSfxCount).
inline constexpr int kEffectCount = 14;

/// Synthesises effect index (0..kEffectCount-1) as mono 44.1 kHz, peak about -1 dBFS;
/// an empty sound for an unknown index. Deterministic: the same index gives the same samples.
PcmSound make_effect(int index);

}  // namespace qv::assets
