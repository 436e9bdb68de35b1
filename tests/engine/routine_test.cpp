// Routines: which clock a wait counts in, when a suspended routine may resume,
// nesting, and that a routine dies with its node (its frame destroyed, never
// resumed after the node comes back).
#include <stdexcept>

#include "engine/component.h"
#include "engine_fixture.h"
#include "test_main/caught_asserts.h"

namespace qv::test {
namespace {

// The count goes through a pointer because the routine's own frame is gone once it ends, so the
// int must outlive the routine. Zero after a start means the wait has not finished.
Routine wait_then_count(TimeKind clock, double seconds, int* done) {
  co_await wait(clock, seconds);
  ++*done;
}

// The loop has no exit, so the local can only die when the engine destroys the suspended frame.
// That makes frame_gone proof of a stop rather than of a normal end.
Routine tick_forever(bool* frame_gone, int* ticks) {
  DestructionFlag local(frame_gone);
  for (;;) {
    co_await wait(TimeKind::Game, 0.1);
    ++*ticks;
  }
}

enum class Await { GameZero, RealZero, NextFrame, UntilTrue };

// Writes the frame number only after the chosen wait has resumed, so a slot still holding 0 means
// the routine is suspended.
Routine await_one(Await kind, const Clock* clock, std::uint64_t* resumed_frame) {
  switch (kind) {
    case Await::GameZero:
      co_await wait(TimeKind::Game, 0);
      break;
    case Await::RealZero:
      co_await wait(TimeKind::Real, 0);
      break;
    case Await::NextFrame:
      co_await next_frame();
      break;
    case Await::UntilTrue:
      co_await until([] { return true; });
      break;
  }
  *resumed_frame = clock->frame();
}

/// Starts the routine `make` gives from its first update, i.e. inside a frame.
struct StartInUpdate : Component {
  // An ordinary function that calls a coroutine, not a coroutine itself: the arguments are copied
  // into the routine's frame, so that frame does not depend on the captures of this function
  // object.
  std::function<Routine()> make;
  // Zero doubles as "not started yet", which works because the first update already runs in frame
  // 1.
  std::uint64_t started_frame = 0;
  void update() override {
    if (started_frame) return;
    started_frame = engine().clock().frame();
    engine().start_routine(node(), make());
  }
};

// Each clock gets its own routine with the same 0.5 s wait, so the time scale is the only thing
// that can tell them apart.
TEST_F(EngineTest, GameTimeWaitStopsAtTimeScaleZeroWhileRealTimeWaitGoesOn) {
  Node& node = load().root().add_child("Owner");
  int game_done = 0, real_done = 0;
  engine.start_routine(node, wait_then_count(TimeKind::Game, 0.5, &game_done));
  engine.start_routine(node, wait_then_count(TimeKind::Real, 0.5, &real_done));
  engine.clock().set_time_scale(0);
  advance(1.0);
  EXPECT_EQ(real_done, 1);
  EXPECT_EQ(game_done, 0);

  engine.clock().set_time_scale(1);
  // Had the stopped second counted, the game wait would stand at 1.4 s and be over. It stands at
  // 0.4 s, and the next 0.2 s takes it past 0.5 s.
  advance(0.4);
  EXPECT_EQ(game_done, 0) << "game time must not have run on while the scale was 0";
  advance(0.2);
  EXPECT_EQ(game_done, 1);
}

TEST_F(EngineTest, AStalledFrameAdvancesGameTimeByAtMostTheCap) {
  Node& node = load().root().add_child("Owner");
  int game_done = 0, real_done = 0;
  engine.start_routine(node, wait_then_count(TimeKind::Game, 1.0, &game_done));
  engine.start_routine(node, wait_then_count(TimeKind::Real, 1.0, &real_done));
  // One single step, not many small ones: real time takes the whole 5 s and passes the 1 s wait,
  // while game time gains just the cap, which has to be below 1 s for the other wait to stay open.
  engine.step(5.0);
  EXPECT_EQ(real_done, 1);
  EXPECT_EQ(game_done, 0);
  EXPECT_NEAR(engine.clock().now_s(TimeKind::Game), Clock::kMaxGameDelta_s, 1e-9);
}

// All four waits could be satisfied at once, so only a rule that puts the resume off to the next
// frame keeps them suspended. They start from inside an update because a start between frames
// would not show a resume in the same frame.
TEST_F(EngineTest, NoWaitResumesInTheFrameItBegan) {
  const struct {
    const char* name;
    Await kind;
  } cases[] = {
      {"wait(Game, 0)", Await::GameZero},
      {"wait(Real, 0)", Await::RealZero},
      {"next_frame()", Await::NextFrame},
      {"until(already true)", Await::UntilTrue},
  };
  Scene& s = load();
  // Sized up front because the routines keep pointers to the elements; growing the vector later
  // could move them.
  std::vector<std::uint64_t> resumed(std::size(cases), 0);
  std::vector<StartInUpdate*> starters;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto& c = s.root().add_child(cases[i].name).add_component<StartInUpdate>();
    // The index is captured by value because the function runs in the update below, after this
    // loop has ended. The rest is captured by reference and outlives the routines.
    c.make = [&, i] { return await_one(cases[i].kind, &engine.clock(), &resumed[i]); };
    starters.push_back(&c);
  }
  // The frame is run in its two halves, with a check after each, so a resume too early is caught
  // whether it happens in the update or at the end of the frame.
  engine.update(kFrame_s);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(resumed[i], 0u) << cases[i].name;
  engine.end_frame();
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(resumed[i], 0u) << cases[i].name;
  engine.step(kFrame_s);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(resumed[i], starters[i]->started_frame + 1) << cases[i].name;
}

// The second wait begins while end-of-frame routines are being resumed. It must last until the end
// of the next frame and not be served again in the same pass.
Routine log_around_end_of_frame(std::vector<std::string>* log, const Clock* clock) {
  log->push_back("begin@" + std::to_string(clock->frame()));
  co_await end_of_frame();
  log->push_back("end_of_frame@" + std::to_string(clock->frame()));
  co_await end_of_frame();
  log->push_back("end_of_frame@" + std::to_string(clock->frame()));
}

struct LateLogger : Component {
  std::vector<std::string>* log = nullptr;
  void late_update() override { log->push_back("late@" + std::to_string(engine().clock().frame())); }
};

// A start runs the routine up to its first wait at once, so "begin" is logged during update, ahead
// of the late updates of the same frame.
TEST_F(EngineTest, EndOfFrameResumesAfterTheFramesLateUpdatesInThatSameFrame) {
  Scene& s = load();
  Node& n = s.root().add_child("N");
  n.add_component<LateLogger>().log = &log;
  n.add_component<StartInUpdate>().make = [&] { return log_around_end_of_frame(&log, &engine.clock()); };
  engine.update(kFrame_s);
  EXPECT_EQ(log, (std::vector<std::string>{"begin@1", "late@1"}));
  // Finishes frame 1, which resumes the first wait. The step after it is the whole of frame 2,
  // where "late@2" must again come before the resume.
  engine.end_frame();
  engine.step(kFrame_s);
  EXPECT_EQ(log, (std::vector<std::string>{"begin@1", "late@1", "end_of_frame@1", "late@2", "end_of_frame@2"}));
}

Routine wait_for_flag(const bool* flag, int* checks, int* done) {
  // The condition copies the two pointers, not the values behind them, so it sees the flag change
  // while the routine is suspended.
  co_await until([=] {
    ++*checks;
    return *flag;
  });
  ++*done;
}

// Ten checks after ten frames also show that starting the routine does not test the condition;
// that would make eleven.
TEST_F(EngineTest, UntilResumesInTheFirstFrameItsConditionHoldsCheckingOncePerFrame) {
  Node& node = load().root().add_child("Owner");
  bool flag = false;
  int checks = 0, done = 0;
  engine.start_routine(node, wait_for_flag(&flag, &checks, &done));
  frames(10);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(checks, 10);
  flag = true;
  // Setting the flag resumes nothing by itself; the routine notices it at the check in the next
  // frame.
  EXPECT_EQ(done, 0);
  frames(1);
  EXPECT_EQ(done, 1);
  frames(5);
  // Check eleven found the flag set. The five frames since then added none, so a condition that
  // has held is dropped.
  EXPECT_EQ(checks, 11);
}

Routine inner(std::vector<std::string>* log, bool* inner_gone) {
  DestructionFlag local(inner_gone);
  log->push_back("inner begin");
  co_await next_frame();
  log->push_back("inner middle");
  co_await next_frame();
  log->push_back("inner end");
}

// Ends without suspending, so the awaiting routine has to carry on within the same call and not
// lose a frame.
Routine instant(std::vector<std::string>* log) {
  log->push_back("instant");
  co_return;
}

Routine outer(std::vector<std::string>* log, bool* outer_gone, bool* inner_gone) {
  DestructionFlag local(outer_gone);
  log->push_back("outer begin");
  co_await instant(log);
  co_await inner(log, inner_gone);
  log->push_back("outer after inner");
  co_await next_frame();
  log->push_back("outer end");
}

// The start runs through "instant" and stops at the first real wait, inside inner. Frame 1 logs
// "inner middle", frame 2 ends inner and goes straight on to outer's next wait, and frame 3 ends
// outer.
TEST_F(EngineTest, NestedRoutineRunsToItsEndInsideTheAwaitingOne) {
  Node& node = load().root().add_child("Owner");
  bool outer_gone = false, inner_gone = false;
  engine.start_routine(node, outer(&log, &outer_gone, &inner_gone));
  EXPECT_EQ(log, (std::vector<std::string>{"outer begin", "instant", "inner begin"}));
  frames(1);
  EXPECT_EQ(log.back(), "inner middle");
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"outer begin", "instant", "inner begin", "inner middle", "inner end",
                                           "outer after inner"}));
  // The inner frame is destroyed as soon as its await is over, one frame before the outer routine
  // ends.
  EXPECT_TRUE(inner_gone);
  EXPECT_FALSE(outer_gone);
  frames(1);
  EXPECT_EQ(log.back(), "outer end");
  EXPECT_TRUE(outer_gone);
  EXPECT_EQ(engine.routines().running_count(), 0u);
}

