#include "platform/sdl/sdl_share.h"

#include <SDL.h>

#include <string>

#include "platform/log.h"

namespace qv {

void SdlShare::share_text(const ShareRequest& request) {
  const std::string text(request.text);
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    log_.warn(std::string("share: the text could not be put on the clipboard (") + SDL_GetError() + ")");
    return;
  }
  toast_.show(kCopiedToClipboard, ToastLength::Short);
}

bool SdlOpenUrl::open(std::string_view url) {
  const std::string address(url);
  if (SDL_OpenURL(address.c_str()) != 0) {
    log_.warn("could not open '" + address + "' (" + SDL_GetError() + "); open it by hand");
    return false;
  }
  return true;
}

}  // namespace qv
