// Reachability is asked every frame: it must look at the machine at most about
// once a second, and never while forced offline.
#include "platform/desktop/desktop_reachability.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct ProbeFixture : ::testing::Test {
  // The callbacks capture the fixture, so a test steers the clock and network by changing fields
  // after the object is made, and `probes` counts real looks.
  DesktopReachability make(bool forced_offline = false) {
    return DesktopReachability([this] { return now_s; }, forced_offline,
                               [this] {
                                 ++probes;
                                 return network_up;
                               });
  }
  double now_s = 100.0;
  bool network_up = true;
  int probes = 0;
};

TEST_F(ProbeFixture, ForcedOfflineAnswersFalseWithoutLooking) {
  auto reach = make(true);
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_FALSE(reach.is_reachable());
    // Steps of 2 seconds outlast the cache, so zero probes is due to the forced state and not to a
    // cached answer.
    now_s += 2.0;
  }
  EXPECT_EQ(probes, 0);
  reach.set_forced_offline(false);
  EXPECT_TRUE(reach.is_reachable());
  EXPECT_EQ(probes, 1);
}

TEST_F(ProbeFixture, AnswerIsCachedForAboutASecond) {
  auto reach = make();
  EXPECT_TRUE(reach.is_reachable());
  network_up = false;
  now_s += 0.5;
  EXPECT_TRUE(reach.is_reachable()) << "still the cached answer";
  EXPECT_EQ(probes, 1);
  // Exactly 1.0 second has now passed since the first look, and that already counts as expired.
  now_s += 0.5;
  EXPECT_FALSE(reach.is_reachable()) << "a second later the machine is asked again";
  EXPECT_EQ(probes, 2);
}

TEST_F(ProbeFixture, ForcingOfflineAndBackForgetsTheCachedAnswer) {
  auto reach = make();
  EXPECT_TRUE(reach.is_reachable());
  reach.set_forced_offline(true);
  EXPECT_FALSE(reach.is_reachable());
  network_up = false;
  reach.set_forced_offline(false);
  // The clock has not moved, so a surviving cache entry would still answer true.
  EXPECT_FALSE(reach.is_reachable()) << "looked again instead of reusing the old true";
}

TEST_F(ProbeFixture, AClockThatGoesBackLooksAgain) {
  auto reach = make();
  EXPECT_TRUE(reach.is_reachable());
  network_up = false;
  // Elapsed time becomes -10 seconds. A bare "less than a second" test would keep the old answer
  // until the clock caught up.
  now_s -= 10.0;
  EXPECT_FALSE(reach.is_reachable());
}

}  // namespace
}  // namespace qv
