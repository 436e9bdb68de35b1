// Quick Match as a player meets it, through the menu, the real room client and
// the real ServerCore behind the in-process hub, on virtual time: two players
// who press it meet in a realtime match as friends do; back and the back key
// leave the queue and take nothing; a partner who goes before the match sends
// the other back to the queue; a minute without a partner sends the player
// back with "No player found, try again!"; the checks of a create come first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/hub_phones.h"
#include "app/room_phone.h"
#include "common/pref_keys.h"
#include "common/scenes.h"
#include "platform/remote/hub/in_process_room_hub.h"

namespace qv::test {
namespace {

class QuickMatchFlow : public ::testing::Test {
 protected:
  Phone& phone(const std::string& name, std::int32_t coins = 5000) { return world_.add(name, coins); }
  void run(double seconds) { world_.run(seconds); }
  bool run_until(const std::function<bool()>& done, double limit_s = 5) { return world_.run_until(done, limit_s); }
  /// Two phones on the menu, connected: `a_` and `b_`.
  void two_phones() {
    a_ = &phone("Asha");
    b_ = &phone("Bilal");
    EXPECT_TRUE(run_until([&] { return connected(*a_) && connected(*b_); }));
  }
  static bool connected(Phone& p) { return p.rooms->state() == ConnectionState::Connected; }
  static void quick_match(Phone& p) {
    p.press("OnClickPlaywithFriends");
    p.press("OnClickQuickMatch");
  }
  static std::int32_t coins(Phone& p) { return p.game.ctx().data_manager().playerData.coins; }

