// Pausing one scene: its routines, scheduled steps, tweens, per-frame updates
// and trigger reports stand still, of game and real time alike, and carry on
// from where they stood; other scenes go on, and a paused scene unloads cleanly.
#include "engine/component.h"
#include "engine/triggers.h"
#include "engine/tween.h"
#include "engine_fixture.h"

namespace qv::test {
namespace {

// The log is held by pointer and must outlive the routine, while `what` is taken by value so that
// it lives in the coroutine frame across the wait. The "began" entry tells a body that has been
// entered from one still held back by a pause.
Routine waits_then_logs(std::vector<std::string>* log, TimeKind clock, std::string what) {
  log->push_back("began " + what);
  co_await wait(clock, 1.0);
  log->push_back(what);
}

// The loop has no exit, so `gone` can turn true only when the frame itself is destroyed. The flag
// is a local of the body: a routine whose body was not entered has no flag to report with.
Routine ticks_for_ever(bool* gone, int* ticks) {
  DestructionFlag local(gone);
  for (;;) {
    co_await wait(TimeKind::Real, 0.1);
    ++*ticks;
  }
}

/// Counts its frames, as a turn timer counting down in update would.
struct FrameCounter : Component {
  int* frames;
  explicit FrameCounter(int* to, bool while_paused = false) : frames(to) { set_updates_while_paused(while_paused); }
  void update() override { ++*frames; }
};

// Compares whole entries, so "began routine due" does not count as "routine due".
bool logged(const std::vector<std::string>& log, const std::string& what) {
  return std::find(log.begin(), log.end(), what) != log.end();
}

class ScenePauseTest : public EngineTest {
 protected:
  /// Starts one of each timed thing on `n`, all due 1 s from now: a routine
  /// wait, a scheduled step and a linear tween of x from 0 to 100.
  void start_timed(Node& n, TimeKind clock, const std::string& suffix) {
    // All three get the same clock and the same 1 s, so one advance tests them together. The tween
    // asks for Linear because the default curve would not put x at 50 half-way.
    engine.start_routine(n, waits_then_logs(&log, clock, "routine " + suffix));
    engine.invoke(
        n, "Step", 1.0, [this, suffix] { log.push_back("invoke " + suffix); }, clock);
    engine.tweens().to(n, TweenProperty::LocalX, 100, 1.0).ease(Ease::Linear).real_time(clock == TimeKind::Real);
  }
};

TEST_F(ScenePauseTest, PausedSceneKeepsTheTimeLeftToItsRoutinesStepsAndTweensOfEitherClock) {
  for (TimeKind clock : {TimeKind::Game, TimeKind::Real}) {
    SCOPED_TRACE(clock == TimeKind::Game ? "game time" : "real time");
    log.clear();
    Scene& s = load();
    Node& n = s.root().add_child("Board");
    start_timed(n, clock, "due");
    advance(0.5);
    const float x_at_pause = n.local_position().x;
    EXPECT_NEAR(x_at_pause, 50, 2);
    // The real time the scene has run, which its real-time pictures (the rolling die) follow.
    auto running_s = [&] { return s.running_real_s(engine.clock().now_s(TimeKind::Real)); };
    const double ran_at_pause_s = running_s();

    engine.pause_scene(s);
    EXPECT_TRUE(s.paused());
    advance(5.0);
    EXPECT_FALSE(logged(log, "routine due"));
    EXPECT_FALSE(logged(log, "invoke due"));
    EXPECT_FLOAT_EQ(n.local_position().x, x_at_pause);
    EXPECT_TRUE(engine.is_invoking(n, "Step"));
    EXPECT_EQ(running_s(), ran_at_pause_s);

    engine.resume_scene(s);
    EXPECT_FALSE(s.paused());
    advance(0.4);
    EXPECT_FALSE(logged(log, "routine due"));
    EXPECT_FALSE(logged(log, "invoke due"));
    EXPECT_NEAR(n.local_position().x, 90, 2);
    EXPECT_NEAR(running_s(), ran_at_pause_s + 0.4, 1e-9);
    advance(0.2);
    EXPECT_TRUE(logged(log, "routine due"));
    EXPECT_TRUE(logged(log, "invoke due"));
    EXPECT_FLOAT_EQ(n.local_position().x, 100);
  }
}

TEST_F(ScenePauseTest, WhatStartsWhilePausedWaitsForTheResume) {
  Scene& s = load();
  Node& n = s.root().add_child("Board");
  engine.pause_scene(s);
  // Started after the pause, so there is no elapsed part to keep. The 3 s that follow would finish
  // all of it if the pause held back just what was already running.
  start_timed(n, TimeKind::Game, "new");
  int updates = 0;
  n.add_component<FrameCounter>(&updates);
  advance(3.0);
  // Not even the routine's first steps ran, nor the new component's updates.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(updates, 0);
  EXPECT_FLOAT_EQ(n.local_position().x, 0);

  engine.resume_scene(s);
  // One frame gives one update and the routine's first entry: the 3 s spent paused are not caught
  // up.
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"began routine new"}));
  EXPECT_EQ(updates, 1);
  // Together with the frame above this makes about 1.07 s since the resume, just past the full 1
  // s, which therefore counts from the resume.
  advance(1.05);
  EXPECT_TRUE(logged(log, "routine new"));
  EXPECT_TRUE(logged(log, "invoke new"));
  EXPECT_FLOAT_EQ(n.local_position().x, 100);
}

