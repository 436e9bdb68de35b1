// Two phones in a realtime match through the real room client: each a TestGame
// (its own App) whose room service is a RemoteRoomService over a transport of
// the caller's choice (the in-process hub, or a real socket). The creator is
// the master client (yellow), the joiner plays red. They meet in a closed room
// as the rooms menu leaves them and open scene 4 together.
//
//   remote::InProcessRoomHub hub;
//   RemoteMatch m(hub_transports(hub), [&] { hub.advance_to(...); });
//   ASSERT_TRUE(m.meet());
//   m.roll(4);                       // the side to move rolls a 4 on its own device
//   m.run_until_turn("RED");
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/board.h"
#include "engine/node.h"
#include "net/dice_controller.h"
#include "net/pin_controller.h"
#include "net/rooms_menu.h"
#include "platform/remote/remote_room_service.h"
#include "record/data_manager.h"
#include "support/test_game.h"

namespace qv::test {

inline constexpr int kYellow = 0;  ///< the room's creator, the master client
inline constexpr int kRed = 1;
inline constexpr std::int32_t kMatchCoins = 5000;

struct RemotePhoneSetup {
  /// Makes this phone's transport; events go to the App's queue.
  std::function<std::unique_ptr<remote::RoomTransport>(MainThreadQueue& queue, const std::string& name)> transport;
  /// The room client's real clock, in seconds.
  std::function<double()> real_now_s;
  std::string address = "ws://hub";
  /// The phones let forced rolls through (realtime.unchecked_dice): the tests fix their rolls.
  /// Off: the dice both phones fix together.
  bool unchecked_dice = true;
};

/// One phone: a game and its room client.
class RemotePhone {
 public:
  RemotePhone(const RemotePhoneSetup& setup, const std::string& name, std::int32_t pic, std::uint64_t seed)
      : game(options(seed, setup.unchecked_dice)) {
    remote::RemoteRoomConfig config;
    config.settings = {.server_address = setup.address, .app_version = "1.0.0", .user_id = name + "-device"};
    rooms = std::make_unique<remote::RemoteRoomService>(config, setup.transport(game.app().main_queue(), name),
                                                        game.log(), game.app().main_queue(), setup.real_now_s);
    rooms->set_local_nickname(name);
    rooms->set_local_property("PicNo", pic);
    game.ctx().services.rooms = rooms.get();
    PlayerData& d = record();
    d.name = name;
    d.avatar = pic;
    d.coins = kMatchCoins;
  }
  ~RemotePhone() { game.ctx().services.rooms = nullptr; }

  PlayerData& record() { return game.ctx().data_manager().playerData; }
  DiceController& dice() { return *dice_; }
  PinController& pin(const std::string& side) { return *dice_->token(side); }
  bool shown(std::string_view name) {
    Node* n = game.find_any(name);
    return n && n->active_in_hierarchy();
  }
  bool open_match() {
    game.load_scene(4);
    Node* die = game.find_any("Dice");
    dice_ = die ? die->get_component<DiceController>() : nullptr;
    return dice_ != nullptr;
  }

  // The room client outlives the game: the scene removes its listener while it unloads.
  std::unique_ptr<remote::RemoteRoomService> rooms;
  TestGame game;

 private:
  static TestGameOptions options(std::uint64_t seed, bool unchecked_dice) {
    TestGameOptions o;
    o.seed = seed;
    if (unchecked_dice) o.settings.push_back("realtime.unchecked_dice=1");
    return o;
  }
  DiceController* dice_ = nullptr;
};

class RemoteMatch {
 public:
  /// `network(dt_s)` moves whatever carries the frames on by one frame (the hub's
  /// clock, or a short sleep for a real socket).
  RemoteMatch(const RemotePhoneSetup& setup, std::function<void(double)> network, double frame_s = 1.0 / 60.0)
      : network_(std::move(network)), frame_s_(frame_s), yellow_(setup, "Alice", 3, 11), red_(setup, "Bobby", 12, 22) {}

  RemotePhone& phone(int i) { return i == kYellow ? yellow_ : red_; }
  DiceController& dice(int i) { return phone(i).dice(); }
  PinController& pin(int i, const std::string& side) { return phone(i).pin(side); }
  std::int32_t coins(int i) { return phone(i).record().coins; }

  void frame() {
    network_(frame_s_);
    yellow_.game.frame(frame_s_);
    red_.game.frame(frame_s_);
  }
  void advance(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += frame_s_) frame();
  }
  bool run_until(const std::function<bool()>& done, double limit_s = 30) {
    for (double t = 0; !done(); t += frame_s_) {
      if (t > limit_s) return false;
      frame();
    }
    return true;
  }

