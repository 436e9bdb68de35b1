// The store's in-app rating prompt.
//
// Two steps, as on the phone: request a review flow (which may fail), then launch
// it with what the request returned. Whether the prompt really appears is the
// store's decision, so the launch only reports that it is over. Answers are posted
// to the MainThreadQueue the implementation was given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv {

/// The answer of a rating prompt that the game draws itself (the desktop's)
/// when the game closed it before the player answered: another screen came.
inline constexpr int kRatingPromptWithdrawn = -1;

/// What a successful request returns; opaque to the game, valid for one launch.
struct ReviewFlow {
  std::uint64_t id = 0;
};

/// The answer to a request: a flow, or an error text.
struct ReviewRequest {
  std::optional<ReviewFlow> flow;
  std::string error;  ///< set when `flow` is empty
};

class Review {
 public:
  virtual ~Review() = default;
  virtual void request_review_flow(std::function<void(ReviewRequest)> on_done) = 0;
  /// Launches the prompt; `on_done` runs when it is over, whatever the outcome.
  virtual void launch_review_flow(ReviewFlow flow, std::function<void()> on_done) = 0;
  /// Tells the service that the player reached a moment of real use (the app
  /// says which), which a service may wait for before it ever shows the
  /// prompt. A store that decides on its own ignores it.
  virtual void note_significant_event() {}
};

}  // namespace qv
