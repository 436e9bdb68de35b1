/*
 * Plays WAV clips through SDL_mixer, giving each source a channel of its own. The device and its
 * sources share one mixer object, which holds the decoded clips, the pool of free channels and the
 * flag telling whether the audio is open. Opening starts the SDL audio subsystem, then the mixer,
 * then fills the pool; a source takes a channel when made and returns it when destroyed.
 * Destroying the device closes the audio at once, while the shared object lives until the last
 * source lets go of it.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/sdl_library.h"

namespace qv {

struct SdlAudioDevice::Mixer {
  Mixer(std::filesystem::path clips_dir, Log& out)
      : library(SDL_INIT_AUDIO, false, out), dir(std::move(clips_dir)), log(out) {}
  ~Mixer() { close(); }

  // Runs from the device's destructor and again from the mixer's own; the flag makes the second
  // call do nothing. Channels are halted before their chunks are freed, and the chunks are freed
  // before the audio closes.
  void close() {
    if (!open) return;
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : clips)
      if (chunk) Mix_FreeChunk(chunk);
    clips.clear();
    Mix_CloseAudio();
    open = false;
  }

  /// The decoded clip, or nullptr (logged once per path) when it cannot be loaded.
  Mix_Chunk* clip(const std::string& path) {
    if (!open || path.empty()) return nullptr;
    auto it = clips.find(path);
    if (it != clips.end()) return it->second;
    const std::filesystem::path file = dir / (path + ".wav");
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk)
      log.warn("sound '" + file.string() + "' could not be loaded (" + Mix_GetError() +
               "); rebuild the resources (target 'resources')");
    // A failed load is stored as nullptr too, so the file is neither tried nor logged again.
    clips.emplace(path, chunk);
    return chunk;
  }

  int take_channel() {
    if (!free_channels.empty()) {
      const int ch = free_channels.back();
      free_channels.pop_back();
      return ch;
    }
    // The pool is empty, so the mixer grows by one channel; with 8 channels it becomes 9 and the
    // new index is 8.
    channel_count = Mix_AllocateChannels(channel_count + 1);
    return channel_count - 1;
  }
  void give_back(int channel) {
    if (!open) return;
    // Halting first means the channel's next owner does not inherit a sound still playing.
    Mix_HaltChannel(channel);
    free_channels.push_back(channel);
  }

  /// Length of a clip in milliseconds at the device's format.
  std::uint32_t length_ms(const Mix_Chunk* chunk) const {
    // For 16-bit stereo at 44100 Hz there are 176.4 bytes per millisecond, so a chunk of 352800
    // bytes lasts 2000 ms. An unknown format gives 0.
    return bytes_per_ms > 0 ? static_cast<std::uint32_t>(chunk->alen / bytes_per_ms) : 0;
  }

  SdlLibrary library;
  std::filesystem::path dir;
  Log& log;
  bool open = false;
  double bytes_per_ms = 0;
  int channel_count = 0;
  std::vector<int> free_channels;
  std::unordered_map<std::string, Mix_Chunk*> clips;
};

namespace {

class SdlAudioSource final : public AudioSource {
 public:
  explicit SdlAudioSource(std::shared_ptr<SdlAudioDevice::Mixer> mixer)
      : mixer_(std::move(mixer)), channel_(mixer_->take_channel()) {
    apply_volume();
  }
  ~SdlAudioSource() override { mixer_->give_back(channel_); }

  void set_clip(std::string_view path) override { clip_ = path; }
  const std::string& clip() const override { return clip_; }

  void play() override {
    Mix_Chunk* chunk = mixer_->clip(clip_);
    if (!chunk) return;
    apply_volume();
    if (Mix_PlayChannel(channel_, chunk, loop_ ? -1 : 0) < 0) {
      mixer_->log.warn("sound '" + clip_ + "' could not be played: " + Mix_GetError());
      return;
    }
    playing_chunk_ = chunk;
    started_ms_ = SDL_GetTicks64();
    looping_now_ = loop_;
  }
  void pause() override {
    if (mixer_->open) Mix_Pause(channel_);
  }
  void stop() override {
    if (mixer_->open) Mix_HaltChannel(channel_);
    playing_chunk_ = nullptr;
  }
  // SDL_mixer counts a paused channel as playing, hence the separate pause check.
  bool is_playing() const override { return mixer_->open && Mix_Playing(channel_) != 0 && Mix_Paused(channel_) == 0; }
  void set_volume(float volume01) override {
    // std::clamp would let NaN through to the rounding in apply_volume(), so NaN becomes silence.
    volume_ = std::isnan(volume01) ? 0.0f : std::clamp(volume01, 0.0f, 1.0f);
    apply_volume();
  }
  float volume() const override { return volume_; }
  void set_loop(bool loop) override {
    loop_ = loop;
    // A looping clip told to stop looping plays out its current round, as on
    // the phone: the channel is set to expire at the end of that round.
    if (!loop && looping_now_ && playing_chunk_ && Mix_Playing(channel_)) {
      const std::uint32_t len = mixer_->length_ms(playing_chunk_);
      if (len > 0) {
        const std::uint64_t elapsed = SDL_GetTicks64() - started_ms_;
        // With a 2000 ms clip and 5300 ms elapsed, the current round is 1300 ms in, so the channel
        // expires after 700 ms.
        Mix_ExpireChannel(channel_, static_cast<int>(len - elapsed % len));
      }
      looping_now_ = false;
    }
  }
  bool loop() const override { return loop_; }

 private:
  void apply_volume() {
    if (mixer_->open) Mix_Volume(channel_, static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
  }

  std::shared_ptr<SdlAudioDevice::Mixer> mixer_;
  int channel_;
  std::string clip_;
  float volume_ = 1;
  bool loop_ = false;
  // How the current playback was started, whereas loop_ is the setting the next play() will use.
  bool looping_now_ = false;
  // Borrowed from the mixer's clip cache, which owns the chunk.
  Mix_Chunk* playing_chunk_ = nullptr;
  std::uint64_t started_ms_ = 0;
};

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::filesystem::path resources_dir, Log& log) {
  auto mixer = std::make_shared<Mixer>(std::move(resources_dir), log);
  if (!mixer->library.ok()) return nullptr;  // logged by the library guard
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log.warn(std::string("no audio device could be opened (") + Mix_GetError() + "); the game runs silent");
    return nullptr;
  }
  mixer->open = true;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) != 0)
    mixer->bytes_per_ms = frequency * channels * (SDL_AUDIO_BITSIZE(format) / 8) / 1000.0;
  mixer->channel_count = Mix_AllocateChannels(-1);  // -1 asks, it does not change
  // Pushed in descending order because take_channel() pops from the back, so channel 0 is handed
  // out first.
  for (int ch = mixer->channel_count - 1; ch >= 0; --ch) mixer->free_channels.push_back(ch);
  return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(std::move(mixer)));
}

SdlAudioDevice::~SdlAudioDevice() {
  // Sources that outlive the device keep the mixer object alive but silent.
  mixer_->close();
}

std::unique_ptr<AudioSource> SdlAudioDevice::make_source() { return std::make_unique<SdlAudioSource>(mixer_); }

}  // namespace qv
