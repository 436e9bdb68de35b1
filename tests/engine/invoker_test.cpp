// Steps scheduled by owner and name: when they run, which clock they count in,
// what cancels them and what does not (an inactive owner does not).
#include "engine_fixture.h"

namespace qv::test {
namespace {

TEST_F(EngineTest, InvokeRunsOnceAfterItsDelay) {
  Node& node = load().root().add_child("Owner");
  int runs = 0;
  engine.invoke(node, "AutoPinClicked", 0.3, [&] { ++runs; });
  EXPECT_TRUE(engine.is_invoking(node, "AutoPinClicked"));
  advance(0.25);
  EXPECT_EQ(runs, 0);
  advance(0.1);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(engine.is_invoking(node, "AutoPinClicked"));
  advance(2.0);
  EXPECT_EQ(runs, 1);
}

TEST_F(EngineTest, RepeatingInvokeRunsAfterTheDelayThenEveryPeriodUntilCancelled) {
  Node& node = load().root().add_child("Owner");
  std::vector<double> at;
  engine.invoke_repeating(node, "CheckAI", 0.5, 1.0, [&] { at.push_back(engine.clock().now_s()); });
  advance(3.0);
  ASSERT_EQ(at.size(), 3u);
  const double expected[] = {0.5, 1.5, 2.5};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(at[i], expected[i], kFrame_s + 1e-9);
  EXPECT_TRUE(engine.is_invoking(node, "CheckAI"));
  engine.cancel_invoke(node, "CheckAI");
  EXPECT_FALSE(engine.is_invoking(node, "CheckAI"));
  advance(3.0);
  EXPECT_EQ(at.size(), 3u);
}

TEST_F(EngineTest, CancelByNameCancelsOnlyThatNameOfThatOwner) {
  Scene& s = load();
  Node& a = s.root().add_child("A");
  Node& b = s.root().add_child("B");
  int a_win = 0, a_off = 0, b_win = 0;
  engine.invoke(a, "Win", 1.0, [&] { ++a_win; });
  engine.invoke(a, "WinParticleOff", 1.0, [&] { ++a_off; });
  engine.invoke(b, "Win", 1.0, [&] { ++b_win; });
  engine.cancel_invoke(a, "Win");
  EXPECT_FALSE(engine.is_invoking(a, "Win"));
  EXPECT_TRUE(engine.is_invoking(a, "WinParticleOff"));
  EXPECT_TRUE(engine.is_invoking(b, "Win"));
  advance(1.5);
  EXPECT_EQ(a_win, 0);
  EXPECT_EQ(a_off, 1);
  EXPECT_EQ(b_win, 1);
}

TEST_F(EngineTest, InvokeGoesOnWhileItsOwnerIsInactiveAndEndsWithItsDestruction) {
  Node& node = load().root().add_child("Owner");
  int runs = 0;
  engine.invoke_repeating(node, "Tick", 0.1, 0.1, [&] { ++runs; });
  node.set_active(false);
  advance(0.55);
  EXPECT_EQ(runs, 5);
  node.destroy();
  EXPECT_TRUE(engine.is_invoking(node, "Tick")) << "destruction waits for the end of the frame";
  engine.end_frame();
  advance(1.0);
  EXPECT_EQ(runs, 5);
  EXPECT_FALSE(engine.invoker().is_pending(&node));
}

TEST_F(EngineTest, GameTimeInvokeStopsAtTimeScaleZeroRealTimeInvokeDoesNot) {
  const struct {
    const char* name;
    TimeKind clock;
    int runs_while_stopped;
  } cases[] = {{"game time", TimeKind::Game, 0}, {"real time", TimeKind::Real, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.clock().set_time_scale(1);
    Node& node = load().root().add_child("Owner");
    int runs = 0;
    engine.invoke(
        node, "Step", 0.5, [&] { ++runs; }, c.clock);
    engine.clock().set_time_scale(0);
    advance(1.0);
    EXPECT_EQ(runs, c.runs_while_stopped);
    engine.clock().set_time_scale(1);
    advance(0.6);
    EXPECT_EQ(runs, 1);
  }
}

TEST_F(EngineTest, StepsDueInOneFrameRunEarliestFirstAndMayScheduleMore) {
  Node& node = load().root().add_child("Owner");
  std::vector<std::string> order;
  engine.invoke(node, "late", 0.2, [&] { order.push_back("late"); });
  engine.invoke(node, "early", 0.1, [&] {
    order.push_back("early");
    // Scheduled from inside a step: runs at a later pass, not in this one.
    engine.invoke(node, "chained", 0, [&] { order.push_back("chained"); });
  });
  engine.step(0.25);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
  engine.step(kFrame_s);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "chained"}));
}

}  // namespace
}  // namespace qv::test
