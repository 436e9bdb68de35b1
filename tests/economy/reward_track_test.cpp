// The watch-ad reward track: resumes where it was, pays one reward per earned
// ad, closes after the sixth, reopens after the wait, and pays nothing for an
// ad that fails. The ads come from the desktop house ads (filled, 1 s to load,
// 2 s long), watched to the end by running frames.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "common/config.h"
#include "common/resources.h"
#include "economy/economy_fixture.h"
#include "economy/reward_manager.h"
#include "record/date_forms.h"
#include "services/house_ads.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

class RewardTrackTest : public ::testing::Test {
 protected:
  // GoogleTest builds the fixture without arguments, so the default applies. Settings given here
  // are added after the economy fixture's own.
  explicit RewardTrackTest(std::vector<std::string> settings = {}) : g(std::move(settings)) {}

  // Stored values such as CurrentRewardIndex must be written before this call, since the tests
  // expect the page to show them as soon as it has opened.
  RewardManager& open() {
    g.open_menu();
    g.menu().OnClickRewardOpen();
    g.game().frame();
    RewardManager* rm = RewardTrackOf(g.ctx()).Instance;
    EXPECT_NE(rm, nullptr);
    return *rm;
  }
  // Cards and check marks are found by their position under the parent, 0 to 5, which matches the
  // reward index.
  Node& card(int p) { return g.node("rewardsParent").child(static_cast<std::size_t>(p)); }
  Node& check(int p) { return g.node("rewardsCheckMarksParent").child(static_cast<std::size_t>(p)); }
  bool usable() { return g.node("watchAdButton").button()->interactable; }
  /// Taps the button and watches the whole house ad: 7 s countdown, 2 s ad, close, bar animation.
  void watch_one_ad() {
    g.tap("watchAdButton");
    // The waits are a little longer than the stages they cover, so that each has ended before the
    // next step. A longer ad in the fixture's settings needs a longer wait here.
    g.advance(7.2);
    // A fatal failure leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(g.node("HouseAd").active_self());
    g.advance(2.2);
    g.tap("HouseAdClose");
    g.advance(1.8);
  }

  EconomyGame g;
};

TEST_F(RewardTrackTest, ResumesAtTheStoredIndex) {
  // The index counts rewards already taken: 2 means that cards 0 and 1 are gone and ticked, and
  // card 2 is next.
  g.prefs().set_int("CurrentRewardIndex", 2);
  open();
  EXPECT_FALSE(card(0).active_self());
  EXPECT_FALSE(card(1).active_self());
  EXPECT_TRUE(card(2).active_self());
  EXPECT_TRUE(check(0).active_self());
  EXPECT_TRUE(check(1).active_self());
  EXPECT_FALSE(check(2).active_self());
  EXPECT_FLOAT_EQ(g.node("progressBarFill").image()->fill_amount, 2.0f / 6.0f);
  EXPECT_EQ(g.text("watchedAdsText"), "2/6");
  EXPECT_TRUE(usable());
}

TEST_F(RewardTrackTest, AnEarnedAdPaysTheNextReward) {
  g.prefs().set_int("CurrentRewardIndex", 2);
  RewardManager& rm = open();
  // The expected reward is copied from the page's own table before the ad, so the test holds
  // whether that entry pays coins or gems.
  const UserReward next = rm.userRewards[2];
  const PlayerData before = g.record();
  g.tap("watchAdButton");
  // Checked before any frame runs: the tap itself must change the label and lock the button.
  EXPECT_EQ(rm.watchAdButtonText->text, "LOADING..");
  EXPECT_FALSE(usable());
  g.advance(7.2);
  g.advance(2.2);
  g.tap("HouseAdClose");
  g.advance(1.8);
  if (next.RewardType == UserRewardType::Coins)
    EXPECT_EQ(g.record().coins, before.coins + next.Amount);
  else
    EXPECT_EQ(g.record().gems, before.gems + next.Amount);
  EXPECT_EQ(g.prefs().get_int("CurrentRewardIndex"), 3);
  EXPECT_EQ(g.text("watchedAdsText"), "3/6");
  EXPECT_TRUE(check(2).active_self());
  EXPECT_TRUE(usable());
  EXPECT_EQ(rm.watchAdButtonText->text, rm.watchAdButtonDefaultText);
  EXPECT_TRUE(rm.popup.RewardPanel->active_self());
  EXPECT_EQ(rm.popup.Amount->text()->text, "+" + std::to_string(next.Amount));
}

