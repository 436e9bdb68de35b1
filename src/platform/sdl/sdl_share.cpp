#include "platform/sdl/sdl_share.h"

#include <SDL.h>

#include <unistd.h>

#include <cstdlib>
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

namespace {
/// True when an executable `name` is on PATH (what SDL_OpenURL runs on Linux and the BSDs).
bool on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty()) {
      const std::string file = std::string(dir) + "/" + std::string(name);
      if (::access(file.c_str(), X_OK) == 0) return true;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

bool system_has_url_handler() {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
  return on_path("xdg-open");
#else
  return true;  // the system's own opener is always there
#endif
}
}  // namespace

std::string CopiedAddressToast(std::string_view url) {
  // A mail address is shown as a person reads it (without its subject and
  // body); any other address whole. The toast wraps at spaces only, so a long
  // address goes on lines of its own, broken after its separators.
  std::string_view shown = url;
  if (shown.rfind("mailto:", 0) == 0) {
    shown.remove_prefix(7);
    shown = shown.substr(0, shown.find('?'));
  }
  std::string text = "Copied to clipboard: ";
  if (shown.size() <= kToastAddressLine) return text + std::string(shown);
  text.back() = '\n';
  std::string line;
  auto flush = [&] {
    if (line.empty()) return;
    if (text.back() != '\n') text += '\n';
    text += line;
    line.clear();
  };
  while (!shown.empty()) {
    // The next piece: up to and including a separator, or a hard cut.
    std::size_t end = shown.find_first_of("/?&=.", 0);
    end = end == std::string_view::npos ? shown.size() : end + 1;
    while (end < shown.size() && shown[end] == '/') ++end;  // "//" stays together
    const std::string_view piece = shown.substr(0, std::min(end, kToastAddressLine));
    if (line.size() + piece.size() > kToastAddressLine) flush();
    line += piece;
    shown.remove_prefix(piece.size());
  }
  flush();
  return text;
}

SdlOpenUrl::SdlOpenUrl(Toast& toast, Log& log, std::function<bool()> has_handler)
    : toast_(toast), log_(log), has_handler_(has_handler ? std::move(has_handler) : system_has_url_handler) {}

bool SdlOpenUrl::open(std::string_view url) {
  const std::string address(url);
  if (!has_handler_()) {
    fall_back(address, "no URL handler on this system");
    return false;
  }
  if (SDL_OpenURL(address.c_str()) != 0) {
    fall_back(address, SDL_GetError());
    return false;
  }
  return true;
}

void SdlOpenUrl::fall_back(const std::string& address, const std::string& why) {
  log_.warn("could not open '" + address + "' (" + why + "); the address is on the clipboard");
  if (SDL_SetClipboardText(address.c_str()) != 0)
    log_.warn(std::string("open url: the address could not be put on the clipboard (") + SDL_GetError() + ")");
  toast_.show(CopiedAddressToast(address), ToastLength::Long);
}

}  // namespace qv
