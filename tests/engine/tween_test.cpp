// Tweens: the easing curves against their closed forms, delay, the three loop
// kinds, sequences, ids, the completion callback, the clock and relative ends.
// Frames are 1/60 s, so 15 frames are a quarter of a one-second tween.
#include <cmath>
#include <numbers>

#include "engine/ease.h"
#include "engine/tween.h"
#include "engine_fixture.h"

namespace qv::test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;

// These curves are written out separately from the engine's own, so a mistake there is not
// repeated in the expected values. Each maps a time from 0 to 1 to a share of the way.
double linear(double t) { return t; }
// At t = 0.25 this gives about 0.146, so a tween to 100 stands at 14.6 where a linear one stands
// at 25.
double in_out_sine(double t) { return -(std::cos(kPi * t) - 1) / 2; }
// Peaks near t = 0.58 at about 1.1 and then comes back to 1, which is the overshoot measured
// further down.
double out_back(double t) { return 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2); }
// At t = 0.25 this gives 1 - 0.75 * 0.75 = 0.4375, well apart from the other curves, so a wrong
// default would show at the first quarter.
double out_quad(double t) { return 1 - (1 - t) * (1 - t); }

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Listed by hand: a new curve is covered once it is added here.
  const Ease all[] = {Ease::OutQuad, Ease::Linear,    Ease::InOutSine, Ease::OutBack,
                      Ease::InQuad,  Ease::InOutQuad, Ease::OutSine,   Ease::InSine};
  for (Ease e : all) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(apply_ease(e, 0), 0, 1e-6);
    EXPECT_NEAR(apply_ease(e, 1), 1, 1e-6);
  }
}

TEST_F(EngineTest, TweenFollowsItsEasingCurveAndDefaultsToOutQuad) {
  const struct {
    const char* name;
    // False leaves the tween without a call to ease(), so that the default is tested; the `ease`
    // entry of that row is then not used.
    bool set;
    Ease ease;
    double (*curve)(double);
  } cases[] = {
      {"Linear", true, Ease::Linear, linear},
      {"InOutSine", true, Ease::InOutSine, in_out_sine},
      {"OutBack", true, Ease::OutBack, out_back},
      {"default", false, Ease::OutQuad, out_quad},
  };
  Scene& s = load();
  std::vector<Node*> nodes;
  for (const auto& c : cases) {
    Node& n = s.root().add_child(c.name);
    TweenHandle h = engine.tweens().to(n, TweenProperty::LocalX, 100, 1.0);
    if (c.set) h.ease(c.ease);
    nodes.push_back(&n);
  }
  // Sampled at each quarter, because checking the end alone could not tell the curves apart: they
  // all reach 100.
  for (int quarter = 1; quarter <= 4; ++quarter) {
    frames(15);
    const double t = quarter / 4.0;
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_NEAR(nodes[i]->local_position().x, 100 * cases[i].curve(t), 0.01) << cases[i].name << " at t=" << t;
  }
}

TEST_F(EngineTest, OutBackOvershootsTheEndBeforeSettling) {
  Node& n = load().root().add_child("N");
  engine.tweens().to(n, TweenProperty::Scale, 1, 1.0).ease(Ease::OutBack);
  // Set after the tween is made but before the first frame. The start value is read when the tween
  // begins playing, so it runs from 0 to 1 and not from 1 to 1.
  n.set_scale(0);
  float peak = 0;
  // Sampled after every frame, since the overshoot lies between start and end and the last value
  // does not show it.
  for (int i = 0; i < 60; ++i) {
    frames(1);
    peak = std::max(peak, n.scale().x);
  }
  EXPECT_NEAR(peak, 1.1, 0.01) << "about 10 % overshoot";
  EXPECT_FLOAT_EQ(n.scale().x, 1);
}