// At the stop inner is suspended and outer is waiting on it. Destroying only the innermost frame
// would leave outer's locals alive.
TEST_F(EngineTest, StoppingANestedRoutineDestroysBothFrames) {
  Node& node = load().root().add_child("Owner");
  bool outer_gone = false, inner_gone = false;
  engine.start_routine(node, outer(&log, &outer_gone, &inner_gone));
  frames(1);
  node.set_active(false);
  EXPECT_TRUE(inner_gone);
  EXPECT_TRUE(outer_gone);
  node.set_active(true);
  frames(5);
  EXPECT_EQ(log.back(), "inner middle");
}

TEST_F(EngineTest, RoutineStopsForGoodWhenItsNodeIsSwitchedOffOrDestroyed) {
  // Crosses two choices, which node is hit and how, because stopping has to reach routines on
  // descendants as well as on the node itself.
  const struct {
    const char* name;
    bool via_parent;
    bool destroy;
  } cases[] = {
      {"node switched off", false, false},
      {"parent switched off", true, false},
      {"node destroyed", false, true},
      {"parent destroyed", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = load();
    Node& parent = s.root().add_child("Parent");
    Node& node = parent.add_child("Owner");
    bool gone = false;
    int ticks = 0;
    engine.start_routine(node, tick_forever(&gone, &ticks));
    advance(0.5);
    const int before = ticks;
    EXPECT_GT(before, 0);
    Node& target = c.via_parent ? parent : node;
    // The two branches differ in timing: switching off stops the routine before the call returns,
    // while destroying only marks the node and needs the end of the frame.
    if (c.destroy) {
      target.destroy();
      EXPECT_FALSE(gone) << "destruction waits for the end of the frame";
      engine.end_frame();
    } else {
      target.set_active(false);
    }
    EXPECT_TRUE(gone) << "the routine's frame (and its locals) must be destroyed";
    // Only a node that was switched off may be used again here; after end_frame a destroyed target
    // is a dangling reference.
    if (!c.destroy) target.set_active(true);
    advance(1.0);
    EXPECT_EQ(ticks, before);
    EXPECT_EQ(engine.routines().running_count(), 0u);
  }
}

/// A local whose destructor stops the routines of another node.
struct StopsOtherOnDestruction {
  Engine* engine;
  Node* other;
  StopsOtherOnDestruction(Engine* e, Node* o) : engine(e), other(o) {}
  // A copy would run the destructor a second time and stop the other node's routines early.
  // Declaring this also leaves the type without an implicit move.
  StopsOtherOnDestruction(const StopsOtherOnDestruction&) = delete;
  ~StopsOtherOnDestruction() { engine->stop_routines(*other); }
};

// The local dies with the frame on both ways out, at the end of the body or by a stop, so either
// one stops the other node's routines. The engine and that node must outlive this routine.
Routine hold_then_end(Engine* engine, Node* other, double seconds) {
  StopsOtherOnDestruction local(engine, other);
  co_await wait(TimeKind::Game, seconds);
}

// Destroying one frame calls back into the engine to stop another routine, so the list of routines
// changes while a stop or a resume is still under way.
TEST_F(EngineTest, RoutineStoppedByTheLocalsOfAnotherDyingFrameEndsToo) {
  const struct {
    const char* name;
    bool stop_first;  ///< the first routine is stopped (else it runs to its end)
  } cases[] = {{"first routine stopped", true}, {"first routine ran to its end", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = load();
    Node& first = s.root().add_child("First");
    Node& second = s.root().add_child("Second");
    bool gone = false;
    int ticks = 0;
    engine.start_routine(second, tick_forever(&gone, &ticks));
    engine.start_routine(first, hold_then_end(&engine, &second, 0.3));
    advance(0.15);
    // At 0.15 s the hold of 0.3 s is still open, so here the frame dies by a stop. Without this
    // the advance to 0.45 s lets it run to its end.
    if (c.stop_first) first.set_active(false);
    advance(0.3);
    EXPECT_TRUE(gone) << "the second routine's frame dies with the first one's";
    const int before = ticks;
    advance(0.5);
    EXPECT_EQ(ticks, before);
    EXPECT_EQ(engine.routines().running_count(), 0u);
  }
}

// A coroutine may be destroyed only while suspended, so a stop that comes from its own body has to
// wait until it next suspends.
Routine switch_own_node_off(Node* node, bool* gone, int* steps) {
  DestructionFlag local(gone);
  co_await next_frame();
  node->set_active(false);
  ++*steps;  // the rest of this step still runs, as it is already executing
  co_await next_frame();
  ++*steps;
}

TEST_F(EngineTest, RoutineThatSwitchesItsOwnNodeOffFinishesTheStepThenEnds) {
  Node& node = load().root().add_child("Owner");
  bool gone = false;
  int steps = 0;
  engine.start_routine(node, switch_own_node_off(&node, &gone, &steps));
  // One frame covers the resume, the switch-off, the first count and the destruction of the frame
  // at the next wait. Switching the node on again must not bring the second count.
  frames(1);
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(gone);
  node.set_active(true);
  frames(3);
  EXPECT_EQ(steps, 1);
}

// Has no wait, so if it is started at all, the flag is set by the time start_routine returns.
Routine mark(bool* ran) {
  *ran = true;
  co_return;
}

TEST_F(EngineTest, StartRoutineIsRefusedOnANodeThatIsNotActiveOrIsBeingDestroyed) {
  const struct {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. The destroy case
    // leaves the node pending, still in place but already refusing routines.
    void (*prepare)(Node& parent, Node& node);
  } cases[] = {
      {"node inactive", [](Node&, Node& n) { n.set_active(false); }},
      {"parent inactive", [](Node& p, Node&) { p.set_active(false); }},
      {"destroy pending", [](Node&, Node& n) { n.destroy(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = load();
    Node& parent = s.root().add_child("Parent");
    Node& node = parent.add_child("Owner");
    c.prepare(parent, node);
    bool ran = false;
    const RoutineId id = engine.start_routine(node, mark(&ran));
    EXPECT_FALSE(id);
    EXPECT_FALSE(ran) << "not even the part before the first wait may run";
  }
}

// Both routines share one node, so stopping by id must not fall back on the owner. Stopping by
// owner then ends the one that is left.
TEST_F(EngineTest, StopByIdEndsOnlyThatRoutine) {
  Node& node = load().root().add_child("Owner");
  bool gone_a = false, gone_b = false;
  int ticks_a = 0, ticks_b = 0;
  const RoutineId a = engine.start_routine(node, tick_forever(&gone_a, &ticks_a));
  const RoutineId b = engine.start_routine(node, tick_forever(&gone_b, &ticks_b));
  EXPECT_TRUE(engine.routines().is_running(a));
  engine.routines().stop(a);
  EXPECT_TRUE(gone_a);
  EXPECT_FALSE(engine.routines().is_running(a));
  EXPECT_TRUE(engine.routines().is_running(b));
  advance(0.5);
  EXPECT_EQ(ticks_a, 0);
  EXPECT_GT(ticks_b, 0);
  EXPECT_FALSE(gone_b);
  engine.routines().stop_owner(&node);
  EXPECT_TRUE(gone_b);
}

// Throws after a wait, so the exception comes up while the engine resumes the routine in a frame
// and not inside start_routine.
Routine throw_later() {
  co_await next_frame();
  throw std::runtime_error("routine failure on purpose");
}

Routine await_thrower(int* after) {
  co_await throw_later();
  ++*after;
}

// In the game the failure is logged and the run goes on without the routine.
TEST_F(EngineTest, AnExceptionInANestedRoutineEndsTheWholeRoutine) {
  Node& node = load().root().add_child("Owner");
  int after = 0;
  // Has to be in place before the frames run: it collects the failed check, which would otherwise
  // abort the test run.
  CaughtAsserts caught;
  engine.start_routine(node, await_thrower(&after));
  frames(3);
  EXPECT_EQ(after, 0) << "the awaiting routine must not go on as if the inner one had succeeded";
  EXPECT_EQ(engine.routines().running_count(), 0u);
  // One line for one failure, although the exception passes through two nested frames. The fatal
  // form of the check also guards the indexing below.
  ASSERT_EQ(caught.lines().size(), 1u);
  EXPECT_NE(caught.lines()[0].find("routine ended by exception: routine failure on purpose"), std::string::npos)
      << caught.lines()[0];
}

// Under the test main the same failure ends the run, so no test passes over it.
TEST_F(EngineTest, AnExceptionEscapingARoutineAbortsATestRun) {
  Node& node = load().root().add_child("Owner");
  int after = 0;
  // The statement runs in a child process, so the abort does not take the test run with it and the
  // routine is not started in this process. The text is a pattern matched against what the child
  // writes to stderr.
  EXPECT_DEATH(
      {
        engine.start_routine(node, await_thrower(&after));
        frames(3);
      },
      "routine ended by exception: routine failure on purpose");
}

}  // namespace
}  // namespace qv::test
