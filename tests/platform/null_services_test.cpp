// The stand-ins must take the real failure paths: answers arrive only when the
// frame pumps the queue, and they are the "not available" answers.
#include "platform/null_services.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/silent_audio.h"
#include "platform_test_support.h"

namespace qv {
namespace {

using test::RecordingLog;

// The services under test share this log and queue. Nothing pumps the queue by itself, so a test
// decides when answers arrive by calling run_pending().
struct NullServicesTest : ::testing::Test {
  RecordingLog log;
  MainThreadQueue queue;
};

// Keeps the causes as a list, so a repeated disconnect shows up in the count.
struct RecordingRoomListener : RoomListener {
  void on_disconnected(std::string_view cause) override { causes.emplace_back(cause); }
  void on_joined_room() override { ++joined; }
  std::vector<std::string> causes;
  int joined = 0;
};

TEST_F(NullServicesTest, RoomServiceNeverConnectsButKeepsTheLocalIdentity) {
  NullRoomService rooms(log, queue);
  RecordingRoomListener listener;
  rooms.add_listener(&listener);

  rooms.connect_using_settings();
  // The listener could be caught halfway through its own work if it were called back from inside
  // connect_using_settings(), so the answer has to wait for the queue.
  EXPECT_TRUE(listener.causes.empty()) << "not inside the call";
  queue.run_pending();
  ASSERT_EQ(listener.causes.size(), 1u);
  EXPECT_FALSE(rooms.is_connected());
  EXPECT_FALSE(rooms.in_room());

  // Refusal is given straight away by the return value; the pump afterwards shows that no late
  // join follows it.
  EXPECT_FALSE(rooms.create_room("1234567", RoomOptions{.max_players = 2, .player_ttl_ms = 10000}));
  EXPECT_FALSE(rooms.join_room("1234567"));
  EXPECT_FALSE(rooms.leave_room(true));
  queue.run_pending();
  EXPECT_EQ(listener.joined, 0);

  rooms.set_local_nickname("Player12");
  // The value is stored as std::int32_t, and std::get below must name that same type or it throws.
  rooms.set_local_property("PicNo", std::int32_t{4});
  const RoomPlayer me = rooms.local_player();
  EXPECT_EQ(me.nickname, "Player12");
  EXPECT_TRUE(me.is_local);
  ASSERT_TRUE(me.properties.contains("PicNo"));
  EXPECT_EQ(std::get<std::int32_t>(me.properties.at("PicNo")), 4);

  rooms.remove_listener(&listener);
  rooms.connect_using_settings();
  queue.run_pending();
  // The count still includes the disconnect from the first connect, so 1 means that the second one
  // added nothing.
  EXPECT_EQ(listener.causes.size(), 1u) << "a removed listener hears nothing";
}

TEST_F(NullServicesTest, GameServicesAnswerNotSignedIn) {
  NullGameServices services(log, queue);
  // Each optional separates "not answered yet" from an answer that is itself false or empty, such
  // as reported == false.
  std::optional<SignInStatus> status;
  std::optional<bool> reported;
  std::optional<LeaderboardPage> page;
  std::optional<std::vector<UserProfile>> users;
  services.sign_in([&](SignInStatus s) { status = s; });
  services.report_score("board", 1500, [&](bool ok) { reported = ok; });
  services.load_scores(LeaderboardQuery{.leaderboard_id = "board"}, [&](LeaderboardPage p) { page = p; });
  services.load_users({"u1"}, [&](std::vector<UserProfile> u) { users = u; });
  EXPECT_FALSE(status.has_value());
  queue.run_pending();
  EXPECT_EQ(status, SignInStatus::NotAvailable);
  EXPECT_EQ(reported, false);
  ASSERT_TRUE(page.has_value());
  EXPECT_FALSE(page->valid);
  EXPECT_TRUE(page->scores.empty());
  ASSERT_TRUE(users.has_value());
  EXPECT_TRUE(users->empty());
  EXPECT_FALSE(services.is_signed_in());
  EXPECT_EQ(services.profile_image("u1"), nullptr);
  EXPECT_EQ(log.lines.size(), 1u) << "one line says the service is off, not one per request";
}

TEST_F(NullServicesTest, AdsReviewConsentAndMessagingFailTheirWay) {
  NullAds ads(log, queue);
  NullReview review(log, queue);
  NullConsent consent(log, queue);
  NullMessaging messaging(log, queue);

  std::optional<bool> ads_ready;
  std::optional<RewardedAdLoad> ad;
  std::optional<ReviewRequest> flow;
  bool launched = false;
  // The outer optional says whether the callback ran, and the inner one is the error it delivered.
  // Both must be set, as no error would mean success.
  std::optional<std::optional<std::string>> consent_error;
  std::optional<ConsentFormLoad> form;
  std::optional<DependencyCheck> deps;

  ads.initialize([&](bool ok) { ads_ready = ok; });
  ads.load_rewarded("unit", [&](RewardedAdLoad l) { ad = std::move(l); });
  review.request_review_flow([&](ReviewRequest r) { flow = r; });
  // No real flow was ever handed out, so an empty one is launched; the completion callback must
  // still run, or a caller waiting for it would hang.
  review.launch_review_flow(ReviewFlow{}, [&] { launched = true; });
  consent.update_consent_info({}, [&](std::optional<std::string> e) { consent_error = e; });
  consent.load_form([&](ConsentFormLoad f) { form = std::move(f); });
  messaging.check_and_fix_dependencies([&](DependencyCheck d) { deps = d; });
  // These operands test whether a value is present, so ads_ready would count even if it held
  // false.
  EXPECT_FALSE(ads_ready || ad || flow || launched || consent_error || form || deps) << "nothing inside the calls";

  queue.run_pending();
  EXPECT_EQ(ads_ready, false);
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->ad, nullptr);
  EXPECT_FALSE(ad->error.empty());
  ASSERT_TRUE(flow);
  EXPECT_FALSE(flow->flow.has_value());
  EXPECT_FALSE(flow->error.empty());
  EXPECT_TRUE(launched) << "a launch always reports that it is over";
  ASSERT_TRUE(consent_error && *consent_error);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->form, nullptr);
  EXPECT_EQ(consent.status(), ConsentStatus::Unknown) << "never Required, so no form is ever shown";
  ASSERT_TRUE(deps);
  // The check itself completed, so `failed` is false; the bad news is carried by the status
  // instead.
  EXPECT_FALSE(deps->failed);
  EXPECT_NE(deps->status, DependencyStatus::Available);
  EXPECT_EQ(to_string(deps->status), "UnavailableMissing");
  EXPECT_EQ(log.lines.size(), 4u) << "one line per service";
}

