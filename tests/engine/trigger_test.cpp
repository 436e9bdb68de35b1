// Trigger areas: enter / stay / leave at a fixed 50 Hz of game time, whatever
// the frame rate, and nothing while the time scale is 0.
#include "engine/triggers.h"
#include "engine_fixture.h"

namespace qv::test {
namespace {

// Builds small scenes of areas and bodies and collects their events in the fixture's `log`, so a
// test checks what happened and in what order by comparing that list. The usual path is load(),
// then area() and body(), then frames() to let steps run, then a look at the log.
class TriggerTest : public EngineTest {
 protected:
  /// A marker area (a board square) logging its events as "<event> <area> <body>".
  Node& area(std::string name, Vec2 at, Vec2 half = {50, 50}) {
    Node& n = scene().root().add_child(std::move(name));
    n.set_local_position(at);
    TriggerArea& t = n.add_trigger(half, false);
    // The parameter was moved from above, so the name is read back from the node. The handlers
    // hold their own copy of it.
    const std::string me = n.name();
    t.on_enter = [this, me](Node& other) { log.push_back("enter " + me + " " + other.name()); };
    t.on_stay = [this, me](Node& other) { log.push_back("stay " + me + " " + other.name()); };
    t.on_exit = [this, me](Node& other) { log.push_back("exit " + me + " " + other.name()); };
    return n;
  }
  /// A moving body (a token); its own handlers are told as well.
  Node& body(std::string name, Vec2 at, Vec2 half = {10, 10}) {
    Node& n = scene().root().add_child(std::move(name));
    n.set_local_position(at);
    TriggerArea& t = n.add_trigger(half, true);
    // Only entering is logged on the body's side, so an enter gives two lines, the area's first,
    // while a stay or an exit gives one.
    t.on_enter = [this](Node& other) { log.push_back("body enter " + other.name()); };
    return n;
  }
  // A frame of exactly this length makes frames(n, kStep_s) run n steps, which lets the tests
  // count events step by step.
  static constexpr double kStep_s = TriggerWorld::kStep_s;
};

TEST_F(TriggerTest, EnterThenAStayEveryStepThenExit) {
  load();
  area("Square", {0, 0});
  Node& token = body("Token", {500, 0});
  frames(3, kStep_s);
  EXPECT_TRUE(log.empty());
  token.set_local_position({20, 0});
  // Four steps inside give one enter and three stays: the step that enters does not also log a
  // stay.
  frames(4, kStep_s);
  token.set_local_position({500, 0});
  // The first of these steps logs the exit, and the second must add nothing.
  frames(2, kStep_s);
  EXPECT_EQ(log, (std::vector<std::string>{"enter Square Token", "body enter Square", "stay Square Token",
                                           "stay Square Token", "stay Square Token", "exit Square Token"}));
}

TEST_F(TriggerTest, WithinAStepEntersComeBeforeStaysAndLeavesComeLast) {
  load();
  area("Left", {0, 0}, {60, 60});
  area("Right", {200, 0}, {60, 60});
  area("Board", {100, 0}, {500, 500});
  // The token covers x from -20 to 100, so it starts in Left (-60 to 60) and Board (-400 to 600)
  // but short of Right, which begins at 140.
  Node& token = body("Token", {40, 0}, {60, 60});
  frames(1, kStep_s);
  log.clear();
  // Both edges are now at 60, and boxes that merely touch do not count as overlapping.
  token.set_local_position({120, 0});  // [60, 180]: just clear of Left, inside Right
  frames(1, kStep_s);
  EXPECT_EQ(log,
            (std::vector<std::string>{"enter Right Token", "body enter Right", "stay Board Token", "exit Left Token"}));
}

TEST_F(TriggerTest, BodyLeavesWhenScaledToZeroOrHiddenAndAnAreaWhenHidden) {
  const struct {
    const char* name;
    void (*change)(Node& square, Node& token);
  } cases[] = {
      {"body scaled to 0", [](Node&, Node& t) { t.set_scale(0); }},
      {"body's parent scaled to 0", [](Node&, Node& t) { t.parent()->set_scale(0); }},
      {"body's area shrunk to nothing",
       [](Node&, Node& t) {
         t.trigger()->half_extents = {0, 0};
       }},
      {"body hidden", [](Node&, Node& t) { t.set_active(false); }},
      {"area hidden", [](Node& s, Node&) { s.set_active(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load();
    log.clear();
    Node& square = area("Square", {0, 0});
    Node& holder = scene().root().add_child("Board");
    Node& token = holder.add_child("Token");
    // No handlers are set on this body, so the log holds the area's lines alone.
    token.add_trigger({10, 10}, true);
    frames(2, kStep_s);
    EXPECT_EQ(log, (std::vector<std::string>{"enter Square Token", "stay Square Token"}));
    c.change(square, token);
    frames(2, kStep_s);
    EXPECT_EQ(log.back(), "exit Square Token");
    // Two steps ran after the change, so a count of 3 shows that the exit came once and no stay
    // followed it.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(engine.triggers().contact_count(), 0u);
  }
}

TEST_F(TriggerTest, StepsAreFiftyPerSecondOfGameTimeWhateverTheFrameRate) {
  const double frame_rates[] = {24, 30, 50, 60, 144, 240};
  for (double fps : frame_rates) {
    SCOPED_TRACE(fps);
    load();
    log.clear();
    area("Square", {0, 0});
    body("Token", {0, 0});
    // This is one second of game time, or 50 steps: one enter and 49 stays. At 24 fps a frame has
    // to hold two or three steps, while at 240 fps most frames hold none.
    frames(static_cast<int>(fps), 1.0 / fps);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "enter Square Token");
    EXPECT_EQ(std::count(log.begin(), log.end(), "stay Square Token"), 49);
  }
}

TEST_F(TriggerTest, NoStepsWhileTheTimeScaleIsZero) {
  load();
  area("Square", {0, 0});
  Node& token = body("Token", {0, 0});
  engine.clock().set_time_scale(0);
  advance(1.0);
  EXPECT_TRUE(log.empty());
  // The body moves away while time still stands, so a step made up later for the stopped second
  // would find it outside.
  token.set_local_position({500, 0});
  engine.clock().set_time_scale(0.5f);
  advance(1.0);
  EXPECT_TRUE(log.empty()) << "the body left before any step saw it inside";
  token.set_local_position({0, 0});
  advance(1.0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "stay Square Token"), 24) << "25 steps in half a second of game time";
}

TEST_F(TriggerTest, MovingAreaIsTestedWhereItIsNow) {
  load();
  Node& moving = area("Carried", {0, 0});
  moving.trigger()->is_static = false;  // set after the area was made, the only way the API allows
  body("Token", {300, 0});
  frames(1, kStep_s);
  EXPECT_TRUE(log.empty());
  // No mark_static_dirty() call follows the move, because the area is no longer static.
  moving.set_local_position({300, 0});
  frames(1, kStep_s);
  EXPECT_EQ(log, (std::vector<std::string>{"enter Carried Token", "body enter Carried"}));
}

TEST_F(TriggerTest, StaticAreaMovedAfterBuildIsSeenOnceMarkedDirty) {
  load();
  Node& square = area("Square", {0, 0});
  body("Token", {300, 0});
  // A step runs before the move, so the world has already worked with the area at its old place.
  frames(1, kStep_s);
  square.set_local_position({300, 0});
  engine.triggers().mark_static_dirty();
  frames(1, kStep_s);
  EXPECT_EQ(log.front(), "enter Square Token");
}

TEST_F(TriggerTest, DestroyedBodyDropsItsContactsWithoutTouchingTheFreedNode) {
  load();
  area("Square", {0, 0});
  Node& token = body("Token", {0, 0});
  frames(2, kStep_s);
  EXPECT_EQ(engine.triggers().contact_count(), 1u);
  token.destroy();
  engine.end_frame();
  EXPECT_EQ(engine.triggers().contact_count(), 0u);
  // Counted after end_frame(), so the check covers only the five later steps, which must be
  // silent. `token` must not be used from here on.
  const std::size_t before = log.size();
  frames(5, kStep_s);
  EXPECT_EQ(log.size(), before);
}

TEST_F(TriggerTest, BodyAtRestSeesAreasShownHiddenAddedAndDestroyedAroundIt) {
  // A body that does not move reuses what its box met at the last step; every
  // change around it must still show in the events.
  load();
  area("A", {0, 0});
  Node& b = area("B", {10, 0});
  Node& c = area("C", {-10, 0});
  body("Token", {0, 0});
  frames(2, kStep_s);
  log.clear();
  // Returns a copy of the events of exactly one step, so each expectation below stands for a
  // single change.
  auto step_log = [&] {
    log.clear();
    frames(1, kStep_s);
    return log;
  };
  using Log = std::vector<std::string>;

  b.set_active(false);
  EXPECT_EQ(step_log(), (Log{"stay A Token", "stay C Token", "exit B Token"}));
  b.set_active(true);
  EXPECT_EQ(step_log(), (Log{"enter B Token", "body enter B", "stay A Token", "stay C Token"}));
  // A destroyed area ends its contact without an exit line, unlike the hidden B above.
  c.destroy();
  engine.end_frame();
  EXPECT_EQ(step_log(), (Log{"stay A Token", "stay B Token"}));
  // Adding an area is enough for the resting body to meet it at the next step, with no
  // mark_static_dirty() call.
  area("D", {0, 5});
  EXPECT_EQ(step_log(), (Log{"enter D Token", "body enter D", "stay A Token", "stay B Token"}));
  Node& second = body("Second", {500, 0});
  area("Far", {500, 0});
  EXPECT_EQ(step_log(), (Log{"enter Far Second", "body enter Far", "stay A Token", "stay B Token", "stay D Token"}));
  // Second now lies on top of Token, yet neither logs the other: two bodies make no contact.
  second.set_local_position({0, 0});
  EXPECT_EQ(step_log(), (Log{"enter A Second", "body enter A", "enter B Second", "body enter B", "enter D Second",
                             "body enter D", "stay A Token", "stay B Token", "stay D Token", "exit Far Second"}));
}

}  // namespace
}  // namespace qv::test
