// The ads gateway: the memory check, and exactly one answer per request in
// every case (no connection, low memory, slow load, failed show, early close,
// reward), with the 7-second countdown in real time. The ads service is a
// scripted fake the test answers by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "economy/economy_fixture.h"
#include "platform/ads.h"
#include "services/ads_manager.h"

namespace qv::test {
namespace {

// Declared ahead because an ad refers back to the service that made it; the two ScriptedAd methods
// that touch the counters are defined below, once ScriptedAds is complete.
class ScriptedAds;

// Does nothing by itself when shown: it stores the gateway's callbacks, and the test fires
// on_reward, on_closed or on_failed_to_show by hand.
class ScriptedAd final : public RewardedAd {
 public:
  explicit ScriptedAd(ScriptedAds& owner) : owner_(owner) {}
  ~ScriptedAd() override;
  bool can_show() const override { return showable; }
  void set_events(RewardedAdEvents e) override { events = std::move(e); }
  void show(std::function<void(const AdReward&)> r) override;

  bool showable = true;
  RewardedAdEvents events;
  std::function<void(const AdReward&)> on_reward;

 private:
  // Must outlive the ad, whose destructor still writes to the owner's destroyed counter.
  ScriptedAds& owner_;
};

class ScriptedAds final : public Ads {
 public:
  void initialize(std::function<void(bool)> done) override {
    ++inits;
    if (done) done(true);
  }
  // Only records the request. The load stays pending until deliver() is called, which lets a test
  // place the answer before or after the end of the countdown.
  void load_rewarded(std::string_view unit, std::function<void(RewardedAdLoad)> done) override {
    units.emplace_back(unit);
    loads.push_back(std::move(done));
  }
  /// Answers the oldest load with an ad (or an error) and returns the ad.
  ScriptedAd* deliver(bool filled = true) {
    // The callback is moved out and its slot erased before it runs, so a callback that starts
    // another load can append to the vector without disturbing this one. At least one load must be
    // pending, since front() on an empty vector is undefined.
    auto done = std::move(loads.front());
    loads.erase(loads.begin());
    RewardedAdLoad load;
    ScriptedAd* ad = nullptr;
    if (filled) {
      auto owned = std::make_unique<ScriptedAd>(*this);
      // The raw pointer is taken before ownership moves into the load. It is valid only as long as
      // the receiver keeps the ad alive.
      ad = owned.get();
      load.ad = std::move(owned);
    } else {
      load.error = "no fill";
    }
    done(std::move(load));
    return ad;
  }
  int inits = 0, shows = 0, destroyed = 0;
  std::vector<std::string> units;
  std::vector<std::function<void(RewardedAdLoad)>> loads;
};

ScriptedAd::~ScriptedAd() { ++owner_.destroyed; }
void ScriptedAd::show(std::function<void(const AdReward&)> r) {
  ++owner_.shows;
  on_reward = std::move(r);
}

// ok with no value means the text was read but holds no such line; ok false covers a line without
// a number, a number too big for 64 bits and text over the limit. The last case sits exactly on
// the limit: its first line is 20 characters, and kMaxMemInfoBytes - 20 spaces follow.
TEST(MemInfo, TheFirstMemAvailableLineGivesItsFirstNumber) {
  struct Case {
    std::string text;
    bool ok;
    std::int64_t kb;  ///< -1: no value
  } cases[] = {
      {"MemTotal:       16303120 kB\nMemFree: 1 kB\nMemAvailable:   359424 kB\n", true, 359424},
      {"MEM AVAILABLE : 12 kB\n", true, 12},
      {"MemTotal: 100 kB\nMemFree: 5 kB\n", true, -1},
      {"MemAvailable:  kB\n", false, -1},
      {"MemAvailable: 99999999999999999999999 kB\n", false, -1},
      // An endless file (the setting pointed at /dev/zero) is cut at the limit and refused.
      {"MemAvailable: 12 kB\n" + std::string(kMaxMemInfoBytes, '0'), false, -1},
      {"MemAvailable: 12 kB\n" + std::string(kMaxMemInfoBytes - 20, ' '), true, 12},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    const MemInfoRead r = ParseMemInfo(in);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r.mem_available_kb.has_value(), c.kb >= 0) << c.text;
      if (r.mem_available_kb) {
        EXPECT_EQ(*r.mem_available_kb, c.kb) << c.text;
      }
    }
  }
}

class AdsManagerTest : public ::testing::Test {
 protected:
  AdsManagerTest() {
    // The fake has to be in place before the first frame, because the gateway initialises its
    // service there.
    g.ctx().services.ads = &fake;
    g.game().frame();  // the gateway starts (and initialises the fake)
    ads = &g.ctx().ads_manager();
    ads->OnAnswered.subscribe([this](AdType t, bool rewarded) { answers.push_back({t, rewarded}); });
  }
  // Overwrites the same file on each call, so a test can change the free memory between two
  // checks.
  void memory_kb(std::int64_t kb) {
    const auto path = g.game().data_dir() / "meminfo";
    std::ofstream(path) << "MemTotal: 8000000 kB\nMemAvailable: " << kb << " kB\n";
    ads->memInfoPath = path.string();
  }
  std::string label() { return ads->loading->text()->text; }
  int toasts() {
    int n = 0;
    // The leading space belongs to the toast's text; without it nothing would match.
    for (const auto& t : g.game().toasts().shown) n += t.text == " Sorry! Ad Not Available!";
    return n;
  }
  struct Answer {
    AdType type;
    bool rewarded;
  };

