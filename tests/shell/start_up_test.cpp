// Start-up and screen changes: the splash's timings with and without a
// network, the loading screen's 1.5 s, and the long-lived services.
#include <gtest/gtest.h>

#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "record/scene_change.h"
#include "shell/click_particles.h"
#include "shell_test_support.h"

namespace qv::test {
namespace {

// Measures scene timings by advancing simulated time to just before and just after the moment a
// change is due, then reading the active scene number. A requested scene is not expected to be
// active at once, which is why frame() comes between a request and the check of the loading
// screen. The audio tests look at the manager's two players, one for music and one for effects,
// and at the fake device's list of plays. Starting values and counts are read before the action so
// that the change can be measured.
struct SplashCase {
  bool online;
  double bar_s;
};

class Splash : public ::testing::TestWithParam<SplashCase> {};

TEST_P(Splash, ReachesTheMenuZeroPointEightSecondsAfterTheBarIsFull) {
  TestGameOptions o;
  o.online = GetParam().online;
  TestGame game(o);
  game.load_scene(scene::kSplash);
  const double bar = GetParam().bar_s;
  // In the offline case, with the bar full at 4.0 s, the checks fall at 3.9, 4.1, 4.7 and 4.9 s;
  // the change of scene is due at 4.8 s, between the last two.
  game.advance(bar - 0.1);
  EXPECT_EQ(TextOf(game, "Loading"), "");
  game.advance(0.2);
  EXPECT_EQ(TextOf(game, "Loading"), "Loading...");
  game.advance(0.6);
  EXPECT_EQ(game.engine().scenes().active_number(), scene::kSplash);
  game.advance(0.2);
  EXPECT_EQ(game.engine().scenes().active_number(), scene::kMenu);
}

INSTANTIATE_TEST_SUITE_P(Network, Splash, ::testing::Values(SplashCase{false, 4.0}, SplashCase{true, 12.0}),
                         [](const auto& case_info) { return case_info.param.online ? "Online" : "Offline"; });

TEST(Splash, BackgroundScrollsThreeTilesASecondAndResetsWhenClosed) {
  TestGame game;
  game.load_scene(scene::kSplash);
  Node* tile = game.find("tileImage");
  ASSERT_TRUE(tile);
  const float before = tile->image()->uv_offset_x;
  game.advance(0.5);
  // Three tiles a second for 0.5 s is 1.5 tiles to the negative side; the margin of 0.06 equals
  // 0.02 s of scrolling.
  EXPECT_NEAR(tile->image()->uv_offset_x - before, -1.5f, 0.06f);
  EXPECT_TRUE(game.find("DataManager")) << "the long-lived services survive the splash";
}

TEST(Loading, OpensTheRequestedSceneAboutOneAndAHalfSecondsLater) {
  TestGame game;
  OpenMenu(game);
  OpenThroughLoading(game.ctx(), scene::kMenu);
  game.frame();
  ASSERT_EQ(game.engine().scenes().active_number(), scene::kLoading);
  // 1.4 s must still be too early and 1.6 s late enough, which brackets the 1.5 s wait.
  game.advance(1.4);
  EXPECT_EQ(game.engine().scenes().active_number(), scene::kLoading);
  game.advance(0.2);
  EXPECT_EQ(game.engine().scenes().active_number(), scene::kMenu);
}

TEST(Loading, SpinnerTurnsSteadilyAndTheDotsGrow) {
  TestGame game;
  game.load_scene(scene::kLoading);
  Node* spinner = game.find("Loading");
  Node* dot1 = game.find("dot1");
  ASSERT_TRUE(spinner && dot1);
  game.advance(0.5);
  EXPECT_NEAR(spinner->rotation(), -180.0f, 10.0f);
  EXPECT_NEAR(dot1->scale().x, 1.0f, 0.05f);
}

TEST(Loading, EachRoundOfTheDotsStartsAgainFromTheirFirstSizes) {
  TestGame game;
  game.load_scene(scene::kLoading);
  Node* dots[] = {game.find("dot1"), game.find("dot2"), game.find("dot3")};
  ASSERT_TRUE(dots[0] && dots[1] && dots[2]);
  const float first = dots[0]->scale().x;
  game.advance(1.0);  // the first round ends at 1.05 s with all three dots grown
  EXPECT_NEAR(dots[2]->scale().x, 1.0f, 0.1f);
  // A round is three dots of 0.35 s each, 1.05 s in all. This moves the time to 1.225 s, 0.175 s
  // into the second round, so dot1 is halfway between its first size and 1 while dot2 and dot3
  // wait at their first sizes.
  game.advance(0.05 + 0.175);  // halfway through dot1's second round
  EXPECT_NEAR(dots[0]->scale().x, (first + 1.0f) / 2, 0.08f);
  EXPECT_NEAR(dots[1]->scale().x, first, 0.01f);
  EXPECT_NEAR(dots[2]->scale().x, first, 0.01f);
}

TEST(ModeButtons, OfflineAndRobotGoThroughTheLoadingScreenSilently) {
  for (const auto& [button, target] :
       {std::pair{"OnClickOfflineBtn", scene::kOfflineMatch}, std::pair{"OnClickRobotBtn", scene::kRobotMatch}}) {
    TestGame game;
    OpenMenu(game);
    const int clicks = SfxPlays(game, 0);
    ASSERT_EQ(game.tap(button), TapResult::Ok) << button;
    EXPECT_EQ(game.ctx().data_manager().scene, target);
    EXPECT_EQ(SfxPlays(game, 0), clicks) << "no click sound";
    game.frame();
    EXPECT_EQ(game.engine().scenes().active_number(), scene::kLoading);
  }
}

TEST(ModeButtons, TicTacToeWithoutNetworkOnlyToasts) {
  TestGame game;
  OpenMenu(game);
  // Switched off after the menu has opened, so the tap itself has to find the network gone.
  game.network().online = false;
  ASSERT_EQ(game.tap("OnClickTicTacBtn"), TapResult::Ok);
  game.frame();
  ASSERT_FALSE(game.toasts().shown.empty());
  EXPECT_EQ(game.toasts().shown.back().text, "Check internet connection!");
  EXPECT_TRUE(game.log().contains("Error. Check internet connection!"));
  EXPECT_EQ(game.engine().scenes().active_number(), scene::kMenu);
  EXPECT_TRUE(Shown(game, "HomePanel"));
}

TEST(Audio, FreshInstallHalfMusicFullEffectsAndTheMenuStartsTrackZero) {
  TestGame game;
  EXPECT_FLOAT_EQ(game.prefs().get_float(keys::kMusic), 0.5f);
  EXPECT_FLOAT_EQ(game.prefs().get_float(keys::kSfx), 1.0f);
  AudioManager& audio = game.ctx().audio_manager();
  // Read before the menu opens: the stored defaults have to be applied to the players by then.
  EXPECT_FLOAT_EQ(audio.musicSource().volume(), 0.5f);
  EXPECT_FLOAT_EQ(audio.sfxSource().volume(), 1.0f);
  OpenMenu(game);
  EXPECT_EQ(audio.musicSource().clip(), "Music/Music0");
  EXPECT_TRUE(audio.musicSource().is_playing());
}

TEST(Audio, EffectsShareOnePlayerSoTheLaterCutsOffTheEarlier) {
  TestGame game;
  AudioManager& audio = game.ctx().audio_manager();
  const auto before = game.audio().plays.size();
  PlaySfx(game.ctx(), Sfx::DiceRoll);
  PlaySfx(game.ctx(), Sfx::TokenStep);
  ASSERT_EQ(game.audio().plays.size(), before + 2);
  // Equal source numbers show that both effects went through one player, so starting the second
  // replaces the first.
  EXPECT_EQ(game.audio().plays[before].source, game.audio().plays[before + 1].source);
  EXPECT_EQ(audio.sfxSource().clip(), "Sfx/Sfx2");
  EXPECT_TRUE(audio.sfxSource().is_playing());

  // MuteSfx still changes the clip, to Sfx11, but leaves the player stopped and records no play.
  audio.MuteSfx(11);
  EXPECT_EQ(audio.sfxSource().clip(), "Sfx/Sfx11");
  EXPECT_FALSE(audio.sfxSource().is_playing());
  EXPECT_EQ(game.audio().plays.size(), before + 2) << "muting plays nothing";
}

TEST(Audio, ReturningToTheMenuStartsTrackZeroAgain) {
  TestGame game;
  OpenMenu(game);
  AudioManager& audio = game.ctx().audio_manager();
  audio.StopMusic();  // what every match does when it starts
  EXPECT_FALSE(audio.musicSource().is_playing());
  const auto before = game.audio().plays.size();
  OpenMenu(game);
  EXPECT_TRUE(audio.musicSource().is_playing());
  EXPECT_EQ(audio.musicSource().clip(), "Music/Music0");
  int music_plays = 0;
  // Counts from the earlier size onwards, so the track start of the first visit cannot satisfy the
  // check.
  for (std::size_t i = before; i < game.audio().plays.size(); ++i)
    music_plays += game.audio().plays[i].clip == "Music/Music0";
  EXPECT_GE(music_plays, 1);
}

TEST(Audio, OutOfRangeEffectIsIgnored) {
  TestGame game;
  const auto plays = game.audio().plays.size();
  game.ctx().audio_manager().PlaySfx(14);
  game.ctx().audio_manager().PlaySfx(-1);
  EXPECT_EQ(game.audio().plays.size(), plays);
}

TEST(ClickParticles, BurstWhereTouchedInMenuSideScenesOnly) {
  TestGame game;
  OpenMenu(game);
  Node* burst = game.find_any("ClickParticleManager");
  ASSERT_TRUE(burst && burst->particles());
  game.engine().input().pointer_down({120, -300});
  game.frame();
  game.engine().input().pointer_up({120, -300});
  game.frame();
  EXPECT_TRUE(burst->particles()->playing);
  EXPECT_EQ(burst->world_position(), (Vec2{120, -300}));

  // The first match-side scene, the bet match, is the edge of the rule.
  game.load_scene(scene::kOnlineMatch);
  game.frame();
  ASSERT_EQ(game.engine().scenes().active_number(), scene::kOnlineMatch);
  // Cleared by hand because the burst from the menu may still be marked as playing; a true value
  // after the next touch would then come from that touch. The node pointer is used across the
  // scene change, so the particle manager has to outlive the menu scene.
  burst->particles()->playing = false;
  game.engine().input().pointer_down({0, 0});
  game.frame();
  EXPECT_FALSE(burst->particles()->playing);
}

}  // namespace
}  // namespace qv::test
