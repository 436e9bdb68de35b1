// The server's log lines: the levels by name, and the line the executable writes.
#include <gtest/gtest.h>

#include <chrono>

#include "server/rooms/log_fn.h"

namespace qv::server {
namespace {

// Checks the text side of logging and the LogFn wrapper that passes lines to a callback. Level
// names must survive the way to text and back, formatting takes the time as an argument and so
// needs no clock, and an empty LogFn can still be called.
TEST(ServerLog, LevelsByName) {
  for (const LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Notice, LogLevel::Warning, LogLevel::Error})
    EXPECT_EQ(parse_log_level(log_level_name(level)), level) << log_level_name(level);
  // Names match exactly: capitals, short forms and a trailing space all give nullopt.
  for (const char* other : {"", "Info", "warn", "information", "info ", "critical"})
    EXPECT_EQ(parse_log_level(other), std::nullopt) << other;
}

TEST(ServerLog, ALineCarriesTheUtcTimeToTheMillisecondAndTheLevel) {
  using std::chrono::milliseconds;
  struct Case {
    std::int64_t epoch_ms;
    LogLevel level;
    const char* line;
  };
  // Zero shows that the milliseconds are padded to three digits; one millisecond after the last
  // case it is 1 March.
  const Case cases[] = {
      {0, LogLevel::Info, "1970-01-01T00:00:00.000Z [info] conn 1 (127.0.0.1) open"},
      {1798986000123, LogLevel::Warning, "2027-01-03T14:20:00.123Z [warning] conn 1 (127.0.0.1) open"},
      // The last millisecond of a leap day.
      {1709251199999, LogLevel::Error, "2024-02-29T23:59:59.999Z [error] conn 1 (127.0.0.1) open"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_log_line(std::chrono::system_clock::time_point(milliseconds(c.epoch_ms)), c.level,
                              "conn 1 (127.0.0.1) open"),
              c.line);
}

TEST(ServerLog, AnEmptyLogTakesLinesAndDropsThem) {
  const LogFn none = nullptr;
  EXPECT_FALSE(none);
  none.error("nobody hears this");  // must not throw
  LogLevel seen = LogLevel::Debug;
  const LogFn some = [&seen](LogLevel level, std::string_view) { seen = level; };
  ASSERT_TRUE(some);
  some.notice("x");
  EXPECT_EQ(seen, LogLevel::Notice);
}

}  // namespace
}  // namespace qv::server
