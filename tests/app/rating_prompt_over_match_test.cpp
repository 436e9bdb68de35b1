// The desktop's rating prompt and the matches: it is due a few seconds into the
// menu, and a player on the way into a match (waiting in a friends' room, in
// the quick-match queue, for a bet match's opponent) must not find it over the
// board, where it takes the taps meant for the die. It waits for the menu at
// rest instead; one already open when a match loads closes unanswered.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/hub_phones.h"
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

/// A data folder whose next run is due the rating prompt: a first run on it
/// answered the consent form and finished three matches.
class PromptedFolder {
 public:
  PromptedFolder() {
    std::filesystem::create_directories(dir_);
    TestGame first(options());
    first.prefs().set_string(kConsentAnswerKey, kConsented);
    for (int i = 0; i < 3; ++i) NoteMatchFinished(first.ctx());
  }
  ~PromptedFolder() { std::filesystem::remove_all(dir_); }
  PromptedFolder(const PromptedFolder&) = delete;
  PromptedFolder& operator=(const PromptedFolder&) = delete;

  /// The next run on the folder: the prompt comes five seconds into its menu.
  TestGameOptions options() const {
    TestGameOptions o;
    o.seed = 31;
    o.data_dir = dir_;
    o.in_window_prompts = true;
    return o;
  }

 private:
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("quorvane-prompt-match-" + std::to_string(std::random_device{}()));
};

/// Asha, whose run is due the prompt, and Bilal, both on the menu and on one room hub.
class TwoPhones {
 public:
  TwoPhones()
      : asha(world_.add("Asha", 5000, folder_.options())), bilal(world_.add("Bilal", 5000, Phone::options(200))) {}
  void run(double seconds) { world_.run(seconds); }
  int scene(Phone& p) { return p.game.engine().scenes().active_number(); }

 private:
  PromptedFolder folder_;
  HubPhones world_{200};

 public:
  Phone& asha;
  Phone& bilal;
};

/// A way from the menu into a match that takes longer than the prompt's few seconds.
struct WayIn {
  const char* what;
  std::function<void(TwoPhones&)> begin;   ///< Asha sets out
  std::function<void(TwoPhones&)> finish;  ///< what brings the match (nothing: it comes by itself)
  int match;                               ///< the scene Asha plays in
  const char* back = nullptr;              ///< Asha's way back to the menu, if there is one
};

const WayIn kWaysIn[] = {
    {"a friends' room", [](TwoPhones& w) { w.asha.create(); }, [](TwoPhones& w) { w.bilal.join(w.asha.code()); },
     scene::kRealtime, "connectingbackbtn"},
    {"the quick-match queue",
     [](TwoPhones& w) {
       w.asha.press("OnClickPlaywithFriends");
       w.asha.press("OnClickQuickMatch");
     },
     [](TwoPhones& w) {
       w.bilal.press("OnClickPlaywithFriends");
       w.bilal.press("OnClickQuickMatch");
     },
     scene::kRealtime, "OnClickQuickMatchBack"},
    // The search runs four seconds and cannot be cancelled; the match follows by itself.
    {"a bet match's opponent search",
     [](TwoPhones& w) {
       w.asha.press("OnClickOnlineBtntoBet");
       w.asha.press("PlayGame");
     },
     [](TwoPhones&) {}, scene::kOnlineMatch},
};

TEST(RatingPromptAndMatches, APlayerOnTheWayIntoAMatchGetsNoPromptAndTheMatchDieTakesTheTap) {
  for (const WayIn& way : kWaysIn) {
    SCOPED_TRACE(way.what);
    TwoPhones w;
    w.run(2.0);
    way.begin(w);
    w.run(4.0);  // past the moment the prompt is due
    EXPECT_FALSE(w.asha.shown(kPrompt)) << "not over the wait";
    way.finish(w);
    for (int i = 0; i < 120 && w.scene(w.asha) != way.match; ++i) w.run(0.1);
    ASSERT_EQ(w.scene(w.asha), way.match);
    w.run(1.0);
    EXPECT_FALSE(w.asha.shown(kPrompt)) << "not over the match";
    EXPECT_EQ(w.asha.game.tap("Dice"), TapResult::Ok) << "Asha moves first; nothing covers the die";
  }
}

TEST(RatingPromptAndMatches, ThePromptWaitsForThePlayerToGoBackToTheMenu) {
  for (const WayIn& way : kWaysIn) {
    if (!way.back) continue;
    SCOPED_TRACE(way.what);
    TwoPhones w;
    w.run(0.5);
    way.begin(w);
    w.run(7.0);
    ASSERT_FALSE(w.asha.shown(kPrompt));
    w.asha.press(way.back);
    w.run(0.5);
    EXPECT_TRUE(w.asha.shown(kPrompt)) << "the menu is at rest again: the prompt comes";
  }
}

TEST(RatingPromptAndMatches, APromptOpenWhenAMatchLoadsClosesUnansweredAndCountsAsShown) {
  PromptedFolder folder;
  TestGame game(folder.options());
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
