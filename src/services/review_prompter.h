// ReviewPrompter: asks the store's review service for its in-app rating
// prompt a few seconds after its object starts (each start of the menu), and
// launches it when the request succeeds, once the menu is at rest (not while
// the player waits in a room or for an opponent, nor with a scene about to
// load). Whether the prompt really appears is the service's decision; a failed
// request is a log line and nothing more.
#pragma once

#include <memory>
#include <optional>

#include "engine/component.h"
#include "engine/routine.h"
#include "platform/review.h"

namespace qv {

class Context;

class ReviewPrompter : public Component {
 public:
  explicit ReviewPrompter(Context& ctx) : ctx_(ctx) {}
  ~ReviewPrompter() override { *alive_ = false; }

  void start() override;
  /// Waits 2 s, launches the flow with the kept information, logs "Give review".
  Routine LaunchReview();

  Review* _reviewManager = nullptr;           ///< the review client, taken on first use
  std::optional<ReviewFlow> _playReviewInfo;  ///< what the last request returned; empty when none

 private:
  Routine RequestReview();
  /// No scene is about to load and the device is on no way into a match.
  bool MenuAtRest();

  Context& ctx_;
  std::optional<ReviewRequest> request_answer_;  ///< the service's answer, once it came
  bool launch_done_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  ///< answers after destruction are dropped
};

/// Puts a ReviewPrompter into every menu the game builds.
void InstallReviewPrompter(Context& ctx);

/// Tells the review service that the player finished a match: the use a
/// service may wait for before it asks for a rating. Every mode calls it once
/// at its end check.
void NoteMatchFinished(Context& ctx);

}  // namespace qv