TEST(SilentAudio, SourcesKeepWhatTheGameAskedFor) {
  SilentAudioDevice device;
  auto music = device.make_source();
  // The play counter and last clip are not read through the general source pointer, so the
  // concrete type is needed.
  auto* silent = dynamic_cast<SilentAudioSource*>(music.get());
  ASSERT_NE(silent, nullptr);

  music->play();
  EXPECT_FALSE(music->is_playing()) << "no clip, nothing plays";
  music->set_clip("Music/Menu");
  music->set_loop(true);
  music->play();
  music->play();
  EXPECT_TRUE(music->is_playing());
  // Three calls to play() so far, but the one without a clip does not count. A repeat while
  // already playing does.
  EXPECT_EQ(silent->play_count(), 2);
  EXPECT_EQ(silent->last_played_clip(), "Music/Menu");
  EXPECT_TRUE(music->loop());
  music->pause();
  EXPECT_FALSE(music->is_playing());
  music->play();
  music->stop();
  EXPECT_FALSE(music->is_playing());

  // Volume is held within 0 to 1: -1 becomes 0 and 3 becomes 1. NaN fails every ordinary
  // comparison, so a plain clamp could let it through; it must become 0.
  const std::pair<float, float> volumes[] = {
      {0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& [in, out] : volumes) {
    music->set_volume(in);
    EXPECT_EQ(music->volume(), out) << in;
  }
}

}  // namespace
}  // namespace qv
