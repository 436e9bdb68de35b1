// The profile: name and country editing (a blank name is no name; Enter
// saves; the rename is on the disk at once), publishing to the room service,
// the avatar chooser's tick and deferred pictures, gender markers, statistics.
#include <gtest/gtest.h>

#include <string>

#include "common/resources.h"
#include "platform/room_service.h"
#include "shell_test_support.h"

namespace qv::test {
namespace {

// Follows an edit in the profile through the places that hold it: the player record, the labels
// and pictures on the pages, and the local player known to the room service. The fixture opens the
// menu before the test body runs, so its tests start with name and picture already published.
// These places do not change together: saving a name publishes name and picture number, while
// choosing an avatar changes the record first and the pictures later. Tests that need a record
// value in place before the menu loads build their own TestGame instead.
class Profile : public ::testing::Test {
 protected:
  Profile() { OpenMenu(game); }
  // Returns a copy, so a value kept from one call can be compared with a later one.
  RoomPlayer local() { return game.ctx().services.rooms->local_player(); }
  // Starts from the home page and leaves the profile open, so a test that saves twice has to close
  // the profile in between. A failed ASSERT here leaves just this helper; the calling test goes
  // on.
  void save_name(std::string_view text) {
    ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
    ASSERT_EQ(game.tap("OnClickEditNamePanelOpen"), TapResult::Ok);
    game.engine().input().set_field_text(*game.find("NameField"), text);
    ASSERT_EQ(game.tap("OnSaveName"), TapResult::Ok);
  }
  TestGame game;
};

TEST_F(Profile, MenuStartPublishesTheNameAndPicture) {
  EXPECT_EQ(local().nickname, Record(game).name);
  // std::get throws if the property holds another type, so this also checks that the picture
  // number is published as a 32-bit integer.
  EXPECT_EQ(std::get<std::int32_t>(local().properties.at("PicNo")), 0);
  EXPECT_EQ(TextOf(game, "NameProfile"), Record(game).name);
  EXPECT_EQ(game.find_any("NameField")->text_field()->text, Record(game).name);
}

TEST_F(Profile, SavedNameIsStoredShownAndPublished) {
  // Changed in the record alone, without the chooser. That 7 arrives below shows that saving the
  // name sends the current picture number along.
  Record(game).avatar = 7;
  save_name("Mira of Oslo");
  EXPECT_EQ(Record(game).name, "Mira of Oslo");
  EXPECT_EQ(TextOf(game, "NameProfile"), "Mira of Oslo");
  EXPECT_EQ(local().nickname, "Mira of Oslo");
  EXPECT_EQ(std::get<std::int32_t>(local().properties.at("PicNo")), 7);
}

TEST_F(Profile, AnEmptyOrBlankNameIsShownButNeverPublished) {
  for (const char* typed : {"", "   ", " \t "}) {
    SCOPED_TRACE(std::string("\"") + typed + "\"");
    const std::string before = local().nickname;
    // The new avatar is there to show that a blank name stops the whole publishing: PicNo stays at
    // the 0 sent when the menu started, not 3.
    Record(game).avatar = 3;
    save_name(typed);
    EXPECT_EQ(Record(game).name, "") << "spaces alone are no name";
    EXPECT_EQ(TextOf(game, "NameProfile"), "");
    EXPECT_EQ(local().nickname, before);
    EXPECT_EQ(std::get<std::int32_t>(local().properties.at("PicNo")), 0);
    // save_name opens the profile from the home page, so the next pass needs it closed.
    ASSERT_EQ(game.tap("OnClickProfileCloseBtn"), TapResult::Ok);
  }
}

TEST_F(Profile, ANameKeepsNoSpacesAtItsEndsAndEnterSavesItAndIsKept) {
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  ASSERT_EQ(game.tap("OnClickEditNamePanelOpen"), TapResult::Ok);
  Input& input = game.engine().input();
  // The tap gives the field the focus, so that selecting, pasting and Enter go to it.
  ASSERT_EQ(game.tap("NameField"), TapResult::Ok);
  input.select_all();
  input.paste("  Alice ");  // the old name goes, the new one is typed over it
  input.press_enter();
  EXPECT_EQ(Record(game).name, "Alice");
  EXPECT_EQ(local().nickname, "Alice");
  EXPECT_FALSE(Shown(game, "EditNamePanel")) << "Enter saves and closes like Save";
  // One frame is enough for the rename to be on the disk; saved_record is then checked in place of
  // the record in memory.
  game.frame();
  const auto saved = game.saved_record();
  ASSERT_TRUE(saved.has_value()) << "a rename is kept at once";
  EXPECT_EQ(saved->name, "Alice");
}

TEST_F(Profile, CountryIsStoredAndShownInBothPlaces) {
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  ASSERT_EQ(game.tap("OnClickEditCountryPanelOpen"), TapResult::Ok);
  // The accented letter takes more than one byte in UTF-8 and must come through storing and
  // showing unchanged.
  game.engine().input().set_field_text(*game.find("CountryField"), "Perú");
  ASSERT_EQ(game.tap("OnSaveCountry"), TapResult::Ok);
  EXPECT_EQ(Record(game).country, "Perú");
  EXPECT_EQ(TextOf(game, "CountryText"), "Perú");
  EXPECT_EQ(game.find_any("CountryField")->text_field()->text, "Perú");
}

TEST_F(Profile, ChosenAvatarIsStoredAtOnceButPicturesWaitForConfirmOrTheNextShowing) {
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  EXPECT_EQ(game.analytics().events.back(), "Profile_Open");
  EXPECT_FALSE(Shown(game, "HomePanel"));
  ASSERT_EQ(game.tap("OnClickEditProfileBtn"), TapResult::Ok);
  ASSERT_EQ(game.tap("Avatar5"), TapResult::Ok);
  EXPECT_EQ(Record(game).avatar, 5);
  // The tick moves with the tap, while the two pictures below still show avatar 0 after the
  // chooser is closed without confirming.
  EXPECT_EQ(game.find("TickSelectedPic")->local_position(), game.find("Avatar5")->local_position());
  ASSERT_EQ(game.tap("OnClickEditProfileCloseBtn"), TapResult::Ok);
  EXPECT_EQ(game.find_any("HomeDP")->image()->path, res::avatar(0));
  EXPECT_EQ(game.find_any("ProfileDP")->image()->path, res::avatar(0));

  ASSERT_EQ(game.tap("OnClickProfileCloseBtn"), TapResult::Ok);
  EXPECT_EQ(game.analytics().events.back(), "Profile_Close");
  EXPECT_TRUE(Shown(game, "HomePanel"));
  // Opening the profile again is what refreshes the pictures, including the one on the home page.
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  EXPECT_EQ(game.find_any("HomeDP")->image()->path, res::avatar(5));
  EXPECT_EQ(game.find_any("ProfileDP")->image()->path, res::avatar(5));
}

TEST(ProfileTick, SitsOnTheStoredAvatarWhenTheMenuIsFreshlyLoaded) {
  for (int avatar : {0, 5, 35}) {
    SCOPED_TRACE(avatar);
    TestGame game;
    // Set before OpenMenu, which the fixture could not do. The tick must find its place from the
    // stored number without a tap on an avatar.
    game.ctx().data_manager().playerData.avatar = avatar;
    OpenMenu(game);
    ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
    ASSERT_EQ(game.tap("OnClickEditProfileBtn"), TapResult::Ok);
    const std::string chosen = "Avatar" + std::to_string(avatar);
    // World positions are compared, so the check holds even if the tick and the avatar have
    // different parents.
    EXPECT_EQ(game.find("TickSelectedPic")->world_position(), game.find(chosen)->world_position());
  }
}

TEST_F(Profile, ConfirmingTheChooserUpdatesThePictures) {
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  ASSERT_EQ(game.tap("OnClickEditProfileBtn"), TapResult::Ok);
  ASSERT_EQ(game.tap("Avatar35"), TapResult::Ok);
  ASSERT_EQ(game.tap("SaveDp"), TapResult::Ok);
  EXPECT_EQ(game.find_any("HomeDP")->image()->path, res::avatar(35));
  EXPECT_FALSE(Shown(game, "EditAvatarPanel"));
  EXPECT_EQ(local().nickname, Record(game).name) << "the room service follows only at the next SetName";
  // The confirmed avatar 35 is in the pictures but not yet published, so the room service still
  // has the 0 from the menu start.
  EXPECT_EQ(std::get<std::int32_t>(local().properties.at("PicNo")), 0);
}

// One stored gender text and what the profile makes of it. The match is exact: "FeMale" is known
// and shown as "Female", while "female" is not recognized.
struct GenderCase {
  const char* stored;
  const char* label;   ///< "" = untouched
  const char* marker;  ///< the one shown, or nullptr for none
};

class Gender : public ::testing::TestWithParam<GenderCase> {};

TEST_P(Gender, ShowsTheChoosersCaptionForTheStoredValueAndOnlyItsMarker) {
  TestGame game;
  OpenMenu(game);
  // Written after the menu has started, so label and markers must be brought up to date when the
  // profile opens.
  Record(game).gender = GetParam().stored;
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  EXPECT_EQ(TextOf(game, "Gender"), GetParam().label);
  // Showing the profile must not rewrite the stored text, not even one it does not recognize.
  EXPECT_EQ(Record(game).gender, GetParam().stored);
  // The markers' own flag is read because their panel is closed here, where Shown would be false
  // for each of them. The null check comes first because a string_view must not be built from
  // nullptr.
  for (const char* m : {"maleselect", "femaleselect", "unspecifyselect"})
    EXPECT_EQ(game.find_any(m)->active_self(), GetParam().marker && std::string_view(m) == GetParam().marker) << m;
}

INSTANTIATE_TEST_SUITE_P(Stored, Gender,
                         ::testing::Values(GenderCase{"Male", "Male", "maleselect"},
                                           GenderCase{"FeMale", "Female", "femaleselect"},
                                           GenderCase{"NotSpecified", "Not Specified", "unspecifyselect"},
                                           GenderCase{"female", "", nullptr}, GenderCase{"", "", nullptr}));

TEST_F(Profile, GenderButtonsStoreTheirText) {
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  ASSERT_EQ(game.tap("OnClickEditGederPanelOpen"), TapResult::Ok);
  ASSERT_EQ(game.tap("SetFeMale"), TapResult::Ok);
  EXPECT_EQ(Record(game).gender, "FeMale");
  EXPECT_EQ(TextOf(game, "Gender"), "Female");
  EXPECT_TRUE(Shown(game, "femaleselect"));
  // Reads the marker's own flag, so a hidden parent cannot make this pass.
  EXPECT_FALSE(game.find_any("maleselect")->active_self());
  ASSERT_EQ(game.tap("OnClickEditGederPanelClose"), TapResult::Ok);
  EXPECT_FALSE(Shown(game, "EditGederPanel"));
  EXPECT_TRUE(Shown(game, "ProfilePanel")) << "edit panels lie over the profile";
}

TEST_F(Profile, StatisticsShowPlainDigitsAndTheVersion) {
  // The numbers are set after the menu started and must appear when the profile opens. 1234567
  // shows that no thousands separators are added, 0 that a zero is written out, and -3 that a
  // negative count keeps its sign.
  Record(game).totalGames = 1234567;
  Record(game).winGames = 0;
  Record(game).stairsUp = 42;
  Record(game).snakeBites = -3;
  ASSERT_EQ(game.tap("OnClickProfileBtn"), TapResult::Ok);
  EXPECT_EQ(TextOf(game, "TotalGames"), "1234567");
  EXPECT_EQ(TextOf(game, "WinGames"), "0");
  EXPECT_EQ(TextOf(game, "StairsUp"), "42");
  EXPECT_EQ(TextOf(game, "SnakeBites"), "-3");
  EXPECT_EQ(TextOf(game, "Version"), "Version: " + game.ctx().config.app_version);
}

}  // namespace
}  // namespace qv::test
