// Audio players: one source plays one clip at a time, loaded by resource path.
//
// The game makes two sources (music and sound effects); the front end mixes them.
// A silent implementation serves headless runs and records what was asked.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qv {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  /// Sets the clip by resource path ("Sfx/Sfx3"); takes effect at the next play.
  virtual void set_clip(std::string_view path) = 0;
  virtual const std::string& clip() const = 0;
  /// Plays the clip from its start, cutting off what this source was playing.
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual bool is_playing() const = 0;
  virtual void set_volume(float volume01) = 0;
  virtual float volume() const = 0;
  virtual void set_loop(bool loop) = 0;
  virtual bool loop() const = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// A new source; the caller owns it.
  virtual std::unique_ptr<AudioSource> make_source() = 0;
};

}  // namespace qv
