// The desktop house ads as an ads service: fill rate and load latency, a
// reward only for an ad watched to its end, every answer through the main
// thread queue, and a destroyed ad withdrawn from the screen.
#include <gtest/gtest.h>

#include "economy/economy_fixture.h"
#include "services/house_ads.h"

namespace qv::test {
namespace {

// Drives the house ads through a whole economy game. The fixture picks up the ads service the game
// installed, load() requests an ad and runs frames until the answer comes, and the tests then
// show, close or destroy that ad while they move the game's clock. Events are gathered in order,
// so a test can tell a reward before the close from one after it. A derived fixture starts the
// game with a setting that makes shows fail.
class HouseAdsTest : public ::testing::Test {
 protected:
  explicit HouseAdsTest(std::vector<std::string> settings = {}) : g(std::move(settings)) {
    house = dynamic_cast<HouseAds*>(g.ctx().services.ads);
  }
  std::unique_ptr<RewardedAd> load() {
    std::unique_ptr<RewardedAd> out;
    error.clear();
    house->load_rewarded("unit", [&](RewardedAdLoad l) {
      out = std::move(l.ad);
      error = l.error;
      answered = true;
    });
    // Cleared after the request, so an answer given inside the call would not count: the loop
    // would use up its 120 frames and leave answered false.
    answered = false;
    for (int i = 0; i < 120 && !answered; ++i) g.game().frame();
    return out;
  }
  EconomyGame g;
  HouseAds* house = nullptr;
  bool answered = false;
  std::string error;
};

TEST_F(HouseAdsTest, IsTheServiceWhenNoRealOneWasGiven) { ASSERT_NE(house, nullptr); }

TEST_F(HouseAdsTest, ALoadAnswersAfterItsLatencyAndNeverInsideTheCall) {
  bool done = false;
  house->load_rewarded("unit", [&](RewardedAdLoad l) { done = l.ad != nullptr; });
  EXPECT_FALSE(done);
  g.advance(0.9);
  EXPECT_FALSE(done);
  g.advance(0.2);
  EXPECT_TRUE(done);
}

TEST_F(HouseAdsTest, NoFillGivesAnError) {
  house->fill_percent = 0;
  auto ad = load();
  EXPECT_TRUE(answered);
  EXPECT_EQ(ad, nullptr);
  EXPECT_EQ(error, "no fill");
}

TEST_F(HouseAdsTest, WatchedToTheEndPaysThenCloses) {
  auto ad = load();
  ASSERT_NE(ad, nullptr);
  std::vector<std::string> seen;
  ad->set_events({.on_failed_to_show = [&](std::string_view) { seen.push_back("failed"); },
                  .on_closed = [&] { seen.push_back("closed"); }});
  ad->show([&](const AdReward&) { seen.push_back("reward"); });
  EXPECT_FALSE(ad->can_show());
  EXPECT_TRUE(g.node("HouseAd").active_self());
  g.advance(1.2);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(g.text("HouseAdCountdown"), "Reward in 1 s");
  // Now 2.1 seconds into the show: the ad has paid while still open, and "closed" waits for the
  // tap and the frame that delivers it.
  g.advance(0.9);
  EXPECT_EQ(seen, std::vector<std::string>{"reward"});
  g.tap("HouseAdClose");
  g.game().frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_FALSE(g.node("HouseAd").active_self());
}

TEST_F(HouseAdsTest, ClosingEarlyEarnsNothing) {
  auto ad = load();
  std::vector<std::string> seen;
  ad->set_events({.on_failed_to_show = nullptr, .on_closed = [&] { seen.push_back("closed"); }});
  ad->show([&](const AdReward&) { seen.push_back("reward"); });
  g.advance(1.0);
  g.tap("HouseAdClose");
  // Runs well past the 2.1 seconds by which a watched ad has paid, so a reward still pending after
  // the early close would show up.
  g.advance(3.0);
  EXPECT_EQ(seen, std::vector<std::string>{"closed"});
}

TEST_F(HouseAdsTest, ADestroyedAdLeavesTheScreenAndSaysNothingMore) {
  auto ad = load();
  bool anything = false;
  ad->set_events(
      {.on_failed_to_show = [&](std::string_view) { anything = true; }, .on_closed = [&] { anything = true; }});
  ad->show([&](const AdReward&) { anything = true; });
  g.advance(1.0);
  ad.reset();
  // Checked with no frame in between: destroying the ad hides it at once.
  EXPECT_FALSE(g.node("HouseAd").active_self());
  g.advance(3.0);
  EXPECT_FALSE(anything);
}

class HouseAdsFailingShow : public HouseAdsTest {
 protected:
  HouseAdsFailingShow() : HouseAdsTest({"ads.house.show_fail_percent=100"}) {}
};

TEST_F(HouseAdsFailingShow, AFailedShowIsReported) {
  auto ad = load();
  std::string why;
  ad->set_events({.on_failed_to_show = [&](std::string_view e) { why = e; }, .on_closed = nullptr});
  ad->show(nullptr);
  EXPECT_TRUE(why.empty());  // not inside the call
  g.game().frame();
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(g.node("HouseAd").active_self());
}

}  // namespace
}  // namespace qv::test
