/*
 * Looks up a picture's size by checking the fixed start of its PNG file and remembers the answer,
 * found or not, in a map shared by the copies of the returned function.
 */
#include "platform/sdl/picture_sizes.h"

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/log.h"

namespace qv {

namespace {

// PNG stores integers high byte first: 00 00 04 38 gives 1080 on a machine of either byte order.
std::uint32_t big_endian_u32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

}  // namespace

std::optional<Vec2> read_png_size(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::array<unsigned char, 24> header{};
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (header[i] != kSignature[i]) return std::nullopt;
  // Bytes 8 to 11 hold the chunk's length; its type follows at 12, then width at 16 and height at
  // 20.
  if (header[12] != 'I' || header[13] != 'H' || header[14] != 'D' || header[15] != 'R') return std::nullopt;
  const std::uint32_t w = big_endian_u32(&header[16]);
  const std::uint32_t h = big_endian_u32(&header[20]);
  if (w == 0 || h == 0) return std::nullopt;
  return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

std::function<std::optional<Vec2>(std::string_view)> make_picture_size_provider(std::filesystem::path resources_dir,
                                                                                Log& log) {
  struct State {
    std::filesystem::path dir;
    std::unordered_map<std::string, std::optional<Vec2>> sizes;
  };
  // std::function requires a copyable callable, and copies must go on sharing one cache.
  auto state = std::make_shared<State>();
  state->dir = std::move(resources_dir);
  return [state, &log](std::string_view path) -> std::optional<Vec2> {
    auto it = state->sizes.find(std::string(path));
    if (it != state->sizes.end()) return it->second;
    std::optional<Vec2> size = read_png_size(state->dir / (std::string(path) + ".png"));
    if (!size)
      log.warn("picture '" + std::string(path) + "' has no readable PNG under " + state->dir.string() +
               "; rebuild the resources (target 'resources')");
    // Failures are stored too, so a missing picture is warned about once and a file added later is
    // not noticed.
    state->sizes.emplace(std::string(path), size);
    return size;
  };
}

}  // namespace qv
