// AudioManager: the long-lived music and sound-effect players, clips by the
// index table of the sound effects (0 click .. 13 opponent found).
//
// Reached as `ctx.audio_manager`. `PlaySfx(ctx, n)` below is the null-safe way
// for game code to ask for sound effect n.
#pragma once

#include <memory>

#include "engine/component.h"
#include "platform/audio.h"

namespace qv {

class Context;

class AudioManager : public Component {
 public:
  explicit AudioManager(Context& ctx);
  ~AudioManager() override;

  void awake() override;
  void on_destroy() override;

  /// Puts clip `index` on the effect player and plays it from the start (cutting off the last).
  void PlaySfx(int index);
  /// Puts clip `index` on the effect player and pauses it (silences the effect in progress).
  void MuteSfx(int index);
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
  bool is_instance_ = false;
};

/// Sound effect `index` through the live audio manager, if there is one.
void PlaySfx(Context& ctx, int index);

}  // namespace qv