  /// Both connected, in one closed room (a two-player room with the menu's
  /// time-to-live), both in scene 4.
  bool meet(const std::string& room = "4242424") {
    for (int i = 0; i < 2; ++i) phone(i).rooms->connect_using_settings();
    if (!run_until([&] { return connected(yellow_) && connected(red_); }, 10)) return false;
    const RoomOptions options{.max_players = RoomsMenu::kMaxPlayers, .player_ttl_ms = RoomsMenu::kPlayerTtl_ms};
    if (!yellow_.rooms->create_room(room, options)) return false;
    if (!run_until([&] { return yellow_.rooms->in_room(); }, 10)) return false;
    if (!red_.rooms->join_room(room)) return false;
    if (!run_until([&] { return red_.rooms->in_room() && yellow_.rooms->player_count() == 2; }, 10)) return false;
    yellow_.rooms->set_room_open(false);
    yellow_.rooms->set_room_visible(false);
    advance(0.2);
    if (!yellow_.open_match() || !red_.open_match()) return false;
    frame();  // both matches start: stakes taken, colours decided
    return dice(kYellow).is_master() && !dice(kRed).is_master();
  }

  /// The device whose side is to move (as the master's copy says).
  int mover() { return dice(kYellow).CurrentPlayer == "YELLOW" ? kYellow : kRed; }
  /// The side to move rolls `value` on its own device, once both phones' links
  /// of the roll are in there (so the roll starts at the tap).
  TapResult roll(int value) {
    const int i = mover();
    run_until([&] { return dice(i).fair().next_roll().has_value(); }, 5);
    dice(i).SpecificDice(value);
    return phone(i).game.tap("Dice");
  }
  bool turn_is(const std::string& side) {
    for (int i = 0; i < 2; ++i)
      if (dice(i).CurrentPlayer != side || !dice(i).values().DiceClick) return false;
    return true;
  }
  bool run_until_turn(const std::string& side, double limit_s = 30) {
    return run_until([&] { return turn_is(side); }, limit_s);
  }
  void expect_copies_agree(const std::string& when) {
    SCOPED_TRACE(when);
    for (const char* side : {"YELLOW", "RED"}) {
      EXPECT_EQ(pin(kYellow, side).PinFinalvalue, pin(kRed, side).PinFinalvalue) << side;
      EXPECT_EQ(pin(kYellow, side).PinCurrentNumber, pin(kRed, side).PinCurrentNumber) << side;
    }
    EXPECT_EQ(dice(kYellow).CurrentPlayer, dice(kRed).CurrentPlayer);
  }

  /// Plays turns until a token stands on 100: the side `winner` rolls the largest
  /// value that keeps within 100 and misses the snakes' heads, the other side
  /// 1s (2 over a snake's head). `between(turn)` runs after each turn's roll is
  /// tapped (a drop, say); the copies are compared after every hand-over.
  void play_to_the_end(const std::string& winner, const std::function<void(int turn)>& between = {}) {
    for (int turn = 0; !dice(kYellow).match_over() && turn < 300; ++turn) {
      const std::string side = dice(kYellow).CurrentPlayer;
      const int at = pin(kYellow, side).PinFinalvalue;
      ASSERT_EQ(roll(side == winner ? greedy_roll(at) : slow_roll(at)), TapResult::Ok) << "turn " << turn;
      if (between) between(turn);
      const std::string next = side == "YELLOW" ? "RED" : "YELLOW";
      ASSERT_TRUE(run_until([&] { return turn_is(next) || dice(kYellow).match_over(); }, 40)) << "turn " << turn;
      if (!dice(kYellow).match_over()) expect_copies_agree("turn " + std::to_string(turn));
    }
    ASSERT_TRUE(run_until([&] { return dice(kYellow).match_over() && dice(kRed).match_over(); }, 20));
    advance(3);  // the last steps and both finish reports
    expect_copies_agree("the end");
  }
  /// The winner's device shows victory and was paid twice, the loser's defeat.
  void expect_won_by(int winner) {
    const int loser = 1 - winner;
    EXPECT_TRUE(phone(winner).shown("WinPanel"));
    EXPECT_FALSE(phone(winner).shown("LosePanel"));
    EXPECT_TRUE(phone(loser).shown("LosePanel"));
    EXPECT_FALSE(phone(loser).shown("WinPanel"));
    EXPECT_EQ(coins(winner), kMatchCoins - 500 + 2000);
    EXPECT_EQ(coins(loser), kMatchCoins - 500);
  }

  /// The largest roll that stays within 100 and misses the snakes' heads.
  static int greedy_roll(int at) {
    for (int r = 6; r >= 1; --r)
      if (at + r <= 100 && !board::snake_at(at + r)) return r;
    return 1;
  }
  /// A 1, or a 2 to step over a snake's head.
  static int slow_roll(int at) { return board::snake_at(at + 1) ? 2 : 1; }

 private:
  static bool connected(RemotePhone& p) { return p.rooms->state() == ConnectionState::Connected; }

  std::function<void(double)> network_;
  double frame_s_;
  RemotePhone yellow_;
  RemotePhone red_;
};

}  // namespace qv::test
