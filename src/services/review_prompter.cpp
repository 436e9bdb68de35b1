#include "services/review_prompter.h"

#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"

namespace qv {

void ReviewPrompter::start() { engine().start_routine(node(), RequestReview()); }

Routine ReviewPrompter::RequestReview() {
  co_await wait(TimeKind::Game, 3.0);
  if (!_reviewManager) _reviewManager = ctx_.services.review;
  if (!_reviewManager) {
    ctx_.log().error("review: no review service in this run");
    co_return;
  }
  // Cleared before the request goes out: clearing it afterwards would lose an answer given during
  // the call, and the loop would wait without end.
  request_answer_.reset();
  _reviewManager->request_review_flow([this, alive = alive_](ReviewRequest r) {
    if (*alive) request_answer_ = std::move(r);
  });
  while (!request_answer_) co_await next_frame();
  if (!request_answer_->flow) {
    ctx_.log().error("review: the review request failed: " + request_answer_->error);
    co_return;
  }
  _playReviewInfo = request_answer_->flow;
  engine().start_routine(node(), LaunchReview());
}

bool ReviewPrompter::MenuAtRest() {
  return !engine().scenes().load_pending() && !AnyMenuCheck(ctx_.menu.entering_match, ctx_, node().scene().root());
}

Routine ReviewPrompter::LaunchReview() {
  co_await wait(TimeKind::Game, 2.0);
  if (!_reviewManager || !_playReviewInfo) co_return;
  // The prompt lies over everything and outlives the menu: shown to a player on
  // the way into a match it would stay over the board and take the die's taps.
  // It waits for the menu at rest; a match that loads first ends this routine
  // with the menu, and the next menu asks again.
  co_await until([this] { return MenuAtRest(); });
  launch_done_ = false;
  _reviewManager->launch_review_flow(*_playReviewInfo, [this, alive = alive_] {
    if (*alive) launch_done_ = true;
  });
  while (!launch_done_) co_await next_frame();
  ctx_.log().info("Give review");
  _playReviewInfo.reset();
}

void NoteMatchFinished(Context& ctx) {
  if (ctx.services.review) ctx.services.review->note_significant_event();
}

void InstallReviewPrompter(Context& ctx) {
  ctx.menu.build_menu_panels.push_back([](Context& c, Node& menu_root) {
    Node& holder = menu_root.add_child("ReviewPrompter");
    holder.set_size({0, 0});
    holder.add_component<ReviewPrompter>(c);
  });
}

}  // namespace qv
