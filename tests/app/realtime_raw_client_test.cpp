// An honest game (the master client, yellow) against a raw protocol client in
// the red seat, as a modified game would be: calls claiming the master's seat,
// malformed arguments and frames, calls out of turn, replays. Each is refused
// by the server or dropped by the game, and the honest device's match goes on:
// its yellow turns play, and red's honest calls still move red. The raw client
// keeps to the fair dice (a commitment, then one link per roll) with unchecked
// dice, as both devices of these tests ask for, so that the rolls are the test's.
#include <gtest/gtest.h>

#include "app/hub_network.h"
#include "app/remote_match_fixture.h"
#include "net/fair_dice.h"

namespace qv::test {
namespace {

class RawOpponent : public ::testing::Test {
 protected:
  void SetUp() override {
    RemotePhone& y = yellow();
    y.rooms->connect_using_settings();
    ASSERT_TRUE(run_until([&] { return y.rooms->state() == ConnectionState::Connected; }));
    ASSERT_TRUE(y.rooms->create_room("4242424", {.max_players = 2, .player_ttl_ms = 10000}));
    ASSERT_TRUE(run_until([&] { return y.rooms->in_room(); }));
    ASSERT_TRUE(run_until([&] { return raw.open(); }));
    raw.send(R"({"t":"hello","app_version":"1.0.0","user_id":"mallory","nickname":"Mallory","props":{"PicNo":2}})");
    raw.send(R"({"t":"join","room":"4242424"})");
    ASSERT_TRUE(run_until([&] { return !raw.of("joined").empty() && y.rooms->player_count() == 2; }));
    y.rooms->set_room_open(false);
    ASSERT_TRUE(y.open_match());
    advance(0.5);
    ASSERT_TRUE(y.dice().is_master());
    const std::string commitment = FormatFairCommitment({.head = red_chain_.head(), .unchecked = true});
    raw.call("all", "Dice", "FairCommit", "[\"" + commitment + "\"]");
    send_red_link();
    ASSERT_TRUE(run_until([&] { return dice().fair().next_roll().has_value(); }));
  }

  /// Red's link for the next roll, as its device sends it once the last roll was played.
  void send_red_link() { raw.call("all", "Dice", "FairLink", "[\"" + HexOf(red_chain_.reveal()) + "\"]"); }

  RemotePhone& yellow() { return phone_; }
  DiceController& dice() { return phone_.dice(); }
  int square(const char* side) { return phone_.pin(side).PinFinalvalue; }
  bool dropped(std::string_view why) {
    for (const auto& line : phone_.game.log().lines)
      if (line.text.find("dropped") != std::string::npos && line.text.find(why) != std::string::npos) return true;
    return false;
  }
  void frame() {
    net.step(kFrame_s);
    phone_.game.frame(kFrame_s);
  }
  void advance(double s) {
    for (double t = 0; t + 1e-9 < s; t += kFrame_s) frame();
  }
  bool run_until(const std::function<bool()>& done, double limit_s = 10) {
    for (double t = 0; !done(); t += kFrame_s) {
      if (t > limit_s) return false;
      frame();
    }
    return true;
  }
  /// The master's yellow turn with `value`, played to its hand-over to red.
  void yellow_turn(int value) {
    dice().SpecificDice(value);
    ASSERT_EQ(phone_.game.tap("Dice"), TapResult::Ok);
    ASSERT_TRUE(run_until([&] { return dice().CurrentPlayer == "RED" && dice().values().DiceClick; }));
    send_red_link();
  }

