// The desktop's rating prompt and the matches: it is due a few seconds into the
// menu, and a player on the way into a match (waiting in a friends' room) must
// not find it over the board, where it takes the taps meant for the die. It
// waits for the menu at rest instead; one already open when a match loads
// closes unanswered.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/room_phone.h"
#include "common/scenes.h"
#include "platform/desktop/desktop_consent.h"
#include "platform/desktop/desktop_review.h"
#include "platform/remote/hub/in_process_room_hub.h"
#include "record/data_manager.h"
#include "services/review_prompter.h"

namespace qv::test {
namespace {

constexpr const char* kPrompt = "RatingPromptPanel";

class RatingPromptAndMatches : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quorvane-prompt-match-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    // A first run on this folder: consent answered, three matches finished. The
    // rating prompt is due in the next run, a few seconds into its menu.
    TestGame first(options());
    first.prefs().set_string(kConsentAnswerKey, kConsented);
    for (int i = 0; i < 3; ++i) NoteMatchFinished(first.ctx());
  }
  void TearDown() override {
    phones_.clear();
    std::filesystem::remove_all(dir_);
  }

  TestGameOptions options() const {
    TestGameOptions o;
    o.seed = 31;
    o.data_dir = dir_;
    o.in_window_prompts = true;
    return o;
  }
  /// A phone on the menu, connected through the hub; the first one made runs on the prompted folder.
  Phone& phone(const std::string& name) {
    TestGameOptions o = phones_.empty() ? options() : Phone::options(200 + phones_.size());
    phones_.push_back(std::make_unique<Phone>([this, name](MainThreadQueue& q) { return hub_.make_transport(q, name); },
                                              [this] { return static_cast<double>(hub_.now_ms()) / 1000.0; },
                                              "ws://hub", name, 5000, std::move(o)));
    phones_.back()->game.load_scene(scene::kMenu);
    return *phones_.back();
  }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += kFrame_s) {
      now_ms_ += kFrame_s * 1000.0;
      hub_.advance_to(static_cast<std::int64_t>(now_ms_));
      for (auto& p : phones_) p->game.frame(kFrame_s);
    }
  }

  static constexpr double kFrame_s = 1.0 / 60.0;
  std::filesystem::path dir_;
  remote::InProcessRoomHub hub_;  // before the phones: it outlives their transports
  double now_ms_ = 0;
  std::vector<std::unique_ptr<Phone>> phones_;
};

TEST_F(RatingPromptAndMatches, APlayerWaitingInARoomGetsNoPromptAndTheMatchDieTakesTheTap) {
  Phone& asha = phone("Asha");
  Phone& bilal = phone("Bilal");
  run(0.5);
  asha.create();
  run(7.0);  // past the moment the prompt is due
  ASSERT_TRUE(asha.shown("ShowRoomId")) << "still waiting for the friend";
  EXPECT_FALSE(asha.shown(kPrompt)) << "not over the room's wait";

  bilal.join(asha.code());
  run(2.0);
  ASSERT_EQ(asha.scene(), "RealtimeGame");
  run(1.0);
  EXPECT_FALSE(asha.shown(kPrompt));
  EXPECT_EQ(asha.game.tap("Dice"), TapResult::Ok) << "the creator moves first; nothing covers the die";
}

TEST_F(RatingPromptAndMatches, APlayerSearchingForABetOpponentGetsNoPromptOverTheMatch) {
  TestGame game(options());
  game.load_scene(scene::kMenu);
  game.ctx().data_manager().playerData.coins = 5000;
  game.advance(2.0);
  ASSERT_EQ(game.tap("OnClickOnlineBtntoBet"), TapResult::Ok);
  ASSERT_EQ(game.tap("PlayGame"), TapResult::Ok);  // the search runs past the moment the prompt is due
  game.advance(4.0);
  EXPECT_EQ(game.find(kPrompt), nullptr) << "not over the search";
  for (int i = 0; i < 100 && game.engine().scenes().active_number() != scene::kOnlineMatch; ++i) game.advance(0.1);
  ASSERT_EQ(game.engine().scenes().active_number(), scene::kOnlineMatch) << "through the loading screen";
  game.advance(0.5);
  EXPECT_EQ(game.find(kPrompt), nullptr);
  EXPECT_EQ(game.tap("Dice"), TapResult::Ok);
}

TEST_F(RatingPromptAndMatches, ThePromptWaitsForThePlayerToGoBackFromTheRoom) {
  Phone& asha = phone("Asha");
  run(0.5);
  asha.create();
  run(7.0);
  ASSERT_FALSE(asha.shown(kPrompt));
  asha.press("connectingbackbtn");
  run(0.5);
  EXPECT_TRUE(asha.shown(kPrompt)) << "the menu is at rest again: the prompt comes";
}

TEST_F(RatingPromptAndMatches, APromptOpenWhenAMatchLoadsClosesUnansweredAndCountsAsShown) {
  TestGame game(options());
  game.load_scene(scene::kMenu);
  game.advance(6.0);
  ASSERT_NE(game.find(kPrompt), nullptr) << "due five seconds into the menu";
  game.load_scene(scene::kOfflineMatch);  // whatever brings the match: the prompt must not stay over it
  game.advance(0.2);
  EXPECT_EQ(game.find(kPrompt), nullptr);
  EXPECT_EQ(game.tap("Dice"), TapResult::Ok);
  EXPECT_TRUE(game.log().contains("review: the rating prompt was closed unanswered"));
  EXPECT_FALSE(game.prefs().get_string(kReviewShownKey).empty()) << "not asked again at once";
}

}  // namespace
}  // namespace qv::test