TEST_F(EngineTest, DelayHoldsTheTweenAndItsStartValueIsTakenWhenItBeginsPlaying) {
  Node& n = load().root().add_child("N");
  engine.tweens().to(n, TweenProperty::LocalX, 100, 1.0).ease(Ease::Linear).delay(0.5);
  advance(0.25);
  EXPECT_FLOAT_EQ(n.local_position().x, 0);
  n.set_local_x(60);  // moved during the delay: the tween starts from here
  // This completes the 0.5 s delay, and the next advance is half the tween: from 60 towards 100,
  // half-way is 80. A start value taken at creation would give 50.
  advance(0.25);
  advance(0.5);
  EXPECT_NEAR(n.local_position().x, 80, 0.01);
  advance(0.5);
  EXPECT_NEAR(n.local_position().x, 100, 0.01);
}

TEST_F(EngineTest, LoopKindsRestartYoyoAndIncremental) {
  const struct {
    const char* name;
    LoopType type;
    double at_1_5_s;  // value half-way through the second loop
    double at_end;    // after both loops
  } cases[] = {
      {"Restart", LoopType::Restart, 50, 100},
      {"Yoyo", LoopType::Yoyo, 50, 0},
      {"Incremental", LoopType::Incremental, 150, 200},
  };
  Scene& s = load();
  std::vector<Node*> nodes;
  // Sized before the callbacks are made: they refer to the vector and copy the index, so each
  // tween counts in its own slot.
  std::vector<int> completions(std::size(cases), 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Node& n = s.root().add_child(cases[i].name);
    engine.tweens()
        .to(n, TweenProperty::LocalX, 100, 1.0)
        .ease(Ease::Linear)
        .loops(2, cases[i].type)
        .on_complete([&completions, i] { ++completions[i]; });
    nodes.push_back(&n);
  }
  advance(1.25);
  // Needed as well as the values at 1.5 s, where Restart and Yoyo both stand at 50. A quarter into
  // the second loop they differ: 25 going up and 75 coming back.
  const double at_1_25[] = {25, 75, 125};
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NEAR(nodes[i]->local_position().x, at_1_25[i], 0.01) << cases[i].name;
  advance(0.25);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NEAR(nodes[i]->local_position().x, cases[i].at_1_5_s, 0.01) << cases[i].name;
  // 2.5 s in all, past the 2 s of both loops. The callback counts once for the whole tween, not
  // once a loop.
  advance(1.0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_NEAR(nodes[i]->local_position().x, cases[i].at_end, 0.01) << cases[i].name;
    EXPECT_EQ(completions[i], 1) << cases[i].name;
  }
  EXPECT_EQ(engine.tweens().active_count(), 0u);
}

TEST_F(EngineTest, EndlessIncrementalSpinnerKeepsTurning) {
  Node& spinner = load().root().add_child("Spinner");
  engine.tweens().to(spinner, TweenProperty::Rotation, -360, 1.0).ease(Ease::Linear).loops(-1, LoopType::Incremental);
  advance(1.5);
  // One and a half turns of -360. The angle is not wrapped into a single circle, so it can be
  // compared with the total turned.
  EXPECT_NEAR(spinner.rotation(), -540, 0.05);
  advance(0.5);
  EXPECT_NEAR(spinner.rotation(), -720, 0.05);
  // 12 s in all, or 12 * -360 = -4320. A frame turns 6 degrees, so the margin of 0.5 would still
  // show a lost frame.
  advance(10.0);
  EXPECT_NEAR(spinner.rotation(), -4320, 0.5);
  EXPECT_EQ(engine.tweens().active_count(), 1u);
}

