// Wallet arithmetic and the level bands, and the menu's wallet labels.
#include "economy/wallet.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/context.h"
#include "record/data_manager.h"
#include "shell/game_controller.h"
#include "common/scenes.h"
#include "support/test_game.h"

namespace qv {
namespace {

// Checks the wallet at three levels: the clamped addition, the table from coins to level, and the
// menu that shows the result. The first two are plain calls compared with tables of cases at the
// edges. The menu tests write the player record directly, load the menu and run a frame, then read
// the labels; a test that changes the balance while the menu is up calls SetCoins before it looks
// again.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(SaturatingAdd, HoldsAtTheEndsOfTheRange) {
  struct Case {
    std::int32_t balance;
    std::int64_t delta;
    std::int32_t expected;
  };
  // The delta is 64 bits wide and the sum must be clamped, not the delta: -1 + 2147483648 is
  // exactly kMax, while a delta cut to 32 bits first would give kMax - 1.
  const Case cases[] = {
      {5000, 250, 5250},
      {5000, -6000, -1000},
      {kMax - 10, 10, kMax},
      {kMax - 10, 11, kMax},
      {kMax, 1'000'000, kMax},
      {kMin + 5, -6, kMin},
      {kMin, -1, kMin},
      {0, std::numeric_limits<std::int64_t>::max(), kMax},
      {0, std::numeric_limits<std::int64_t>::min(), kMin},
      {kMax, std::numeric_limits<std::int64_t>::min(), kMin},
      {-1, kMax + std::int64_t{1}, kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(SaturatingAdd(c.balance, c.delta), c.expected) << c.balance << " + " << c.delta;
}

TEST(LevelForCoins, BandEdges) {
  struct Case {
    std::int32_t coins;
    std::optional<std::int32_t> level;
  };
  // The empty value means the coins name no level, so the stored one stays.
  const std::optional<std::int32_t> same;
  // A band begins one coin above a round number: 50000 is still level 2, 50001 is level 3. The
  // gaps count as well: 950001 to 1000000 gives no level between 20 and 21.
  const Case cases[] = {
      {kMin, same},    {-5, same},     {100, same},     {101, 1},      {1000, 1},     {1001, 2},     {50000, 2},
      {50001, 3},      {100000, 3},    {100001, 4},     {150000, 4},   {150001, 5},   {900000, 19},  {900001, 20},
      {950000, 20},    {950001, same}, {1000000, same}, {1000001, 21}, {1050001, 22}, {1400000, 28}, {1400001, same},
      {1450000, same}, {1450001, 29},  {1500000, 29},   {1500001, 30}, {1900000, 37}, {1900001, 38}, {2000000, 38},
      {2000001, 39},   {2050000, 39},  {2050001, 40},   {3000000, 40}, {3000001, 41}, {3050001, 42}, {4000001, 43},
      {4050001, 44},   {5000001, 45},  {5050001, 46},   {6000001, 47}, {6050001, 48}, {7000001, 49}, {7050000, 49},
      {7050001, 50},   {8000000, 50},  {8000001, same}, {kMax, same},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelForCoins(c.coins), c.level) << c.coins;
}

TEST(LevelForCoins, EveryStepRunClimbsOneLevelPer50000) {
  // Each loop tests the last coin of a band: level 4 gives 100000 + 50000 * 1 = 150000, and one
  // coin more would be level 5.
  for (std::int32_t level = 4; level <= 20; ++level) EXPECT_EQ(LevelForCoins(100000 + 50000 * (level - 3)), level);
  for (std::int32_t level = 21; level <= 28; ++level) EXPECT_EQ(LevelForCoins(1000000 + 50000 * (level - 20)), level);
  for (std::int32_t level = 30; level <= 37; ++level) EXPECT_EQ(LevelForCoins(1500000 + 50000 * (level - 29)), level);
}

class MenuWallet : public ::testing::Test {
 protected:
  void open() {
    game.load_scene(scene::kMenu);
    game.frame();
  }
  PlayerData& record() { return game.ctx().data_manager().playerData; }
  const std::string& text(const char* name) { return game.find_any(name)->text()->text; }
  test::TestGame game;
};

TEST_F(MenuWallet, LabelsShowPlainDigitsInAllPlaces) {
  record().coins = -1234567;
  record().gems = 1000000;
  open();
  for (const char* n : {"Cointext", "Cointext1", "Cointext2"}) EXPECT_EQ(text(n), "-1234567") << n;
  for (const char* n : {"Gemtext", "Gemtext1", "Gemtext2"}) EXPECT_EQ(text(n), "1000000") << n;
}

TEST_F(MenuWallet, ShowingTheMenuDerivesTheLevel) {
  record().coins = 60000;
  record().level = 1;
  open();
  // 60000 lies between 50001 and 100000, so the stale 1 is replaced by 3.
  EXPECT_EQ(record().level, 3);
  EXPECT_EQ(text("LevelText"), "3");
  EXPECT_EQ(text("LevelText1"), "3");
}

TEST_F(MenuWallet, ABalanceChangeInTheMenuMovesTheLevelBothWays) {
  record().coins = 60000;
  open();
  record().coins = 2000;
  game.ctx().game_controller->SetCoins();
  EXPECT_EQ(record().level, 2);
  EXPECT_EQ(text("Cointext"), "2000");
  record().coins = 960000;  // a band that keeps the level
  game.ctx().game_controller->SetCoins();
  EXPECT_EQ(record().level, 2);
}

TEST_F(MenuWallet, LevelTextReadsLevelOverFiftyAndTheSliderHoldsIt) {
  // At 100 coins or fewer no level is derived, so the 12 survives loading the menu.
  record().coins = 50;  // keeps the stored level
  record().level = 12;
  open();
  EXPECT_EQ(text("LevelsSliderText"), "12/50");
  // The slider takes the level itself, not the fraction 12/50.
  EXPECT_FLOAT_EQ(game.find_any("LevelsSlider")->slider()->value, 12.0f);
}

}  // namespace
}  // namespace qv
