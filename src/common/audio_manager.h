// AudioManager: the music and sound-effect players of one running game, clips
// by the index table of the sound effects (common/sound_effects.h).
//
// Owned by the App and reached as `ctx.audio_manager()` (the design's
// `AudioManager.Instance`); `PlaySfx(ctx, Sfx::Click)` is the short form game
// code uses.
#pragma once

#include <memory>

#include "common/sound_effects.h"
#include "platform/audio.h"

namespace qv {

class Context;

class AudioManager {
 public:
  /// Makes both players on the context's audio device and sets their volumes
  /// from the preference store ("Sfx", "Music", made when missing).
  explicit AudioManager(Context& ctx);
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  /// Puts clip `index` on the effect player and plays it from the start (cutting off the last).
  void PlaySfx(int index);
  void PlaySfx(Sfx sfx) { PlaySfx(SfxIndex(sfx)); }
  /// Puts clip `index` on the effect player and pauses it (silences the effect in progress).
  void MuteSfx(int index);
  void MuteSfx(Sfx sfx) { MuteSfx(SfxIndex(sfx)); }
  /// Puts music clip `index` on the music player and plays it from the start.
  void PlayMusic(int index);
  /// Plays the music player's clip again from its start.
  void PlayMusic();
  void StopMusic();

  AudioSource& sfxSource() { return *sfx_; }
  AudioSource& musicSource() { return *music_; }

 private:
  Context& ctx_;
  std::unique_ptr<AudioSource> sfx_;
  std::unique_ptr<AudioSource> music_;
};

/// Sound effect `sfx` through the game's audio manager.
void PlaySfx(Context& ctx, Sfx sfx);

}  // namespace qv
