// The winning chances of a race on the board: the table against a solver of the
// joint two-token chain that does not rely on the tokens being independent,
// against the literal figure for a fresh match, and against the real match
// controllers played many times (plain build only: it is a statistical run).
#include "match/win_odds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "common/board.h"
#include "match/match_mode.h"
#include "match/match_runner.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

int roll_from(int square, int face) {
  const int landed = square + face;
  if (landed > 100) return square;
  if (auto l = board::ladder_at(landed)) return l->to;
  if (auto s = board::snake_at(landed)) return s->to;
  return landed;
}

/// P(yellow wins) for every (yellow, red, side to move) by Gauss-Seidel sweeps
/// over the joint chain: value[y][r][side] is the mean over the six faces of
/// the value after the roll, 1 when yellow reaches 100, 0 when red does.
struct JointChain {
  std::vector<double> value = std::vector<double>(101 * 101 * 2, 0.5);
  double& at(int y, int r, int side) { return value[(y * 101 + r) * 2 + side]; }

  JointChain() {
    for (int sweep = 0; sweep < 20000; ++sweep) {
      double change = 0;
      for (int y = 99; y >= 1; --y)
        for (int r = 99; r >= 1; --r)
          for (int side = 0; side < 2; ++side) {
            double sum = 0;
            for (int face = 1; face <= 6; ++face) {
              if (side == 0) {
                const int to = roll_from(y, face);
                sum += to == 100 ? 1.0 : at(to, r, 1);
              } else {
                const int to = roll_from(r, face);
                sum += to == 100 ? 0.0 : at(y, to, 0);
              }
            }
            const double next = sum / 6;
            change = std::max(change, std::abs(next - at(y, r, side)));
            at(y, r, side) = next;
          }
      if (change < 1e-14) break;
    }
  }
};

class WinOddsTest : public ::testing::Test {
 protected:
  static const WinOdds& odds() {
    static const WinOdds table;  // one table for the suite: it is pure data
    return table;
  }
};

TEST_F(WinOddsTest, AFreshMatchFavoursTheSideThatMovesFirst) {
  EXPECT_NEAR(odds().yellow_wins(1, 1, SideToMove::Yellow), 0.509591, 5e-7);
  EXPECT_NEAR(odds().yellow_wins(1, 1, SideToMove::Red), 1 - 0.509591, 5e-7);
}

TEST_F(WinOddsTest, EveryPairAgreesWithTheJointChain) {
  JointChain chain;
  double worst = 0;
  for (int y = 1; y < 100; ++y)
    for (int r = 1; r < 100; ++r) {
      worst = std::max(worst, std::abs(odds().yellow_wins(y, r, SideToMove::Yellow) - chain.at(y, r, 0)));
      worst = std::max(worst, std::abs(odds().yellow_wins(y, r, SideToMove::Red) - chain.at(y, r, 1)));
    }
  EXPECT_LT(worst, 1e-10);
}

TEST_F(WinOddsTest, EdgesOfTheTable) {
  struct Case {
    int yellow, red;
    SideToMove to_move;
    double expected;
  };
  const Case cases[] = {
      {100, 40, SideToMove::Red, 1.0},     // yellow has won already
      {40, 100, SideToMove::Yellow, 0.0},  // red has won already
      {100, 100, SideToMove::Red, 1.0},    // cannot happen in play; yellow, who moved first, won
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(odds().yellow_wins(c.yellow, c.red, c.to_move), c.expected) << c.yellow << "," << c.red;
  // On 99 only a 1 finishes, and red on 1 cannot finish in one roll: yellow has
  // at least its first roll's chance, and red's long walk leaves it more.
  EXPECT_GT(odds().yellow_wins(99, 1, SideToMove::Yellow), 1.0 / 6);
  // Swapping the colours and the side to move gives the other side's chance.
  for (int y : {1, 17, 55, 94, 99})
    for (int r : {1, 6, 42, 97})
      EXPECT_NEAR(odds().yellow_wins(y, r, SideToMove::Yellow), 1 - odds().yellow_wins(r, y, SideToMove::Red), 1e-12);
}

TEST_F(WinOddsTest, EachSquaresMoveCountsAreADistribution) {
  for (int square = 1; square < 100; ++square) {
    double total = 0;
    for (std::size_t k = 0; k <= odds().horizon(); ++k) total += odds().finish_after(square, k);
    EXPECT_NEAR(total, 1.0, 1e-12) << square;
    EXPECT_EQ(odds().finish_after(square, 0), 0.0);
  }
  EXPECT_NEAR(odds().finish_after(99, 1), 1.0 / 6, 1e-15);  // only a 1
  EXPECT_NEAR(odds().finish_after(94, 1), 1.0 / 6, 1e-15);  // a 6; a 2 is bitten at 96
}

#if !defined(QV_SANITIZED_BUILD)
TEST_F(WinOddsTest, RobotMatchesOfTheRealControllersWinAndLastAsTheChainSays) {
  constexpr int kMatches = 2000;
  TestGameOptions options;
  options.seed = 20261224;
  TestGame game(options);
  MatchRunOptions run;
  auto frame = [&game](double dt) { game.frame(dt); };
  int yellow = 0;
  long rolls = 0;
  for (int i = 0; i < kMatches; ++i) {
    const MatchResult r = PlayMatch(game.ctx(), match_mode(MatchModeId::Robot), run, frame);
    ASSERT_TRUE(r.finished);
    yellow += r.yellow_won ? 1 : 0;
    rolls += r.stats.rolls;
  }
  // The expected number of rolls of a match from the chain's move counts.
  const WinOdds& o = odds();
  double expected_rolls = 0, yellow_left = 1, red_left = 1;  // P(T >= k)
  for (std::size_t k = 1; k <= o.horizon(); ++k) {
    yellow_left -= o.finish_after(1, k - 1);
    red_left -= o.finish_after(1, k - 1);
    expected_rolls += o.finish_after(1, k) * red_left * (2.0 * k - 1);
    expected_rolls += o.finish_after(1, k) * (yellow_left - o.finish_after(1, k)) * (2.0 * k);
  }
  const double p = o.yellow_wins(1, 1, SideToMove::Yellow);
  const double share = static_cast<double>(yellow) / kMatches;
  const double sigma = std::sqrt(p * (1 - p) / kMatches);
  EXPECT_NEAR(share, p, 4 * sigma);
  // A match's length has a standard deviation of about 22 rolls; four standard errors.
  EXPECT_NEAR(static_cast<double>(rolls) / kMatches, expected_rolls, 4 * 22 / std::sqrt(kMatches));
}
#endif

}  // namespace
}  // namespace qv::test
