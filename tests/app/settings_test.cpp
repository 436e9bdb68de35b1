// Build settings as the command line and the settings file give them: a key
// the game does not read or a value of the wrong form is refused with the key
// and the value named, and the default stays.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/config.h"
#include "support/fakes.h"

namespace qv::test {
namespace {

// Checks how settings text becomes Config values, from a single line up to a whole file. A setter
// returns an empty optional when the value was applied and a SettingProblem when it was refused,
// so ASSERT_FALSE on such a call means success. An applied value is kept as text in `values` and,
// for keys such as initial_gems, in a typed field too. SettingCase rows drive the single-line
// cases, while the SettingsFile fixture checks that load_file logs refused lines and goes on with
// the next.
struct SettingCase {
  const char* line;
  std::optional<SettingProblem::Kind> problem;  ///< nullopt: applied
  const char* key;
  const char* stored;  ///< what `values` holds for the key afterwards (nullptr: nothing)
};

class SettingLine : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SettingLine, IsAppliedOrRefusedNamingKeyAndValue) {
  const SettingCase& c = GetParam();
  Config config;
  const std::optional<SettingProblem> problem = config.set_line(c.line);
  ASSERT_EQ(problem.has_value(), c.problem.has_value()) << (problem ? problem->message() : "applied");
  if (problem) {
    EXPECT_EQ(problem->kind, *c.problem);
    const std::string text(c.line);
    // The expected value is the raw text after the first '=', untrimmed: for "initial_coins=lots"
    // the message must hold "lots" in its quotes. A refused row therefore has to be written
    // without blanks around its value.
    const std::string value = text.substr(text.find('=') + 1);
    EXPECT_NE(problem->message().find(c.key), std::string::npos) << problem->message();
    EXPECT_NE(problem->message().find("\"" + value + "\""), std::string::npos) << problem->message();
  }
  const auto it = config.values.find(std::string(c.key));
  // A refused key must be absent from the map, not stored with its default or an empty text.
  if (c.stored == nullptr) {
    EXPECT_EQ(it, config.values.end());
  } else {
    ASSERT_NE(it, config.values.end());
    EXPECT_EQ(it->second, c.stored);
  }
}

// The stored text may differ from the given one: blanks around key and value are dropped, and true
// is kept as "1". The refused rows include values of the right form but out of range, such as
// 99999999999 coins and a reward of 0 gems.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingLine,
    ::testing::Values(
        SettingCase{"initial_coins=7000", std::nullopt, "initial_coins", "7000"},
        SettingCase{" shop.board7_price = 4321 ", std::nullopt, "shop.board7_price", "4321"},
        SettingCase{"ads.house.load_latency_s=0.25", std::nullopt, "ads.house.load_latency_s", "0.25"},
        SettingCase{"ads_test_mode=true", std::nullopt, "ads_test_mode", "1"},
        SettingCase{"reward.track2=coins:5", std::nullopt, "reward.track2", "coins:5"},
        SettingCase{"initial_coinz=7000", SettingProblem::Kind::UnknownKey, "initial_coinz", nullptr},
        SettingCase{"initial_coins=lots", SettingProblem::Kind::BadValue, "initial_coins", nullptr},
        SettingCase{"initial_coins=99999999999", SettingProblem::Kind::BadValue, "initial_coins", nullptr},
        SettingCase{"ads.house.length_s=5s", SettingProblem::Kind::BadValue, "ads.house.length_s", nullptr},
        SettingCase{"ads_test_mode=yes", SettingProblem::Kind::BadValue, "ads_test_mode", nullptr},
        SettingCase{"reward.track1=gems:0", SettingProblem::Kind::BadValue, "reward.track1", nullptr},
        SettingCase{"reward.track1=diamonds:5", SettingProblem::Kind::BadValue, "reward.track1", nullptr}),
    [](const ::testing::TestParamInfo<SettingCase>& row) {
      // GoogleTest needs unique test names made of letters, digits and underscores. The index
      // keeps two lines apart that turn into the same text; row 0 becomes 0_initial_coins_7000.
      std::string name = std::to_string(row.index) + "_";
      // isalnum is undefined for a negative char, hence the cast.
      for (const char ch : std::string(row.param.line)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(Settings, ARefusedValueLeavesTheTypedFieldAsItWas) {
  Config config;
  ASSERT_FALSE(config.set_line("initial_gems=75"));
  ASSERT_TRUE(config.set_line("initial_gems=many"));
  EXPECT_EQ(config.initial_gems, 75);
  EXPECT_EQ(config.values["initial_gems"], "75");
  // The fallback 50 differs from the stored 75, so a key that was not found would show.
  EXPECT_EQ(config.get_int("initial_gems", 50), 75);
}

TEST(Settings, ALineWithoutEqualsIsNotKeyValue) {
  const std::optional<SettingProblem> problem = Config{}.set_line("initial_coins");
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->kind, SettingProblem::Kind::NotKeyValue);
  EXPECT_NE(problem->message().find("\"initial_coins\""), std::string::npos);
}

TEST(Settings, CheckSettingsReportsEveryProblemInOrder) {
  const std::vector<std::string> settings = {"initial_coins=1", "nope=1", "initial_level=x", "support_mail=a@b"};
  const std::vector<SettingProblem> problems = check_settings(settings);
  // The good settings at both ends yield no entry, which leaves two problems for four inputs.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].key, "nope");
  EXPECT_EQ(problems[1].key, "initial_level");
}

// The typed fields start at the table's defaults: the table is what the log
// names as "the default used", so the two must not drift apart.
TEST(Settings, TypedFieldsStartAtTheTableDefaults) {
  Config fresh;
  Config from_table;
  for (const SettingSpec& spec : known_settings()) {
    ASSERT_FALSE(from_table.set(spec.key, spec.default_value)) << spec.key;
  }
  // Fields are compared one by one, so a new typed field is covered only once it has a line here.
  EXPECT_EQ(fresh.app_version, from_table.app_version);
  EXPECT_EQ(fresh.app_identifier, from_table.app_identifier);
  EXPECT_EQ(fresh.save_file_name, from_table.save_file_name);
  EXPECT_EQ(fresh.leaderboard_id, from_table.leaderboard_id);
  EXPECT_EQ(fresh.store_page_prefix, from_table.store_page_prefix);
  EXPECT_EQ(fresh.support_mail, from_table.support_mail);
  EXPECT_EQ(fresh.ad_unit_id, from_table.ad_unit_id);
  EXPECT_EQ(fresh.ad_test_unit_id, from_table.ad_test_unit_id);
  EXPECT_EQ(fresh.ads_test_mode, from_table.ads_test_mode);
  EXPECT_EQ(fresh.server_address, from_table.server_address);
  EXPECT_EQ(fresh.initial_avatar, from_table.initial_avatar);
  EXPECT_EQ(fresh.initial_name_prefix, from_table.initial_name_prefix);
  EXPECT_EQ(fresh.initial_gender, from_table.initial_gender);
  EXPECT_EQ(fresh.initial_coins, from_table.initial_coins);
  EXPECT_EQ(fresh.initial_gems, from_table.initial_gems);
  EXPECT_EQ(fresh.initial_level, from_table.initial_level);
  EXPECT_EQ(fresh.initial_spins, from_table.initial_spins);
}

class SettingsFile : public ::testing::Test {
 protected:
  // Only picks a path. The file appears when a test calls write(); a test that does not leaves
  // nothing to remove, which remove() accepts.
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() / ("quorvane-conf-" + std::to_string(std::random_device{}()));
  }
  void TearDown() override { std::filesystem::remove(file_); }
  // The temporary stream closes at the end of the statement, so load_file sees the full text.
  void write(const std::string& text) { std::ofstream(file_) << text; }

  std::filesystem::path file_;
  RecordingLog log_;
};

TEST_F(SettingsFile, BadLinesAreLoggedWithKeyValueAndTheDefaultKept) {
  write(
      "# comment\n"
      "initial_coins = lots\n"
      "shop.board6_price = 1200\n"
      "reward.wait_minutes = half an hour\n"
      "colour_scheme = dark\n"
      "just words\n");
  Config config;
  config.load_file(file_, log_);

  // Of the six lines written, 1 is a comment and 3 is applied, which leaves 2, 4, 5 and 6 to be
  // logged.
  ASSERT_EQ(log_.lines.size(), 4u);
  const std::string where = file_.string() + ":";
  EXPECT_EQ(log_.lines[0].text,
            where + "2: setting initial_coins = \"lots\" is not a whole number; using the default \"5000\"");
  EXPECT_EQ(log_.lines[1].text,
            where + "4: setting reward.wait_minutes = \"half an hour\" is not a number; using the default \"30\"");
  EXPECT_TRUE(log_.lines[2].text.find(":5: unknown setting colour_scheme = \"dark\"") != std::string::npos)
      << log_.lines[2].text;
  EXPECT_TRUE(log_.lines[3].text.find(":6: \"just words\" is not key=value") != std::string::npos)
      << log_.lines[3].text;
  EXPECT_EQ(config.initial_coins, 5000);
  EXPECT_EQ(config.get_int("shop.board6_price", 3500), 1200);
  EXPECT_EQ(config.get_double("reward.wait_minutes", 30.0), 30.0);
  EXPECT_EQ(config.values.count("colour_scheme"), 0u);
}

// Every key the shipped file sets is one the game reads, with a value of its form.
TEST_F(SettingsFile, TheShippedFileLoadsWithoutAComplaint) {
  // Without QV_RESOURCES the path is relative to the working directory of the test run.
  const char* resources = std::getenv("QV_RESOURCES");
  const std::filesystem::path shipped = std::filesystem::path(resources ? resources : "resources") / "quorvane.conf";
  ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
  Config config;
  config.load_file(shipped, log_);
  for (const auto& line : log_.lines) ADD_FAILURE() << line.text;
  // Together with the empty log, this means the shipped file sets every known setting. A setting
  // added to the table needs a line there too.
  EXPECT_EQ(config.values.size(), known_settings().size());
}

}  // namespace
}  // namespace qv::test
