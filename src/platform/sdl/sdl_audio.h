// Audio through SDL_mixer: every source owns one mixer channel, so a source
// playing a new clip cuts off its own previous one (effects never overlap)
// while music and effects, on different sources, mix.
//
// Clips are decoded once per path ("<resources>/<path>.wav") and shared by all
// sources. When no audio device can be opened (a server, a container), open()
// returns nullptr after one log line and the caller uses the silent device.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/audio.h"

namespace qv {

class Log;

class SdlAudioDevice final : public AudioDevice {
 public:
  /// Opens the mixer, or nullptr (logged) when there is no usable audio device.
  /// `log` must outlive the device and its sources.
  static std::unique_ptr<SdlAudioDevice> open(std::filesystem::path resources_dir, Log& log);
  ~SdlAudioDevice() override;

  /// A source on a channel of its own; it may outlive the device (it then plays nothing).
  std::unique_ptr<AudioSource> make_source() override;

  struct Mixer;  ///< the open mixer, shared with the sources

 private:
  explicit SdlAudioDevice(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  std::shared_ptr<Mixer> mixer_;
};

}  // namespace qv
