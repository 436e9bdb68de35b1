// The player record's life: a new player's initial values, the save file
// written on focus loss, on quitting and at the end of a frame that changed the
// record in a way worth keeping, strict loading that refuses damaged files
// without ever overwriting them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <regex>

#include <nlohmann/json.hpp>

#include "app/in_memory_game_services.h"
#include "record/player_data_json.h"
#include "record_test_support.h"

namespace qv::test {
namespace {

// Building the game loads the record, so the initial values are there before any frame runs, while
// the file is written only once focus is lost.
TEST(DataManager, NewPlayerStartsFromTheSettingsAndTheFileAppearsAtFirstFocusLoss) {
  DataDir dir;
  TestGame game(dir.options());
  DataManager& dm = Data(game);
  EXPECT_TRUE(dm.dataLoaded);
  const PlayerData& d = dm.playerData;
  EXPECT_TRUE(std::regex_match(d.name, std::regex("Player[0-9]{4}"))) << d.name;
  EXPECT_EQ(d.avatar, 0);
  EXPECT_EQ(d.gender, "NotSpecified");
  EXPECT_EQ(d.country, "");
  EXPECT_EQ(d.coins, 5000);
  EXPECT_EQ(d.gems, 50);
  EXPECT_EQ(d.level, 1);
  EXPECT_EQ(d.spinsAvailable, 1);
  EXPECT_EQ(d.totalGames + d.winGames + d.stairsUp + d.snakeBites, 0);
  EXPECT_FALSE(dir.save_exists());

  game.app().focus_lost();
  ASSERT_TRUE(dir.save_exists());
  // The ordered JSON type keeps members as they stand in the file. The plain type sorts them by
  // name, and the order check below would then say nothing about the file.
  const auto json = nlohmann::ordered_json::parse(dir.read_save());
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  const std::vector<std::string> expected{"avatar",   "name",     "gender",     "country",
                                          "coins",    "gems",     "level",      "totalGames",
                                          "winGames", "stairsUp", "snakeBites", "spinsAvailable"};
  EXPECT_EQ(keys, expected);
  EXPECT_NE(dir.read_save().find("\n    \"avatar\": 0,\n"), std::string::npos) << "pretty-printed, one member a line";
}

// The first game is destroyed before the second starts, so the file is the only way the values can
// travel. They are picked to strain it: quotes that need escaping, letters outside ASCII, a
// negative balance and the largest 32-bit integer.
TEST(DataManager, TheNextRunReadsBackWhatWasSaved) {
  DataDir dir;
  PlayerData changed;
  {
    TestGame game(dir.options());
    PlayerData& d = Data(game).playerData;
    d.name = "Zoë \"quoted\"";
    d.country = "Ísland";
    d.coins = -12;
    d.gems = 2147483647;
    d.snakeBites = 9;
    changed = d;
    game.app().focus_lost();
  }
  TestGame again(dir.options());
  EXPECT_EQ(Data(again).playerData, changed);
}

TEST(DataManager, QuittingSavesLikeAFocusLoss) {
  DataDir dir;
  {
    TestGame game(dir.options());
    Data(game).playerData.coins = 777;
    // No focus loss comes first, so the file can only come from the shutdown.
    game.app().shutdown();
  }
  ASSERT_TRUE(dir.save_exists());
  EXPECT_EQ(nlohmann::json::parse(dir.read_save())["coins"], 777);
}

// Refuses the sign-in and then saves, to show that the local file does not depend on the online
// service. Both service answers arrive through the main-thread queue, so a frame has to run before
// each one takes effect.
TEST(DataManager, SavingPostsTheCoinBalanceAndTheSaveHappensWithoutSignIn) {
  DataDir dir;
  TestGameOptions options = dir.options();
  auto world = std::make_shared<InMemoryLeaderboard>();
  world->fail.sign_in = true;
  // The factory holds a shared pointer to the leaderboard, so the world and its refusal setting
  // stay alive as long as the options or a copy of them do.
  options.make_game_services = [world](Log&, MainThreadQueue& queue) {
    return std::make_unique<InMemoryGameServices>(world, "me", queue);
  };
  TestGame game(options);
  game.frame();  // the refused sign-in arrives on the main queue
  Data(game).playerData.coins = 4321;
  game.app().focus_lost();
  game.frame();  // the "not signed in" answer to the post arrives on the main queue
  EXPECT_TRUE(dir.save_exists());
  EXPECT_TRUE(game.log().contains("*** Failed to report score 4321"));
}

TEST(DataManager, AChangeWorthKeepingIsSavedOnceAtTheEndOfItsFrame) {
  DataDir dir;
  int saves = 0;  // outlives the game, whose quit saves once more
  TestGame game(dir.options());
  DataManager& dm = Data(game);
  dm.OnSaved.subscribe([&saves] { ++saves; });
  // A claim paying coins and gems, and a stake, all in one frame.
  dm.playerData.coins = 4950;
  dm.RecordChanged();
  dm.playerData.gems = 60;
  dm.RecordChanged();
  dm.RecordChanged();
  EXPECT_TRUE(dm.savePending());
  EXPECT_FALSE(dir.save_exists()) << "written at the end of the frame, not at each change";
  game.frame();
  EXPECT_FALSE(dm.savePending());
  EXPECT_EQ(saves, 1);
  ASSERT_TRUE(dir.save_exists());
  const auto saved = nlohmann::json::parse(dir.read_save());
  EXPECT_EQ(saved["coins"], 4950);
  EXPECT_EQ(saved["gems"], 60);
  game.advance(1.0);
  EXPECT_EQ(saves, 1) << "no change, no save";

  // The game is killed after the next change's frame: the disk has what the screen showed.
  dm.playerData.coins = 5450;
  dm.RecordChanged();
  game.frame();
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(nlohmann::json::parse(dir.read_save())["coins"], 5450);
}

struct BadFile {
  const char* label;
  std::string text;
  const char* reason;  ///< expected in the log line
};
// Without this, GoogleTest would print the parameter as raw bytes; the label keeps failure
// messages readable.
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.label; }

class DamagedSaveFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(DamagedSaveFile, KeepsTheInitialRecordAndNeverTouchesTheFile) {
  DataDir dir;
  dir.write_save(GetParam().text);
  TestGame game(dir.options());
  DataManager& dm = Data(game);
  EXPECT_FALSE(dm.dataLoaded);
  EXPECT_TRUE(dm.loadFailed());
  EXPECT_EQ(dm.playerData.coins, 5000);
  EXPECT_EQ(dm.playerData.gems, 50);
  EXPECT_TRUE(game.log().contains("playerData.json")) << "the log names the file";
  EXPECT_TRUE(game.log().contains(GetParam().reason)) << "the log says why";

