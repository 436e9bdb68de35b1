// Two phones in one room: two TestGames (two Apps) whose room service is one
// device each of a LoopbackRoom, both in scene 4, run frame by frame on one
// virtual clock. Tests read like the design's edge cases:
//
//   RealtimePair p;
//   p.roll(3);                       // the side to move rolls a 3
//   p.run_until_turn("RED");
//   EXPECT_EQ(p.gems(kMaster), ...);
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/context.h"
#include "engine/node.h"
#include "net/dice_controller.h"
#include "net/pin_controller.h"
#include "net/realtime_loopback.h"
#include "record/data_manager.h"
#include "support/test_game.h"

namespace qv::test {

inline constexpr int kMaster = 0;  ///< the room's creator, yellow
inline constexpr int kOther = 1;   ///< the joiner, red
inline constexpr double kFrame_s = 1.0 / 60.0;
inline constexpr std::int32_t kStartCoins = 5000;

struct PairOptions {
  std::string master_name = "Alice";
  std::string other_name = "Bobby";
  std::int32_t master_pic = 3;
  std::int32_t other_pic = 12;
  bool odds_bar = false;  ///< both phones have the odds bar switched on
};

class RealtimePair {
 public:
  explicit RealtimePair(PairOptions o = {}) {
    setup(0, o.master_name, o.master_pic);
    setup(1, o.other_name, o.other_pic);
    for (int i = 0; i < 2; ++i) {
      if (o.odds_bar) game(i).prefs().set_int("OddsBar", 1);
      game(i).load_scene(4);
      Node* die = game(i).find_any("Dice");
      dice_[i] = die ? die->get_component<DiceController>() : nullptr;
    }
    frame();
  }

  bool ready() const { return dice_[0] && dice_[1]; }
  TestGame& game(int i) { return i == 0 ? master_ : other_; }
  DiceController& dice(int i) { return *dice_[i]; }
  PinController& pin(int i, const std::string& side) { return *dice(i).token(side); }
  LoopbackDevice& device(int i) { return room.device(i); }
  PlayerData& record(int i) { return game(i).ctx().data_manager().playerData; }
  std::int32_t coins(int i) { return record(i).coins; }
  std::int32_t gems(int i) { return record(i).gems; }
  Node* node(int i, std::string_view name) { return game(i).find_any(name); }
  bool shown(int i, std::string_view name) {
    Node* n = node(i, name);
    return n && n->active_in_hierarchy();
  }

  /// One frame on both phones: calls that have arrived are posted, then each App runs.
  void frame() {
    room.advance(kFrame_s);
    master_.frame(kFrame_s);
    other_.frame(kFrame_s);
  }
  void advance(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame_s) frame();
  }
  /// Runs until `done`; false after `limit_s` of virtual time.
  bool run_until(const std::function<bool()>& done, double limit_s = 30) {
    for (double t = 0; !done(); t += kFrame_s) {
      if (t > limit_s) return false;
      frame();
    }
    return true;
  }

  /// The device whose side is to move (as the master's copy says).
  int mover() { return dice(kMaster).CurrentPlayer == "YELLOW" ? kMaster : kOther; }
  /// The side to move rolls `value` on its own device.
  TapResult roll(int value) {
    const int i = mover();
    dice(i).SpecificDice(value);
    return game(i).tap("Dice");
  }
  /// Both copies have handed the turn to `side` and its die is free.
  bool turn_is(const std::string& side) {
    for (int i = 0; i < 2; ++i)
      if (dice(i).CurrentPlayer != side || !game(i).ctx().realtime_dice.DiceClick) return false;
    return true;
  }
  bool run_until_turn(const std::string& side, double limit_s = 30) {
    return run_until([&] { return turn_is(side); }, limit_s);
  }
  /// Puts a token on `square` in both copies, as if it had walked there.
  void place(const std::string& side, int square) {
    for (int i = 0; i < 2; ++i) {
      PinController& t = pin(i, side);
      t.PinFinalvalue = square;
      t.PinCurrentNumber = square;
      t.BigInSize();
    }
  }
  /// Hands the turn to red on both copies, as a finished yellow turn would.
  void give_turn_to_red() {
    place("YELLOW", 2);
    roll(1);  // 2 -> 3, an ordinary square
    ASSERT_TRUE(run_until_turn("RED"));
  }

  /// The two copies of the match agree: squares of both tokens and the side to move.
  void expect_copies_agree(const std::string& when) {
    SCOPED_TRACE(when);
    for (const char* side : {"YELLOW", "RED"}) {
      EXPECT_EQ(pin(kMaster, side).PinFinalvalue, pin(kOther, side).PinFinalvalue) << side;
      EXPECT_EQ(pin(kMaster, side).PinCurrentNumber, pin(kOther, side).PinCurrentNumber) << side;
    }
    EXPECT_EQ(dice(kMaster).CurrentPlayer, dice(kOther).CurrentPlayer);
  }

  /// How many calls named `method` device `i`'s listeners have run.
  int ran(int i, const std::string& method) {
    int n = 0;
    for (const std::string& m : device(i).ran) n += m == method;
    return n;
  }

  LoopbackRoom room;  // before the games: it outlives their scenes

 private:
  void setup(int i, const std::string& name, std::int32_t pic) {
    TestGame& g = game(i);
    LoopbackDevice& d = room.device(i);
    d.set_local_nickname(name);
    d.set_local_property("PicNo", pic);
    d.bind(g.app().main_queue());
    // The game reaches its room service through the context: this phone's is the loopback device.
    g.ctx().services.rooms = &d;
    PlayerData& r = g.ctx().data_manager().playerData;
    r.coins = kStartCoins;
    r.gems = 50;
    r.name = name;
    r.avatar = pic;
  }

  TestGame master_{seeded_options(11)};
  TestGame other_{seeded_options(22)};
  DiceController* dice_[2] = {nullptr, nullptr};

  static TestGameOptions seeded_options(std::uint64_t seed) {
    TestGameOptions o;
    o.seed = seed;
    return o;
  }
};

}  // namespace qv::test
