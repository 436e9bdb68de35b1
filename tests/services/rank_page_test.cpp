// The rank page over an in-process leaderboard: which rows it shows for boards
// of every size, ties, the loading screen and the platform's refusals, the
// score reports at sign-in and at each save, and a rename or a richer player
// reaching the other game's page.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "leaderboard_fixture.h"
#include "services/invented_names.h"

namespace qv::test {
namespace {

// A player of another device, written straight to the shared world without a game of its own.
struct User {
  const char* id;
  const char* name;
  std::int32_t avatar;
  std::int64_t score;
};

// One board and the page it must produce. The generated rows continue from the lowest-placed real
// row on the page, whether that is the last Top row or the player's own.
struct RowsCase {
  const char* what;
  std::vector<User> others;  ///< players of other devices, on the board before the game starts
  std::int64_t my_score;     ///< -1: the board refuses the player's reports (the player is not on it)
  /// Expected "rank|name|score" of Top1..Top3 ("" = hidden); "ME" stands for the player's name.
  std::vector<std::string> top;
  // The rank is "-" when the board has no entry for the player.
  std::string mine;  ///< the player's own row
  std::int32_t first_generated_rank;
  // Five percent below the last real row, in whole numbers. With the player at 4000 it is 4000 -
  // 200 = 3800; with the player first and Ann at 1000 it is 1000 - 50 = 950. With nobody on the
  // board it is 0.
  std::int64_t first_generated_score;
};

// Replaces only the first "ME" and returns a row without it unchanged, so rows of other players
// can pass through too.
std::string WithName(std::string row, const std::string& me) {
  if (auto at = row.find("ME"); at != std::string::npos) row.replace(at, 2, me);
  return row;
}

TEST(RankPage, RowsForEverySizeOfBoard) {
  const RowsCase cases[] = {
      {"nobody on the board", {}, -1, {"", "", ""}, "-|ME|0", 1, 0},
      {"the player alone", {}, 4000, {"1|ME|4000", "", ""}, "1|ME|4000", 2, 3800},
      {"two players", {{"ann", "Ann", 3, 9000}}, 4000, {"1|Ann|9000", "2|ME|4000", ""}, "2|ME|4000", 3, 3800},
      {"two players, the player first",
       {{"ann", "Ann", 3, 1000}},
       4000,
       {"1|ME|4000", "2|Ann|1000", ""},
       "1|ME|4000",
       3,
       950},
      {"the player in the top three",
       {{"ann", "Ann", 3, 9000}, {"bob", "Bob", 4, 7000}, {"cat", "Cat", 5, 100}},
       8000,
       {"1|Ann|9000", "2|ME|8000", "3|Bob|7000"},
       "2|ME|8000",
       4,
       6650},
      {"the player below the top three",
       {{"ann", "Ann", 3, 9000}, {"bob", "Bob", 4, 8000}, {"cat", "Cat", 5, 7000}, {"dan", "Dan", 6, 6000}},
       2000,
       {"1|Ann|9000", "2|Bob|8000", "3|Cat|7000"},
       "5|ME|2000",
       6,
       1900},
      {"ties share the better rank",
       {{"ann", "Ann", 3, 9000}, {"bob", "Bob", 4, 7000}, {"cat", "Cat", 5, 7000}},
       5000,
       {"1|Ann|9000", "2|Bob|7000", "2|Cat|7000"},
       "4|ME|5000",
       5,
       4750},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = std::make_shared<InMemoryLeaderboard>();
    for (const User& u : c.others) {
      world->add_user(u.id, u.name, u.avatar);
      world->report(kBoard, u.id, u.score);
    }
    // The score is on the board before the game signs in. The sign-in reports 0, but the board
    // keeps the best, so it stands. For -1 the refusal must be set before the Phone is built, or
    // that 0 would put the player on the board.
    if (c.my_score >= 0)
      world->report(kBoard, "me", c.my_score);
    else
      world->fail.report = true;
    Phone phone(world, "me");
    // Read from the running game, because the expected rows need the name its record really holds.
    const std::string me = phone.record().name;
    // Opening the page reports the wallet and the player's own row shows it, so the coins must
    // equal my_score. The -1 case is raised to 0, which gives the expected "-|ME|0".
    phone.record().coins = static_cast<std::int32_t>(std::max<std::int64_t>(c.my_score, 0));  // the board is up to date
    phone.open_rank_page();

    // The page asks for the three best of the public all-time board, whatever the board holds.
    ASSERT_FALSE(phone.client->queries().empty());
    // back() is the latest query, the one made by this opening of the page.
    const LeaderboardQuery& asked = phone.client->queries().back();
    EXPECT_EQ(asked.leaderboard_id, kBoard);
    EXPECT_EQ(asked.start, LeaderboardStart::Top);
    EXPECT_EQ(asked.row_count, 3);
    EXPECT_EQ(asked.collection, LeaderboardCollection::Public);
    EXPECT_EQ(asked.time_span, LeaderboardTimeSpan::AllTime);
    ASSERT_FALSE(phone.shown("LoadingScreen"));
    ASSERT_TRUE(phone.shown("dataPanel"));
    for (int i = 0; i < 3; ++i) {
      const std::string row = "Top" + std::to_string(i + 1);
      if (c.top[static_cast<std::size_t>(i)].empty()) {
        EXPECT_FALSE(phone.shown(row));
      } else {
        EXPECT_TRUE(phone.shown(row));
        EXPECT_EQ(phone.row(row), WithName(c.top[static_cast<std::size_t>(i)], me)) << row;
      }
    }
    EXPECT_EQ(phone.row("ourPlayerData"), WithName(c.mine, me));
    // Ten generated rows right after, falling by 5 % a row.
    std::int64_t expected = c.first_generated_score;
    for (int i = 0; i < 10; ++i) {
      const std::string row = "Other" + std::to_string(i + 1);
      EXPECT_TRUE(phone.shown(row));
      EXPECT_EQ(phone.cell(row, "rankText"), std::to_string(c.first_generated_rank + i)) << row;
      EXPECT_EQ(phone.cell(row, "score"), std::to_string(expected)) << row;
      EXPECT_FALSE(phone.cell(row, "playerNameText").empty()) << row;
      // Integer division, as the page must do it: 3800 is followed by 3800 - 190 = 3610, then 3610
      // - 180 = 3430. A score of 0 stays 0 in all ten rows.
      expected -= expected / 20;
    }
    // The profiles' own avatars, not placeholders.
    for (int i = 0; i < 3; ++i) {
      const std::string& want = c.top[static_cast<std::size_t>(i)];
      for (const User& u : c.others) {
        // Finds whose row this is by the name between the bars, as in "|Ann|". Hidden rows are
        // skipped, and the player's own row matches none of the others; its picture is checked
        // after the loop.
        if (!want.empty() && want.find(std::string("|") + u.name + "|") != std::string::npos) {
          EXPECT_EQ(phone.picture("Top" + std::to_string(i + 1)), "Avatars/Avatar" + std::to_string(u.avatar));
        }
      }
    }
    EXPECT_EQ(phone.picture("ourPlayerData"), "Avatars/Avatar" + std::to_string(phone.record().avatar));
  }
}

// The player's own row comes from the live record, while the Top rows come from the board.
// Refusing reports separates the two: the board then lists only Ann, yet the own row still shows
// the new name and 5450 coins, with "-" for the missing rank.
TEST(RankPage, ThePlayersRowsShowTheNameAndWalletOfNowNotOfTheLastSave) {
  struct Case {
    const char* what;
    bool board_takes_reports;
    std::string top1;  ///< "" = hidden
    std::string mine;
  };
  const Case cases[] = {
      // The page tells the board first, so the rank is of now too.
      {"the board hears the page", true, "1|Alice|5450", "1|Alice|5450"},
      // A board that refuses the report still gets the player's own row right.
      {"the board refuses reports", false, "", "-|Alice|5450"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = std::make_shared<InMemoryLeaderboard>();
    world->add_user("ann", "Ann", 3);
    world->report(kBoard, "ann", 1000);
    // Set before the Phone is built so that the report at sign-in is refused as well; otherwise
    // the player would already have a rank.
    world->fail.report = !c.board_takes_reports;
    Phone phone(world, "me");       // signed in, 0 reported (or refused), nothing saved since
    phone.record().name = "Alice";  // renamed and richer since the sign-in
    phone.record().coins = 5450;
    phone.open_rank_page();
    ASSERT_TRUE(phone.shown("dataPanel"));
    if (c.top1.empty()) {
      EXPECT_EQ(phone.row("Top1"), "1|Ann|1000");
    } else {
      EXPECT_EQ(phone.row("Top1"), c.top1);
      EXPECT_EQ(phone.row("Top2"), "2|Ann|1000");
    }
    EXPECT_EQ(phone.row("ourPlayerData"), c.mine);
  }
}

TEST(RankPage, LoadingScreenUntilTheRowsAreInAndHalfASecondMore) {
  auto world = std::make_shared<InMemoryLeaderboard>();
  Phone phone(world, "me");
  // Waiting 0 s leaves the page as it is right after the tap. The checks then fall at 0.3 s and
  // 0.7 s, on either side of the half second.
  phone.open_rank_page(0.0);
  EXPECT_TRUE(phone.shown("LoadingScreen"));
  EXPECT_FALSE(phone.shown("dataPanel"));
  phone.game.advance(0.3);  // answers are in; the half second is not over
  EXPECT_TRUE(phone.shown("LoadingScreen"));
  phone.game.advance(0.4);
  EXPECT_FALSE(phone.shown("LoadingScreen"));
  EXPECT_TRUE(phone.shown("dataPanel"));
}

TEST(RankPage, RefusalsKeepTheLoadingScreenAndAreLogged) {
  struct Case {
    const char* what;
    bool fail_sign_in;
    bool fail_load;
    bool online;
    const char* log_line;  ///< nullptr: nothing asked of the platform
  };
  const Case cases[] = {
      {"sign-in refused", true, false, true, "Failed Login"},
      {"load refused", false, true, true, "Leaderboard Top 3 Data Is Not Valid"},
      {"no connection", false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = std::make_shared<InMemoryLeaderboard>();
    world->add_user("ann", "Ann", 3);
    world->report(kBoard, "ann", 9000);
    world->fail.sign_in = c.fail_sign_in;
    world->fail.load = c.fail_load;
    Phone phone(world, "me", c.online);
    // Five seconds is far beyond the usual half second, so a loading screen still up is due to the
    // refusal and not to the normal delay.
    phone.open_rank_page(5.0);
    EXPECT_TRUE(phone.shown("LoadingScreen"));
    EXPECT_FALSE(phone.shown("dataPanel"));
    // Only a refused sign-in clears this. In the "no connection" case the services still count as
    // initialised, yet no load may be sent.
    EXPECT_EQ(phone.services().IsInitialized(), !c.fail_sign_in);
    if (c.log_line)
      EXPECT_TRUE(phone.game.log().contains(c.log_line));
    else
      EXPECT_EQ(phone.client->counts().loads, 0);
    // The rest of the menu goes on.
    phone.close_rank_page();
    EXPECT_TRUE(phone.shown("HomePanel"));
  }
}

TEST(RankPage, EntriesWithoutProfilesKeepTheirRankWithAPlaceholder) {
  auto world = std::make_shared<InMemoryLeaderboard>();
  world->add_user("ann", "Ann", 3);
  world->report(kBoard, "ann", 9000);
  world->add_user("odd", "Odd", 99);  // an avatar index that names no picture
  world->report(kBoard, "odd", 8000);
  world->report(kBoard, "me", 100);
  Phone phone(world, "me");
  // Matches the 100 already on the board, so the report made on opening the page changes no rank.
  phone.record().coins = 100;
  // Only the profile lookups fail. Ranks and scores come with the board entries and so survive,
  // while the other players' names fall back to "Player".
  world->fail.profiles = true;
  phone.open_rank_page();
  ASSERT_TRUE(phone.shown("dataPanel"));
  EXPECT_EQ(phone.row("Top1"), "1|Player|9000");
  EXPECT_EQ(phone.row("Top2"), "2|Player|8000");
  EXPECT_EQ(phone.row("Top3"), "3|" + phone.record().name + "|100") << "the game knows its own player";
  EXPECT_EQ(phone.picture("Top1").rfind("Avatars/Avatar", 0), 0u) << "a placeholder picture";

  world->fail.profiles = false;
  phone.close_rank_page();
  phone.open_rank_page();
  // Profiles are looked up again on reopening, so the real name returns without a new game.
  EXPECT_EQ(phone.row("Top2"), "2|Odd|8000");
  EXPECT_EQ(phone.picture("Top2").rfind("Avatars/Avatar", 0), 0u) << "a placeholder for an unknown avatar";
}

TEST(RankPage, EachOpeningLoadsAgainAndDropsAnswersOfTheOneBefore) {
  auto world = std::make_shared<InMemoryLeaderboard>();
  world->add_user("ann", "Ann", 3);
  world->report(kBoard, "ann", 9000);
  world->report(kBoard, "me", 100);
  Phone phone(world, "me");
  phone.open_rank_page();
  std::vector<std::string> first;
  for (int i = 1; i <= 10; ++i) first.push_back(phone.cell("Other" + std::to_string(i), "playerNameText"));
  // The baseline for the count below: two more openings must add exactly two loads, even though
  // the first of them is closed at once.
  const int loads = phone.client->counts().loads;

  // Closed and opened again before the first answer came: that answer must not add rows.
  phone.close_rank_page();
  ASSERT_EQ(phone.game.tap("Rank"), TapResult::Ok);
  phone.close_rank_page();
  ASSERT_EQ(phone.game.tap("Rank"), TapResult::Ok);
  phone.game.advance(1.0);
  EXPECT_EQ(phone.client->counts().loads, loads + 2);
  // The board holds two players, Ann and "me". If the answer of the abandoned opening were also
  // added, there would be four entries here and twenty generated ones below.
  EXPECT_EQ(phone.services().Top3PlayersData.size(), 2u);
  EXPECT_FALSE(phone.shown("Top3"));
  EXPECT_EQ(phone.row("Top1"), "1|Ann|9000");
  EXPECT_EQ(phone.services().OtherPlayersData.size(), 10u);

  std::vector<std::string> second;
  for (int i = 1; i <= 10; ++i) second.push_back(phone.cell("Other" + std::to_string(i), "playerNameText"));
  EXPECT_NE(first, second) << "new invented players each time";
  // The invented names may change between openings, but each has to come from the fixed list.
  std::set<std::string> allowed(InventedPlayerNames().begin(), InventedPlayerNames().end());
  for (const std::string& name : second) EXPECT_TRUE(allowed.count(name)) << name;
}

TEST(Leaderboard, ReportsZeroAtSignInAndTheCoinsAtEachSave) {
  auto world = std::make_shared<InMemoryLeaderboard>();
  Phone phone(world, "me");
  EXPECT_EQ(phone.client->reported(), (std::vector<std::int64_t>{0}));
  EXPECT_TRUE(phone.game.log().contains("Leaderboard Successfully Login"));
  EXPECT_TRUE(phone.game.log().contains("Successfully reported score 0"));

  phone.record().coins = 7777;
  // Losing focus makes the game save, and the save reports the coins; the frame after it delivers
  // the platform's answer, which the log checks rely on.
  phone.game.app().focus_lost();
  phone.game.frame();
  phone.record().coins = 6000;  // spent: the board keeps the best
  phone.game.app().focus_lost();
  phone.game.frame();
  // Each save reports the current wallet even when it is lower than before. Keeping the maximum is
  // the board's work, so 6000 is sent but the best stays 7777.
  EXPECT_EQ(phone.client->reported(), (std::vector<std::int64_t>{0, 7777, 6000}));
  EXPECT_EQ(world->best(kBoard, "me"), 7777);
  EXPECT_TRUE(phone.game.log().contains("Successfully reported score 7777"));

  // Switched on only now, so the earlier reports stand and the refused 9000 must leave the best at
  // 7777.
  world->fail.report = true;
  phone.record().coins = 9000;
  phone.game.app().focus_lost();
  phone.game.frame();
  EXPECT_TRUE(phone.game.log().contains("*** Failed to report score 9000"));
  EXPECT_EQ(world->best(kBoard, "me"), 7777);
}

TEST(Leaderboard, NoSignInMeansNoScoreOnTheBoard) {
  auto world = std::make_shared<InMemoryLeaderboard>();
  world->fail.sign_in = true;
  Phone phone(world, "me");
  phone.game.app().focus_lost();
  phone.game.frame();
  EXPECT_FALSE(phone.services().IsInitialized());
  EXPECT_FALSE(world->best(kBoard, "me").has_value());
  // The save still tries to report, and the failure reaches the log instead of passing silently.
  EXPECT_TRUE(phone.game.log().contains("*** Failed to report score"));
}

TEST(Leaderboard, ARenameAndMoreCoinsReachTheOtherGameAfterASave) {
  auto world = std::make_shared<InMemoryLeaderboard>();
  // Both phones share one world, and each reports 0 at sign-in; that is why b already stands on
  // a's page with 0 before its first save.
  Phone a(world, "a");
  Phone b(world, "b");
  a.record().name = "Alpha";
  a.record().coins = 3000;
  a.game.app().focus_lost();
  a.game.frame();
  a.open_rank_page();
  EXPECT_EQ(a.row("Top1"), "1|" + a.record().name + "|3000");
  EXPECT_EQ(a.row("Top2"), "2|" + b.record().name + "|0");

  // These edits touch only b's own record. The new name, avatar and coins reach the shared world
  // together when b saves.
  b.record().name = "Renamed";
  b.record().avatar = 7;
  b.record().coins = 9000;
  a.close_rank_page();
  a.open_rank_page();
  EXPECT_EQ(a.row("Top1"), "1|" + a.record().name + "|3000") << "nothing reaches the board before the save";

  b.game.app().focus_lost();
  b.game.frame();
  a.close_rank_page();
  a.open_rank_page();
  EXPECT_EQ(a.row("Top1"), "1|Renamed|9000");
  EXPECT_EQ(a.picture("Top1"), "Avatars/Avatar7");
  EXPECT_EQ(a.row("Top2"), "2|" + a.record().name + "|3000");
  EXPECT_EQ(a.row("ourPlayerData"), "2|" + a.record().name + "|3000");
  // The two real players take ranks 1 and 2, so the generated rows start at 3, five percent below
  // a's 3000: 3000 - 150 = 2850.
  EXPECT_EQ(a.cell("Other1", "rankText"), "3");
  EXPECT_EQ(a.cell("Other1", "score"), "2850");
}

}  // namespace
}  // namespace qv::test
