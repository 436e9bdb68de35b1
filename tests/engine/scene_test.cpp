// Scenes: a load takes effect at the end of the frame, takes the old scene's
// routines, steps and tweens with it, spares what was made long-lived, and
// destruction waits for the end of the frame.
#include "engine/component.h"
#include "engine/invoker.h"
#include "engine/scene_manager.h"
#include "engine/tween.h"
#include "engine_fixture.h"
#include "test_main/caught_asserts.h"

namespace qv::test {
namespace {

// Ends only when its frame is destroyed, so the flag tells a stopped routine from one that is
// merely waiting.
Routine tick(bool* gone, int* ticks) {
  DestructionFlag local(gone);
  for (;;) {
    co_await wait(TimeKind::Game, 0.1);
    ++*ticks;
  }
}

/// Asks for another scene from its update, as a "Play" button would.
struct LoadsInUpdate : Component {
  // Zero means there is nothing left to ask for; update clears it after the call, so the load is
  // requested once.
  int target = 0;
  explicit LoadsInUpdate(int to) : target(to) {}
  void update() override {
    if (target) engine().scenes().load(target);
    target = 0;
  }
};

struct LogsDestroy : Component {
  std::vector<std::string>* log;
  explicit LogsDestroy(std::vector<std::string>* to) : log(to) {}
  // The name is read from the node inside the hook, so the hook must run while the node is still
  // whole.
  void on_destroy() override { log->push_back("destroyed " + node().name()); }
};

// The load is asked for from a component of the scene that is to go. Unloading at once would
// destroy that component while its own update is running.
TEST_F(EngineTest, SceneLoadTakesEffectAtTheEndOfTheFrameAfterTheOldSceneIsGone) {
  engine.scenes().register_scene(2, "Menu", [&](Scene& s) {
    log.push_back("build Menu");
    s.root().add_child("MenuPanel");
  });
  load([&](Scene& s) {
    Node& n = s.root().add_child("Splash");
    n.add_component<LoadsInUpdate>(2);
    n.add_component<LogsDestroy>(&log);
  });
  // Only the update half of the frame: the request is noted, but scene 1 is still active and its
  // nodes can be found.
  engine.update(kFrame_s);
  EXPECT_TRUE(engine.scenes().load_pending());
  EXPECT_EQ(engine.scenes().active_number(), 1);
  EXPECT_NE(engine.find_active("Splash"), nullptr);
  engine.end_frame();
  EXPECT_EQ(engine.scenes().active_number(), 2);
  EXPECT_EQ(engine.find_active("Splash"), nullptr);
  EXPECT_NE(engine.find_active("MenuPanel"), nullptr);
  // The order matters as much as the content: the old scene's destroy hooks have finished before
  // the builder of the new scene runs.
  EXPECT_EQ(log, (std::vector<std::string>{"destroyed Splash", "build Menu"}));
}

TEST_F(EngineTest, LoadOfAnUnknownSceneIsRefusedAndLoadByNameWorks) {
  load();
  engine.scenes().register_scene(4, "TicTacToe", [](Scene& s) { s.root().add_child("Board"); });
  // A refusal must leave nothing pending, or the next end of frame would try to unload scene 1 for
  // a scene that does not exist.
  EXPECT_FALSE(engine.scenes().load(99));
  EXPECT_FALSE(engine.scenes().load("NoSuchScene"));
  EXPECT_FALSE(engine.scenes().load_pending());
  frames(1);
  EXPECT_EQ(engine.scenes().active_number(), 1);
  EXPECT_TRUE(engine.scenes().load("TicTacToe"));
  frames(1);
  EXPECT_EQ(engine.scenes().active_number(), 4);
  EXPECT_EQ(engine.scenes().active()->name(), "TicTacToe");
}

TEST_F(EngineTest, ASceneNumberOrNameRegisteredTwiceIsAFailedCheckAndTheFirstStays) {
  SceneManager& scenes = engine.scenes();
  scenes.register_scene(2, "Menu", [](Scene& s) { s.root().add_child("FirstMenu"); });
  {
    // Lives only in this block, so the two expected failures are collected here and a later one is
    // not hidden by it.
    CaughtAsserts caught;
    scenes.register_scene(2, "Other", [](Scene& s) { s.root().add_child("SecondMenu"); });
    // Number 3 is free, but the name is taken, and that refuses the whole registration: the number
    // stays unknown too.
    scenes.register_scene(3, "Menu", [](Scene& s) { s.root().add_child("ThirdScene"); });
    ASSERT_EQ(caught.lines().size(), 2u);
    EXPECT_NE(caught.lines()[0].find("a scene number is registered once"), std::string::npos) << caught.lines()[0];
    EXPECT_NE(caught.lines()[1].find("a scene name is registered once"), std::string::npos) << caught.lines()[1];
  }
  EXPECT_FALSE(scenes.has_scene(3));
  EXPECT_FALSE(scenes.load("Other"));
  // "Menu" must still lead to the first builder, so the refused calls changed neither its number
  // nor its contents.
  ASSERT_TRUE(scenes.load("Menu"));
  frames(1);
  EXPECT_EQ(scenes.active_number(), 2);
  EXPECT_NE(engine.find_active("FirstMenu"), nullptr);

  // A builder put in place on purpose is no misuse.
  CaughtAsserts caught;
  // Number 2 takes both a new builder and a new name. The old name goes with it, which is why
  // loading "Menu" fails at the end.
  scenes.replace_scene(2, "Replay", [](Scene& s) { s.root().add_child("ReplayBoard"); });
  EXPECT_TRUE(caught.lines().empty());
  ASSERT_TRUE(scenes.load("Replay"));
  frames(1);
  EXPECT_NE(engine.find_active("ReplayBoard"), nullptr);
  EXPECT_FALSE(scenes.load("Menu"));
}

// The three frames before the load are too short for the 0.1 s tick, the 0.5 s step and the 1 s
// tween, so any count above zero would come from something that outlived its scene.
TEST_F(EngineTest, UnloadDestroysTheOldScenesRoutinesStepsAndTweens) {
  bool gone = false;
  int ticks = 0, invoked = 0, completed = 0, persistent_invoked = 0;
  Scene& s = load();
  Node& n = s.root().add_child("Dice");
  engine.start_routine(n, tick(&gone, &ticks));
  engine.invoke(n, "AutoPinClicked", 0.5, [&] { ++invoked; });
  engine.tweens().to(n, TweenProperty::Rotation, 90, 1.0).on_complete([&] { ++completed; });
  // A persistent object's tween of a node in the old scene goes with that node.
  Node& keeper = engine.scenes().persistent().root().add_child("Keeper");
  engine.tweens().sequence(keeper).append(n, TweenProperty::LocalX, 50, 1.0).on_complete([&] { ++completed; });
  // The control case: it shows that the scheduler itself still runs after the load and that only
  // the old scene's steps were dropped.
  engine.invoke(keeper, "Later", 0.5, [&] { ++persistent_invoked; });
  frames(3);

  engine.scenes().register_scene(2, "Next", [](Scene&) {});
  engine.scenes().load(2);
  engine.step(kFrame_s);
  EXPECT_TRUE(gone);
  EXPECT_EQ(engine.routines().running_count(), 0u);
  EXPECT_EQ(engine.tweens().active_count(), 0u);
  // Longer than every delay set above, so whatever had survived would have fired by now.
  advance(2.0);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(invoked, 0);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(persistent_invoked, 1) << "long-lived objects' steps survive the load";
}

// Everything is started before the move, so the engine has to carry over work already under way.
// The child has a routine and a tween of its own, which must follow although only the parent is
// named.
TEST_F(EngineTest, DontDestroyOnLoadKeepsTheNodeItsChildrenAndWhatTheyRun) {
  bool gone = false, child_gone = false;
  int ticks = 0, child_ticks = 0, invoked = 0, completed = 0;
  Scene& s = load();
  Node& manager = s.root().add_child("AudioManager");
  Node& child = manager.add_child("Music");
  engine.start_routine(manager, tick(&gone, &ticks));
  engine.start_routine(child, tick(&child_gone, &child_ticks));
  engine.invoke_repeating(manager, "Beat", 0.5, 0.5, [&] { ++invoked; });
  engine.tweens().to(child, TweenProperty::LocalX, 100, 3.0).ease(Ease::Linear).on_complete([&] { ++completed; });
  manager.set_local_position({30, 40});
  engine.dont_destroy_on_load(manager);
  EXPECT_EQ(&manager.scene(), &engine.scenes().persistent());
  EXPECT_EQ(&child.scene(), &engine.scenes().persistent());
  EXPECT_FLOAT_EQ(manager.world_position().x, 30);

  advance(1.0);
  // Two loads in a row: surviving the first must not be a one-time exemption.
  load([](Scene&) {}, 2);
  load([](Scene&) {}, 3);
  const int ticks_after_loads = ticks;
  // The next beat would be due at 3.5 s, so six is exact. The 3 s tween has also just ended, once.
  // The child's routine could tick at most about 32 times, so more than 20 shows it ran on across
  // the loads.
  advance(2.25);  // 3.25 s in all: beats at 0.5, 1.0, ... 3.0
  EXPECT_FALSE(gone);
  EXPECT_FALSE(child_gone);
  EXPECT_GT(ticks, ticks_after_loads);
  EXPECT_GT(child_ticks, 20);
  EXPECT_EQ(invoked, 6);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(engine.find_active("Music"), &child);

  // Long-lived means spared by loads, not by destroy: the parent still takes the child and both
  // routines with it.
  manager.destroy();
  engine.end_frame();
  EXPECT_TRUE(gone);
  EXPECT_TRUE(child_gone);
}

/// Destroys another node in its update, and records whether that node is still there.
struct DestroysOther : Component {
  Node* victim = nullptr;
  bool done = false;
  void update() override {
    // From the next frame on the victim is gone and the pointer dangles, so update must not touch
    // it a second time.
    if (done) return;
    done = true;
    victim->destroy();
  }
};

struct CountsUpdates : Component {
  int updates = 0;
  void update() override { ++updates; }
};

// The victim is added after the killer, so its child's component is updated later in the same
// frame, when the mark is already set.
TEST_F(EngineTest, NodeDestroyedDuringAnUpdateStaysUntilTheEndOfTheFrame) {
  Scene& s = load();
  Node& killer = s.root().add_child("Killer");
  Node& victim = s.root().add_child("Victim");
  Node& victim_child = victim.add_child("VictimChild");
  killer.add_component<DestroysOther>().victim = &victim;
  auto& counter = victim_child.add_component<CountsUpdates>();
  victim_child.add_component<LogsDestroy>(&log);

  engine.update(kFrame_s);
  EXPECT_TRUE(victim.destroy_pending());
  // The mark reaches the whole subtree at once, though only the parent was destroyed.
  EXPECT_TRUE(victim_child.destroy_pending());
  EXPECT_EQ(s.find("VictimChild"), &victim_child);
  EXPECT_EQ(counter.updates, 1) << "a component after the destroyer in the same frame still updates";
  EXPECT_TRUE(log.empty());
  engine.end_frame();
  EXPECT_EQ(s.find("Victim"), nullptr);
  EXPECT_EQ(s.find("VictimChild"), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"destroyed VictimChild"}));
  frames(2);
}