TEST_F(RewardTrackTest, ARewardReachesEveryBalanceOnScreenAndTheSaveFile) {
  open();
  watch_one_ad();  // the first reward
  const PlayerData& d = g.record();
  // The menu's top bar on this very page, the store's and the profile's, and the page's own.
  for (const char* n : {"Cointext", "Cointext1", "Cointext2", "coinsText"})
    EXPECT_EQ(g.text(n), std::to_string(d.coins)) << n;
  for (const char* n : {"Gemtext", "Gemtext1", "Gemtext2", "gemsText"})
    EXPECT_EQ(g.text(n), std::to_string(d.gems)) << n;
  const auto saved = g.game().saved_record();
  ASSERT_TRUE(saved.has_value()) << "a claim is saved at once, not at the next focus loss";
  EXPECT_EQ(saved->coins, d.coins);
  EXPECT_EQ(saved->gems, d.gems);

  // A balance changed while the page was away shows when it is back.
  g.menu().OnClickHomePanelOpen();
  g.record().coins += 250;
  g.menu().OnClickRewardOpen();
  g.game().frame();
  EXPECT_EQ(g.text("coinsText"), std::to_string(g.record().coins));
}

TEST_F(RewardTrackTest, TheSixthRewardClosesTheTrack) {
  // 5 is the last reward; taking it moves the index to 6, one past the end, which stands for a
  // closed track.
  g.prefs().set_int("CurrentRewardIndex", 5);
  RewardManager& rm = open();
  watch_one_ad();
  EXPECT_EQ(g.prefs().get_int("CurrentRewardIndex"), 6);
  EXPECT_FALSE(usable());
  EXPECT_TRUE(g.node("noMoreRewardsPanel").active_self());
  // The zero offset is enough because only the form of the text is checked here, not the instant
  // it names.
  EXPECT_TRUE(ParseGeneral(g.prefs().get_string("RewardsCompletionDateTime"), 0s).has_value());
  // Less than a second of the wait has gone by while the frames above ran.
  const std::string left = g.text("remainingTimeText");
  // The wait is the 30 minutes set in the economy fixture.
  EXPECT_TRUE(left == "Next rewards available in: 00:30:00" || left == "Next rewards available in: 00:29:59") << left;
  (void)rm;
}

struct ReopenCase {
  const char* name;
  std::chrono::seconds since_completion;
  bool reopens;
};

void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name; }

class RewardTrackReopen : public RewardTrackTest, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(RewardTrackReopen, TheTrackReopensOnceTheWaitHasPassed) {
  // The wall clock stands on a whole second: the time passed is exactly the row's.
  GetLocalClock(g.ctx()).now = [this] { return g.base + g.shift; };
  g.prefs().set_int("CurrentRewardIndex", 6);
  g.prefs().set_string("RewardsCompletionDateTime", FormatGeneral(g.now() - GetParam().since_completion, g.utc_offset));
  open();
  if (!GetParam().reopens) {
    EXPECT_EQ(g.prefs().get_int("CurrentRewardIndex", -1), 6);
    EXPECT_FALSE(usable());
    EXPECT_EQ(g.text("remainingTimeText"), "Next rewards available in: 00:00:01");
    return;
  }
  EXPECT_EQ(g.prefs().get_int("CurrentRewardIndex", -1), 0);
  EXPECT_EQ(g.prefs().get_string("RewardsCompletionDateTime", "x"), "");
  EXPECT_EQ(g.text("watchedAdsText"), "0/6");
  for (int p = 0; p < 6; ++p) {
    EXPECT_TRUE(card(p).active_self()) << p;
    EXPECT_FALSE(check(p).active_self()) << p;
  }
  EXPECT_TRUE(usable());
}

