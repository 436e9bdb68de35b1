// The data folder rules and the crash-safe write: a failed save never costs the
// player the file they already had.
#include "platform/desktop/desktop_storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform_test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::list_dir;
using test::read_bytes;
using test::RecordingLog;
using test::TempDir;
using test::write_bytes;

TEST(ResolveDataDir, FlagThenXdgThenHome) {
  struct Case {
    const char* name;
    const char* flag;
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"flag wins", "/games/qv", "/xdg", "/home/p", fs::path("/games/qv")},
      {"xdg", "", "/xdg", "/home/p", fs::path("/xdg/quorvane")},
      {"relative xdg is ignored", "", "rel/xdg", "/home/p", fs::path("/home/p/.local/share/quorvane")},
      {"empty xdg", "", "", "/home/p", fs::path("/home/p/.local/share/quorvane")},
      {"no xdg", "", nullptr, "/home/p", fs::path("/home/p/.local/share/quorvane")},
      {"nothing set", "", nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_data_dir(c.flag, c.xdg, c.home), c.expected) << c.name;
  }
}

TEST(DesktopStorage, CreatesTheFolderAndWritesAndReadsInsideIt) {
  TempDir tmp;
  RecordingLog log;
  DesktopStorage storage(tmp / "a" / "b", log);
  ASSERT_TRUE(storage.writable());
  EXPECT_TRUE(fs::is_directory(tmp / "a" / "b"));

  EXPECT_FALSE(storage.exists("save.json"));
  EXPECT_EQ(storage.read_file("save.json"), std::nullopt);
  ASSERT_TRUE(storage.write_file_atomic("save.json", "{\"coins\": 1}"));
  ASSERT_TRUE(storage.write_file_atomic("save.json", "{\"coins\": 2}"));
  EXPECT_TRUE(storage.exists("save.json"));
  EXPECT_EQ(storage.read_file("save.json"), "{\"coins\": 2}");
  EXPECT_EQ(read_bytes(tmp / "a" / "b" / "save.json"), "{\"coins\": 2}");
  EXPECT_EQ(list_dir(tmp / "a" / "b"), std::vector<std::string>{"save.json"}) << "no temporary left behind";

  struct stat st {};
  ASSERT_EQ(::stat((tmp / "a" / "b" / "save.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(log.count_at_least(LogLevel::Warning), 0);
}

TEST(DesktopStorage, AFolderThatCannotBeMadeIsReportedAndTheGameGoesOn) {
  TempDir tmp;
  write_bytes(tmp / "file", "x");
  RecordingLog log;
  DesktopStorage storage(tmp / "file" / "quorvane", log);
  EXPECT_FALSE(storage.writable());
  ASSERT_EQ(log.count_at_least(LogLevel::Error), 1);
  EXPECT_TRUE(log.any_contains((tmp / "file" / "quorvane").string()));
  EXPECT_TRUE(log.any_contains("--data-dir"));
  EXPECT_FALSE(storage.write_file_atomic("save.json", "{}"));
  EXPECT_EQ(storage.read_file("save.json"), std::nullopt);
}

TEST(DesktopStorage, NoNameableFolderWritesNothingIntoTheWorkingFolder) {
  RecordingLog log;
  DesktopStorage storage(std::nullopt, log);
  EXPECT_FALSE(storage.writable());
  EXPECT_TRUE(log.any_contains("--data-dir"));
  EXPECT_FALSE(storage.write_file_atomic("qv-should-not-exist.json", "{}"));
  EXPECT_FALSE(fs::exists("qv-should-not-exist.json"));
}

class AtomicWriteFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(storage_.writable());
    ASSERT_TRUE(storage_.write_file_atomic("save.json", old_text_));
  }
  /// The old save is whole and nothing else is left in the folder but `extra`.
  void expect_old_file_kept(std::vector<std::string> extra = {}) {
    EXPECT_EQ(read_bytes(tmp_ / "save.json"), old_text_);
    extra.push_back("save.json");
    std::sort(extra.begin(), extra.end());
    EXPECT_EQ(list_dir(tmp_.path()), extra);
  }

  TempDir tmp_;
  RecordingLog log_;
  DesktopStorage storage_{tmp_.path(), log_};
  const std::string old_text_ = "{\n  \"coins\": 1500\n}";
};

TEST_F(AtomicWriteFailure, TargetWhoseParentIsAFile) {
  // Fails at the temporary file (root cannot make a file inside a regular file).
  EXPECT_FALSE(storage_.write_file_atomic(tmp_ / "save.json" / "nested.json", "{}"));
  EXPECT_EQ(log_.count_at_least(LogLevel::Error), 1);
  EXPECT_TRUE(log_.any_contains("nested.json"));
  expect_old_file_kept();
}

TEST_F(AtomicWriteFailure, TargetThatIsAFolder) {
  // Fails at the rename, after the temporary was written: it must be removed.
  fs::create_directory(tmp_ / "record.json");
  write_bytes(tmp_ / "record.json" / "inside", "keep");
  EXPECT_FALSE(storage_.write_file_atomic("record.json", "{\"coins\": 0}"));
  EXPECT_EQ(log_.count_at_least(LogLevel::Error), 1);
  EXPECT_EQ(read_bytes(tmp_ / "record.json" / "inside"), "keep");
  expect_old_file_kept({"record.json"});
}

TEST_F(AtomicWriteFailure, WriteCutOffMidwayByAFileSizeLimit) {
  // A full disk, as root can meet it: the file-size limit binds root too. Run in a
  // child so the limit and the ignored signal do not leak into other tests.
  const std::string big(64 * 1024, 'x');
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RecordingLog child_log;
    DesktopStorage child(tmp_.path(), child_log);
    const bool ok = child.write_file_atomic("save.json", big);
    ::_exit(ok ? 1 : (child_log.count_at_least(LogLevel::Error) == 1 ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write claimed success; 2: the failure was not logged once";
  expect_old_file_kept();
}

}  // namespace
}  // namespace qv