/// Destroys a list of nodes when it is destroyed (a panel taking its pop-ups with it).
struct DestroysOnDestroy : Component {
  // Plain pointers that own nothing; each node listed must still exist when the hook runs.
  std::vector<Node*> also;
  void on_destroy() override {
    for (Node* n : also) n->destroy();
  }
};

// Inside's hook asks for the pop-up while the end of the frame is already working through its
// queue. The pop-up is not under the panel, so it goes only if requests added meanwhile are
// handled too.
TEST_F(EngineTest, DestructionsQueuedWhileDestroyingAreAppliedInTheSameEndOfFrame) {
  Scene& s = load();
  Node& panel = s.root().add_child("Panel");
  Node& popup = s.root().add_child("Popup");
  Node& inside = panel.add_child("Inside");
  auto& d = inside.add_component<DestroysOnDestroy>();
  d.also = {&popup, &panel};  // the panel is already dying: destroying it again is harmless
  popup.add_component<LogsDestroy>(&log);
  panel.destroy();
  // Inside is now due twice, by itself and through its parent, and must still be destroyed only
  // once.
  inside.destroy();
  engine.end_frame();
  EXPECT_EQ(s.find("Panel"), nullptr);
  EXPECT_EQ(s.find("Popup"), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"destroyed Popup"}));
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

