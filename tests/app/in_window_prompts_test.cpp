// The desktop's consent form and rating prompt as a player meets them: the form
// over the first start until it is answered and never after, the rating prompt
// never in the first run, only after a few finished matches and once in its
// interval, both blocking the screen under them while they are up.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "common/context.h"
#include "common/scenes.h"
#include "engine/node.h"
#include "platform/desktop/desktop_consent.h"
#include "platform/desktop/desktop_review.h"
#include "record/local_clock.h"
#include "services/review_prompter.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

class InWindowPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quorvane-prompts-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// A run over the shared data folder, started from the splash (no network: the menu after 4.8 s).
  std::unique_ptr<TestGame> start_game() {
    TestGameOptions options;
    options.data_dir = dir_;
    options.online = false;
    options.in_window_prompts = true;
    options.settings = {"review.interval_days=2"};
    auto game = std::make_unique<TestGame>(options);
    GetLocalClock(game->ctx()).now = [this] { return now_; };
    game->load_scene(scene::kSplash);
    return game;
  }
  static bool shown(TestGame& game, std::string_view name) { return game.find(name) != nullptr; }
  /// Runs until `name` is shown; the seconds it took, or -1 after `limit_s`.
  static double until_shown(TestGame& game, std::string_view name, double limit_s) {
    for (double t = 0; t <= limit_s; t += 0.05) {
      if (shown(game, name)) return t;
      game.advance(0.05);
    }
    return -1;
  }

  std::filesystem::path dir_;
  std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
};

TEST_F(InWindowPrompts, TheConsentFormOnTheFirstRunOnlyAndTheRatingPromptAfterMatchesOnceInItsInterval) {
  {
    auto game = start_game();
    game->advance(1.2);
    ASSERT_TRUE(shown(*game, "ConsentFormPanel")) << "a second into the first run";
    game->advance(4.5);
    ASSERT_EQ(game->engine().scenes().active_number(), scene::kMenu);
    EXPECT_EQ(game->tap("Store"), TapResult::Covered) << "the form covers the menu";
    ASSERT_EQ(game->tap("OnClickConsentDecline"), TapResult::Ok);
    EXPECT_FALSE(shown(*game, "ConsentFormPanel")) << "gone at once";
    EXPECT_EQ(game->prefs().get_string(kConsentAnswerKey), kDeclined);
    EXPECT_EQ(game->tap("Store"), TapResult::Ok);
    game->advance(2);
    EXPECT_FALSE(shown(*game, "ConsentFormPanel")) << "answered: not shown again";

    // A newcomer is not asked for a rating in the first run, however much they play in it.
    EXPECT_LT(until_shown(*game, "RatingPromptPanel", 8), 0);
    for (int i = 0; i < 3; ++i) NoteMatchFinished(game->ctx());
    game->load_scene(scene::kMenu);
    EXPECT_LT(until_shown(*game, "RatingPromptPanel", 8), 0);
    EXPECT_TRUE(game->log().contains("review: this is the first session; not shown now"));
  }
  now_ += std::chrono::hours(24);
  {
    // The next run: the first run's three matches count; five seconds into the menu the prompt comes, once.
    auto game = start_game();
    game->advance(5.0);
    ASSERT_EQ(game->engine().scenes().active_number(), scene::kMenu);
    EXPECT_FALSE(shown(*game, "ConsentFormPanel")) << "the answer is kept";
    ASSERT_GE(until_shown(*game, "RatingPromptPanel", 6), 4);
    EXPECT_EQ(game->tap("Home"), TapResult::Covered);
    ASSERT_EQ(game->tap("OnClickRateStar4"), TapResult::Ok);
    game->advance(0.2);
    EXPECT_FALSE(shown(*game, "RatingPromptPanel"));
    EXPECT_TRUE(game->log().contains("review: rated 4 of 5"));
    EXPECT_TRUE(game->log().contains("Give review"));

    for (int i = 0; i < 3; ++i) NoteMatchFinished(game->ctx());
    game->load_scene(scene::kMenu);  // back to the menu in the same run
    EXPECT_LT(until_shown(*game, "RatingPromptPanel", 8), 0) << "within the two days";
  }
  now_ += std::chrono::hours(48);
  {
    auto game = start_game();
    game->advance(5.0);
    ASSERT_GE(until_shown(*game, "RatingPromptPanel", 6), 0) << "two days after the last showing, three matches later";
    ASSERT_EQ(game->tap("OnClickRateLater"), TapResult::Ok);
    game->advance(0.2);
    EXPECT_TRUE(game->log().contains("review: the player chose not to rate now"));
  }
  now_ += std::chrono::hours(48);
  {
    auto game = start_game();
    game->advance(5.0);
    EXPECT_LT(until_shown(*game, "RatingPromptPanel", 8), 0) << "no match since the last showing";
    EXPECT_TRUE(game->log().contains("review: 0 of the 3 significant events it waits for have happened"));
  }
}

TEST_F(InWindowPrompts, ARatingPromptDueWhileTheConsentFormWaitsComesUnderIt) {
  {
    // A first run left with the form unanswered, after three matches.
    auto game = start_game();
    game->advance(1.2);
    ASSERT_TRUE(shown(*game, "ConsentFormPanel"));
    for (int i = 0; i < 3; ++i) NoteMatchFinished(game->ctx());
  }
  auto game = start_game();
  ASSERT_GE(until_shown(*game, "RatingPromptPanel", 12), 0);
  ASSERT_TRUE(shown(*game, "ConsentFormPanel")) << "asked again: it was never answered";
  EXPECT_EQ(game->tap("OnClickRateStar5"), TapResult::Covered) << "consent is answered first";
  ASSERT_EQ(game->tap("OnClickConsentAgree"), TapResult::Ok);
  ASSERT_EQ(game->tap("OnClickRateStar5"), TapResult::Ok);
  game->advance(0.2);
  EXPECT_EQ(game->prefs().get_string(kConsentAnswerKey), kConsented);
  EXPECT_TRUE(game->log().contains("review: rated 5 of 5"));
}

}  // namespace
}  // namespace qv::test