TEST_F(EngineTest, SequenceAppendsJoinsWaitsAndCallsBackInTimelineOrder) {
  Scene& s = load();
  Node& n = s.root().add_child("N");
  int called = 0;
  double called_at = -1;
  TweenHandle seq = engine.tweens().sequence(n);
  // ease() applies to the step added last, so it is repeated after each one. The timeline is x
  // from 0 to 1 s with y joined from 0 to 0.5 s, a gap to 1.5 s, the callback there, and the scale
  // from 1.5 to 2 s.
  seq.append(n, TweenProperty::LocalX, 100, 1.0)
      .ease(Ease::Linear)
      .join(n, TweenProperty::LocalY, 50, 0.5)
      .ease(Ease::Linear)
      .append_interval(0.5)
      .append_callback([&] {
        ++called;
        called_at = engine.clock().now_s();
      })
      .append(n, TweenProperty::Scale, 2, 0.5)
      .ease(Ease::Linear);
  // 1.0 + 0.5 + 0.5: the joined step runs beside the first and adds no length.
  EXPECT_DOUBLE_EQ(seq.loop_duration_s(), 2.0);

  advance(0.25);
  EXPECT_NEAR(n.local_position().x, 25, 0.01);
  EXPECT_NEAR(n.local_position().y, 25, 0.01) << "the joined step starts with the previous one";
  advance(0.5);
  // At 0.75 s x is still moving, while y finished at 0.5 s and holds its end value.
  EXPECT_NEAR(n.local_position().x, 75, 0.01);
  EXPECT_NEAR(n.local_position().y, 50, 0.01);
  advance(0.5);  // 1.25 s: inside the interval
  EXPECT_NEAR(n.local_position().x, 100, 0.01);
  EXPECT_FLOAT_EQ(n.scale().x, 1);
  EXPECT_EQ(called, 0);
  advance(0.5);  // 1.75 s
  EXPECT_EQ(called, 1);
  // The callback runs in the frame that reaches its time, so it may come up to one frame late.
  EXPECT_NEAR(called_at, 1.5, kFrame_s + 1e-9);
  // 0.25 s into a 0.5 s step from 1 to 2.
  EXPECT_NEAR(n.scale().x, 1.5, 0.01);
  advance(1.0);
  EXPECT_EQ(called, 1);
  EXPECT_FLOAT_EQ(n.scale().x, 2);
  EXPECT_FALSE(seq.is_active());
}

TEST_F(EngineTest, SequenceLoopedWithRestartGoesBackToItsStartValuesEachLoop) {
  Node& n = load().root().add_child("N");
  n.set_local_position({10, 20});
  int callbacks = 0;
  int completions = 0;
  engine.tweens()
      .sequence(n)
      .append(n, TweenProperty::LocalX, 110, 1.0)
      .ease(Ease::Linear)
      .append(n, TweenProperty::LocalY, 120, 1.0)
      .ease(Ease::Linear)
      .append_callback([&] { ++callbacks; })
      .loops(3, LoopType::Restart)
      .on_complete([&] { ++completions; });
  // A loop lasts 2 s: x runs from 10 to 110 in the first second and y from 20 to 120 in the
  // second. The samples are at 0.5 s and 1.5 s, half-way through each step.
  for (int loop = 0; loop < 3; ++loop) {
    SCOPED_TRACE(loop);
    advance(0.5);
    EXPECT_NEAR(n.local_position().x, 60, 0.01);
    // The previous loop left y at 120, and its own step does not play until 1 s into this loop.
    // The restart must therefore put back every property at once, not each one as its step begins.
    EXPECT_NEAR(n.local_position().y, 20, 0.01) << "the later step's property must be back at its start";
    advance(1.0);
    EXPECT_NEAR(n.local_position().x, 110, 0.01);
    EXPECT_NEAR(n.local_position().y, 70, 0.01);
    advance(0.5);
  }
  advance(0.1);  // past the last frame boundary, whatever the rounding of 360 frames
  // The callback sits at the very end of the timeline and must run once a loop, the last loop
  // included, while on_complete runs once in all.
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(n.local_position().x, 110, 0.01);
  EXPECT_NEAR(n.local_position().y, 120, 0.01);
}

TEST_F(EngineTest, IdsPauseRestartAndKillOnlyTheirTweens) {
  Scene& s = load();
  Node& a = s.root().add_child("A");
  Node& b = s.root().add_child("B");
  int a_done = 0, b_done = 0;
  engine.tweens().to(a, TweenProperty::LocalX, 100, 1.0).ease(Ease::Linear).id("pulse").on_complete([&] { ++a_done; });
  engine.tweens().to(b, TweenProperty::LocalX, 100, 1.0).ease(Ease::Linear).id("other").on_complete([&] { ++b_done; });
  advance(0.25);
  // The paused tween keeps its 0.25 s: it stays at 25 while the other goes on to 75, and reaches
  // 50 a quarter second after play_id.
  engine.tweens().pause_id("pulse");
  advance(0.5);
  EXPECT_NEAR(a.local_position().x, 25, 0.01);
  EXPECT_NEAR(b.local_position().x, 75, 0.01);
  engine.tweens().play_id("pulse");
  advance(0.25);
  EXPECT_NEAR(a.local_position().x, 50, 0.01);
  engine.tweens().restart_id("pulse");
  // Checked with no frame in between: the restart writes the start value itself and does not wait
  // for the next update.
  EXPECT_FLOAT_EQ(a.local_position().x, 0);
  advance(0.5);
  EXPECT_NEAR(a.local_position().x, 50, 0.01);
  engine.tweens().kill_id("pulse");
  advance(1.0);
  // A kill leaves the property where it stood, neither finishing the tween nor putting the start
  // back.
  EXPECT_NEAR(a.local_position().x, 50, 0.01);
  EXPECT_EQ(a_done, 0) << "a killed tween does not call back";
  EXPECT_EQ(b_done, 1);
}

