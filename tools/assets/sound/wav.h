// 16-bit PCM WAV output for the synthesised sounds. The game's audio layer
// (SDL_mixer) reads plain RIFF/WAVE, so the simplest canonical header is all we
// write: one "fmt " chunk (PCM, 16 bit) and one "data" chunk.
#pragma once

#include <filesystem>
#include <vector>

namespace qv::assets {

/// A finished sound: float samples in [-1, 1], interleaved when channels is 2.
struct PcmSound {
  int sample_rate_hz = 44100;  ///< frames per second
  int channels = 1;            ///< 1 (mono) or 2 (stereo, left first)
  std::vector<float> samples;  ///< interleaved frames; values outside [-1, 1] are clamped on write
};

/// Writes sound as a 16-bit little-endian PCM WAV file (replacing any file there);
/// false and one line on stderr when the file cannot be written. The parent directory must exist.
bool write_wav(const std::filesystem::path& file, const PcmSound& sound);

}  // namespace qv::assets
