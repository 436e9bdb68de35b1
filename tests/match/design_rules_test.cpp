// Rules of the snakes-and-ladders modes pinned to the design's own values:
// the nine ladders and nine snakes (every entry played in a match, every
// other square checked to have no jump), the opponent's draw range, and the
// bet match's order of the end check and the game-over sound.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "common/board.h"
#include "common/resources.h"
#include "engine/component.h"
#include "engine/random.h"
#include "match/match_fixture.h"
#include "match/opponent_names.h"
#include "match/opponent_search.h"

namespace qv::test {
namespace {

// Scene numbers as MatchFixture loads them: 3 is the bet match, 6 the match with two people at one
// die.
constexpr int kOnline = 3;
constexpr int kOffline = 6;

// The design's tables: ladder foot -> top, snake head -> tail.
const std::map<int, int> kLadderTable{{4, 16},  {7, 29},  {21, 57}, {24, 46}, {50, 68},
                                      {56, 66}, {60, 81}, {77, 95}, {90, 92}};
const std::map<int, int> kSnakeTable{{28, 6},  {30, 10}, {38, 18}, {59, 42}, {71, 48},
                                     {83, 15}, {88, 76}, {93, 67}, {96, 84}};

// Presence is compared in both directions, so a missing jump and an extra one both fail, under the
// number of the square concerned.
TEST(BoardTable, EverySquareHasTheDesignsJumpOrNone) {
  for (int square = 1; square <= 100; ++square) {
    const auto ladder = board::ladder_at(square);
    const auto snake = board::snake_at(square);
    const auto l = kLadderTable.find(square);
    const auto s = kSnakeTable.find(square);
    EXPECT_EQ(ladder.has_value(), l != kLadderTable.end()) << "square " << square;
    EXPECT_EQ(snake.has_value(), s != kSnakeTable.end()) << "square " << square;
    // EXPECT_EQ does not stop the test, so after a mismatch either side may be empty; the guard
    // keeps it from dereferencing an empty optional or the end iterator.
    if (ladder && l != kLadderTable.end()) {
      EXPECT_EQ(ladder->to, l->second) << "ladder at " << square;
    }
    if (snake && s != kSnakeTable.end()) {
      EXPECT_EQ(snake->to, s->second) << "snake at " << square;
    }
  }
}

struct Jump {
  const char* what;
  int from, to;
};
// GoogleTest finds this by argument-dependent lookup and prints "ladder 4->16" for a failing
// parameter instead of raw bytes.
void PrintTo(const Jump& j, std::ostream* os) { *os << j.what << " " << j.from << "->" << j.to; }

class EveryJump : public ::testing::TestWithParam<Jump> {};

// The token starts one square short and a forced 1 carries it onto the entry: for the ladder at 4
// it goes from 3 to 4 and must end on 16. For the ladder at 60 the start is 59, itself a snake
// head, so the case relies on place() writing the square numbers without setting off a jump.
TEST_P(EveryJump, ATokenLandingThereEndsOnTheOtherEnd) {
  const Jump& j = GetParam();
  MatchFixture m(kOffline);
  ASSERT_TRUE(m.ready());
  m.place(*m.yellow, j.from - 1);
  ASSERT_EQ(m.roll(1), TapResult::Ok);
  // run_until_turn gives -1 on a timeout, so a match that hangs after the jump fails here, before
  // the squares are compared.
  ASSERT_GE(m.run_until_turn("RED"), 0);
  EXPECT_EQ(m.yellow->PinFinalvalue, j.to);
  EXPECT_EQ(m.yellow->PinCurrentNumber, j.to);
  // The square numbers are checked first; the extra second gives the drawn token time to reach the
  // waypoint before its position is compared.
  m.game.advance(1.0);
  ExpectNear(m.yellow->node().world_position(), m.waypoint_pos(j.to));
}

std::vector<Jump> AllJumps() {
  std::vector<Jump> out;
  for (const auto& [from, to] : kLadderTable) out.push_back({"ladder", from, to});
  for (const auto& [from, to] : kSnakeTable) out.push_back({"snake", from, to});
  return out;
}

// Names such as ladder4 or snake28 stay unique because no square is in both tables, and GoogleTest
// requires unique parameter names.
INSTANTIATE_TEST_SUITE_P(Table, EveryJump, ::testing::ValuesIn(AllJumps()), [](const auto& param_info) {
  return std::string(param_info.param.what) + std::to_string(param_info.param.from);
});

TEST(OpponentDraw, NamesAndAvatarsComeFromZeroTo34) {
  Random random(2024);
  std::set<int> names, avatars;
  // With a fixed seed the result repeats from run to run. An even draw gives each of 35 values
  // about 571 hits, so a gap in the sets means a value that cannot come up.
  for (int i = 0; i < 20000; ++i) {
    const OpponentDraw d = DrawOpponent(random);
    names.insert(d.name_index);
    avatars.insert(d.avatar);
  }
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(*names.begin(), 0);
  EXPECT_EQ(*names.rbegin(), 34) << "the 36th name (index 35) is never drawn";
  EXPECT_EQ(names.size(), 35u);
  EXPECT_EQ(*avatars.begin(), 0);
  EXPECT_EQ(*avatars.rbegin(), 34);
  EXPECT_EQ(avatars.size(), 35u);
  EXPECT_EQ(kOpponentNames.size(), 36u);
}

/// Counts the game-over sounds played when its panel comes on.
class SoundsAtShow : public Component {
 public:
  explicit SoundsAtShow(TestGame& game) : game_(game) {}
  void on_enable() override {
    int n = 0;
    for (const auto& p : game_.audio().plays) n += p.clip == res::sfx(5);
    game_over_sounds = n;
  }
  // Stays -1 until on_enable runs, which tells a panel that never came on from one shown before
  // any sound (0).
  int game_over_sounds = -1;

 private:
  TestGame& game_;
};

struct OrderCase {
  const char* what;
  int scene;
  int sounds_before_panel;  // 0: the end check runs first
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class EndCheckOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EndCheckOrder, TheWinPanelAndTheGameOverSoundComeInTheModesOrder) {
  const OrderCase& c = GetParam();
  MatchFixture m(c.scene);
  ASSERT_TRUE(m.ready());
  // Attached before the roll, so the probe is in place when the winning move turns the panel on.
  SoundsAtShow& probe = m.dice->YellowWinPanel->add_component<SoundsAtShow>(m.game);
  // 97 + 3 = 100 wins with an exact roll, and no square from 97 to 100 has a jump to interfere.
  m.place(*m.yellow, 97);
  ASSERT_EQ(m.roll(3), TapResult::Ok);
  ASSERT_GE(m.run_until([&] { return m.dice->match_over(); }), 0);
  EXPECT_EQ(probe.game_over_sounds, c.sounds_before_panel);
  // Whatever the order, the sound plays exactly once, and by the end of the frame in which
  // match_over() is first seen true.
  EXPECT_EQ(m.count_clip(res::sfx(5)), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, EndCheckOrder,
                         ::testing::Values(OrderCase{"offline_sound_first", kOffline, 1},
                                           OrderCase{"bet_end_check_first", kOnline, 0}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
}  // namespace qv::test
