// The data folder rules and the crash-safe write: a failed save never costs the
// player the file they already had.
#include "platform/desktop/desktop_storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "platform_test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::list_dir;
using test::read_bytes;
using test::RecordingLog;
using test::TempDir;
using test::write_bytes;

// The flag is used as the data folder itself, while the XDG and home folders get "quorvane" added
// below them. A relative XDG path is skipped, but a relative flag or home is joined to the current
// folder.
TEST(ResolveDataDir, FlagThenXdgThenHome) {
  struct Case {
    const char* name;
    const char* flag;
    const char* xdg;
    const char* home;
    // Empty when none of the three sources names a folder; DesktopStorage accepts that value as
    // well.
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"flag wins", "/games/qv", "/xdg", "/home/p", fs::path("/games/qv")},
      {"xdg", "", "/xdg", "/home/p", fs::path("/xdg/quorvane")},
      {"relative xdg is ignored", "", "rel/xdg", "/home/p", fs::path("/home/p/.local/share/quorvane")},
      {"empty xdg", "", "", "/home/p", fs::path("/home/p/.local/share/quorvane")},
      {"no xdg", "", nullptr, "/home/p", fs::path("/home/p/.local/share/quorvane")},
      {"nothing set", "", nullptr, nullptr, std::nullopt},
      {"relative flag is made absolute", "qrel/./x", "/xdg", "/home/p", fs::current_path() / "qrel" / "x"},
      {"relative home is made absolute", "", nullptr, "rel-home",
       fs::current_path() / "rel-home/.local/share/quorvane"},
  };
  // Paths compare by their text, not by what they point to, so the "./" in the relative flag has
  // to be gone from the result for that case to pass.
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_data_dir(c.flag, c.xdg, c.home), c.expected) << c.name;
  }
}

TEST(DesktopStorage, CreatesTheFolderAndWritesAndReadsInsideIt) {
  TempDir tmp;
  RecordingLog log;
  // Neither "a" nor "b" exists yet, so the constructor has to create the whole chain.
  DesktopStorage storage(tmp / "a" / "b", log);
  ASSERT_TRUE(storage.writable());
  EXPECT_TRUE(fs::is_directory(tmp / "a" / "b"));

  EXPECT_FALSE(storage.exists("save.json"));
  EXPECT_EQ(storage.read_file("save.json"), std::nullopt);
  ASSERT_TRUE(storage.write_file_atomic("save.json", "{\"coins\": 1}"));
  // The second write goes over an existing file, so both the first save and a replacement are
  // covered.
  ASSERT_TRUE(storage.write_file_atomic("save.json", "{\"coins\": 2}"));
  EXPECT_TRUE(storage.exists("save.json"));
  EXPECT_EQ(storage.read_file("save.json"), "{\"coins\": 2}");
  EXPECT_EQ(read_bytes(tmp / "a" / "b" / "save.json"), "{\"coins\": 2}");
  EXPECT_EQ(list_dir(tmp / "a" / "b"), std::vector<std::string>{"save.json"}) << "no temporary left behind";

  EXPECT_EQ(log.count_at_least(LogLevel::Warning), 0);
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type that st_mode
// also holds.
mode_t mode_of(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 07777;
}

/// Sets the process's umask for one scope.
struct UmaskScope {
  explicit UmaskScope(mode_t mask) : old(::umask(mask)) {}
  ~UmaskScope() { ::umask(old); }
  mode_t old;
};

TEST(DesktopStorage, ANewFileGetsTheUmasksPermissionsAndAReplacedOneKeepsItsOwn) {
  TempDir tmp;
  RecordingLog log;
  DesktopStorage storage(tmp.path(), log);
  // A new file gets 0666 without the bits of the mask: 022 gives 0644, 077 gives 0600 and 002
  // gives 0664.
  for (const auto& [mask, expected] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}, {002, 0664}}) {
    UmaskScope scope(mask);
    // to_string writes the mask in decimal, so octal 022 makes "new-18.json", the name used after
    // the loop.
    const fs::path file = tmp / ("new-" + std::to_string(mask) + ".json");
    ASSERT_TRUE(storage.write_file_atomic(file, "{}"));
    EXPECT_EQ(mode_of(file), expected) << "umask " << std::oct << mask;
  }
  ASSERT_EQ(::chmod((tmp / "new-18.json").c_str(), 0640), 0);  // the player's own choice
  ASSERT_TRUE(storage.write_file_atomic("new-18.json", "{\"coins\": 3}"));
  EXPECT_EQ(mode_of(tmp / "new-18.json"), 0640u);
  EXPECT_EQ(log.count_at_least(LogLevel::Warning), 0);
}