/// On destroy, starts things on another node (its first child, or a sibling):
/// a tween, a scheduled step and a routine.
struct StartsThingsOnDestroy : Component {
  Node* other = nullptr;
  int* fired = nullptr;
  bool* frame_gone = nullptr;
  int ticks = 0;
  void on_destroy() override {
    // The callback copies the pointer and does not capture the component, which is dying and would
    // be gone by the time the tween ended.
    engine().tweens().to(*other, TweenProperty::LocalX, 100, 0.5).on_complete([f = fired] { ++*f; });
    engine().invoke(*other, "Later", 0.1, [f = fired] { ++*f; });
    engine().start_routine(*other, tick(frame_gone, &ticks));
  }
};

// The row's own clean-up is over when the panel's hook gives it new work, so a single clean-up per
// node would leave that work behind, pointing at a destroyed node.
TEST_F(EngineTest, WhatADyingNodeStartsOnAnotherDyingNodeDiesWithIt) {
  const struct {
    const char* name;
    bool unload;  // by a scene load, or by destroying the parent
  } cases[] = {{"parent destroyed", false}, {"scene unloaded", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = load();
    Node& panel = s.root().add_child("Panel");
    Node& row = panel.add_child("Row");  // forgotten before its parent
    int fired = 0;
    bool gone = false;
    auto& hook = panel.add_component<StartsThingsOnDestroy>();
    hook.other = &row;
    hook.fired = &fired;
    hook.frame_gone = &gone;
    // A normal frame first, so the nodes are in use before they are destroyed.
    frames(1);
    if (c.unload) {
      load([](Scene&) {}, 2);
    } else {
      panel.destroy();
      engine.end_frame();
    }
    EXPECT_EQ(engine.tweens().active_count(), 0u);
    EXPECT_FALSE(engine.invoker().is_pending(&row));
    EXPECT_EQ(engine.routines().running_count(), 0u);
    // Outlasts the 0.1 s step and the 0.5 s tween, so anything left over would show up in the
    // count.
    advance(1.0);
    EXPECT_EQ(fired, 0);
  }
}

}  // namespace
}  // namespace qv::test
