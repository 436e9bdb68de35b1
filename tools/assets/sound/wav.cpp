// RIFF/WAVE writer. Bytes are put together explicitly in little-endian order so
// the output does not depend on the host's byte order, and samples are rounded
// (not truncated) to 16 bits so quiet tails do not gain a DC offset.
#include "sound/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string_view>

namespace qv::assets {
namespace {

void put_u16(std::vector<char>& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFFu));
  out.push_back(static_cast<char>((v >> 8) & 0xFFu));
}

void put_u32(std::vector<char>& out, std::uint32_t v) {
  put_u16(out, v & 0xFFFFu);
  put_u16(out, v >> 16);
}

void put_tag(std::vector<char>& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

}  // namespace

bool write_wav(const std::filesystem::path& file, const PcmSound& sound) {
  if (sound.channels < 1 || sound.channels > 2 || sound.sample_rate_hz <= 0 ||
      sound.samples.size() % static_cast<std::size_t>(sound.channels) != 0) {
    std::cerr << "quorvane-assets: malformed sound for " << file.string() << "\n";
    return false;
  }
  const auto channels = static_cast<std::uint32_t>(sound.channels);
  const auto rate = static_cast<std::uint32_t>(sound.sample_rate_hz);
  const auto data_bytes = static_cast<std::uint32_t>(sound.samples.size() * 2);

  std::vector<char> bytes;
  bytes.reserve(44 + data_bytes);
  put_tag(bytes, "RIFF");
  put_u32(bytes, 36 + data_bytes);
  put_tag(bytes, "WAVE");
  put_tag(bytes, "fmt ");
  put_u32(bytes, 16);  // size of the PCM format block
  put_u16(bytes, 1);   // PCM
  put_u16(bytes, channels);
  put_u32(bytes, rate);
  put_u32(bytes, rate * channels * 2);  // byte rate
  put_u16(bytes, channels * 2);         // block align
  put_u16(bytes, 16);                   // bits per sample
  put_tag(bytes, "data");
  put_u32(bytes, data_bytes);
  for (float s : sound.samples) {
    const float clamped = std::clamp(s, -1.0f, 1.0f);
    const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
    put_u16(bytes, static_cast<std::uint16_t>(value));
  }

  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "quorvane-assets: cannot open " << file.string() << " for writing\n";
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "quorvane-assets: write failed for " << file.string() << "\n";
    return false;
  }
  return true;
}

}  // namespace qv::assets
