// A player's first two sessions, end to end through the real start-up: the
// splash, the menu, every page and pop-up, a profile edit, a volume change, an
// Offline and a Robot match left through their home buttons, quitting, and a
// second start that finds everything as it was left.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/node.h"
#include "record/data_manager.h"
#include "common/scenes.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

class PlayerSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quorvane-session-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// A game over the shared data folder, started as the player starts it (no network: 4.8 s splash).
  std::unique_ptr<TestGame> start_game() {
    TestGameOptions options;
    options.data_dir = dir_;
    options.online = false;
    auto game = std::make_unique<TestGame>(options);
    game->load_scene(scene::kSplash);
    game->advance(6.0);
    return game;
  }

  static void tap(TestGame& game, std::string_view name) {
    const TapResult result = game.tap(name);
    ASSERT_EQ(result, TapResult::Ok) << "tap " << name << ": " << to_string(result);
    game.advance(0.1);
  }

  /// Drags a slider's knob to `fraction` of its track, as a pointer would.
  static void drag_slider(TestGame& game, std::string_view name, float fraction) {
    Node* slider = game.find(name);
    ASSERT_NE(slider, nullptr) << name;
    const Vec2 c = slider->world_position();
    const float half = slider->world_half_extents().x;
    const Vec2 at{c.x - half + 2 * half * fraction, c.y};
    game.engine().input().pointer_down(at);
    game.engine().input().pointer_up(at);
    game.advance(0.1);
  }

  int active_scene(TestGame& game) { return game.engine().scenes().active_number(); }

  std::filesystem::path dir_;
};

TEST_F(PlayerSession, EverythingLeftIsFoundAgainAfterARestart) {
  {
    auto game = start_game();
    ASSERT_EQ(active_scene(*game), scene::kMenu);

    // Every page of the bottom bar and both pop-ups open and close.
    for (std::string_view tab : {"Store", "Reward", "Rank", "Season", "Home"}) tap(*game, tab);
    tap(*game, "OnClickSocialPanelOpen");
    EXPECT_NE(game->find("DailyRewardPanel"), nullptr);
    tap(*game, "OnClickSocialPanelClose");
    tap(*game, "OnClickSpinWheelPanelOpen");
    EXPECT_NE(game->find("SpinWheelPanel"), nullptr);
    tap(*game, "OnClickSpinWheelPanelClose");

    // Profile: a new name and avatar 5.
    tap(*game, "OnClickProfileBtn");
    tap(*game, "OnClickEditNamePanelOpen");
    Node* field = game->find("NameField");
    ASSERT_NE(field, nullptr);
    game->engine().input().set_field_text(*field, "Alice");
    tap(*game, "OnSaveName");  // saving closes the edit panel
    tap(*game, "OnClickEditProfileBtn");
    tap(*game, "Avatar5");
    tap(*game, "SaveDp");  // confirming closes the chooser
    tap(*game, "OnClickProfileCloseBtn");

    // Settings: music down to a fifth, effects at most of the track.
    tap(*game, "OnClicSettingBtn");
    drag_slider(*game, "musicSlider", 0.2f);
    drag_slider(*game, "sfxSlider", 0.8f);
    tap(*game, "OnClickSettingCloseBtn");

    // An Offline and a Robot match, each left through its home button and the loading screen.
    for (auto [button, number] :
         {std::pair{"OnClickOfflineBtn", scene::kOfflineMatch}, std::pair{"OnClickRobotBtn", scene::kRobotMatch}}) {
      tap(*game, button);
      EXPECT_EQ(active_scene(*game), scene::kLoading);
      game->advance(2.0);
      ASSERT_EQ(active_scene(*game), number) << button;
      tap(*game, "HomeScene");
      EXPECT_EQ(active_scene(*game), scene::kLoading);
      game->advance(2.0);
      ASSERT_EQ(active_scene(*game), scene::kMenu);
    }
    // Quitting (the game is destroyed without a focus loss) saves the record.
  }

  auto game = start_game();
  ASSERT_EQ(active_scene(*game), scene::kMenu);
  const PlayerData& record = game->ctx().data_manager().playerData;
  EXPECT_EQ(record.name, "Alice");
  EXPECT_EQ(record.avatar, 5);
  EXPECT_EQ(record.coins, 5000);
  EXPECT_EQ(record.gems, 50);
  EXPECT_NEAR(game->prefs().get_float("Music"), 0.2f, 0.02f);
  EXPECT_NEAR(game->prefs().get_float("Sfx"), 0.8f, 0.02f);
  Node* music = game->find_any("musicSlider");
  ASSERT_NE(music, nullptr);
  EXPECT_NEAR(music->slider()->value, 0.2f, 0.02f);
  ASSERT_NE(game->find("Cointext"), nullptr);
  EXPECT_EQ(game->find("Cointext")->text()->text, "5000");
}

}  // namespace
}  // namespace qv::test
