// An audio device that plays nothing, for headless runs and tests.
//
// Its sources keep the state a real source would (clip, volume, loop, playing) so
// that a scripted session or a test can see what the game asked for. Without a
// real clip there is no length, so a played clip counts as playing until it is
// stopped, paused or replaced by the next play.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"

namespace qv {

class SilentAudioSource final : public AudioSource {
 public:
  void set_clip(std::string_view path) override { clip_ = path; }
  const std::string& clip() const override { return clip_; }
  void play() override;
  void pause() override { playing_ = false; }
  void stop() override { playing_ = false; }
  bool is_playing() const override { return playing_; }
  /// Clamped to 0..1, as a real source does.
  void set_volume(float volume01) override;
  float volume() const override { return volume_; }
  void set_loop(bool loop) override { loop_ = loop; }
  bool loop() const override { return loop_; }

  /// Clip of the last play ("" before any), and how many plays were asked for.
  const std::string& last_played_clip() const { return last_played_clip_; }
  int play_count() const { return play_count_; }

 private:
  std::string clip_;
  std::string last_played_clip_;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool playing_ = false;
  int play_count_ = 0;
};

class SilentAudioDevice final : public AudioDevice {
 public:
  std::unique_ptr<AudioSource> make_source() override { return std::make_unique<SilentAudioSource>(); }
};

}  // namespace qv
