// The desktop's store review service: an in-window rating prompt shown at most
// once in a configurable number of days, and only to a player who knows the
// game by then.
//
// A request always yields a flow, as the store's does; the launch decides,
// as the store decides, whether the prompt really appears: only when
//  - this is not the first session (each service made counts one session: one
//    run of the app on its data folder),
//  - the app has reported enough significant events since the last showing
//    (note_significant_event; the app says what counts), and
//  - it has not been shown within the interval.
// The moment it was last shown (key `kReviewShownKey`, ISO-8601 UTC text), the
// sessions and the events are kept in the preference store, so the rules hold
// across runs. The player's rating goes to the log only: there is no store to
// send it to. Answers go through the MainThreadQueue.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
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
/// The preference key of the sessions counted so far, this one included.
inline constexpr std::string_view kReviewSessionsKey = "ReviewSessions";
/// The preference key of the significant events reported since the last showing.
inline constexpr std::string_view kReviewEventsKey = "ReviewSignificantEvents";

/// When the desktop review service may show its prompt.
struct ReviewRules {
  int interval_days = 30;        ///< at least 1 between two prompts
  int events_before_prompt = 3;  ///< significant events needed before each prompt (0: none)
};

class DesktopReview final : public Review {
 public:
  /// Counts a new session. `now` is the game's calendar. Every reference must outlive the service.
  DesktopReview(Preferences& prefs, Log& log, MainThreadQueue& queue, WallClock now, ReviewRules rules,
                RatingPromptPresenter present);
  ~DesktopReview() override;

  void request_review_flow(std::function<void(ReviewRequest)> on_done) override;
  void launch_review_flow(ReviewFlow flow, std::function<void()> on_done) override;
  void note_significant_event() override;

  /// Whether a launch now would show the prompt; `why_not` (if given) gets the reason when not.
  bool prompt_due(std::string* why_not = nullptr);

 private:
  Preferences& prefs_;
  Log& log_;
  MainThreadQueue& queue_;
  WallClock now_;
  int interval_days_;
  int events_before_prompt_;
  bool first_session_ = true;
  RatingPromptPresenter present_;
  std::uint64_t next_flow_ = 0;
  std::set<std::uint64_t> open_flows_;                          ///< requested and not yet launched
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  ///< answers after destruction are dropped
};

}  // namespace qv