  ScriptedAds fake;  // outlives the game, whose gateway may still hold one of its ads
  EconomyGame g;
  AdsManager* ads = nullptr;
  std::vector<Answer> answers;
};

// Kilobytes are divided by 1024 and rounded down, then must exceed the threshold: 359424 kB is 351
// MB and passes 350, while 359423 kB counts as 350 MB and is low. Threshold -1 acts as 500 MB:
// 512000 kB is exactly 500 and low, 513024 kB is 501 and enough.
TEST_F(AdsManagerTest, FreeMemoryMustBeAboveTheThresholdInWholeMegabytes) {
  struct Case {
    std::int64_t kb;
    int threshold;
    bool low;
  } cases[] = {{359424, 350, false}, {359423, 350, true}, {358400, 350, true},
               {512000, -1, true},   {513024, -1, false}, {0, 350, true}};
  for (const Case& c : cases) {
    memory_kb(c.kb);
    EXPECT_EQ(ads->IsLowMemory(c.threshold), c.low) << c.kb << " kB, threshold " << c.threshold;
  }
  ads->memInfoPath = (g.game().data_dir() / "no-such-file").string();
  // A file that cannot be opened does not count as low memory, unlike one that opens but lacks the
  // line.
  EXPECT_FALSE(ads->IsLowMemory(350));
}

TEST(AdsStart, TheServiceIsInitialisedOnlyOnlineWithMoreThan350MBFree) {
  const struct {
    const char* what;
    bool online;
    std::int64_t available_kb;
    int inits;
  } cases[] = {
      {"online, 351 MB free", true, 359424, 1},
      {"online, a kilobyte short of 351 MB: 350 MB is too little", true, 359423, 0},
      {"offline, 351 MB free", false, 359424, 0},
  };
  for (const auto& c : cases) {
    ScriptedAds fake;  // outlives the game
    EconomyGame g({}, c.online);
    g.ctx().services.ads = &fake;
    const auto path = g.game().data_dir() / "meminfo";
    std::ofstream(path) << "MemTotal: 8000000 kB\nMemAvailable: " << c.available_kb << " kB\n";
    // Both the service and the memory file are set before the first frame, since the decision to
    // initialise is taken there.
    g.ctx().ads_manager().memInfoPath = path.string();
    g.game().frame();  // the gateway starts
    EXPECT_EQ(fake.inits, c.inits) << c.what;
  }
}

TEST_F(AdsManagerTest, AFileWithoutMemAvailableCountsAsLowMemory) {
  const auto path = g.game().data_dir() / "meminfo";
  std::ofstream(path) << "MemTotal: 8000000 kB\n";
  ads->memInfoPath = path.string();
  ads->memoryAvailable = 0;
  ads->LoadRewardedAd(AdType::FreeSpin);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].rewarded);
  EXPECT_EQ(toasts(), 1);
  EXPECT_TRUE(fake.units.empty());
}

// No frame runs between the request and the checks, so the answer has to arrive inside
// LoadRewardedAd itself.
TEST_F(AdsManagerTest, WithoutAConnectionTheAnswerComesAtOnce) {
  g.game().network().online = false;
  ads->LoadRewardedAd(AdType::Simple);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].type, AdType::Simple);
  EXPECT_FALSE(answers[0].rewarded);
  EXPECT_EQ(toasts(), 1);
  EXPECT_TRUE(fake.units.empty());
  EXPECT_FALSE(ads->AdLoading->active_self());
}

TEST_F(AdsManagerTest, AnAdIsShownOnlyWhenTheCountdownHasPassedZero) {
  memory_kb(4000000);
  ads->LoadRewardedAd(AdType::FreeSpin);
  EXPECT_TRUE(ads->AdLoading->active_self());
  EXPECT_EQ(label(), "6");
  ASSERT_EQ(fake.units.size(), 1u);
  EXPECT_EQ(fake.units[0], g.ctx().config.ad_unit_id);
  g.advance(2.0);
  ScriptedAd* ad = fake.deliver();
  // The label is the remaining time rounded down. 4.5 s after the request 2.5 s are left and it
  // reads 2; at 6.95 s 0.05 s are left and it reads 0; at 7.05 s the rest is -0.05, which reads
  // -1, and only then is the ad shown.
  g.advance(2.5);
  EXPECT_EQ(label(), "2");
  g.advance(2.45);
  EXPECT_EQ(label(), "0");
  EXPECT_EQ(fake.shows, 0);
  g.advance(0.1);
  EXPECT_EQ(label(), "-1");
  EXPECT_EQ(fake.shows, 1);
  EXPECT_TRUE(answers.empty());

  // The reward comes before the close, and the two together must give a single answer; a close
  // without a reward is one of the failure cases below.
  ad->on_reward(AdReward{});
  ad->events.on_closed();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].rewarded);
  EXPECT_EQ(toasts(), 0);
  EXPECT_FALSE(ads->AdLoading->active_self());
}