  static constexpr double kFrame_s = HubPhones::kFrame_s;
  HubPhones world_{500};
  remote::InProcessRoomHub& hub_ = world_.hub;
  Phone* a_ = nullptr;
  Phone* b_ = nullptr;
};

TEST_F(QuickMatchFlow, TwoPlayersWhoPressItMeetInARealtimeMatchAsFriendsDo) {
  two_phones();
  Phone* a = a_;
  Phone* b = b_;
  quick_match(*a);
  ASSERT_TRUE(run_until([&] { return a->rooms->state() == ConnectionState::Queued; }));
  EXPECT_TRUE(a->seen("QuickMatchTime"));
  run(3.2);
  EXPECT_EQ(a->text("QuickMatchTime"), "0:03") << "the time waited";
  quick_match(*b);
  ASSERT_TRUE(run_until([&] { return a->scene() == "RealtimeGame" && b->scene() == "RealtimeGame"; }))
      << a->scene() << " / " << b->scene();
  EXPECT_EQ(a->rooms->room_name(), b->rooms->room_name());
  EXPECT_TRUE(a->rooms->is_master_client()) << "the one who waited";
  for (Phone* p : {a, b}) EXPECT_EQ(p->game.ctx().prefs().get_int(keys::kGame, 0), 1);
  run(0.2);  // both matches start: stakes taken
  for (Phone* p : {a, b}) EXPECT_EQ(coins(*p), 5000 - 500);
  // The minute of the wait is over for good: no toast comes later in the match.
  run(70);
  EXPECT_FALSE(a->toasted("No player found, try again!"));
  EXPECT_EQ(a->scene(), "RealtimeGame");
}

TEST_F(QuickMatchFlow, BackAndTheBackKeyLeaveTheQueueAndTakeNothing) {
  two_phones();
  Phone* a = a_;
  Phone* b = b_;
  for (bool key : {false, true}) {
    SCOPED_TRACE(key ? "back key" : "back arrow");
    quick_match(*a);
    ASSERT_TRUE(run_until([&] { return a->rooms->state() == ConnectionState::Queued; }));
    if (key) {
      a->game.engine().input().set_back_key(true);
      a->game.frame(kFrame_s);
      a->game.engine().input().set_back_key(false);
      a->game.frame(kFrame_s);
    } else {
      a->press("OnClickQuickMatchBack");
    }
    EXPECT_TRUE(a->shown("CreateORjoinPanel"));
    EXPECT_FALSE(a->shown("QuickMatchPanel"));
    EXPECT_EQ(a->rooms->state(), ConnectionState::Connected);
    a->press("CloseCreateorjoinpanel");
  }
  EXPECT_FALSE(a->shown("ExitPanel")) << "the back key went to the queue, not the menu";
  // The player is out of the queue: the next one waits alone.
  quick_match(*b);
  run(2);
  EXPECT_EQ(b->rooms->state(), ConnectionState::Queued);
  EXPECT_EQ(a->scene(), "MenuScene");
  EXPECT_EQ(coins(*a), 5000);
}

TEST_F(QuickMatchFlow, APartnerWhoGoesBeforeTheMatchSendsTheOtherBackToTheQueueItsClockGoingOn) {
  two_phones();
  Phone* a = a_;
  Phone* b = b_;
  quick_match(*a);
  run(5.5);
  quick_match(*b);
  ASSERT_TRUE(run_until([&] { return a->rooms->player_count() == 2 && b->rooms->in_room(); }));
  // Back within the second before the match starts: the slot is kept for its
  // time-to-live (10 s), as in a friends' room, and then freed.
  b->press("connectingbackbtn");
  ASSERT_TRUE(run_until([&] { return a->rooms->state() == ConnectionState::Queued; }, 15));
  EXPECT_TRUE(a->shown("QuickMatchPanel"));
  EXPECT_FALSE(a->shown("Connectingpanel"));
  EXPECT_EQ(a->text("QuickMatchTime").substr(0, 3), "0:1") << "the wait goes on from where it was, past 10 s";
  Phone& c = phone("Chen");
  ASSERT_TRUE(run_until([&] { return connected(c); }));
  quick_match(c);
  ASSERT_TRUE(run_until([&] { return a->scene() == "RealtimeGame" && c.scene() == "RealtimeGame"; }));
  EXPECT_EQ(b->scene(), "MenuScene");
  EXPECT_EQ(coins(*b), 5000);
}

TEST_F(QuickMatchFlow, AMinuteWithoutAPartnerSendsThePlayerBack) {
  Phone& a = phone("Asha");
  ASSERT_TRUE(run_until([&] { return connected(a); }));
  quick_match(a);
  run(59.5);
  EXPECT_EQ(a.rooms->state(), ConnectionState::Queued);
  EXPECT_EQ(a.text("QuickMatchTime"), "0:59");
  run(1);
  EXPECT_TRUE(a.toasted("No player found, try again!"));
  EXPECT_TRUE(a.shown("CreateORjoinPanel"));
  EXPECT_FALSE(a.shown("QuickMatchPanel"));
  EXPECT_EQ(a.rooms->state(), ConnectionState::Connected) << "out of the queue";
  EXPECT_EQ(coins(a), 5000);
  // And a player who comes now does not meet the one who gave up.
  Phone& b = phone("Bilal");
  ASSERT_TRUE(run_until([&] { return connected(b); }));
  quick_match(b);
  run(2);
  EXPECT_EQ(b.rooms->state(), ConnectionState::Queued);
}

TEST_F(QuickMatchFlow, TheChecksOfACreateComeFirst) {
  Phone& poor = phone("Poor", 499);
  ASSERT_TRUE(run_until([&] { return connected(poor); }));
  quick_match(poor);
  EXPECT_TRUE(poor.toasted("No enough coins!"));
  EXPECT_FALSE(poor.shown("QuickMatchPanel"));
  EXPECT_EQ(poor.rooms->state(), ConnectionState::Connected);

  hub_.set_reachable(false);
  hub_.drop_all();
  Phone& off = phone("Off");
  run(1);
  quick_match(off);
  EXPECT_TRUE(off.toasted("Check internet connection!"));
  EXPECT_FALSE(off.shown("QuickMatchPanel"));
}

}  // namespace
}  // namespace qv::test