TEST_F(ScenePauseTest, OtherScenesGoOnAndAComponentThatAsksIsUpdatedWhilePaused) {
  Scene& s = load();
  Node& board = s.root().add_child("Board");
  int held_updates = 0, panel_updates = 0, kept_updates = 0;
  board.add_component<FrameCounter>(&held_updates);
  s.root().add_child("PausePanel").add_component<FrameCounter>(&panel_updates, true);
  Node& keeper = engine.scenes().persistent().root().add_child("Keeper");
  keeper.add_component<FrameCounter>(&kept_updates);
  frames(1);
  // Clears what the frame before the pause counted, so the totals below are of paused frames
  // alone.
  held_updates = panel_updates = kept_updates = 0;

  engine.pause_scene(s);
  // The keeper is in the persistent scene, which pausing `s` leaves running. The 70 frames are
  // about 1.17 s, enough for its 1 s items to finish.
  start_timed(keeper, TimeKind::Game, "kept");
  frames(70);
  EXPECT_EQ(held_updates, 0);
  EXPECT_EQ(panel_updates, 70);
  EXPECT_EQ(kept_updates, 70);
  EXPECT_TRUE(logged(log, "routine kept"));
  EXPECT_TRUE(logged(log, "invoke kept"));
  EXPECT_FLOAT_EQ(keeper.local_position().x, 100);

  // A node made long-lived leaves the paused scene and goes on with its routines.
  log.clear();
  // The board still belongs to the paused scene here, so the routine is accepted but its body is
  // not entered, as the empty log shows.
  engine.start_routine(board, waits_then_logs(&log, TimeKind::Game, "moved"));
  EXPECT_TRUE(log.empty());
  engine.dont_destroy_on_load(board);
  advance(1.1);
  EXPECT_EQ(log, (std::vector<std::string>{"began moved", "moved"}));
}

TEST_F(ScenePauseTest, PausedSceneUnloadsWithItsRoutinesAndTheNextSceneRuns) {
  Scene& s = load();
  Node& n = s.root().add_child("Board");
  bool gone = false;
  int ticks = 0;
  // Must come before the pause: the flag exists once the body has been entered, and `gone` could
  // not turn true below otherwise.
  engine.start_routine(n, ticks_for_ever(&gone, &ticks));
  engine.invoke(n, "Step", 0.5, [this] { log.push_back("stale step"); });
  engine.tweens().to(n, TweenProperty::LocalX, 100, 1.0);
  engine.pause_scene(s);
  // Ten frames are about 0.17 s, longer than the routine's 0.1 s wait, so a tick count of 0 shows
  // that the wait was held.
  frames(10);

  engine.scenes().register_scene(2, "Next", [&](Scene& next) {
    Node& m = next.root().add_child("Menu");
    engine.start_routine(m, waits_then_logs(&log, TimeKind::Game, "next"));
  });
  engine.scenes().load(2);
  frames(1);
  EXPECT_TRUE(gone);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(engine.tweens().active_count(), 0u);
  ASSERT_NE(engine.scenes().active(), nullptr);
  // The pause belongs to the scene that was unloaded and is not handed on to the next one.
  EXPECT_FALSE(engine.scenes().active()->paused());
  advance(1.1);
  // The exact comparison also shows that "stale step", due after 0.5 s, did not outlive its scene.
  EXPECT_EQ(log, (std::vector<std::string>{"began next", "next"}));
}

TEST_F(ScenePauseTest, PausedSceneReportsNoContactsAndKeepsThemForTheResume) {
  Scene& s = load();
  Node& square = s.root().add_child("Square");
  TriggerArea& area = square.add_trigger({50, 50}, false);
  area.on_enter = [this](Node&) { log.push_back("enter"); };
  area.on_stay = [this](Node&) { log.push_back("stay"); };
  area.on_exit = [this](Node&) { log.push_back("exit"); };
  Node& token = s.root().add_child("Token");
  token.add_trigger({10, 10}, true);
  // A frame as long as one trigger step gives one round of reports. Both nodes are left at their
  // parent's origin, so they overlap from the start.
  frames(1, TriggerWorld::kStep_s);
  EXPECT_EQ(log, (std::vector<std::string>{"enter"}));

  log.clear();
  engine.pause_scene(s);
  // The exit handler logs too, so an empty log means that the pause did not end the contact
  // either.
  frames(5, TriggerWorld::kStep_s);
  EXPECT_TRUE(log.empty());
  engine.resume_scene(s);
  frames(1, TriggerWorld::kStep_s);
  EXPECT_EQ(log, (std::vector<std::string>{"stay"}));  // the same contact, not a new enter
}

}  // namespace
}  // namespace qv::test
