// Shared squares: two tokens on one square shrink and move apart once, and a
// token left alone returns to full size on its square's centre.
#include <gtest/gtest.h>

#include <ostream>

#include "match/match_fixture.h"

namespace qv::test {
namespace {

constexpr Vec2 kYellowShift{18, 18};
constexpr Vec2 kRedShift{-18, -18};

struct SharedCase {
  const char* what;
  int scene;
};

class SharedSquares : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SharedSquares, ShrinkShiftOnceAndRestore) {
  MatchFixture m(GetParam().scene);
  ASSERT_TRUE(m.ready());
  m.game.advance(0.1);
  // Both start on square 1.
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(1) + kYellowShift);
  ExpectNear(m.red->node().world_position(), m.waypoint_pos(1) + kRedShift);
  EXPECT_FLOAT_EQ(m.yellow->node().scale().x, 0.6f);
  EXPECT_FLOAT_EQ(m.red->node().scale().x, 0.6f);
  EXPECT_TRUE(m.yellow->AlreadySmall);
  EXPECT_EQ(m.dice->markers()[0]->TotalPins, 2);
  EXPECT_EQ(m.dice->markers()[0]->YellowPins_Counter, 1);
  EXPECT_EQ(m.dice->markers()[0]->RedPins_Counter, 1);

  m.game.advance(2.0);  // a hundred stay events
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(1) + kYellowShift);
  ExpectNear(m.red->node().world_position(), m.waypoint_pos(1) + kRedShift);

  // Yellow walks on: red is restored on the centre of square 1.
  ASSERT_EQ(m.roll(2), TapResult::Ok);
  ASSERT_GE(m.run_until_turn("RED"), 0);
  ExpectNear(m.red->node().world_position(), m.waypoint_pos(1));
  EXPECT_FLOAT_EQ(m.red->node().scale().x, 1.0f);
  EXPECT_FALSE(m.red->AlreadySmall);
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(3));
  EXPECT_FLOAT_EQ(m.yellow->node().scale().x, 1.0f);
  EXPECT_EQ(m.dice->markers()[0]->TotalPins, 1);

  // Red lands where yellow stands: both shrink and move apart on square 3.
  m.dice->SpecificDice(2);
  if (!m.dice->mode().computer_red) {
    ASSERT_EQ(m.game.tap("Dice"), TapResult::Ok);
  }
  ASSERT_GE(m.run_until_turn("YELLOW"), 0);
  m.game.advance(1.0);
  EXPECT_EQ(m.red->PinFinalvalue, 3);
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(3) + kYellowShift);
  ExpectNear(m.red->node().world_position(), m.waypoint_pos(3) + kRedShift);
  EXPECT_FLOAT_EQ(m.yellow->node().scale().x, 0.6f);
  EXPECT_FLOAT_EQ(m.red->node().scale().x, 0.6f);
  EXPECT_EQ(m.dice->markers()[2]->TotalPins, 2);
  EXPECT_EQ(m.dice->markers()[0]->TotalPins, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SharedSquares, ::testing::Values(SharedCase{"offline", 6}, SharedCase{"robot", 5}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

TEST(SquareMarker, ObjectsWithoutATokenTagAreOnlyCounted) {
  MatchFixture m(6);
  ASSERT_TRUE(m.ready());
  SquareMarker& marker = *m.dice->markers()[49];
  Node& stone = m.game.engine().scenes().active()->root().add_child("Stone");
  marker.OnTriggerEnter(stone);
  EXPECT_EQ(marker.TotalPins, 1);
  EXPECT_EQ(marker.YellowPins_Counter, 0);
  EXPECT_EQ(marker.RedPins_Counter, 0);
  marker.OnTriggerExit(stone);
  EXPECT_EQ(marker.TotalPins, 0);
}

// A resting token is re-seated by its marker's stay reports: whatever moved
// it, its square or the waypoints, the next report puts it right.
struct Disturbance {
  const char* what;
  void (*apply)(MatchToken& token);
  int square;  ///< where the token must sit afterwards
};

const Disturbance kDisturbances[] = {
    {"TokenNudged", [](MatchToken& t) { t.node().set_local_x(t.node().local_position().x + 30); }, 5},
    {"TokenScaled", [](MatchToken& t) { t.node().set_scale(0.6f); }, 5},
    {"SquareChanged",
     [](MatchToken& t) {
       // Moved to square 6 in the record only: the token is still over square 5's marker.
       t.PinCurrentNumber = 6;
     },
     6},
    {"WaypointMoved", [](MatchToken& t) { t.waypoint(5)->set_local_y(t.waypoint(5)->local_position().y + 12); }, 5},
    {"PathMoved", [](MatchToken& t) { t.Path->set_local_x(4); }, 5},
};

void PrintTo(const Disturbance& d, std::ostream* os) { *os << d.what; }

class StaySeating : public ::testing::TestWithParam<Disturbance> {};

TEST_P(StaySeating, TheNextStayReportReseatsADisturbedToken) {
  MatchFixture m(6);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, 5);
  m.game.advance(0.2);  // the contact begins and a few stay reports pass
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(5));
  GetParam().apply(*m.yellow);
  m.game.advance(0.05);  // at least two steps of 50 Hz
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(GetParam().square));
  EXPECT_FLOAT_EQ(m.yellow->node().scale().x, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Disturbances, StaySeating, ::testing::ValuesIn(kDisturbances),
                         [](const auto& named) { return std::string(named.param.what); });

}  // namespace
}  // namespace qv::test
