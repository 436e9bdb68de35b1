// Two phones in one room: two TestGames (two Apps), each with its own room
// client, meeting in a closed room of the real room server core through the
// in-process hub, both in scene 4, run frame by frame on one virtual clock.
// Tests read like the design's edge cases:
//
//   RealtimePair p;
//   p.roll(3);                       // the side to move rolls a 3
//   p.run_until_turn("RED");
//   EXPECT_EQ(p.gems(kMaster), ...);
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/remote_match_fixture.h"
#include "common/context.h"
#include "engine/node.h"
#include "net/dice_controller.h"
#include "net/pin_controller.h"
#include "net/room_link.h"
#include "platform/remote/hub/in_process_room_hub.h"
#include "record/data_manager.h"
#include "support/test_game.h"

namespace qv::test {

inline constexpr int kMaster = 0;  ///< the room's creator, yellow
inline constexpr int kOther = 1;   ///< the joiner, red
inline constexpr double kFrame_s = 1.0 / 60.0;
inline constexpr std::int32_t kStartCoins = kMatchCoins;

struct PairOptions {
  std::string master_name = "Alice";
  std::string other_name = "Bobby";
  std::int32_t master_pic = 3;
  std::int32_t other_pic = 12;
  bool odds_bar = false;  ///< both phones have the odds bar switched on
  /// Off: both phones let forced rolls through (roll(value) fixes the value);
  /// on: the dice both phones fix together, and roll() takes what they give.
  bool fair_dice = false;
};

/// The calls a phone's room client handed to its listeners, in order.
class CallRecorder final : public RoomListener {
 public:
  void on_remote_call(const RemoteCall& call) override { ran.emplace_back(call.object_id, call.method); }
  std::vector<std::pair<std::string, std::string>> ran;  ///< object, method
};

class RealtimePair {
 public:
  explicit RealtimePair(PairOptions o = {})
      : master_(setup(o.fair_dice), o.master_name, o.master_pic, 11),
        other_(setup(o.fair_dice), o.other_name, o.other_pic, 22) {
    hub.set_delay([this] { return leg_delay_ms(); });
    for (int i = 0; i < 2; ++i) {
      phone(i).rooms->add_listener(&recorder_[i]);
      record(i).gems = 50;
      if (o.odds_bar) game(i).prefs().set_int("OddsBar", 1);
    }
    ready_ = meet();
  }
  ~RealtimePair() {
    for (int i = 0; i < 2; ++i) phone(i).rooms->remove_listener(&recorder_[i]);
  }
  RealtimePair(const RealtimePair&) = delete;
  RealtimePair& operator=(const RealtimePair&) = delete;

  /// Both phones are in the room and in the match, the creator as the master client.
  bool ready() const { return ready_; }
  RemotePhone& phone(int i) { return i == kMaster ? master_ : other_; }
  TestGame& game(int i) { return phone(i).game; }
  remote::RemoteRoomService& rooms(int i) { return *phone(i).rooms; }
  DiceController& dice(int i) { return phone(i).dice(); }
  RoomLink& link(int i) { return *dice(i).link; }
  PinController& pin(int i, const std::string& side) { return *dice(i).token(side); }
  PlayerData& record(int i) { return phone(i).record(); }
  std::int32_t coins(int i) { return record(i).coins; }
  std::int32_t gems(int i) { return record(i).gems; }
  Node* node(int i, std::string_view name) { return game(i).find_any(name); }
  bool shown(int i, std::string_view name) { return phone(i).shown(name); }

  /// One-way delay of a call between the phones (half of it on each leg through the server).
  double latency_s = 0.06;

