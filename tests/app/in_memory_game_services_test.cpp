// The in-process leaderboard the tests and a server-less game use: best scores,
// shared ranks for ties, refused reports, answers only through the queue, and
// the profile travelling with sign-in and reports.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/in_memory_game_services.h"
#include "platform/main_thread_queue.h"

namespace qv {
namespace {

constexpr const char* kBoard = "coins";

// A rank is one more than the number of players with a strictly higher best: 900, 700, 700, 100
// gives 1, 2, 2, 4, so no one is third.
TEST(InMemoryLeaderboard, KeepsTheBestAndTiesShareTheBetterRank) {
  InMemoryLeaderboard world;
  struct Report {
    const char* id;
    std::int64_t score;
    bool accepted;
  };
  // Order matters for "d": 50 comes after 100 and is still accepted, yet must not replace it. The
  // two "e" scores lie one step outside each end of the accepted range, so "e" never gets an
  // entry.
  const Report reports[] = {{"a", 900, true},
                            {"b", 700, true},
                            {"c", 700, true},
                            {"d", 100, true},
                            {"d", 50, true},
                            {"e", -1, false},
                            {"e", InMemoryLeaderboard::kMaxScore + 1, false}};
  for (const Report& r : reports) EXPECT_EQ(world.report(kBoard, r.id, r.score), r.accepted) << r.id << " " << r.score;
  EXPECT_EQ(world.best(kBoard, "d"), 100) << "a lower report leaves the best";
  EXPECT_FALSE(world.best(kBoard, "e").has_value());

  // "b" and "c" tie, so only their ranks are checked, not which of them comes first. "d" falls
  // outside these three rows but still has its rank through entry(); rank 0 marks a player without
  // a score.
  const auto top = world.top(kBoard, 3);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].user_id, "a");
  EXPECT_EQ(top[0].rank, 1);
  EXPECT_EQ(top[1].rank, 2);
  EXPECT_EQ(top[2].rank, 2);
  EXPECT_EQ(world.entry(kBoard, "d").rank, 4);
  EXPECT_EQ(world.entry(kBoard, "nobody").rank, 0);
  EXPECT_TRUE(world.top("other", 3).empty());
}

TEST(InMemoryGameServices, AnswersThroughTheQueueAndCarriesTheProfile) {
  auto world = std::make_shared<InMemoryLeaderboard>();
  MainThreadQueue queue;
  // The service holds on to the queue, so the queue is declared first and outlives it. The test
  // keeps its own pointer to the board to see what the service really wrote there.
  InMemoryGameServices gs(world, "me", queue);

  // Empty until the callback runs, so a missing answer cannot pass for a refusal in the check
  // below.
  std::optional<bool> report_ok;
  gs.report_score(kBoard, 10, [&](bool ok) { report_ok = ok; });
  queue.run_pending();
  EXPECT_EQ(report_ok, false) << "not signed in";

  gs.set_local_profile("Alice", 4);
  std::optional<SignInStatus> status;
  gs.sign_in([&](SignInStatus s) { status = s; });
  EXPECT_FALSE(status.has_value()) << "never inside the call";
  queue.run_pending();
  EXPECT_EQ(status, SignInStatus::Success);
  EXPECT_EQ(gs.user_name(), "Alice");

  gs.set_local_profile("Alicia", 9);
  EXPECT_EQ(world->profile("me")->name, "Alice") << "a rename waits for the next report";
  gs.report_score(kBoard, 500, [&](bool ok) { report_ok = ok; });
  queue.run_pending();
  EXPECT_EQ(report_ok, true);
  EXPECT_EQ(world->profile("me")->name, "Alicia");
  EXPECT_EQ(world->profile("me")->avatar_index, 9);

  // The callbacks write into these locals by reference, so both must stay alive until the queue
  // has run.
  LeaderboardPage page;
  gs.load_scores({.leaderboard_id = kBoard}, [&](LeaderboardPage p) { page = std::move(p); });
  std::vector<UserProfile> users;
  gs.load_users({"me", "ghost"}, [&](std::vector<UserProfile> u) { users = std::move(u); });
  queue.run_pending();
  EXPECT_TRUE(page.valid);
  EXPECT_EQ(page.player.rank, 1);
  EXPECT_EQ(page.player.value, 500);
  ASSERT_EQ(users.size(), 1u) << "unknown ids are left out";
  EXPECT_EQ(users[0].name, "Alicia");

  // page and users still hold the good answers from above, so an invalid page and an empty list
  // can only come from the new, failed answers.
  world->fail.load = true;
  world->fail.profiles = true;
  gs.load_scores({.leaderboard_id = kBoard}, [&](LeaderboardPage p) { page = std::move(p); });
  gs.load_users({"me"}, [&](std::vector<UserProfile> u) { users = std::move(u); });
  queue.run_pending();
  EXPECT_FALSE(page.valid);
  EXPECT_TRUE(users.empty());
}

TEST(InMemoryGameServices, ARefusedSignInLeavesTheBoardUntouched) {
  auto world = std::make_shared<InMemoryLeaderboard>();
  world->fail.sign_in = true;
  MainThreadQueue queue;
  InMemoryGameServices gs(world, "me", queue);
  std::optional<SignInStatus> status;
  gs.sign_in([&](SignInStatus s) { status = s; });
  // Sent while the sign-in's answer is still queued, and with an empty callback, which the service
  // has to tolerate.
  gs.report_score(kBoard, 10, {});
  queue.run_pending();
  EXPECT_EQ(status, SignInStatus::Failed);
  EXPECT_FALSE(gs.is_signed_in());
  EXPECT_EQ(gs.user_id(), "");
  EXPECT_FALSE(world->profile("me").has_value());
  EXPECT_FALSE(world->best(kBoard, "me").has_value());
}

}  // namespace
}  // namespace qv
