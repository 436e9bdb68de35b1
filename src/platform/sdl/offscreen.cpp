/*
 * Renders the engine into a 32-bit surface in memory through SDL's software renderer, and gives
 * the result back as a PNG, a single pixel or a full copy. The constructor stops at the first step
 * that fails and leaves the later members unset, so drawing and saving test renderer_ while the
 * pixel readers test surface_. Reading returns whatever the surface holds, so draw first.
 */
#include "platform/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/log.h"
#include "platform/sdl/sdl_library.h"

namespace qv {

OffscreenRenderer::OffscreenRenderer(std::filesystem::path resources_dir, Log& log, int width_px, int height_px,
                                     bool smooth)
    : log_(log), width_(width_px), height_(height_px) {
  // A software renderer needs no video subsystem; the fonts need SDL_ttf.
  library_ = std::make_unique<SdlLibrary>(0, true, log);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_px, height_px, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    log.error(std::string("offscreen picture could not be made (") + SDL_GetError() + ")");
    return;
  }
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    log.error(std::string("offscreen renderer could not be made (") + SDL_GetError() + ")");
    return;
  }
  renderer_ = std::make_unique<Renderer>(sdl_, std::move(resources_dir), log, smooth);
}

OffscreenRenderer::~OffscreenRenderer() {
  renderer_.reset();  // its textures belong to sdl_
  if (sdl_) SDL_DestroyRenderer(sdl_);
  // Freed last: the SDL renderer draws into this surface but does not own it.
  if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenRenderer::draw(Engine& engine, ScreenNotices* notices) {
  if (!renderer_) return;
  renderer_->draw(engine, notices);
  // SDL may batch draw commands; the flush makes them reach the surface before its pixels are
  // read.
  SDL_RenderFlush(sdl_);
}

void OffscreenRenderer::draw_changes(Engine& engine, ScreenNotices* notices) {
  if (!renderer_) return;
  // The signature itself is dropped, so unlike FrontEnd::draw an unchanged frame is still
  // submitted.
  renderer_->frame_signature(engine, notices);  // records the frame
  renderer_->submit_changes();
  SDL_RenderFlush(sdl_);
}

bool OffscreenRenderer::save_png(const std::filesystem::path& png) {
  if (!renderer_) return false;
  std::error_code ec;
  // A folder that cannot be made is not reported here; the save below then fails and logs.
  if (png.has_parent_path()) std::filesystem::create_directories(png.parent_path(), ec);
  if (IMG_SavePNG(surface_, png.string().c_str()) != 0) {
    log_.error("screenshot '" + png.string() + "' could not be written (" + IMG_GetError() + ")");
    return false;
  }
  return true;
}

// Outside the picture, or without a surface, the answer is opaque black, the same as a pixel drawn
// black.
Color OffscreenRenderer::pixel(int x_px, int y_px) const {
  if (!surface_ || x_px < 0 || y_px < 0 || x_px >= width_ || y_px >= height_) return {0, 0, 0, 1};
  // Rows are pitch bytes apart, which may exceed width_ * 4.
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y_px * surface_->pitch;
  std::uint32_t value = 0;
  SDL_memcpy(&value, row + x_px * 4, 4);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, surface_->format, &r, &g, &b);
  return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

std::vector<std::uint32_t> OffscreenRenderer::pixels() const {
  std::vector<std::uint32_t> out;
  if (!surface_) return out;
  out.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  // Copying row by row drops any padding, so pixel (x, y) lands at y * width_ + x.
  for (int y = 0; y < height_; ++y)
    SDL_memcpy(out.data() + static_cast<std::size_t>(y) * width_,
               static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch, width_ * 4);
  return out;
}

bool save_screenshot(Engine& engine, const std::filesystem::path& resources_dir, const std::filesystem::path& png,
                     Log& log) {
  OffscreenRenderer offscreen(resources_dir, log);
  if (!offscreen.ok()) return false;
  offscreen.draw(engine);
  return offscreen.save_png(png);
}

}  // namespace qv
