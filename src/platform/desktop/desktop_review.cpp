#include "platform/desktop/desktop_review.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace qv {

namespace {

/// Counts stay far below where adding one could overflow.
constexpr std::int32_t kCountCap = 1'000'000;

}  // namespace

DesktopReview::DesktopReview(Preferences& prefs, Log& log, MainThreadQueue& queue, WallClock now, ReviewRules rules,
                             RatingPromptPresenter present)
    : prefs_(prefs),
      log_(log),
      queue_(queue),
      now_(std::move(now)),
      interval_days_(std::max(1, rules.interval_days)),
      events_before_prompt_(std::max(0, rules.events_before_prompt)),
      present_(std::move(present)) {
  // A damaged count (negative) starts again from none: at worst the prompt waits one session more.
  const std::int32_t before = std::clamp(prefs_.get_int(kReviewSessionsKey, 0), 0, kCountCap);
  first_session_ = before == 0;
  prefs_.set_int(kReviewSessionsKey, std::min(before + 1, kCountCap));
}

DesktopReview::~DesktopReview() { *alive_ = false; }

void DesktopReview::request_review_flow(std::function<void(ReviewRequest)> on_done) {
  const std::uint64_t id = ++next_flow_;
  open_flows_.insert(id);
  if (on_done) queue_.post([cb = std::move(on_done), id] { cb(ReviewRequest{ReviewFlow{id}, {}}); });
}

void DesktopReview::note_significant_event() {
  const std::int32_t events = std::clamp(prefs_.get_int(kReviewEventsKey, 0), 0, kCountCap);
  prefs_.set_int(kReviewEventsKey, std::min(events + 1, kCountCap));
}

bool DesktopReview::prompt_due(std::string* why_not) {
  auto no = [why_not](std::string why) {
    if (why_not) *why_not = std::move(why);
    return false;
  };
  // A player meeting the game for the first time is not asked what they think of it yet.
  if (first_session_) return no("this is the first session");
  const std::int32_t events = std::clamp(prefs_.get_int(kReviewEventsKey, 0), 0, kCountCap);
  if (events < events_before_prompt_)
    return no(std::to_string(events) + " of the " + std::to_string(events_before_prompt_) +
              " significant events it waits for have happened");
  const std::string stored = prefs_.get_string(kReviewShownKey);
  if (stored.empty()) return true;
  const auto last = parse_utc_iso8601(stored);
  if (!last) {
    // A damaged value must not silence the prompt for ever; it is replaced at the next showing.
    log_.warn("review: the stored time of the last prompt \"" + LogExcerpt(stored) +
              "\" is not a date; the prompt is due");
    return true;
  }
  const auto since = now_() - *last;
  // A clock set back before the last showing (a negative time since) waits for the interval after it too.
  if (since < std::chrono::hours(24) * interval_days_)
    return no("the rating prompt was shown less than " + std::to_string(interval_days_) + " days ago");
  return true;
}

void DesktopReview::launch_review_flow(ReviewFlow flow, std::function<void()> on_done) {
  auto finish = [this, on_done = std::move(on_done)]() mutable {
    if (!on_done) return;  // once, however often the panel answers
    queue_.post(std::move(on_done));
    on_done = nullptr;
  };
  if (open_flows_.erase(flow.id) == 0) {
    log_.warn("review: flow " + std::to_string(flow.id) + " was not requested or is used up; no prompt");
    finish();
    return;
  }
  if (std::string why; !prompt_due(&why)) {
    log_.info("review: " + why + "; not shown now");
    finish();
    return;
  }
  if (!present_) {
    log_.warn("review: this run has no window to show the rating prompt in");
    finish();
    return;
  }
  // Kept before showing: a run that ends with the prompt open has still shown it.
  prefs_.set_string(kReviewShownKey, format_utc_iso8601(now_()));
  prefs_.set_int(kReviewEventsKey, 0);  // the next prompt waits for as much use again
  log_.info("review: rating prompt shown");
  present_([this, alive = alive_, answered = false, finish = std::move(finish)](int stars) mutable {
    if (!*alive || answered) return;  // one answer per prompt
    answered = true;
    if (stars >= 1 && stars <= 5)
      log_.info("review: rated " + std::to_string(stars) + " of 5");
    else if (stars == kRatingPromptWithdrawn)
      log_.info("review: the rating prompt was closed unanswered (another screen came)");
    else
      log_.info("review: the player chose not to rate now");
    finish();
  });
}

}  // namespace qv
