// The analytics sink writes one well-formed JSON line per event, whatever the name.
#include "platform/desktop/jsonl_analytics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform_test_support.h"

namespace qv {
namespace {

using namespace std::chrono;
using test::read_bytes;
using test::RecordingLog;
using test::TempDir;

// `getline` yields no extra empty entry after a final newline, so the number of lines equals the
// number of events written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// `sys_days` carries no time zone, so the fields are read as UTC.
sys_time<milliseconds> instant(int y, unsigned m, unsigned d, int hh, int mm, int ss, int ms) {
  return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss} + milliseconds{ms};
}

TEST(UtcIso8601, FormatsUtcWithMilliseconds) {
  EXPECT_EQ(format_utc_iso8601(system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(format_utc_iso8601(instant(2028, 2, 29, 23, 59, 59, 999)), "2028-02-29T23:59:59.999Z");
  // One millisecond before the epoch must round down to the previous day; cutting the negative
  // count towards zero would lose the borrow from the seconds.
  EXPECT_EQ(format_utc_iso8601(system_clock::time_point{} - milliseconds{1}), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(format_utc_iso8601(instant(2026, 12, 22, 19, 18, 57, 123) + microseconds{999}), "2026-12-22T19:18:57.123Z")
      << "truncated, not rounded";
}

class JsonlAnalyticsTest : public ::testing::Test {
 protected:
  // The clock reads `now_` through `this`, so a test that advances `now_` also moves the time of a
  // sink already made.
  JsonlAnalytics make() {
    return JsonlAnalytics(file_, log_, [this] { return now_; });
  }
  TempDir dir_;
  // Initialised from `dir_`, which therefore has to be declared first.
  std::filesystem::path file_ = dir_ / kAnalyticsFileName;
  RecordingLog log_;
  system_clock::time_point now_ = instant(2026, 12, 22, 19, 18, 57, 123);
};

TEST_F(JsonlAnalyticsTest, OneLinePerEventInTheFixedShapeAppendedAcrossRuns) {
  {
    auto sink = make();
    sink.log_event("BottomHome");
    now_ += seconds{2};
    sink.log_event("RealtimeGAme_Final");
  }
  // The first sink is gone by now, so this one opens an existing file. The clock was last moved to
  // 19:18:59, which is why the last two lines share a time.
  make().log_event("Exit_Game");  // the next run appends
  EXPECT_EQ(read_bytes(file_),
            "{\"time\":\"2026-12-22T19:18:57.123Z\",\"event\":\"BottomHome\"}\n"
            "{\"time\":\"2026-12-22T19:18:59.123Z\",\"event\":\"RealtimeGAme_Final\"}\n"
            "{\"time\":\"2026-12-22T19:18:59.123Z\",\"event\":\"Exit_Game\"}\n");
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(JsonlAnalyticsTest, AwkwardNamesStayOneParsableLineEach) {
  // The explicit length 5 keeps the embedded NUL and the "x" after it. The name with invalid UTF-8
  // has to stay last, because the loop below compares the others exactly and expects only the
  // "bad" prefix of the last.
  const std::vector<std::string> names = {"quote\"d",     "back\\slash", "two\nlines",     std::string("nul\0x", 5),
                                          "tab\tand\x01", "Zoë 🎲",       "bad\xff\xfeutf8"};
  {
    auto sink = make();
    for (const auto& n : names) sink.log_event(n);
  }
  const auto lines = lines_of(read_bytes(file_));
  ASSERT_EQ(lines.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    // With exceptions off, a broken line gives a discarded value, so the assertion can print the
    // line instead of the test ending in a throw.
    const auto parsed = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << lines[i];
    ASSERT_TRUE(parsed.contains("event"));
    if (i + 1 < names.size()) {
      EXPECT_EQ(parsed["event"].get<std::string>(), names[i]);
    } else {
      EXPECT_EQ(parsed["event"].get<std::string>().rfind("bad", 0), 0u) << "invalid bytes replaced, line kept";
    }
  }
}

TEST_F(JsonlAnalyticsTest, AnUnwritableFileIsLoggedOnceAndTheGameGoesOn) {
  // The parent folder is never created, so the file cannot be opened. The path has to change
  // before `make`, which hands it to the sink.
  file_ = dir_ / "missing-folder" / "analytics.jsonl";
  auto sink = make();
  for (int i = 0; i < 5; ++i) sink.log_event("BottomRank");
  EXPECT_EQ(log_.lines.size(), 1u);
  EXPECT_TRUE(log_.any_contains(file_.string()));
}

}  // namespace
}  // namespace qv
