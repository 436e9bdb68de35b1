#include "platform/sdl/screen_notices.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
constexpr std::size_t kMaxQueuedToasts = 16;  // a burst of notices must not keep the screen busy for minutes
constexpr double kFade_s = 0.25;
constexpr float kShakeAmplitude = 14;  // design units
}  // namespace

void ScreenNotices::push_toast(std::string text, ToastLength length) {
  if (toasts_.size() >= kMaxQueuedToasts) return;
  toasts_.push_back({std::move(text), length == ToastLength::Long ? kToastLong_s : kToastShort_s, std::nullopt});
}

void ScreenNotices::request_shake(double duration_s) {
  if (duration_s <= 0) return;
  shake_requested_s_ = std::max(duration_s, shake_requested_s_.value_or(0));
}

std::optional<ScreenNotices::VisibleToast> ScreenNotices::toast_at(double now_s) {
  while (!toasts_.empty()) {
    Pending& t = toasts_.front();
    // A time before the start belongs to another engine's clock (a replay's playback starts at 0):
    // the toast starts again there, for its whole length.
    if (!t.started_s || now_s < *t.started_s) t.started_s = now_s;
    const double age = now_s - *t.started_s;
    if (age >= t.duration_s) {
      // The next toast starts where this one ended, so a frame gap does not shorten it.
      const double ended = *t.started_s + t.duration_s;
      toasts_.pop_front();
      if (!toasts_.empty()) toasts_.front().started_s = ended;
      continue;
    }
    // It pops up at once, as the phone's does, and fades out at its end.
    const double fade = std::min(1.0, (t.duration_s - age) / kFade_s);
    return VisibleToast{t.text, static_cast<float>(std::max(0.0, fade))};
  }
  return std::nullopt;
}

Vec2 ScreenNotices::shake_offset(double now_s) {
  if (shake_requested_s_) {
    shake_start_s_ = now_s;
    shake_end_s_ = now_s + *shake_requested_s_;
    shake_requested_s_.reset();
  }
  // Before its start the clock is another engine's (a replay's playback starts at 0): that
  // picture never shakes with the host game's bite.
  if (now_s < shake_start_s_ || now_s >= shake_end_s_) {
    shake_start_s_ = shake_end_s_ = 0;
    return {};
  }
  const double left = (shake_end_s_ - now_s) / std::max(1e-6, shake_end_s_ - shake_start_s_);
  const float amp = kShakeAmplitude * static_cast<float>(0.4 + 0.6 * left);
  // A quick jitter (two incommensurate frequencies) rather than a smooth sway.
  const double t = now_s - shake_start_s_;
  return {amp * static_cast<float>(std::sin(t * 97.0)), amp * static_cast<float>(std::cos(t * 131.0))};
}

void SdlToast::show(std::string_view text, ToastLength length) { notices_->push_toast(std::string(text), length); }

void SdlVibrator::vibrate(std::int64_t milliseconds) {
  if (milliseconds > 0) notices_->request_shake(static_cast<double>(milliseconds) / 1000.0);
}

}  // namespace qv