// Renaming a temporary over the link's own name would turn the link into a plain file and leave
// the real save old. The write has to follow the link and replace the file it leads to, with no
// temporary left in that folder.
TEST(DesktopStorage, ASymlinkedSaveKeepsItsLinkAndTheTargetIsReplaced) {
  TempDir tmp;
  fs::create_directory(tmp / "real");
  write_bytes(tmp / "real" / "save.json", "old");
  fs::create_symlink("real/save.json", tmp / "save.json");
  RecordingLog log;
  DesktopStorage storage(tmp.path(), log);
  ASSERT_TRUE(storage.write_file_atomic("save.json", "new"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tmp / "save.json")));
  EXPECT_EQ(fs::read_symlink(tmp / "save.json"), fs::path("real/save.json"));
  EXPECT_EQ(read_bytes(tmp / "real" / "save.json"), "new");
  EXPECT_EQ(list_dir(tmp / "real"), std::vector<std::string>{"save.json"}) << "no temporary left behind";
}

// Only names with both a leading dot and ".tmp-" are removed: ".hidden" lacks the second and
// "notes.tmp-1" the first. The cleaning is done by the constructor, before any read or write.
TEST(DesktopStorage, TemporariesLeftByACrashAreRemovedWhenTheFolderIsPrepared) {
  TempDir tmp;
  write_bytes(tmp / ".playerData.json.tmp-Ab12Cd", "half a save");
  write_bytes(tmp / ".prefs.tmp-99-1", "x");
  write_bytes(tmp / ".hidden", "kept");
  write_bytes(tmp / "playerData.json", "{}");
  write_bytes(tmp / "notes.tmp-1", "kept: not one of ours");
  RecordingLog log;
  DesktopStorage storage(tmp.path(), log);
  EXPECT_EQ(list_dir(tmp.path()), (std::vector<std::string>{".hidden", "notes.tmp-1", "playerData.json"}));
  EXPECT_TRUE(log.any_contains(".playerData.json.tmp-Ab12Cd"));
}

TEST(DesktopStorage, ARelativeFolderIsMadeAbsoluteOnceSoPathsBuiltFromItAreNotJoinedTwice) {
  TempDir tmp;
  const fs::path before = fs::current_path();
  fs::current_path(tmp.path());
  RecordingLog log;
  // The relative name is tied to the current folder at this moment, which is why the test goes
  // back to the old folder only afterwards.
  DesktopStorage storage(fs::path("qrel"), log);
  fs::current_path(before);  // the game may change folders later; the data folder must not move
  EXPECT_EQ(storage.data_dir(), tmp / "qrel");
  // The path passed in is already absolute and must be used as it is. Joining it to the data
  // folder again could give the nested "qrel/qrel" that the last check rules out.
  ASSERT_TRUE(storage.write_file_atomic(storage.data_dir() / "playerData.json", "{}"));
  EXPECT_EQ(read_bytes(tmp / "qrel" / "playerData.json"), "{}");
  EXPECT_EQ(storage.read_file(storage.data_dir() / "playerData.json"), "{}");
  EXPECT_FALSE(fs::exists(tmp / "qrel" / "qrel"));
}