TEST_F(AdsManagerTest, TheCountdownRunsInRealTime) {
  ads->LoadRewardedAd(AdType::Simple);
  fake.deliver();
  // Scale 0 stops scaled game time, so only a countdown on unscaled time can reach the show after
  // 7.2 s.
  g.ctx().engine.clock().set_time_scale(0);
  g.advance(7.2);
  EXPECT_EQ(fake.shows, 1);
  g.ctx().engine.clock().set_time_scale(1);
}

struct FailureCase {
  const char* name;
  bool deliver;    ///< the load answers with an ad before the countdown ends
  bool showable;   ///< the ad says it can be shown
  int after_show;  ///< 0 nothing, 1 failed to show, 2 closed before the reward
  bool toast;
};

class AdsManagerFailures : public AdsManagerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AdsManagerFailures, EachEndsInOneNoRewardAnswer) {
  const FailureCase& c = GetParam();
  ads->LoadRewardedAd(AdType::FreeSpin);
  ScriptedAd* ad = c.deliver ? fake.deliver() : nullptr;
  // Changed after delivery but before the countdown ends, so the gateway has to ask can_show()
  // when it is about to show, not when the load answers.
  if (ad) ad->showable = c.showable;
  g.advance(7.2);
  if (ad && c.after_show == 1) ad->events.on_failed_to_show("broken");
  if (ad && c.after_show == 2) ad->events.on_closed();
  // By now the countdown has run out and the request has its answer; the late ad must neither be
  // shown nor produce a second one.
  if (!c.deliver) fake.deliver();  // a slow load that arrives after the countdown
  g.advance(1.0);
  if (ad && c.after_show != 0) {  // a late close after the answer changes nothing
    // The callback may have been cleared with the request, and calling an empty std::function
    // throws.
    if (ad->events.on_closed) ad->events.on_closed();
  }
  ASSERT_EQ(answers.size(), 1u) << c.name;
  EXPECT_FALSE(answers[0].rewarded) << c.name;
  EXPECT_EQ(toasts(), c.toast ? 1 : 0) << c.name;
  EXPECT_FALSE(ads->AdLoading->active_self()) << c.name;
  EXPECT_FALSE(ads->request_pending()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsManagerFailures,
                         ::testing::Values(FailureCase{"slow load", false, true, 0, true},
                                           FailureCase{"not showable", true, false, 0, true},
                                           FailureCase{"failed to show", true, true, 1, true},
                                           FailureCase{"closed early", true, true, 2, false}),
                         [](const auto& case_info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "slow load" becomes "slow_load".
                           std::string n = case_info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(AdsManagerTest, ASecondRequestDestroysTheFirstOnesAdBeforeLoading) {
  ads->LoadRewardedAd(AdType::Simple);
  fake.deliver();
  g.advance(7.2);  // shown; the player closes it early
  fake.shows = 0;
  ASSERT_EQ(fake.destroyed, 0);
  ads->LoadRewardedAd(AdType::Simple);
  // No frame passes between the second request and this check, so the old ad must be destroyed
  // within the call.
  EXPECT_EQ(fake.destroyed, 1);
  EXPECT_EQ(fake.units.size(), 2u);
  ASSERT_EQ(answers.size(), 1u);  // the first request was answered when the second began
}

TEST(AdsGatewayLifetime, MadeByTheStartSceneItOutlivesThatScene) {
  EconomyGame g;
  Context& ctx = g.ctx();
  g.game().load_scene(0);  // the splash asks for the long-lived objects again
  g.advance(14.0);         // the splash fills its bar and opens the menu
  ASSERT_NE(ctx.game_controller, nullptr);
  int gateways = 0;
  g.game().engine().for_each_node([&](Node& n) { gateways += n.name() == "AdsManager"; }, false);
  EXPECT_EQ(gateways, 1) << "one gateway per run";
  // No fake is installed here: the game supplies its own ads service, whose house ad appears once
  // the countdown is over.
  ASSERT_NE(ctx.services.ads, nullptr);
  ctx.ads_manager().LoadRewardedAd(AdType::Simple);
  EXPECT_TRUE(ctx.ads_manager().AdLoading->active_in_hierarchy());
  g.advance(7.2);
  EXPECT_TRUE(g.node("HouseAd").active_in_hierarchy());
}

TEST_F(AdsManagerTest, TestModeUsesTheTestUnit) {
  // Declared before tg so that it outlives that game. The fixture's own game and fake play no part
  // in this test.
  ScriptedAds f;
  EconomyGame tg({"ads_test_mode=1"});
  tg.ctx().services.ads = &f;
  tg.game().frame();
  tg.ctx().ads_manager().LoadRewardedAd(AdType::Simple);
  ASSERT_EQ(f.units.size(), 1u);
  EXPECT_EQ(f.units[0], tg.ctx().config.ad_test_unit_id);
  EXPECT_EQ(f.inits, 1);
}

}  // namespace
}  // namespace qv::test
