// Screenshots without a display: the shared Renderer over a software renderer
// drawing into a plain surface (1080 x 1920 by default, the design space one to
// one), saved as PNG. Serves `quorvane --screenshot`, the script's `shot FILE`
// and the renderer's tests, with or without a window open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/color.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/renderer.h"

struct SDL_Surface;

namespace qv {

class Engine;
class Log;
class ScreenNotices;
class SdlLibrary;

class OffscreenRenderer {
 public:
  /// `log` must outlive this. Check ok(): false (logged) if the surface cannot be made.
  /// `smooth`: filtered scaling of pictures (see Renderer).
  OffscreenRenderer(std::filesystem::path resources_dir, Log& log, int width_px = static_cast<int>(kDesignWidth),
                    int height_px = static_cast<int>(kDesignHeight), bool smooth = true);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  /// Draws the engine's current state (and `notices`' toast, if given) into the surface.
  void draw(Engine& engine, ScreenNotices* notices = nullptr);
  /// The same picture as draw(), redrawing only what changed since the last
  /// draw_changes() (as a window does).
  void draw_changes(Engine& engine, ScreenNotices* notices = nullptr);
  /// Writes the last drawn picture to `png`; false (logged) on failure.
  bool save_png(const std::filesystem::path& png);
  /// Colour of a pixel of the last drawn picture (alpha is 1); black outside.
  Color pixel(int x_px, int y_px) const;
  /// The last drawn picture as its raw pixel values, row by row, to compare two frames exactly.
  std::vector<std::uint32_t> pixels() const;

  int width_px() const { return width_; }
  int height_px() const { return height_; }
  Renderer* renderer() { return renderer_.get(); }

 private:
  Log& log_;
  int width_;
  int height_;
  std::unique_ptr<SdlLibrary> library_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

/// Draws the engine's current state offscreen at 1080 x 1920 and saves it as
/// `png`. No display needed; false (logged) on failure.
bool save_screenshot(Engine& engine, const std::filesystem::path& resources_dir, const std::filesystem::path& png,
                     Log& log);

}  // namespace qv
