#include "platform/silent_audio.h"

#include <algorithm>
#include <cmath>

namespace qv {

void SilentAudioSource::play() {
  // Playing with no clip set plays nothing, as with a real source.
  if (clip_.empty()) return;
  playing_ = true;
  last_played_clip_ = clip_;
  ++play_count_;
}

void SilentAudioSource::set_volume(float volume01) {
  volume_ = std::isnan(volume01) ? 0.0f : std::clamp(volume01, 0.0f, 1.0f);
}

}  // namespace qv
