// Desktop stand-ins for the phone's share sheet and URL handler.
//
// Sharing puts the text on the clipboard and says so with a toast, which is
// what a desktop player can paste into a chat; addresses (store page,
// "mailto:" feedback) go to the system's handler through SDL_OpenURL.
#pragma once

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

class SdlOpenUrl final : public OpenUrl {
 public:
  /// `log` must outlive this.
  explicit SdlOpenUrl(Log& log) : log_(log) {}
  bool open(std::string_view url) override;

 private:
  Log& log_;
};

}  // namespace qv
