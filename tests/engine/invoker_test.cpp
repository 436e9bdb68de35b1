// Steps scheduled by owner and name: when they run, which clock they count in,
// what cancels them and what does not (an inactive owner does not).
#include "engine/invoker.h"
#include "engine_fixture.h"

namespace qv::test {
namespace {

// The two waits bracket the delay: 0.25 s is short of 0.3, and 0.25 + 0.1 = 0.35 is past it. The
// long wait at the end shows that a step that has run is dropped and does not come round again.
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
  // Due times fall at 0.5, 1.5 and 2.5; the next, 3.5, is beyond the 3.0 s waited. The size is
  // asserted because the loop below indexes the vector.
  ASSERT_EQ(at.size(), 3u);
  const double expected[] = {0.5, 1.5, 2.5};
  // A step runs in the first frame that reaches its due time, so it may be up to one frame late;
  // 1e-9 covers rounding.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(at[i], expected[i], kFrame_s + 1e-9);
  EXPECT_TRUE(engine.is_invoking(node, "CheckAI"));
  engine.cancel_invoke(node, "CheckAI");
  EXPECT_FALSE(engine.is_invoking(node, "CheckAI"));
  advance(3.0);
  EXPECT_EQ(at.size(), 3u);
}

// A step is found by its owner together with its whole name: "Win" begins "WinParticleOff", and B
// has a "Win" too, yet neither may go with A's.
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
  // Five runs fall due, at 0.1 to 0.5; stopping at 0.55 keeps half a period from the sixth, so
  // frame rounding cannot change the count.
  advance(0.55);
  EXPECT_EQ(runs, 5);
  node.destroy();
  EXPECT_TRUE(engine.is_invoking(node, "Tick")) << "destruction waits for the end of the frame";
  // The end of the frame carries out the destruction, and the owner's pending steps go with it.
  engine.end_frame();
  advance(1.0);
  EXPECT_EQ(runs, 5);
  EXPECT_FALSE(engine.invoker().is_pending(&node));
}

TEST_F(EngineTest, GameTimeInvokeStopsAtTimeScaleZeroRealTimeInvokeDoesNot) {
  const struct {
    const char* name;
    TimeKind clock;
    // Runs expected during the 1.0 s in which the time scale is 0.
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
    // 0.6 s covers the whole 0.5 s delay, which game time has not begun to count down. The
    // real-time step ran during the stop and must not run again, so both cases end at one run.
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
  // One long frame makes both steps due in the same pass. "late" was scheduled first, so the due
  // time decides the order here, not the order of scheduling.
  engine.step(0.25);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
  engine.step(kFrame_s);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "chained"}));
}

// Drives an Invoker with its own Clock and no engine. Owners and groups are plain addresses, so
// local ints serve for them. Each frame must move the clock first and then call run_due.
TEST(InvokerOrder, EqualDueTimesRunInTheOrderScheduledThroughCancelsPausesAndRepeats) {
  Clock clock;
  Invoker invoker(clock);
  std::vector<std::string> ran;
  int owner = 0, group = 0, held_group = 0;
  // The name is captured by value because the returned step outlives this call's parameter.
  auto step = [&](std::string name) { return [&ran, name] { ran.push_back(name); }; };
  // Both clocks run alike here: equal due times across them keep the order scheduled too.
  invoker.invoke_repeating(&owner, &group, "tick", 0.5, 0.5, step("tick"));
  invoker.invoke(&owner, &group, "a", 0.5, step("a"), TimeKind::Real);
  invoker.invoke(&owner, &held_group, "held", 0.5, step("held"));
  invoker.invoke(&owner, &group, "b", 0.5, [&] {
    ran.push_back("b");
    invoker.cancel(&owner, "c");  // later in the same pass: never runs
  });
  invoker.invoke(&owner, &group, "c", 0.5, step("c"));
  invoker.invoke(&owner, &group, "d", 0.5, step("d"));
  invoker.invoke(&owner, &group, "soon", 0.25, step("soon"));
  invoker.pause_group(&held_group);

  // Delays and frames are multiples of 0.25, which doubles hold exactly, so equal due times really
  // compare equal.
  clock.begin_frame(0.25);
  invoker.run_due();
  EXPECT_EQ(ran, (std::vector<std::string>{"soon"}));
  clock.begin_frame(0.25);
  invoker.run_due();
  EXPECT_EQ(ran, (std::vector<std::string>{"soon", "tick", "a", "b", "d"}));
  // One slot for each clock, game time first. A slot whose clock has nothing to run keeps the
  // value passed in, so the caller must fill both beforehand. The tick that ran at 0.5 is due
  // again at 0.5 + 0.5 = 1.0.
  double due[2] = {1e9, 1e9};
  invoker.earliest_due(due);
  EXPECT_EQ(due[0], 1.0) << "the next tick; the held step does not count";
  EXPECT_EQ(due[1], 1e9);

  // Let go, the held step still has its 0.5 s to go: it falls with the next
  // tick, after it (scheduled later), and before a step scheduled now for then.
  invoker.resume_group(&held_group);
  invoker.invoke(&owner, &group, "e", 0.5, step("e"));
  ran.clear();
  // The clock is now at 0.75, and the three steps left are due at 1.0.
  clock.begin_frame(0.25);
  invoker.run_due();
  EXPECT_TRUE(ran.empty());
  clock.begin_frame(0.25);
  invoker.run_due();
  EXPECT_EQ(ran, (std::vector<std::string>{"tick", "held", "e"}));
  // "held" and "e" ran once and are gone; the repeating tick stays pending until it is cancelled.
  invoker.cancel(&owner, "tick");
  double none[2] = {1e9, 1e9};
  invoker.earliest_due(none);
  EXPECT_EQ(none[0], 1e9) << "nothing left to run";
  EXPECT_FALSE(invoker.is_pending(&owner));
}

}  // namespace
}  // namespace qv::test
