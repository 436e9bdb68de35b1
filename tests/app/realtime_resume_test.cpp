// A realtime match over the real room client and the room server's core (the
// in-process hub, virtual time): a device whose own connection drops mid-match
// and comes back within the room's time-to-live rejoins with its token, gets
// the calls it missed, and the match goes on to an end both copies agree on;
// past the time-to-live it is out of the room and the match cannot go on.
#include <gtest/gtest.h>

#include "app/hub_network.h"
#include "app/remote_match_fixture.h"

namespace qv::test {
namespace {

struct DropCase {
  const char* name;
  int drops;              ///< the device whose connection is cut
  int at_turn;            ///< right after this turn's roll was tapped
  double away_s;          ///< how long the server is out of reach (the time-to-live is 10 s)
  std::int64_t delay_ms;  ///< upper bound of the seeded per-frame delivery delay
};

class RealtimeDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(RealtimeDrop, TheDeviceRejoinsWithItsTokenAndTheMatchGoesOnToOneEnd) {
  const DropCase& c = GetParam();
  HubNetwork net;
  if (c.delay_ms > 0) net.hub.set_delay(remote::seeded_delay(9, 0, c.delay_ms));
  RemoteMatch m(net.setup(), net.carrier());
  ASSERT_TRUE(m.meet());
  remote::RemoteRoomService& dropped = *m.phone(c.drops).rooms;
  remote::RemoteRoomService& other = *m.phone(1 - c.drops).rooms;
  bool cut = false, was_away = false;
  m.play_to_the_end("RED", [&](int turn) {
    if (turn != c.at_turn) return;
    net.cut(c.drops == kYellow ? "Alice" : "Bobby", c.away_s);
    cut = true;
    m.frame();  // the client hears of the close on its next frame
    // The game goes on while the client gets back in: the room is still its own.
    EXPECT_TRUE(dropped.in_room());
    EXPECT_TRUE(dropped.is_reconnecting());
    ASSERT_TRUE(m.run_until([&] { return !dropped.is_reconnecting(); }, 12));
    was_away = true;
  });
  ASSERT_TRUE(cut && was_away);
  EXPECT_TRUE(dropped.in_room());
  EXPECT_EQ(other.player_count(), 2);
  // The master role stayed with the creator: the colours did not swap.
  EXPECT_TRUE(m.phone(kYellow).rooms->is_master_client());
  EXPECT_EQ(m.pin(kYellow, "RED").PinFinalvalue, 100);
  m.expect_won_by(kRed);
  // No honest call was taken for a forged one (those after the finish are dropped as the rules say).
  for (int i = 0; i < 2; ++i) EXPECT_EQ(m.dice(i).link->counts().dropped, 0) << i;
}

INSTANTIATE_TEST_SUITE_P(WithinTheTimeToLive, RealtimeDrop,
                         ::testing::Values(DropCase{"redWhileYellowRolls", kRed, 2, 0, 0},
                                           DropCase{"yellowWhileItsOwnRollRolls", kYellow, 4, 3, 0},
                                           DropCase{"redDuringItsOwnTurnForFiveSeconds", kRed, 5, 5, 0},
                                           DropCase{"yellowOnASlowLink", kYellow, 6, 2, 300}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(RealtimeDropPastTheTimeToLive, TheDeviceIsOutOfTheRoomAndTheMatchCountsAsLeft) {
  HubNetwork net;
  RemoteMatch m(net.setup(), net.carrier());
  ASSERT_TRUE(m.meet());
  ASSERT_EQ(m.roll(3), TapResult::Ok);  // yellow 1 -> 4
  ASSERT_TRUE(m.run_until_turn("RED"));
  const int yellow_at = m.pin(kYellow, "YELLOW").PinFinalvalue;

  net.cut("Bobby", 15);  // longer than the room's 10 s
  ASSERT_TRUE(m.run_until([&] { return !m.phone(kRed).rooms->in_room(); }, 12));
  m.advance(5);  // the network is back; the slot is gone
  EXPECT_FALSE(m.phone(kRed).rooms->in_room());
  EXPECT_TRUE(m.phone(kRed).game.log().contains("time-to-live"));
  // The server freed red's slot: the master's room holds one player.
  EXPECT_EQ(m.phone(kYellow).rooms->player_count(), 1);

  // Red's copy says why the match is over and takes no roll; the master's copy
  // stays where it stood (nothing reacts to the other's loss).
  EXPECT_TRUE(m.phone(kRed).shown("RoomLostPanel"));
  EXPECT_TRUE(m.dice(kRed).match_over());
  EXPECT_NE(m.phone(kRed).game.tap("Dice"), TapResult::Ok);
  m.dice(kRed).OnMouseDown();
  m.advance(3);
  EXPECT_EQ(m.pin(kYellow, "RED").PinFinalvalue, 1);
  EXPECT_EQ(m.dice(kYellow).CurrentPlayer, "RED");
  EXPECT_EQ(m.pin(kYellow, "YELLOW").PinFinalvalue, yellow_at);
  EXPECT_FALSE(m.phone(kYellow).shown("WinPanel"));
  EXPECT_FALSE(m.phone(kYellow).shown("LosePanel"));

  // Red leaves through the panel: to the menu, no stake back.
  ASSERT_EQ(m.phone(kRed).game.tap("OnClickRoomLostLeave"), TapResult::Ok);
  ASSERT_TRUE(m.run_until([&] { return m.phone(kRed).game.find("Dice") == nullptr; }, 10));
  EXPECT_EQ(m.coins(kRed), kMatchCoins - 500);
  EXPECT_FALSE(m.phone(kYellow).shown("WinPanel"));
}

}  // namespace
}  // namespace qv::test
