#include "platform/desktop/file_log.h"

#include <gtest/gtest.h>

#include "platform_test_support.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;

TEST(FileLog, StampsLevelsFiltersAndAppends) {
  TempDir dir;
  const auto file = dir / kLogFileName;
  const auto now = [] { return std::chrono::system_clock::time_point{} + std::chrono::seconds{86400}; };
  {
    FileLog log(file, now, LogLevel::Info);
    ASSERT_TRUE(log.has_file());
    log.debug("dropped");
    log.info("started");
  }
  FileLog(file, now, LogLevel::Info).error("cannot save");
  EXPECT_EQ(read_bytes(file),
            "1970-01-02T00:00:00.000Z [info] started\n"
            "1970-01-02T00:00:00.000Z [error] cannot save\n");
}

TEST(FileLog, ALargeOldLogIsMovedAsideAtStart) {
  TempDir dir;
  const auto file = dir / kLogFileName;
  const std::string old(2u << 20, 'o');
  write_bytes(file, old);
  FileLog(file, [] { return std::chrono::system_clock::time_point{}; }).info("fresh");
  EXPECT_EQ(read_bytes(file), "1970-01-01T00:00:00.000Z [info] fresh\n");
  EXPECT_EQ(read_bytes(std::filesystem::path(file) += ".1"), old);
}

TEST(FileLog, AFileThatCannotBeOpenedLeavesStandardError) {
  TempDir dir;
  FileLog log(dir / "no-such-folder" / "quorvane.log", [] { return std::chrono::system_clock::time_point{}; });
  EXPECT_FALSE(log.has_file());
  log.warn("still fine");  // must not crash
}

}  // namespace
}  // namespace qv
