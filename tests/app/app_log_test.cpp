// The game's own log: every line on standard error and in quorvane.log in the
// data folder or a folder of its own; a data folder that cannot be written leaves
// standard error only, with one line saying so. Beside it, the settings files a
// person's game reads after the shipped one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/app.h"
#include "engine/assert.h"
#include "platform/desktop/file_log.h"
#include "support/test_game.h"
#include "test_main/caught_asserts.h"

namespace qv::test {
namespace {

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class AppLog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quorvane-log-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// An App with the game's own services (its own log), offline.
  AppOptions options(const std::filesystem::path& data_dir) {
    AppOptions o;
    o.data_dir = data_dir;
    const char* resources = std::getenv("QV_RESOURCES");
    o.resources_dir = resources ? resources : "resources";
    o.offline = true;
    o.seed = 3;
    return o;
  }

  std::filesystem::path dir_;
};

TEST_F(AppLog, LinesGoToStandardErrorAndTheLogFile) {
  ::testing::internal::CaptureStderr();
  {
    App app(options(dir_));
    app.context().log().warn("a line for both");
    app.context().log().debug("below the level");
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string file = read_file(dir_ / kLogFileName);
  EXPECT_NE(err.find("[warning] a line for both\n"), std::string::npos) << err;
  EXPECT_NE(file.find("Z [warning] a line for both\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("below the level"), std::string::npos);
}

TEST_F(AppLog, ADataFolderThatCannotBeWrittenLeavesStandardErrorOnlyAndSaysSoOnce) {
  // A plain file where the folder should be: it can be neither made nor written.
  const std::filesystem::path blocked = dir_ / "blocked";
  std::ofstream(blocked) << "not a folder";
  ::testing::internal::CaptureStderr();
  {
    App app(options(blocked));
    app.context().log().warn("still heard");
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("still heard"), std::string::npos) << err;
  const std::string says = "the log goes to standard error only";
  const auto first = err.find(says);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find(says, first + 1), std::string::npos) << err;
  EXPECT_EQ(read_file(blocked), "not a folder");
}

// Without --data-dir the game keeps its log with the other state ($XDG_STATE_HOME),
// made on the way; the data folder then holds no log.
TEST_F(AppLog, AFolderOfItsOwnTakesTheLogFile) {
  AppOptions o = options(dir_ / "data");
  o.log_dir = dir_ / "state" / "quorvane";
  ::testing::internal::CaptureStderr();
  {
    App app(o);
    app.context().log().warn("a line for the state folder");
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_NE(read_file(dir_ / "state" / "quorvane" / kLogFileName).find("a line for the state folder"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / kLogFileName));
}

// The system's and the player's settings files come after the shipped one, a later
// one winning, and --set after them all.
TEST_F(AppLog, SettingsFilesAreReadInOrderBeforeTheCommandLine) {
  std::ofstream(dir_ / "system.conf") << "initial_coins = 111\ninitial_gems = 7\n";
  std::ofstream(dir_ / "player.conf") << "initial_coins = 222\nnot a setting\n";
  AppOptions o = options(dir_ / "data");
  o.settings_files = {dir_ / "system.conf", dir_ / "missing.conf", dir_ / "player.conf"};
  ::testing::internal::CaptureStderr();
  {
    App app(o);
    EXPECT_EQ(app.context().config.initial_coins, 222);
    EXPECT_EQ(app.context().config.initial_gems, 7);
    o.settings.push_back("initial_coins=333");
  }
  {
    App app(o);
    EXPECT_EQ(app.context().config.initial_coins, 333);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // A bad line names its file and line; a missing file is no fault.
  EXPECT_NE(err.find((dir_ / "player.conf").string() + ":2:"), std::string::npos) << err;
  EXPECT_EQ(err.find("missing.conf"), std::string::npos) << err;
}

// A programmer's error found while a game runs goes to that game's log, as an
// error, for as long as the game lives; then to whoever reported them before.
TEST(AppLogOfChecks, AFailedCheckIsAnErrorLineOfTheRunningGamesLog) {
  CaughtAsserts before;  // made first: the game's own reporter is the newer one
  {
    TestGame game;
    QV_ASSERT(false, "a misuse while the game runs");
    const auto& lines = game.log().lines;
    const auto it = std::find_if(lines.begin(), lines.end(), [](const RecordingLog::Line& l) {
      return l.text.find("a misuse while the game runs") != std::string::npos;
    });
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it->level, LogLevel::Error);
    EXPECT_TRUE(before.lines().empty());
  }
  QV_ASSERT(false, "after the game has gone");
  ASSERT_EQ(before.lines().size(), 1u);
  EXPECT_NE(before.lines()[0].find("after the game has gone"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
