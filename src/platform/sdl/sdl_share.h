// Desktop stand-ins for the phone's share sheet and URL handler.
//
// Sharing puts the text on the clipboard and says so with a toast, which is
// what a desktop player can paste into a chat; addresses (store page,
// "mailto:" feedback) go to the system's handler through SDL_OpenURL.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/open_url.h"
#include "platform/share.h"
#include "platform/toast.h"

namespace qv {

class Log;

inline constexpr const char* kCopiedToClipboard = "Copied to clipboard";

class SdlShare final : public Share {
 public:
  /// `toast` and `log` must outlive this.
  SdlShare(Toast& toast, Log& log) : toast_(toast), log_(log) {}
  void share_text(const ShareRequest& request) override;

 private:
  Toast& toast_;
  Log& log_;
};

/// Where no handler takes the address, it is logged, put on the clipboard and
/// toasted, so a Rate or Feedback tap is never lost without a word.
std::string CopiedAddressToast(std::string_view url);
/// The longest line of an address in that toast, in bytes: what the toast's width holds.
inline constexpr std::size_t kToastAddressLine = 30;

class SdlOpenUrl final : public OpenUrl {
 public:
  /// `toast` and `log` must outlive this. `has_handler` tells whether the
  /// system has a URL handler at all (SDL_OpenURL reports success whenever it
  /// could start one, opened or not); by default it looks for xdg-open on PATH.
  SdlOpenUrl(Toast& toast, Log& log, std::function<bool()> has_handler = {});
  bool open(std::string_view url) override;

 private:
  void fall_back(const std::string& address, const std::string& why);
  Toast& toast_;
  Log& log_;
  std::function<bool()> has_handler_;
};

}  // namespace qv
