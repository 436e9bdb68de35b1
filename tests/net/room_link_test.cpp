// The match scene's room link on two phones in one room: a call goes where the
// match catalogue says (the side decides for the calls that follow one), and a
// call the catalogue does not have is reported as a programmer's error and
// never leaves the phone.
#include <gtest/gtest.h>

#include <optional>

#include "net/realtime_fixture.h"
#include "test_main/caught_asserts.h"

namespace qv::test {
namespace {

struct RouteCase {
  const char* what;
  int from;
  const char* object;
  const char* method;
  RpcArgs args;
  std::optional<bool> yellow_side;  ///< for the calls whose target follows a side
  bool on_master;
  bool on_other;
};

TEST(RoomLink, SendsEachCallWhereTheCatalogueSays) {
  const RouteCase cases[] = {
      {"to all, from the master", kMaster, "TextChat", "ShowChatForMaster", {}, std::nullopt, true, true},
      {"to all, from the other",
       kOther,
       "EmojiChat",
       "ShowEmojiForNotMaster",
       {std::int32_t{2}},
       std::nullopt,
       true,
       true},
      {"finish report from the other", kOther, "Dice", "WinGame", {std::int32_t{1}}, std::nullopt, true, false},
      {"finish report from the master", kMaster, "Dice", "WinGame", {std::int32_t{1}}, std::nullopt, true, false},
      {"result from the master", kMaster, "Dice", "LoseGame", {std::int32_t{1}}, std::nullopt, false, true},
      {"yellow move request from the other", kOther, "Dice", "PinBlinkerOn", {}, true, true, false},
      {"yellow move request from the master", kMaster, "Dice", "PinBlinkerOn", {}, true, true, false},
      {"red move request from the master", kMaster, "Dice", "PinBlinkerOn", {}, false, false, true},
      {"red climb's gem from the other", kOther, "RedPin", "AddGem", {}, false, true, false},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    RealtimePair p;
    ASSERT_TRUE(p.ready());
    if (c.yellow_side)
      p.link(c.from).send_for_side(c.object, c.method, *c.yellow_side, c.args);
    else
      p.link(c.from).send(c.object, c.method, c.args);
    p.advance(0.5);
    EXPECT_EQ(p.ran(kMaster, c.method), c.on_master ? 1 : 0);
    EXPECT_EQ(p.ran(kOther, c.method), c.on_other ? 1 : 0);
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(p.game(i).log().contains("programmer error")) << i;
  }
}

TEST(RoomLink, ACallOutsideTheCatalogueIsAProgrammersErrorAndIsNotSent) {
  const RouteCase cases[] = {
      {"unknown call", kMaster, "Dice", "GiveCoins", {std::int32_t{1000}}, std::nullopt, false, false},
      {"token call to the die", kOther, "Dice", "PinMove", {}, std::nullopt, false, false},
      {"missing argument", kMaster, "Dice", "WinGame", {}, std::nullopt, false, false},
      {"argument of another type", kOther, "TextChat", "Chat", {std::int32_t{3}}, std::nullopt, false, false},
      {"no side for a call that follows one", kMaster, "Dice", "PinBlinkerOn", {}, std::nullopt, false, false},
      {"a side for a call that follows none", kMaster, "Dice", "PinClicked", {}, true, false, false},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    RealtimePair p;
    ASSERT_TRUE(p.ready());
    CaughtAsserts caught;  // made after the games, so it hears their checks
    if (c.yellow_side)
      p.link(c.from).send_for_side(c.object, c.method, *c.yellow_side, c.args);
    else
      p.link(c.from).send(c.object, c.method, c.args);
    p.advance(0.5);
    EXPECT_TRUE(p.game(c.from).log().contains("programmer error"));
    EXPECT_EQ(caught.lines().size(), 1u) << "the send did not fail its check";
    EXPECT_EQ(p.ran(kMaster, c.method), 0);
    EXPECT_EQ(p.ran(kOther, c.method), 0);
  }
}

}  // namespace
}  // namespace qv::test