TEST(DesktopStorage, OnlyNoSuchFileMeansMissingAndEveryOtherErrorIsUnreadable) {
  TempDir tmp;
  write_bytes(tmp / "save.json", "{}");
  // ENOTDIR counts as missing like ENOENT, because nothing can exist below a path part that is not
  // a folder. The other errors say nothing about whether the file is there, so they must not pass
  // for a missing save.
  const std::pair<int, FileState> cases[] = {
      {0, FileState::Present},         {ENOENT, FileState::Missing},    {ENOTDIR, FileState::Missing},
      {EIO, FileState::Unreadable},    {EACCES, FileState::Unreadable}, {ENOMEM, FileState::Unreadable},
      {EMFILE, FileState::Unreadable}, {ELOOP, FileState::Unreadable},  {EOVERFLOW, FileState::Unreadable},
  };
  for (const auto& [err, expected] : cases) {
    FileCalls calls;
    // For 0 the call is not replaced, and the real stat finds the file written above.
    if (err != 0)
      calls.stat = [err = err](const char*, struct stat*) {
        errno = err;
        return -1;
      };
    RecordingLog log;
    DesktopStorage storage(tmp.path(), log, calls);
    const FileProbe probe = storage.probe("save.json");
    EXPECT_EQ(probe.state, expected) << std::strerror(err);
    if (expected == FileState::Unreadable) {
      EXPECT_EQ(probe.error, std::strerror(err));
    }
    // exists() is false for a missing and for an unreadable file alike; a caller that must tell
    // them apart needs probe().
    EXPECT_EQ(storage.exists("save.json"), expected == FileState::Present);
  }
  // A real one: a link that points at itself.
  fs::create_symlink("loop.json", tmp / "loop.json");
  // No calls are replaced here, so the error comes from the system: following a link to itself
  // ends in ELOOP.
  RecordingLog log;
  DesktopStorage storage(tmp.path(), log);
  EXPECT_EQ(storage.probe("loop.json").state, FileState::Unreadable);
}

TEST(DesktopStorage, AReadErrorIsReportedAsOneAndNotHandedOnAsAShortText) {
  TempDir tmp;
  // The file is 40,962 bytes long. Whether the first read takes all of it or only a part, a second
  // one is needed to go on or to see the end, and that one fails.
  write_bytes(tmp / "save.json", std::string(40 * 1024, ' ') + "{}");
  FileCalls calls;
  int reads = 0;
  // The return type is written out because the two returns differ, int and ssize_t, and a lambda
  // cannot deduce one type from both.
  calls.read = [&reads](int fd, void* buf, size_t n) -> ssize_t {
    if (++reads == 2) {
      errno = EIO;
      return -1;
    }
    return ::read(fd, buf, n);
  };
  RecordingLog log;
  DesktopStorage storage(tmp.path(), log, calls);
  EXPECT_EQ(storage.read_file("save.json"), std::nullopt);
  EXPECT_TRUE(log.any_contains("error while reading"));
  EXPECT_TRUE(log.any_contains(std::strerror(EIO)));
  EXPECT_EQ(storage.read_file("missing.json"), std::nullopt);
  // The one warning belongs to the failed read, so asking for the missing file added none.
  EXPECT_EQ(log.count_at_least(LogLevel::Warning), 1) << "a missing file is not an error";
}

