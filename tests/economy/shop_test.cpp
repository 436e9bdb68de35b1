// The skin shop: fresh keys, buying with an exact and a short balance, owned
// season themes, applying, the default skin, and the pictures that follow the
// applied skin (tagged store pictures and BoardCode / ThemeCode anywhere).
#include <gtest/gtest.h>

#include "economy/economy_fixture.h"
#include "economy/shop.h"
#include "economy/skin_code.h"

namespace qv::test {
namespace {

// Works the board and theme panels of the shop and checks the gems, the stored keys, the toasts
// and the pictures. Selecting a skin sets its price and decides which button shows, buying turns
// its key from "lock" to "unlock", and applying writes the current number that the pictures
// follow. open() fills both panel pointers and has to run before they are used; skins that a test
// wants owned or applied from the start are stored before it.
class ShopTest : public ::testing::Test {
 protected:
  // Gives board 7 a price from the settings that no other board in the price test has, so that
  // test can tell that the setting was used.
  explicit ShopTest() : g({"shop.board7_price=4321"}) {}
  void open() {
    g.open_menu();
    g.menu().OnClickStoreBtnOpen();
    g.menu().BoardsClickinShop();
    g.game().frame();
    boards = g.node("Boards").get_component<ShopBoards>();
    themes = g.node("Themes").get_component<ShopThemes>();
    ASSERT_NE(boards, nullptr);
    ASSERT_NE(themes, nullptr);
  }
  EconomyGame g;
  ShopBoards* boards = nullptr;
  ShopThemes* themes = nullptr;
};

TEST_F(ShopTest, AFreshInstallOwnsOnlyTheDefaults) {
  open();
  // Both loops start at 1 because number 0 is the default skin, which can be applied without an
  // ownership key.
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(g.prefs().get_string("Board" + std::to_string(n)), "lock") << n;
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(g.prefs().get_string("Theme" + std::to_string(n)), "lock") << n;
  EXPECT_EQ(g.prefs().get_int("Current_Board", -1), 0);
  EXPECT_EQ(g.prefs().get_int("Current_Theme", -1), 0);
  EXPECT_EQ(g.node("CurrentBoardPreview").image()->path, "Boards/Board0");
  EXPECT_EQ(g.node("CurrentThemePreview").image()->path, "Themes/Theme0");
}

TEST_F(ShopTest, ExactlyThePriceBuysTheBoard) {
  open();
  // Set to the price itself: 1000 gems against 1000 must pass and leave 0, so a balance equal to
  // the price is enough.
  g.record().gems = 1000;
  g.tap("SelectedBoard1");
  EXPECT_TRUE(boards->PurchaseBtn->active_self());
  EXPECT_FALSE(boards->ApplyBtn->active_self());
  EXPECT_EQ(boards->PurchasingGems, 1000);
  g.tap("PurchasewithcoinsBtnBoard");
  EXPECT_EQ(g.record().gems, 0);
  EXPECT_EQ(g.prefs().get_string("Board1"), "unlock");
  EXPECT_TRUE(boards->ApplyBtn->active_self());
  EXPECT_FALSE(boards->PurchaseBtn->active_self());
  EXPECT_EQ(g.menu().Gemtext->text()->text, "0");
}

TEST_F(ShopTest, OneGemShortBuysNothing) {
  open();
  g.record().gems = 999;
  boards->SelectedBoard(1);
  boards->Purchase_With_GemBtn_Method();
  EXPECT_EQ(g.record().gems, 999);
  EXPECT_EQ(g.prefs().get_string("Board1"), "lock");
  ASSERT_FALSE(g.game().toasts().shown.empty());
  EXPECT_EQ(g.game().toasts().shown.back().text, "No Enough Gems");
  EXPECT_EQ(g.game().toasts().shown.back().length, ToastLength::Long);
  EXPECT_TRUE(g.game().log().contains("Low Gems"));

  // Theme 1 costs more than 3000 gems, so this purchase is refused as well; the theme panel shows
  // its toast for the short time, the board panel for the long one.
  g.record().gems = 3000;
  themes->SelectedTheme(1);
  themes->Purchase_With_GemBtn_Method();
  EXPECT_EQ(g.game().toasts().shown.back().length, ToastLength::Short);
  EXPECT_EQ(g.prefs().get_string("Theme1"), "lock");
}

TEST_F(ShopTest, PricesComeFromTheTableAndTheSettings) {
  open();
  struct Case {
    int board, price;
  } cases[] = {{1, 1000}, {3, 2000}, {5, 3000}, {6, 3500}, {7, 4321}, {9, 5000}};
  for (const Case& c : cases) {
    boards->SelectedBoard(c.board);
    EXPECT_EQ(boards->PurchasingGems, c.price) << c.board;
    EXPECT_EQ(boards->PurchaseBtn->child(0).text()->text, std::to_string(c.price)) << c.board;
  }
  themes->SelectedTheme(8);
  EXPECT_EQ(themes->PurchasingGems, 99999);
}

TEST_F(ShopTest, ApplyingABoardChangesEveryPictureThatShowsIt) {
  g.prefs().set_string("Board3", "unlock");
  open();
  // A picture elsewhere, hidden for now, carrying BoardCode.
  Node& match_board = g.game().engine().scenes().active()->root().add_child("MatchBoard");
  // Hidden before it gets BoardCode and kept hidden while board 3 is applied, so the node is not
  // on show when the skin changes.
  match_board.set_active(false);
  match_board.add_image();
  match_board.add_component<BoardCode>(g.ctx());

  g.tap("SelectedBoard3");
  EXPECT_TRUE(boards->ApplyBtn->active_self());
  g.tap("ApplyBtnBoard");
  EXPECT_EQ(g.prefs().get_int("Current_Board"), 3);
  EXPECT_EQ(g.game().toasts().shown.back().text, "Board Applied Succefully");
  EXPECT_FALSE(boards->singlepanel->active_self());
  EXPECT_TRUE(boards->AppliedButton->active_self());
  EXPECT_EQ(g.node("CurrentBoardPreview").image()->path, "Boards/Board3");

  // No frame runs between showing the node and reading its picture, so becoming active must itself
  // bring in the current board.
  match_board.set_active(true);
  EXPECT_EQ(match_board.image()->path, "Boards/Board3");

  boards->SelectedBoard(3);
  EXPECT_TRUE(boards->AppliedButton->active_self());
  // The Applied button follows the selected board, not just the stored one: it shows for 3, the
  // current board, and goes away for 2.
  boards->SelectedBoard(2);
  EXPECT_FALSE(boards->AppliedButton->active_self());
}

TEST_F(ShopTest, ALockedSkinCannotBeApplied) {
  open();
  boards->SelectedBoard(2);
  // Called directly, without a tap on the button, so the method itself has to refuse a board whose
  // key is still "lock".
  boards->ApplyButtonMethod();
  EXPECT_EQ(g.prefs().get_int("Current_Board"), 0);
  EXPECT_EQ(g.node("CurrentBoardPreview").image()->path, "Boards/Board0");
}

TEST_F(ShopTest, TheDefaultSkinIsAppliedWithoutOwningIt) {
  g.prefs().set_string("Theme2", "unlock");
  // Stored before open() so that the preview starts on Theme2 and the change back to Theme0 can be
  // seen.
  g.prefs().set_int("Current_Theme", 2);
  open();
  g.menu().ThemesClickinShop();
  g.game().frame();
  EXPECT_EQ(g.node("CurrentThemePreview").image()->path, "Themes/Theme2");
  g.tap("DefaultTheme");
  EXPECT_EQ(g.prefs().get_int("Current_Theme"), 0);
  EXPECT_EQ(g.game().toasts().shown.back().text, "Default Theme Applied");
  EXPECT_TRUE(g.game().log().contains("DefaultThemeCalled"));
  EXPECT_EQ(g.node("CurrentThemePreview").image()->path, "Themes/Theme0");
}

TEST(SkinCode, AStoredNumberOutsideTheSkinsShowsTheDefault) {
  EconomyGame g;
  // Themes run from 0 to 8, so 42 falls back to picture 0. Board 9 below is the last valid board
  // and must keep its own picture, which checks the upper edge of the range.
  g.prefs().set_int("Current_Theme", 42);
  EXPECT_EQ(CurrentThemePicture(g.ctx()), "Themes/Theme0");
  g.prefs().set_int("Current_Board", 9);
  EXPECT_EQ(CurrentBoardPicture(g.ctx()), "Boards/Board9");
}

}  // namespace
}  // namespace qv::test
