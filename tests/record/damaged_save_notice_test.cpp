// A save file that exists but cannot be used (damaged, or unreadable) is kept
// untouched and nothing is saved that run; the player is told so at start in
// a panel over the first menu, with the file's path, and the log says the
// same. A good file, or none at all, shows nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "common/scenes.h"
#include "engine/node.h"
#include "record/record_test_support.h"

namespace qv::test {
namespace {

std::string NoticeFor(const std::filesystem::path& file) {
  return "Your saved progress could not be read. It is kept in " + file.string() +
         ". Progress in this run will not be saved.";
}

bool Shown(TestGame& game, std::string_view name) {
  Node* n = game.find_any(name);
  return n && n->active_in_hierarchy();
}

struct UnusableFile {
  const char* what;
  void (*make)(const DataDir& dir);
};
void PrintTo(const UnusableFile& c, std::ostream* os) { *os << c.what; }

class UnusableSaveFile : public ::testing::TestWithParam<UnusableFile> {};

TEST_P(UnusableSaveFile, IsAnnouncedOnceInAPanelOverTheFirstMenu) {
  DataDir dir;
  GetParam().make(dir);
  TestGame game(dir.options());
  ASSERT_TRUE(Data(game).loadFailed());
  const std::string notice = NoticeFor(dir.save_file());
  EXPECT_TRUE(game.log().contains(notice)) << "the log says the same";

  game.load_scene(scene::kMenu);
  game.frame();
  ASSERT_TRUE(Shown(game, "DamagedSavePanel")) << "over the first menu";
  Node* text = game.find_any("DamagedSaveText");
  ASSERT_TRUE(text && text->text());
  EXPECT_EQ(text->text()->text, notice);
  EXPECT_TRUE(game.toasts().shown.empty()) << "a panel, not a toast";
  EXPECT_EQ(game.tap("OnClickSocialPanelOpen"), TapResult::Covered) << "the menu waits under the panel";

  ASSERT_EQ(game.tap("OnClickDamagedSaveOk"), TapResult::Ok);
  game.frame();
  EXPECT_FALSE(Shown(game, "DamagedSavePanel"));

  // It was said once: coming back to the menu shows nothing more.
  game.load_scene(scene::kOfflineMatch);
  game.load_scene(scene::kMenu);
  game.frame();
  EXPECT_FALSE(Shown(game, "DamagedSavePanel"));
  int said = 0;
  for (const auto& l : game.log().lines) said += l.text.find(notice) != std::string::npos;
  EXPECT_EQ(said, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableSaveFile,
    ::testing::Values(
        UnusableFile{"damaged", [](const DataDir& d) { d.write_save("{\n    \"avatar\": 3,\n    \"na"); }},
        // A folder where the file should be: it exists but reading it is an I/O error.
        UnusableFile{"unreadable", [](const DataDir& d) { std::filesystem::create_directories(d.save_file()); }}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(UnusableSaveFile, PanelWaitsThroughTheSplashAndLoadingForTheMenu) {
  DataDir dir;
  dir.write_save("not json");
  TestGame game(dir.options());
  Data(game).scene = scene::kMenu;
  game.load_scene(scene::kLoading);
  game.frame();
  EXPECT_FALSE(Shown(game, "DamagedSavePanel")) << "not over the loading screen";
  game.advance(3.0);  // the loading screen opens the menu
  ASSERT_EQ(game.engine().scenes().active_number(), scene::kMenu);
  game.frame();
  EXPECT_TRUE(Shown(game, "DamagedSavePanel"));
}

TEST(UsableSaveFile, ShowsNoPanel) {
  for (const bool with_file : {false, true}) {
    DataDir dir;
    if (with_file) {
      TestGame first(dir.options());
      first.app().focus_lost();  // writes a good file
    }
    ASSERT_EQ(dir.save_exists(), with_file);
    TestGame game(dir.options());
    EXPECT_FALSE(Data(game).loadFailed());
    game.load_scene(scene::kMenu);
    game.frame();
    EXPECT_FALSE(Shown(game, "DamagedSavePanel")) << (with_file ? "a good file" : "no file");
    EXPECT_FALSE(game.log().contains("could not be read"));
  }
}

}  // namespace
}  // namespace qv::test
