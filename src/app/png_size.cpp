/*
 * Reads the first 24 bytes of the picture, checks the eight signature bytes and decodes the two
 * sizes behind them; a shorter file gives nullopt.
 */
#include "app/png_size.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace qv {

std::optional<Vec2> png_size(const std::filesystem::path& resources, std::string_view path) {
  std::ifstream in(resources / (std::string(path) + ".png"), std::ios::binary);
  std::array<unsigned char, 24> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (header[i] != kSignature[i]) return std::nullopt;
  auto be32 = [&](int at) {
    // Each byte is widened before its shift, because a promoted int could overflow at 24 bits; 00
    // 00 01 40 gives 320.
    return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
           (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
  };
  // IHDR follows the signature: length, "IHDR", width, height.
  return Vec2{static_cast<float>(be32(16)), static_cast<float>(be32(20))};
}

}  // namespace qv
