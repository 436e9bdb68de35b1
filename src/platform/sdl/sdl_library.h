// Holds SDL subsystems (and SDL_ttf) open for as long as an owner needs them.
//
// SDL counts subsystem initialisations, so a window front end, an offscreen
// screenshot and an audio device can each hold their own guard in one process
// and the last one out shuts the subsystem down.
#pragma once

#include <cstdint>

namespace qv {

class Log;

class SdlLibrary {
 public:
  /// Initialises `sdl_init_flags` (SDL_INIT_*) and, with `with_ttf`, SDL_ttf.
  /// Failure is logged once; check ok().
  SdlLibrary(std::uint32_t sdl_init_flags, bool with_ttf, Log& log);
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

  bool ok() const { return ok_; }

 private:
  std::uint32_t flags_ = 0;
  bool ttf_ = false;
  bool ok_ = false;
};

}  // namespace qv
