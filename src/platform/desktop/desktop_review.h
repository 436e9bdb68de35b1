// The desktop's store review service: an in-window rating prompt shown at most
// once in a configurable number of days.
//
// A request always yields a flow, as the store's does; the launch decides,
// as the store decides, whether the prompt really appears: only when it has
// not been shown within the interval. The moment it was last shown is kept in
// the preference store (key `kReviewShownKey`, ISO-8601 UTC text), so the rule
// holds across runs. The player's rating goes to the log only: there is no
// store to send it to. Answers go through the MainThreadQueue.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>

#include "platform/desktop/in_window_prompt.h"
#include "platform/desktop/utc_time.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/preferences.h"
#include "platform/review.h"

namespace qv {

/// The preference key of the moment the rating prompt was last shown.
inline constexpr std::string_view kReviewShownKey = "ReviewPromptShownAt";

class DesktopReview final : public Review {
 public:
  /// `interval_days` (at least 1) between two prompts; `now` is the game's calendar.
  /// Every reference must outlive the service.
  DesktopReview(Preferences& prefs, Log& log, MainThreadQueue& queue, WallClock now, int interval_days,
                RatingPromptPresenter present);
  ~DesktopReview() override;

  void request_review_flow(std::function<void(ReviewRequest)> on_done) override;
  void launch_review_flow(ReviewFlow flow, std::function<void()> on_done) override;

  /// Whether a launch now would show the prompt.
  bool prompt_due();

 private:
  Preferences& prefs_;
  Log& log_;
  MainThreadQueue& queue_;
  WallClock now_;
  int interval_days_;
  RatingPromptPresenter present_;
  std::uint64_t next_flow_ = 0;
  std::set<std::uint64_t> open_flows_;                          ///< requested and not yet launched
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  ///< answers after destruction are dropped
};

}  // namespace qv