TEST_F(EngineTest, RestartOfAnIncrementalTweenGoesBackToItsVeryFirstStart) {
  Node& n = load().root().add_child("N");
  engine.tweens()
      .to(n, TweenProperty::Rotation, 90, 1.0)
      .ease(Ease::Linear)
      .loops(-1, LoopType::Incremental)
      .id("spin");
  advance(2.5);
  // Two whole loops of 90 and half of the third. The current loop began at 180, so a restart that
  // went back just to the loop's start would give 180 and not 0.
  EXPECT_NEAR(n.rotation(), 225, 0.05);
  engine.tweens().restart_id("spin");
  EXPECT_FLOAT_EQ(n.rotation(), 0);
  advance(0.5);
  EXPECT_NEAR(n.rotation(), 45, 0.05);
}

TEST_F(EngineTest, CompletionCallbackRunsOnceAndNotWhenKilledOrTheTargetIsDestroyed) {
  const struct {
    const char* name;
    // Cases 2 and 3 must end the tween through its target, since nothing touches the handle.
    int action;  // 0: let it finish, 1: kill the handle, 2: destroy the target, 3: destroy the target's parent
    int expected;
  } cases[] = {{"finishes", 0, 1}, {"killed", 1, 0}, {"target destroyed", 2, 0}, {"parent destroyed", 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = load();
    Node& parent = s.root().add_child("Parent");
    Node& n = parent.add_child("N");
    int done = 0;
    TweenHandle h = engine.tweens().to(n, TweenProperty::Opacity, 0, 1.0).on_complete([&] { ++done; });
    n.add_image("Icons/Coin");
    advance(0.5);
    // Half-way through the 1 s tween, so each case stops one that is running and has not yet
    // called back.
    if (c.action == 1) h.kill();
    if (c.action == 2) n.destroy();
    if (c.action == 3) parent.destroy();
    // Applies the queued destructions of the last two cases before time moves on.
    engine.end_frame();
    advance(2.0);
    EXPECT_EQ(done, c.expected);
    // The handle may be asked after its tween has finished, been killed or lost its target; in
    // each case it answers that it is inactive.
    EXPECT_FALSE(h.is_active());
    EXPECT_EQ(engine.tweens().active_count(), 0u);
  }
}

TEST_F(EngineTest, RealTimeTweenRunsAtTimeScaleZeroWhileGameTimeTweenStops) {
  Scene& s = load();
  Node& game = s.root().add_child("Game");
  Node& real = s.root().add_child("Real");
  engine.tweens().to(game, TweenProperty::LocalX, 100, 1.0).ease(Ease::Linear);
  engine.tweens().to(real, TweenProperty::LocalX, 100, 1.0).ease(Ease::Linear).real_time();
  engine.clock().set_time_scale(0);
  advance(0.5);
  EXPECT_FLOAT_EQ(game.local_position().x, 0);
  EXPECT_NEAR(real.local_position().x, 50, 0.01);
  // The change takes effect half-way through the test: the next 0.5 s is 0.25 s of game time,
  // which brings the first tween to 25, while the other uses its full remaining half second.
  engine.clock().set_time_scale(0.5f);
  advance(0.5);
  EXPECT_NEAR(game.local_position().x, 25, 0.01);
  EXPECT_NEAR(real.local_position().x, 100, 0.01);
}

TEST_F(EngineTest, RelativeStepEndsAtAnOffsetFromWhereItStarted) {
  Node& n = load().root().add_child("N");
  n.set_local_position({20, -30});
  // relative() applies to the step added last. x goes 20 + 50 = 70 and then 70 + 5 = 75, so the
  // third step counts from where the first ended and not from the sequence's start; y goes from
  // -30 to -40.
  engine.tweens()
      .sequence(n)
      .append(n, TweenProperty::LocalX, 50, 0.5)
      .relative()
      .append(n, TweenProperty::LocalY, -10, 0.5)
      .relative()
      .append(n, TweenProperty::LocalX, 5, 0.5)
      .relative();
  advance(2.0);
  EXPECT_NEAR(n.local_position().x, 75, 0.01);
  EXPECT_NEAR(n.local_position().y, -40, 0.01);
}

TEST_F(EngineTest, WorldPositionTweenMovesANodeUnderAScaledParentToTheWorldPoint) {
  Node& parent = load().root().add_child("Parent");
  parent.set_local_position({100, 0});
  parent.set_scale(2);
  Node& n = parent.add_child("N");
  engine.tweens().to(n, TweenProperty::PositionX, 300, 0.5);
  advance(1.0);
  EXPECT_NEAR(n.world_position().x, 300, 0.01);
  // The parent stands at 100 with scale 2, so the local value is (300 - 100) / 2 = 100. Writing
  // the world value straight into the local position would put the node at 700.
  EXPECT_NEAR(n.local_position().x, 100, 0.01);
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(EngineTest, CompletionMayChainTheNextTweenAndACallbackMayKillItsOwnSequence) {
  Scene& s = load();
  Node& chained = s.root().add_child("Chained");
  // The callback adds a tween while the engine is working through its tweens, so adding one must
  // not disturb the round in progress.
  engine.tweens().to(chained, TweenProperty::LocalX, 100, 0.5).ease(Ease::Linear).on_complete([&] {
    engine.tweens().to(chained, TweenProperty::LocalX, 200, 0.5).ease(Ease::Linear);
  });
  Node& stopped = s.root().add_child("Stopped");
  int completed = 0;
  TweenHandle seq = engine.tweens().sequence(stopped);
  // The callback refers to the variable `seq`, which must live until it runs. Killing the sequence
  // from inside, at 0.5 s, stops the step to 500 from starting and keeps on_complete from being
  // called.
  seq.append(stopped, TweenProperty::LocalY, 100, 0.5)
      .ease(Ease::Linear)
      .append_callback([&] { seq.kill(); })
      .append(stopped, TweenProperty::LocalY, 500, 0.5)
      .on_complete([&] { ++completed; });
  advance(0.75);
  // Within a frame (200 units a second): the chained tween starts in the frame after the first ends.
  EXPECT_NEAR(chained.local_position().x, 150, 200 * kFrame_s + 0.01) << "it continues from where the first ended";
  advance(1.0);
  EXPECT_NEAR(chained.local_position().x, 200, 0.01);
  // y stays at the end of the first step; anything above 100 would mean that the killed sequence
  // went on.
  EXPECT_NEAR(stopped.local_position().y, 100, 0.01);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(engine.tweens().active_count(), 0u);
}

TEST_F(EngineTest, HandleOfAFinishedTweenStaysHarmlessWhenItsSlotIsReused) {
  Scene& s = load();
  Node& a = s.root().add_child("A");
  Node& b = s.root().add_child("B");
  // Ends after 0.1 s, so the advance below leaves this handle pointing at a finished tween whose
  // slot the next one may take.
  TweenHandle old = engine.tweens().to(a, TweenProperty::LocalX, 10, 0.1);
  advance(0.5);
  EXPECT_FALSE(old.is_active());
  TweenHandle fresh = engine.tweens().to(b, TweenProperty::LocalX, 100, 1.0).ease(Ease::Linear);
  // The old handle must know its own tween from a later one in the same place; going by the slot
  // alone, these two calls would stop `fresh`.
  old.kill();
  old.pause();
  advance(0.5);
  EXPECT_TRUE(fresh.is_playing());
  EXPECT_NEAR(b.local_position().x, 50, 0.01);
}

}  // namespace
}  // namespace qv::test