  dm.playerData.coins = 1;
  dm.RecordChanged();
  game.frame();
  game.app().focus_lost();
  game.app().shutdown();
  EXPECT_EQ(dir.read_save(), GetParam().text);
}

// The value is JSON text, not a plain string: "\"5000\"" puts in a text, 12.5 a real number and 42
// an integer. The other members stay valid, so the refusal can only be about this one.
std::string record_with(const std::string& member, const std::string& value) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(SerializePlayerData(PlayerData{}));
  j[member] = nlohmann::ordered_json::parse(value);
  return j.dump(4);
}

std::string record_without(const std::string& member) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(SerializePlayerData(PlayerData{}));
  j.erase(member);
  return j.dump(4);
}

/// A whole record with one extra member holding `levels` nested arrays, built
/// as text: a JSON library would have to parse it to build it.
std::string record_with_nesting(int levels) {
  std::string record = SerializePlayerData(PlayerData{});
  // Position 1 is just after the opening brace. With two levels the record starts {"deep": [[]],
  // and the comma joins it to the members that follow.
  record.insert(1, "\"deep\": " + std::string(levels, '[') + std::string(levels, ']') + ",");
  return record;
}

// The number cases sit just past the 32-bit limits: 2147483648 is one above the maximum and
// -2147483649 one below the minimum. 18446744073709551615 is the largest unsigned 64-bit value and
// would become -1 if it were simply cut to 32 bits. In the last case the record's own object plus
// 32 arrays makes 33 levels, one more than allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSaveFile,
    ::testing::Values(BadFile{"NotJson", "this is not json", "not JSON"},
                      BadFile{"Truncated", "{\n    \"avatar\": 3,\n    \"name\": \"Al", "not JSON"},
                      BadFile{"Empty", "", "not JSON"}, BadFile{"Array", "[1, 2, 3]", "not an object"},
                      BadFile{"MissingCoins", record_without("coins"), "\"coins\" is missing"},
                      BadFile{"MissingLast", record_without("spinsAvailable"), "\"spinsAvailable\" is missing"},
                      BadFile{"CoinsAsText", record_with("coins", "\"5000\""), "\"coins\" is not an integer"},
                      BadFile{"GemsAsReal", record_with("gems", "12.5"), "\"gems\" is not an integer"},
                      BadFile{"NameAsNumber", record_with("name", "42"), "\"name\" is not a text"},
                      BadFile{"CoinsAboveInt32", record_with("coins", "2147483648"), "outside the 32-bit range"},
                      BadFile{"CoinsBelowInt32", record_with("coins", "-2147483649"), "outside the 32-bit range"},
                      BadFile{"HugeLevel", record_with("level", "18446744073709551615"), "outside the 32-bit range"},
                      BadFile{"NestedTooDeep", record_with_nesting(80'000), "nests deeper than 32 levels"},
                      BadFile{"NestedOneTooDeep", record_with_nesting(32), "nests deeper than 32 levels"}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

// A save file the game cannot look at is not a new player: before, a failed
// stat() started a new record and the first save replaced the file.
TEST(DataManager, ASaveFileThatCannotBeLookedAtIsLeftAloneAndNothingIsSavedThatRun) {
  DataDir dir;
  // A link to itself: stat() fails with "too many levels of symbolic links".
  std::filesystem::create_symlink("playerData.json", dir.save_file());
  TestGame game(dir.options());
  DataManager& dm = Data(game);
  EXPECT_FALSE(dm.dataLoaded);
  EXPECT_TRUE(dm.loadFailed());
  EXPECT_TRUE(game.log().contains("cannot look at"));
  EXPECT_TRUE(game.log().contains(std::strerror(ELOOP)));
  game.app().focus_lost();
  game.app().shutdown();
  // symlink_status looks at the link itself; following it would run into the same loop error as
  // the game does.
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir.save_file())));
  // A save that wrote a new file and renamed it over this path would have replaced the link, so
  // its unchanged target shows that no save took place.
  EXPECT_EQ(std::filesystem::read_symlink(dir.save_file()), std::filesystem::path("playerData.json"));
}

