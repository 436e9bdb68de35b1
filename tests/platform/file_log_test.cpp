/*
 * Exercises a file log against real files in a temporary folder. The clock is passed in as a fixed
 * function, so stamps are known beforehand and a file's content can be compared byte for byte.
 * Each log is destroyed before its file is read back. The size limit is tried both on a file found
 * at start and on one that grows while writing, and the excerpt function is checked on its own.
 */
#include "platform/desktop/file_log.h"

#include <gtest/gtest.h>

#include <string>

#include "platform_test_support.h"

namespace qv {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;

TEST(FileLog, StampsLevelsFiltersAndAppends) {
  TempDir dir;
  const auto file = dir / kLogFileName;
  // 86400 seconds are one day after the clock's epoch, hence the 1970-01-02 stamps below.
  const auto now = [] { return std::chrono::system_clock::time_point{} + std::chrono::seconds{86400}; };
  {
    FileLog log(file, now, LogLevel::Info);
    ASSERT_TRUE(log.has_file());
    log.debug("dropped");
    log.info("started");
  }
  // A second log on the same path must keep the earlier line, which shows that a small existing
  // file is appended to.
  FileLog(file, now, LogLevel::Info).error("cannot save");
  EXPECT_EQ(read_bytes(file),
            "1970-01-02T00:00:00.000Z [info] started\n"
            "1970-01-02T00:00:00.000Z [error] cannot save\n");
}

TEST(FileLog, ALargeOldLogIsMovedAsideAtStart) {
  TempDir dir;
  const auto file = dir / kLogFileName;
  // 2u << 20 is 2097152 bytes; no limit is passed below, so this relies on the default one being
  // smaller.
  const std::string old(2u << 20, 'o');
  write_bytes(file, old);
  FileLog(file, [] { return std::chrono::system_clock::time_point{}; }).info("fresh");
  EXPECT_EQ(read_bytes(file), "1970-01-01T00:00:00.000Z [info] fresh\n");
  EXPECT_EQ(read_bytes(std::filesystem::path(file) += ".1"), old);
}

TEST(FileLog, AFileThatCannotBeOpenedSaysWhy) {
  TempDir dir;
  FileLog log(dir / "no-such-folder" / "quorvane.log", [] { return std::chrono::system_clock::time_point{}; });
  EXPECT_FALSE(log.has_file());
  EXPECT_FALSE(log.open_error().empty());
  log.warn("still fine");  // must not crash
}

// Each stamped line of this test is 24 + 7 + 7 + 1 = 39 bytes ("... [info] line-NN\n").
TEST(FileLog, AFileThatGrowsPastTheLimitWhileWritingIsMovedAsideAndStartedAfresh) {
  TempDir dir;
  const auto file = dir / kLogFileName;
  const auto older = std::filesystem::path(file) += ".1";
  write_bytes(older, "the session before last\n");
  const auto now = [] { return std::chrono::system_clock::time_point{}; };
  auto line = [](int n) {
    return "1970-01-01T00:00:00.000Z [info] line-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "\n";
  };
  {
    // Two lines make 78 bytes, still under 100, so the third is written whole and carries the file
    // past the limit.
    FileLog log(file, now, LogLevel::Info, 100);
    for (int n = 1; n <= 4; ++n) log.info("line-" + std::string(n < 10 ? "0" : "") + std::to_string(n));
  }
  // Lines 1..3 reach 117 bytes, past 100: that file becomes .1 (over the older
  // one) and line 4 starts the new file.
  EXPECT_EQ(read_bytes(older), line(1) + line(2) + line(3));
  EXPECT_EQ(read_bytes(file), line(4));
}

TEST(FileLog, AFileAtTheLimitIsKeptAtStart) {
  TempDir dir;
  const auto file = dir / kLogFileName;
  // Exactly as many bytes as the limit passed below: only a larger file is moved aside.
  write_bytes(file, std::string(100, 'o'));
  FileLog(
      file, [] { return std::chrono::system_clock::time_point{}; }, LogLevel::Info, 100);
  EXPECT_EQ(read_bytes(file), std::string(100, 'o'));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file) += ".1"));
}

// Values quoted in log lines come from files and peers: one line stays one short line.
TEST(LogExcerpt, ShortTextStaysCutTextSaysItsSizeControlsAreShown) {
  // The cut falls after 80 bytes unless a length is given, and the size in brackets is that of the
  // whole text, so 3u << 20 gives 3145728.
  struct Case {
    std::string text;
    std::string excerpt;
  } cases[] = {
      {"04/01/2026 10:00:00", "04/01/2026 10:00:00"},
      {"", ""},
      {"two\nlines\x1b[31m", "two\\x0alines\\x1b[31m"},
      {std::string(81, 'a'), std::string(80, 'a') + "... (81 bytes)"},
      {std::string(3u << 20, 'z'), std::string(80, 'z') + "... (3145728 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogExcerpt(c.text), c.excerpt) << c.excerpt;
  EXPECT_EQ(LogExcerpt("abcdef", 3), "abc... (6 bytes)");
}

}  // namespace
}  // namespace qv
