// A match scene on a TestGame, with the handles the match tests need: the
// turn controller, both tokens, forced rolls and "run until" helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "common/context.h"
#include "engine/node.h"
#include "match/match_token.h"
#include "match/frame_pace.h"
#include "match/turn_controller.h"
#include "support/test_game.h"

namespace qv::test {

inline constexpr double kFrame_s = 1.0 / 60.0;

inline TestGameOptions seeded(std::uint64_t seed) {
  TestGameOptions o;
  o.seed = seed;
  return o;
}

class MatchFixture {
 public:
  /// `prepare` runs on the fresh game before the match scene is built (stored settings, say).
  explicit MatchFixture(int scene_number, TestGameOptions options = {},
                        const std::function<void(TestGame&)>& prepare = {})
      : game(options) {
    if (prepare) prepare(game);
    game.load_scene(scene_number);
    Node* die = game.find_any("Dice");
    if (die) dice = die->get_component<TurnController>();
    if (dice) {
      yellow = dice->YellowPin;
      red = dice->RedPin;
    }
  }

  bool ready() const { return dice && yellow && red; }
  DiceValues& values() { return dice->values(); }

  /// Puts a token on `square` as if it had walked there.
  void place(MatchToken& token, int square) {
    token.PinFinalvalue = square;
    token.PinCurrentNumber = square;
    token.BigInSize();
  }

  /// Forces the next rolls to `value` and taps the die as a player would.
  TapResult roll(int value) {
    dice->SpecificDice(value);
    return game.tap("Dice");
  }

  /// Runs frames of `pace` until `done` holds; the seconds it took, or -1 after `limit_s`.
  double run_until(const std::function<bool()>& done, double limit_s = 30) {
    double t = 0;
    while (!done()) {
      if (t > limit_s) return -1;
      const double dt = pace.next();
      game.frame(dt);
      t += dt;
    }
    return t;
  }
  /// Runs frames of `pace` for `seconds`.
  void run_for(double seconds) {
    double t = 0;
    while (t < seconds) {
      const double dt = pace.next();
      game.frame(dt);
      t += dt;
    }
  }

  /// Runs until the turn has passed to `side` ("YELLOW" / "RED").
  double run_until_turn(const std::string& side, double limit_s = 30) {
    return run_until([&] { return dice->CurrentPlayer == side && values().DiceClick; }, limit_s);
  }

  int count_clip(const std::string& clip) {
    const auto clips = game.audio().clips();
    return static_cast<int>(std::count(clips.begin(), clips.end(), clip));
  }

  Vec2 waypoint_pos(int square) { return yellow->waypoint(square)->world_position(); }

  TestGame game;
  FramePace pace;  ///< the frames run_until and run_for run; steady 60 fps unless a test sets one
  TurnController* dice = nullptr;
  MatchToken* yellow = nullptr;
  MatchToken* red = nullptr;
};

inline void ExpectNear(Vec2 a, Vec2 b, float tol = 0.01f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

}  // namespace qv::test