  /// One frame on both phones: the hub hands over what is due, then each App runs.
  void frame() {
    now_ms_ += kFrame_s * 1000.0;
    hub.advance_to(static_cast<std::int64_t>(now_ms_));
    master_.game.frame(kFrame_s);
    other_.game.frame(kFrame_s);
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

  /// Runs `act` with what it sends held `extra_s` longer on its way to the server;
  /// what the same phone sends later cannot overtake it.
  void with_slow_sends(double extra_s, const std::function<void()>& act) {
    extra_ms_ = extra_s * 1000.0;
    act();
    extra_ms_ = 0;
  }

  /// The device whose side is to move (as the master's copy says).
  int mover() { return dice(kMaster).CurrentPlayer == "YELLOW" ? kMaster : kOther; }
  /// The side to move rolls `value` on its own device, once both phones' links
  /// of the roll are in there (so the roll starts at the tap).
  TapResult roll(int value) {
    const int i = mover();
    run_until([&] { return dice(i).fair().next_roll().has_value(); }, 5);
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

  /// Sends `method(args)` to `object` from the other phone's room client straight to
  /// phone `to` (past the sender's catalogue and copy, as a modified game would), and
  /// runs frames until `to` has received it; false when it never does.
  bool forge(int to, std::string_view object, std::string_view method, RpcArgs args = {}) {
    const std::size_t before = recorder_[to].ran.size();
    rooms(1 - to).send_remote_call(object, method, RoomTarget::Others, std::move(args));
    return run_until(
        [&] {
          const auto& ran = recorder_[to].ran;
          for (std::size_t k = before; k < ran.size(); ++k)
            if (ran[k].first == object && ran[k].second == method) return true;
          return false;
        },
        5);
  }

  /// Method names of the calls device `i`'s listeners have run, in order.
  std::vector<std::string> ran(int i) const {
    std::vector<std::string> methods;
    for (const auto& call : recorder_[i].ran) methods.push_back(call.second);
    return methods;
  }
  /// How many calls named `method` device `i`'s listeners have run.
  int ran(int i, const std::string& method) const {
    int n = 0;
    for (const auto& call : recorder_[i].ran) n += call.second == method;
    return n;
  }

  remote::InProcessRoomHub hub;  // first: it outlives every transport

 private:
  RemotePhoneSetup setup(bool fair_dice) {
    return {.transport = [this](MainThreadQueue& q, const std::string& name) { return hub.make_transport(q, name); },
            .real_now_s = [this] { return static_cast<double>(hub.now_ms()) / 1000.0; },
            .unchecked_dice = !fair_dice};
  }
  std::int64_t leg_delay_ms() const { return std::llround(latency_s * 500.0 + extra_ms_); }

  /// Both connected, in one closed room as the rooms menu leaves it, both in scene 4.
  bool meet() {
    for (int i = 0; i < 2; ++i) rooms(i).connect_using_settings();
    auto connected = [&](int i) { return rooms(i).state() == ConnectionState::Connected; };
    if (!run_until([&] { return connected(kMaster) && connected(kOther); }, 10)) return false;
    const RoomOptions options{.max_players = RoomsMenu::kMaxPlayers, .player_ttl_ms = RoomsMenu::kPlayerTtl_ms};
    if (!rooms(kMaster).create_room("4242424", options)) return false;
    if (!run_until([&] { return rooms(kMaster).in_room(); }, 10)) return false;
    if (!rooms(kOther).join_room("4242424")) return false;
    if (!run_until([&] { return rooms(kOther).in_room() && rooms(kMaster).player_count() == 2; }, 10)) return false;
    rooms(kMaster).set_room_open(false);
    rooms(kMaster).set_room_visible(false);
    advance(0.2);
    if (!master_.open_match() || !other_.open_match()) return false;
    frame();  // both matches start: stakes taken, colours decided
    return dice(kMaster).is_master() && !dice(kOther).is_master() && dice(kMaster).link && dice(kOther).link;
  }

  double now_ms_ = 0;
  double extra_ms_ = 0;
  bool ready_ = false;
  CallRecorder recorder_[2];  // before the phones: their room clients hold them
  RemotePhone master_;
  RemotePhone other_;
};

}  // namespace qv::test
