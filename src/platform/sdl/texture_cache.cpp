#include "platform/sdl/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/log.h"

namespace qv {

TextureCache::TextureCache(SDL_Renderer* renderer, std::filesystem::path resources_dir, Log& log)
    : renderer_(renderer), dir_(std::move(resources_dir)), log_(log) {}

TextureCache::~TextureCache() {
  for (auto& [path, picture] : pictures_)
    if (picture.texture) SDL_DestroyTexture(picture.texture);
}

const Picture& TextureCache::get(std::string_view path) {
  auto it = pictures_.find(std::string(path));
  if (it != pictures_.end()) return it->second;
  Picture picture;
  const std::filesystem::path file = dir_ / (std::string(path) + ".png");
  if (SDL_Surface* surface = IMG_Load(file.string().c_str())) {
    picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    picture.width_px = surface->w;
    picture.height_px = surface->h;
    SDL_FreeSurface(surface);
    if (picture.texture) {
      SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
      // Pictures are scaled on most screens; linear filtering keeps edges smooth.
      SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
    } else {
      log_.warn("picture '" + std::string(path) + "' could not become a texture: " + SDL_GetError());
    }
  } else {
    log_.warn("picture '" + file.string() + "' could not be loaded (" + IMG_GetError() +
              "); rebuild the resources (target 'resources')");
  }
  return pictures_.emplace(std::string(path), picture).first->second;
}

}  // namespace qv