// The wait is 30 minutes (the settings of these tests).
INSTANTIATE_TEST_SUITE_P(Waits, RewardTrackReopen,
                         ::testing::Values(ReopenCase{"after31Minutes", 31min, true},
                                           ReopenCase{"atExactlyTheWait", 30min, true},
                                           ReopenCase{"aSecondShort", 30min - 1s, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(RewardTrackTest, AClosedTrackStillWaitingShowsTheTimeLeft) {
  g.prefs().set_int("CurrentRewardIndex", 6);
  g.prefs().set_string("RewardsCompletionDateTime", FormatGeneral(g.now() - 10min, g.utc_offset));
  open();
  EXPECT_EQ(g.prefs().get_int("CurrentRewardIndex"), 6);
  EXPECT_FALSE(usable());
  // 30 minutes less 10 leaves 20, and the moment that passes while opening brings it to 19:59.
  EXPECT_EQ(g.text("remainingTimeText"), "Next rewards available in: 00:19:59");
}

TEST_F(RewardTrackTest, AnAdThatIsNotFilledPaysNothing) {
  g.prefs().set_int("CurrentRewardIndex", 1);
  open();
  // With a fill rate of 0 no request gets an ad. The setting belongs to the house ads alone, hence
  // the cast from the general ad service.
  dynamic_cast<HouseAds*>(g.ctx().services.ads)->fill_percent = 0;
  const PlayerData before = g.record();
  g.tap("watchAdButton");
  g.advance(7.5);
  // The leading space is part of the message, and toasted() compares the whole text.
  EXPECT_TRUE(g.toasted(" Sorry! Ad Not Available!"));
  EXPECT_EQ(g.record(), before);
  EXPECT_EQ(g.prefs().get_int("CurrentRewardIndex"), 1);
  EXPECT_EQ(g.text("watchedAdsText"), "1/6");
  EXPECT_TRUE(usable());
}

TEST_F(RewardTrackTest, AnAdClosedEarlyPaysNothing) {
  open();
  const PlayerData before = g.record();
  g.tap("watchAdButton");
  g.advance(7.2);
  // Closed as soon as it appears, without the 2.2 s of watching that the paid path has.
  g.tap("HouseAdClose");
  g.advance(2.0);
  EXPECT_EQ(g.record(), before);
  EXPECT_EQ(g.prefs().get_int("CurrentRewardIndex"), 0);
  EXPECT_TRUE(usable());
  // Closing early is the player's choice and not a missing ad, so that message must not appear.
  EXPECT_FALSE(g.toasted(" Sorry! Ad Not Available!"));
}

TEST_F(RewardTrackTest, WithoutAConnectionNoAdIsAskedFor) {
  open();
  // The connection drops after the page has opened, so it has to be checked at the tap and not
  // only on opening.
  g.game().network().online = false;
  g.tap("watchAdButton");
  EXPECT_TRUE(g.toasted("No Internet!"));
  EXPECT_TRUE(usable());
  EXPECT_FALSE(g.node("AdLoading").active_self());
}

// The rewards come from the settings; a reward not set is the settings table's default.
TEST(RewardTrackSettings, TheTrackIsReadFromTheSettingsWithTheTableDefaults) {
  EconomyGame g({"reward.track2=coins:5", "reward.track5=gems:7"});
  const std::array<UserReward, 6> track = ConfiguredTrack(g.ctx());
  for (std::size_t i = 0; i < track.size(); ++i) {
    const std::string key = "reward.track" + std::to_string(i + 1);
    const std::string written = g.ctx().config.get_string(key, find_setting(key)->default_value);
    const std::string expected =
        (track[i].RewardType == UserRewardType::Gems ? "gems:" : "coins:") + std::to_string(track[i].Amount);
    EXPECT_EQ(expected, written) << key;
    EXPECT_EQ(track[i].Icon, track[i].RewardType == UserRewardType::Gems ? res::kGem : res::kCoin) << key;
  }
  EXPECT_EQ(track[1].Amount, 5);
  EXPECT_EQ(track[4].RewardType, UserRewardType::Gems);
  EXPECT_EQ(track[4].Amount, 7);
}

}  // namespace
}  // namespace qv::test
