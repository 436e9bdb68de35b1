// A review service that only counts what the game tells it: the significant
// events (finished matches). Its requests fail, so no prompt is ever launched.
#pragma once

#include <functional>
#include <optional>

#include "platform/review.h"

namespace qv::test {

class CountingReview final : public Review {
 public:
  void request_review_flow(std::function<void(ReviewRequest)> on_done) override {
    if (on_done) on_done(ReviewRequest{std::nullopt, "this review service only counts"});
  }
  void launch_review_flow(ReviewFlow, std::function<void()> on_done) override {
    if (on_done) on_done();
  }
  void note_significant_event() override { ++events; }

  int events = 0;
};

}  // namespace qv::test