// What sits where a save should be may be no file at all: a FIFO would hang the start, a link
// to a device or a huge file would fill the memory. Each is refused unread and left in place.
TEST(DesktopStorage, WhatIsNotARegularFileOfASaneSizeIsRefusedUnreadAndLeftInPlace) {
  struct Case {
    const char* what;
    // ASSERT macros return without a value, so the function that builds each case must return
    // void.
    std::function<void(const fs::path&)> make;
    const char* logged;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
      {"a file past the limit",
       [](const fs::path& p) {
         write_bytes(p, "{}");
         // Growing the file by resize reaches one byte past the limit without writing all that
         // data.
         fs::resize_file(p, DesktopStorage::kMaxReadBytes + 1);
       },
       "more than the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    c.make(tmp / "save.json");
    RecordingLog log;
    DesktopStorage storage(tmp.path(), log);
    EXPECT_EQ(storage.read_file("save.json"), std::nullopt);
    EXPECT_TRUE(log.any_contains(c.logged));
    // symlink_status looks at the link itself, so the check covers the link to /dev/zero and not
    // the device behind it.
    EXPECT_TRUE(fs::exists(fs::symlink_status(tmp / "save.json"))) << "the thing found was removed";
  }
  TempDir tmp;
  // Exactly kMaxReadBytes is still allowed, so the limit is inclusive.
  write_bytes(tmp / "save.json", std::string(DesktopStorage::kMaxReadBytes, ' '));
  RecordingLog log;
  DesktopStorage storage(tmp.path(), log);
  EXPECT_EQ(storage.read_file("save.json")->size(), DesktopStorage::kMaxReadBytes) << "a file at the limit is read";
}

TEST(DesktopStorage, AFailedFchmodIsLoggedAndTheSaveGoesOn) {
  TempDir tmp;
  write_bytes(tmp / "save.json", "old");
  FileCalls calls;
  // Imitates a file system that refuses permission changes. Losing the permissions costs less than
  // losing the save, so the write still has to succeed.
  calls.fchmod = [](int, mode_t) {
    errno = EPERM;
    return -1;
  };
  RecordingLog log;
  DesktopStorage storage(tmp.path(), log, calls);
  ASSERT_TRUE(storage.write_file_atomic("save.json", "new"));
  EXPECT_EQ(read_bytes(tmp / "save.json"), "new");
  EXPECT_TRUE(log.any_contains("fchmod"));
  EXPECT_TRUE(log.any_contains(std::strerror(EPERM)));
}

TEST(DesktopStorage, AFolderThatCannotBeMadeIsReportedAndTheGameGoesOn) {
  TempDir tmp;
  // A regular file in the middle of the path makes creating the folder fail for root as well,
  // which a folder without write permission would not.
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
  // This is the value resolve_data_dir gives when no source names a folder. An empty path in its
  // place would turn "save.json" into a file in the current folder.
  DesktopStorage storage(std::nullopt, log);
  EXPECT_FALSE(storage.writable());
  EXPECT_TRUE(log.any_contains("--data-dir"));
  EXPECT_FALSE(storage.write_file_atomic("qv-should-not-exist.json", "{}"));
  EXPECT_FALSE(fs::exists("qv-should-not-exist.json"));
}

class AtomicWriteFailure : public ::testing::Test {
 protected:
  // The preparation is in SetUp and not in a constructor because ASSERT macros return from the
  // function, which a constructor does not allow.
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
  // Built from tmp_ and log_, so it must stay declared below them.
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
  // The file inside shows that the folder in the way was not cleared to make room for the save.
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
  // By default SIGXFSZ would kill the child at the limit. With the signal ignored, write fails
  // with an error instead, which is the path under test.
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Parent and child have separate memory after the fork, so the child judges its own log and
    // passes the result back as its exit code.
    RecordingLog child_log;
    DesktopStorage child(tmp_.path(), child_log);
    // The child must leave through _exit: a normal return would run the destructor of its copy of
    // tmp_ and remove the folder that the parent still has to inspect.
    const bool ok = child.write_file_atomic("save.json", big);
    ::_exit(ok ? 1 : (child_log.count_at_least(LogLevel::Error) == 1 ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit code to read, so that case is ruled out first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write claimed success; 2: the failure was not logged once";
  // The parent looks at the real folder: the old save must be whole and the cut-off temporary
  // gone.
  expect_old_file_kept();
}

}  // namespace
}  // namespace qv
