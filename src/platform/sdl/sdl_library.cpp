/*
 * Starts the requested SDL subsystems and, on demand, SDL_ttf, recording each success so that the
 * destructor undoes only what this guard started.
 */
#include "platform/sdl/sdl_library.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/log.h"

namespace qv {

SdlLibrary::SdlLibrary(std::uint32_t sdl_init_flags, bool with_ttf, Log& log) {
  if (SDL_InitSubSystem(sdl_init_flags) != 0) {
    log.error(std::string("SDL could not start (") + SDL_GetError() + "); check SDL_VIDEODRIVER / SDL_AUDIODRIVER");
    return;
  }
  flags_ = sdl_init_flags;
  if (with_ttf) {
    if (TTF_Init() != 0) {
      // A font failure is not fatal: ok() still becomes true, and ttf_ stays false so the
      // destructor skips TTF_Quit().
      log.error(std::string("SDL_ttf could not start (") + TTF_GetError() + "); labels will not be drawn");
    } else {
      ttf_ = true;
    }
  }
  // PNG support is built into SDL_image; asking for it again is harmless.
  IMG_Init(IMG_INIT_PNG);
  ok_ = true;
}

SdlLibrary::~SdlLibrary() {
  if (ttf_) TTF_Quit();
  if (flags_) SDL_QuitSubSystem(flags_);
}

}  // namespace qv
