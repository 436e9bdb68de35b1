// Build-time sound synthesis: every sound effect and the music track the game
// plays are computed here from oscillators, noise and envelopes, so the
// repository carries no recorded audio and the files can be regenerated at will.
#pragma once

#include <filesystem>

namespace qv::assets {

/// Writes every sound of qv::res::all_sounds() as 16-bit PCM WAV under out_dir
/// ("<out_dir>/<path>.wav", directories created); false (and a log line on stderr) on I/O failure.
bool generate_sounds(const std::filesystem::path& out_dir);

}  // namespace qv::assets
