// Pictures loaded as textures of one SDL_Renderer, by resource path.
//
// A picture is decoded the first time it is drawn and kept for the life of the
// renderer (the game's pictures fit in memory many times over). A missing
// picture is logged once and then draws nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace qv {

class Log;

struct Picture {
  SDL_Texture* texture = nullptr;  ///< owned by the cache; nullptr when the file is missing
  int width_px = 0;
  int height_px = 0;
  bool opaque = false;       ///< no transparent pixel: drawn untinted, it needs no blending
  bool solid_white = false;  ///< every pixel opaque white: drawn as a filled rect
};

class TextureCache {
 public:
  /// `renderer` and `log` must outlive the cache.
  /// With `smooth`, scaled pictures are filtered (linear); else nearest pixel,
  /// which a software renderer draws several times faster.
  TextureCache(SDL_Renderer* renderer, std::filesystem::path resources_dir, Log& log, bool smooth = true);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The picture at `<resources>/<path>.png` (texture nullptr if it cannot be loaded).
  const Picture& get(std::string_view path);

 private:
  SDL_Renderer* renderer_;
  std::filesystem::path dir_;
  Log& log_;
  bool smooth_;
  std::unordered_map<std::string, Picture> pictures_;
  std::string key_;  ///< scratch: the path being looked up
};

}  // namespace qv
