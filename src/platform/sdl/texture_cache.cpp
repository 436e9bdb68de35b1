/*
 * Loads PNG pictures on first request and hands out the same entry afterwards. get() decodes the
 * file, makes the texture and has classify() inspect the pixels while the surface still exists.
 * Entries, failed ones included, stay until the destructor frees their textures.
 */
#include "platform/sdl/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/log.h"

namespace qv {

namespace {

// Scans the decoded picture once, so the renderer can take the cheap paths.
void classify(SDL_Surface* surface, Picture& picture) {
  // One known format puts alpha in the top byte whatever the file held. If conversion fails, both
  // flags stay false and the picture is treated as needing blending.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return;
  bool opaque = true, white = true;
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h && opaque; ++y) {
    // The pitch is in bytes and may include padding, so rows are stepped as bytes before the cast.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      if ((row[x] >> 24) != 0xff) {
        opaque = false;
        break;
      }
      if (row[x] != 0xffffffffu) white = false;
    }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  picture.opaque = opaque;
  // The scan stops at the first transparent pixel, so white alone says nothing about the pixels
  // after it.
  picture.solid_white = opaque && white;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::filesystem::path resources_dir, Log& log, bool smooth)
    : renderer_(renderer), dir_(std::move(resources_dir)), log_(log), smooth_(smooth) {}

TextureCache::~TextureCache() {
  for (auto& [path, picture] : pictures_)
    if (picture.texture) SDL_DestroyTexture(picture.texture);
}

const Picture& TextureCache::get(std::string_view path) {
  key_.assign(path);  // a member buffer: finding a loaded picture allocates nothing
  auto it = pictures_.find(key_);
  if (it != pictures_.end()) return it->second;
  Picture picture;
  const std::filesystem::path file = dir_ / (std::string(path) + ".png");
  if (SDL_Surface* surface = IMG_Load(file.string().c_str())) {
    picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    picture.width_px = surface->w;
    picture.height_px = surface->h;
    classify(surface, picture);
    SDL_FreeSurface(surface);
    if (picture.texture) {
      SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(picture.texture, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    } else {
      log_.warn("picture '" + std::string(path) + "' could not become a texture: " + SDL_GetError());
    }
  } else {
    log_.warn("picture '" + file.string() + "' could not be loaded (" + IMG_GetError() +
              "); rebuild the resources (target 'resources')");
  }
  // Storing a failure too means one load attempt and one warning per path. The reference stays
  // valid as the map grows, because rehashing does not move its elements.
  return pictures_.emplace(std::string(path), picture).first->second;
}

}  // namespace qv