  static constexpr double kFrame_s = 1.0 / 60.0;
  HubNetwork net;
  RawClient& raw = net.raw("mallory");
  RemotePhone phone_{net.setup(), "Alice", 3, 7};
  FairChain red_chain_{Sha256Of("red's secret")};
};

TEST_F(RawOpponent, ForgedCallsOnYellowsTurnChangeNothingAndYellowPlaysOn) {
  const std::int32_t coins = phone_.record().coins, gems = phone_.record().gems;
  // Claiming the master's seat: the server stamps the real sender, so a roll
  // "from actor 1" is still red's, and red may not roll on yellow's turn.
  raw.call("all", "Dice", "DiceRollMethod", "[6]", R"(,"from":1,"sender":1)");
  raw.call("master", "YellowPin", "PinChalo", "[]", R"(,"from":1)");
  raw.call("master", "Dice", "WinGame", "[0]");   // red "won" from square 1
  raw.call("others", "Dice", "LoseGame", "[1]");  // a defeat report the master never sends itself
  raw.call("all", "YellowPin", "AddGem", "[]");   // a gem without a climb
  raw.call("all", "Dice", "DiceRollMethod", R"(["6"])");
  raw.call("all", "Dice", "DiceRollMethod", R"([{"f":3.0}])");
  raw.call("all", "Dice", "DiceRollMethod", "[3,4]");
  raw.call("all", "EmojiChat", "ShowEmojiForNotMaster", "[99]");
  raw.call("all", "Bank", "GiveCoins", "[1000]");
  // Frames the server refuses itself: the connection and the room go on.
  raw.send("not json");
  raw.call("all", "Dice", "DiceRollMethod", "[1.5]");
  raw.call("all", "Dice", "DiceRollMethod", "[99999999999]");
  raw.call("everyone", "Dice", "DiceRollMethod", "[2]");
  raw.send(R"({"t":"call","seq":1,"to":"all","obj":"Dice","m":"DiceRollMethod","args":[5]})");  // a replayed seq
  raw.send(R"({"t":"set_room","open":true})");  // only the master opens the room
  advance(3);

  EXPECT_GE(raw.of("error").size(), 5u);
  EXPECT_TRUE(raw.open());
  EXPECT_TRUE(dropped("only the device of the side to move rolls"));
  EXPECT_TRUE(dropped("PinChalo"));
  EXPECT_TRUE(dropped("WinGame"));
  EXPECT_TRUE(dropped("LoseGame"));
  EXPECT_TRUE(dropped("AddGem"));
  EXPECT_TRUE(dropped("EmojiChat"));
  EXPECT_TRUE(dropped("Bank"));
  EXPECT_EQ(square("YELLOW"), 1);
  EXPECT_EQ(square("RED"), 1);
  EXPECT_EQ(dice().CurrentPlayer, "YELLOW");
  EXPECT_TRUE(dice().values().DiceClick);
  EXPECT_FALSE(dice().turn().rolled);
  EXPECT_EQ(phone_.record().coins, coins);
  EXPECT_EQ(phone_.record().gems, gems);
  EXPECT_FALSE(phone_.shown("WinPanel"));
  EXPECT_FALSE(phone_.shown("LosePanel"));
  EXPECT_FALSE(phone_.shown("Player2EmojiParent"));
  EXPECT_EQ(yellow().rooms->player_count(), 2);

  yellow_turn(2);  // 1 -> 3, an ordinary square
  EXPECT_EQ(square("YELLOW"), 3);
  EXPECT_GE(raw.calls_of("PinMove"), 2);  // the honest device's calls reach red as ever
  EXPECT_EQ(raw.calls_of("PinColourChange"), 1);
}

TEST_F(RawOpponent, OnRedsTurnOnlyOneHonestRollIsPlayedOnce) {
  yellow_turn(2);
  // Out of turn for red's token and the die, before any roll.
  raw.call("all", "RedPin", "PinChalo", "[]");
  raw.call("all", "RedPin", "PinStatus", "[]");
  raw.call("all", "Dice", "DiceRollMethod", "[0]");
  raw.call("all", "Dice", "DiceRollMethod", "[7]");
  advance(1);
  EXPECT_TRUE(dropped("no roll left to play"));
  EXPECT_TRUE(dropped("a roll is 1 to 6"));
  EXPECT_FALSE(dice().turn().rolled);

  // Red rolls a 1 as its device would, then tries a second roll in the same turn.
  raw.call("all", "Dice", "DiceRollMethod", "[1]");
  raw.call("all", "Dice", "DiceRollMethod", "[6]");
  send_red_link();
  const int requests = raw.calls_of("PinBlinkerOn"), grants = raw.calls_of("PinBlinkerOnMethod");
  advance(1.2);  // the master's own rolling step shows the value and asks red to test it
  EXPECT_TRUE(dropped("the die may not be rolled now"));
  EXPECT_EQ(raw.calls_of("PinBlinkerOn"), requests + 1);
  raw.call("all", "Dice", "GetDiceValue", "[1]");
  raw.call("all", "Dice", "GetDiceValue", "[6]");  // not the value rolled
  raw.call("others", "Dice", "PinBlinkerOn", "[]");
  advance(0.5);
  EXPECT_TRUE(dropped("no roll of that value in this turn"));
  EXPECT_EQ(raw.calls_of("PinBlinkerOnMethod"), grants + 1);  // the master granted the move once
  // The move: played twice, walked, ended twice.
  raw.call("all", "RedPin", "OffBlinker", "[]");
  raw.call("all", "RedPin", "PinChalo", "[]");
  raw.call("all", "RedPin", "PinChalo", "[]");
  raw.call("all", "RedPin", "PinMove", "[]");
  advance(0.5);
  raw.call("all", "RedPin", "PinStatus", "[]");
  raw.call("all", "RedPin", "PinStatus", "[]");
  ASSERT_TRUE(run_until([&] { return dice().CurrentPlayer == "YELLOW" && dice().values().DiceClick; }));
  EXPECT_EQ(square("RED"), 2);
  EXPECT_EQ(phone_.pin("RED").PinCurrentNumber, 2);
  EXPECT_TRUE(dropped("no move to end"));

  // And yellow plays on: 3 -> 5.
  yellow_turn(2);
  EXPECT_EQ(square("YELLOW"), 5);
  EXPECT_EQ(square("RED"), 2);
}

TEST_F(RawOpponent, NoOtherConnectionTakesASeatOfTheRunningMatch) {
  RawClient& thief = net.raw("thief");
  ASSERT_TRUE(run_until([&] { return thief.open(); }));
  thief.send(R"({"t":"hello","app_version":"1.0.0","user_id":"Alice-device","nickname":"Alice"})");
  thief.send(R"({"t":"join","room":"4242424"})");
  advance(0.5);
  thief.send(R"({"t":"rejoin","room":"4242424","token":"0123456789abcdef","ack":0})");
  advance(0.5);
  ASSERT_EQ(thief.of("join_failed").size(), 1u);
  EXPECT_EQ(thief.of("join_failed")[0].value("name", ""), "room_closed");
  ASSERT_EQ(thief.of("rejoin_failed").size(), 1u);
  EXPECT_EQ(thief.of("rejoin_failed")[0].value("name", ""), "bad_token");
  EXPECT_EQ(yellow().rooms->player_count(), 2);
  EXPECT_TRUE(yellow().rooms->is_master_client());
  yellow_turn(2);
  EXPECT_EQ(square("YELLOW"), 3);
}

}  // namespace
}  // namespace qv::test
