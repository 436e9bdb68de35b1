// What the platform services ask the renderer to put over the game: toasts
// (one at a time, in the order asked, like the phone's) and screen shakes (the
// desktop's vibrator).
//
// The services only queue; the renderer starts a toast or a shake the first
// time it draws after the request, on the engine's real clock, so a screenshot
// taken at a given moment of a scripted run always shows the same thing.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/vec2.h"
#include "platform/toast.h"
#include "platform/vibration.h"

namespace qv {

inline constexpr double kToastShort_s = 2.0;
inline constexpr double kToastLong_s = 3.5;

class ScreenNotices {
 public:
  // --- asked by the services ------------------------------------------------
  void push_toast(std::string text, ToastLength length);
  void request_shake(double duration_s);

  // --- read by the renderer, at the engine's real time `now_s` ----------------
  struct VisibleToast {
    std::string text;
    float opacity = 1;  ///< 1, fading to 0 over the last quarter second
  };
  /// The toast on screen now, if any (finished ones are dropped, the next starts).
  std::optional<VisibleToast> toast_at(double now_s);
  /// Offset of the whole picture by the running shake, design units ({0,0} when still).
  Vec2 shake_offset(double now_s);

  std::size_t pending_toasts() const { return toasts_.size(); }

 private:
  struct Pending {
    std::string text;
    double duration_s = kToastShort_s;
    std::optional<double> started_s;
  };
  std::deque<Pending> toasts_;
  std::optional<double> shake_requested_s_;
  double shake_start_s_ = 0;
  double shake_end_s_ = 0;
};

/// Toast: queues the text for the renderer (the notices are shared with it).
class SdlToast final : public Toast {
 public:
  explicit SdlToast(std::shared_ptr<ScreenNotices> notices) : notices_(std::move(notices)) {}
  void show(std::string_view text, ToastLength length = ToastLength::Short) override;

 private:
  std::shared_ptr<ScreenNotices> notices_;
};

/// Vibrator: shakes the picture for the duration asked.
class SdlVibrator final : public Vibrator {
 public:
  explicit SdlVibrator(std::shared_ptr<ScreenNotices> notices) : notices_(std::move(notices)) {}
  void vibrate(std::int64_t milliseconds) override;

 private:
  std::shared_ptr<ScreenNotices> notices_;
};

}  // namespace qv
