// The one headless runner: virtual time in fixed frames, and the game's dates
// moving with it when asked (as `quorvane --headless` runs).
#include <gtest/gtest.h>

#include <chrono>

#include "app/headless_run.h"
#include "app/in_memory_services.h"
#include "record/local_clock.h"

namespace qv::test {
namespace {

TEST(HeadlessRun, AdvanceRunsWholeFramesThenAShorterLastOne) {
  AppOptions app;
  app.seed = 5;
  HeadlessRun run(std::move(app), InMemoryServices(), {.frame_s = 0.5});
  run.start_without_scene();
  run.advance(1.25);
  EXPECT_EQ(run.frames(), 3);
  EXPECT_DOUBLE_EQ(run.elapsed_s(), 1.25);
  EXPECT_DOUBLE_EQ(run.engine().clock().now_s(TimeKind::Real), 1.25);
}

TEST(HeadlessRun, TheGamesDatesCanMoveWithVirtualTime) {
  AppOptions app;
  app.seed = 5;
  HeadlessRun run(std::move(app), InMemoryServices(), {.frame_s = 60.0, .dates_follow_virtual_time = true});
  run.start_without_scene();
  LocalClock& clock = GetLocalClock(run.ctx());
  const auto before = clock.now();
  run.advance(3600);
  EXPECT_EQ(run.frames(), 60);
  EXPECT_NEAR(std::chrono::duration<double>(clock.now() - before).count(), 3600.0, 1e-6);
}

}  // namespace
}  // namespace qv::test