// The unknown member added in the second half must not fail the load or change the record. That
// text is also dumped without indentation, so reading does not depend on the layout the game
// writes.
TEST(PlayerDataJson, ExtremesReadBackAndExtraMembersAreIgnored) {
  PlayerData d;
  d.coins = std::numeric_limits<std::int32_t>::min();
  d.gems = std::numeric_limits<std::int32_t>::max();
  d.name = "Ünïcödé 😋";
  auto parsed = ParsePlayerData(SerializePlayerData(d));
  ASSERT_TRUE(parsed.data) << parsed.error;
  EXPECT_EQ(*parsed.data, d);

  nlohmann::ordered_json j = nlohmann::ordered_json::parse(SerializePlayerData(d));
  j["futureField"] = "kept out";
  parsed = ParsePlayerData(j.dump());
  ASSERT_TRUE(parsed.data) << parsed.error;
  EXPECT_EQ(*parsed.data, d);
}

TEST(PlayerDataJson, NestingUpToThirtyTwoLevelsAndBracketsInTextsAreRead) {
  // The record's object is level 1, so 31 arrays inside a member reach level 32.
  EXPECT_TRUE(ParsePlayerData(record_with_nesting(31)).data);
  PlayerData d;
  // Forty brackets would pass the 32-level limit if those inside texts were counted. The backslash
  // and quote after them are both escaped in the file, so a depth check that loses track of
  // escapes would think the text ends there and count the braces as well.
  d.name = std::string(40, '[') + "\\\"{{";
  const auto parsed = ParsePlayerData(SerializePlayerData(d));
  ASSERT_TRUE(parsed.data) << parsed.error;
  EXPECT_EQ(parsed.data->name, d.name);
}

TEST(DataManager, ToastWritesTheLogAndShowsTheText) {
  TestGame game;
  Data(game).ShowToast("No Internet!");
  ASSERT_EQ(game.toasts().shown.size(), 1u);
  EXPECT_EQ(game.toasts().shown[0].text, "No Internet!");
  EXPECT_TRUE(game.log().contains("No Internet!"));
}

// Creates the long-lived objects a second time under the persistent root. The frame gives the
// later DataManager the chance to go away before nodes are counted, and the 99 coins show that the
// surviving record is the first one's.
TEST(DataManager, ALaterCopyRemovesItselfAndTheFirstStaysInCharge) {
  TestGame game;
  DataManager* first = &game.ctx().data_manager();
  first->playerData.coins = 99;
  game.ctx().create_long_lived(game.engine().scenes().persistent());
  game.frame();
  EXPECT_EQ(&game.ctx().data_manager(), first);
  EXPECT_EQ(game.ctx().data_manager().playerData.coins, 99);
  int managers = 0;
  game.engine().for_each_node([&](Node& n) { managers += n.name() == "DataManager"; }, false);
  EXPECT_EQ(managers, 1);
}

}  // namespace
}  // namespace qv::test
