// The SQLite preference store: persistence across reopen, the type rules the game
// relies on, and never touching a file that is not ours to write.
#include "platform/desktop/sqlite_preferences.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <thread>

#include "platform_test_support.h"

namespace qv {
namespace {

using test::read_bytes;
using test::RecordingLog;
using test::TempDir;
using test::write_bytes;

// Each test gets its own folder and log. Stores are opened as locals of the test body, so they
// close before log_ and dir_ are destroyed; closing a store can still write log lines.
class SqlitePreferencesTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir_ / kPreferencesFileName; }
  // Each call opens a further store on the same file with the same log, so a test can hold one
  // open as the writer and use another to see what really reached the file.
  std::unique_ptr<SqlitePreferences> open() { return SqlitePreferences::open(file(), log_); }

  TempDir dir_;
  RecordingLog log_;
};

// The inner block closes the first store, so the checks after it read from a newly opened one and
// not from values the writer still holds.
TEST_F(SqlitePreferencesTest, ValuesSurviveReopenAndDeleteIsKept) {
  {
    auto prefs = open();
    ASSERT_TRUE(prefs->is_persistent());
    prefs->set_int("Bet", 3);
    prefs->set_float("Music", 0.25f);
    prefs->set_string("Board1", "unlock");
    prefs->set_string("SpinTimer", "2026-01-02T03:04:05.1234567+01:00");
    prefs->set_int("Bet", 6);  // overwrite keeps one row
    prefs->delete_key("SpinTimer");
  }
  auto prefs = open();
  EXPECT_EQ(prefs->get_int("Bet"), 6);
  EXPECT_EQ(prefs->get_float("Music"), 0.25f);
  EXPECT_EQ(prefs->get_string("Board1"), "unlock");
  EXPECT_FALSE(prefs->has_key("SpinTimer"));
  // A deleted key must act like one that was never set, so the getter returns the caller's "none"
  // and not the old timestamp.
  EXPECT_EQ(prefs->get_string("SpinTimer", "none"), "none");
  EXPECT_EQ(log_.count_at_least(LogLevel::Warning), 0);
}

TEST_F(SqlitePreferencesTest, SetIsOnDiskBeforeFlushAndAfterIt) {
  // Every set is committed at once: a second connection sees it without a flush,
  // as a game that crashed and restarted would.
  auto writer = open();
  writer->set_int("currentDay", 4);
  // The temporary store lives only for this statement while writer stays open, so the 4 can only
  // have come through the file.
  EXPECT_EQ(open()->get_int("currentDay"), 4);
  writer->set_int("currentDay", 5);
  writer->flush();
  EXPECT_EQ(open()->get_int("currentDay"), 5);
}

TEST_F(SqlitePreferencesTest, MissingKeysGiveTheCallersDefault) {
  auto prefs = open();
  EXPECT_FALSE(prefs->has_key("Bet"));
  EXPECT_EQ(prefs->get_int("Bet"), 0);
  EXPECT_EQ(prefs->get_int("whoStarts", 7), 7);
  EXPECT_EQ(prefs->get_float("Music"), 0.0f);
  EXPECT_EQ(prefs->get_float("Sfx", 1.0f), 1.0f);
  EXPECT_EQ(prefs->get_string("oppname"), "");
  EXPECT_EQ(prefs->get_string("lastClaimTime", "01/01/0001 00:00:00"), "01/01/0001 00:00:00");
  EXPECT_EQ(log_.count_at_least(LogLevel::Warning), 0) << "a missing key is normal, not worth a warning";
}

// Three keys are each read through both wrong getters. The defaults differ from what a conversion
// would give: 42 read as a float would be 42.0 and "17" read as an int would be 17, so getting -1
// proves nothing was converted.
TEST_F(SqlitePreferencesTest, TypesAreKeptApartAndAMismatchLogsOncePerKey) {
  auto prefs = open();
  prefs->set_int("i", 42);
  prefs->set_float("f", 1.5f);
  prefs->set_string("s", "17");  // looks like a number; must not read as one

  EXPECT_EQ(prefs->get_float("i", -1.0f), -1.0f);
  EXPECT_EQ(prefs->get_string("i", "d"), "d");
  EXPECT_EQ(prefs->get_int("f", -1), -1);
  EXPECT_EQ(prefs->get_string("f", "d"), "d");
  EXPECT_EQ(prefs->get_int("s", -1), -1);
  EXPECT_EQ(prefs->get_float("s", -1.0f), -1.0f);
  // The right getter still works after the wrong ones.
  EXPECT_EQ(prefs->get_int("i"), 42);
  EXPECT_EQ(prefs->get_float("f"), 1.5f);
  EXPECT_EQ(prefs->get_string("s"), "17");

  // Six mismatched reads on three keys give three lines, so a wrong getter called every frame
  // cannot flood the log.
  EXPECT_EQ(log_.count_at_least(LogLevel::Warning), 3) << "one line per mismatched key, not per read";
  EXPECT_TRUE(log_.any_contains("\"s\""));
}

TEST_F(SqlitePreferencesTest, SettingAnotherTypeReplacesValueAndType) {
  {
    auto prefs = open();
    prefs->set_int("Game", 1);
    prefs->set_string("Game", "one");
  }
  auto prefs = open();
  EXPECT_EQ(prefs->get_string("Game"), "one");
  // The earlier int 1 must be gone along with its type. If it had stayed beside the text, this
  // read would return 1 instead of the default.
  EXPECT_EQ(prefs->get_int("Game", -5), -5);
}

TEST_F(SqlitePreferencesTest, EdgeValuesRoundTripExactly) {
  // The explicit length keeps the byte after the NUL; built from the bare literal, the string
  // would stop at "a" and the test would prove nothing.
  const std::string with_nul("a\0b", 3);
  // Pasted into SQL text, this key would end the statement and drop the table. It has to travel as
  // plain data, and the last read of the test checks that the other rows are still there.
  const std::string hostile_key = "'); DROP TABLE prefs; --";
  {
    auto prefs = open();
    prefs->set_int("min", std::numeric_limits<std::int32_t>::min());
    prefs->set_int("max", std::numeric_limits<std::int32_t>::max());
    prefs->set_int("neg", -1);
    // The smallest positive float turns into 0 if it is flushed or written with too few digits, so
    // it shows up any lossy step on the way to the file and back.
    prefs->set_float("tiny", std::numeric_limits<float>::denorm_min());
    prefs->set_float("third", 1.0f / 3.0f);
    prefs->set_float("inf", -std::numeric_limits<float>::infinity());
    // SQLite turns a NaN bound as a floating-point value into NULL, so this value needs care from
    // the store that the other floats do not.
    prefs->set_float("nan", std::numeric_limits<float>::quiet_NaN());
    prefs->set_string("empty", "");
    prefs->set_string("nul", with_nul);
    prefs->set_string("utf8", "Zoë — 🎲");
    prefs->set_string(hostile_key, "x");
    prefs->set_int("", 9);  // the empty key is a key like any other
  }
  auto prefs = open();
  EXPECT_EQ(prefs->get_int("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(prefs->get_int("max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(prefs->get_int("neg"), -1);
  EXPECT_EQ(prefs->get_float("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(prefs->get_float("third"), 1.0f / 3.0f);
  EXPECT_EQ(prefs->get_float("inf"), -std::numeric_limits<float>::infinity());
  // NaN compares unequal to itself, hence isnan. The default of 0.0f makes a lost value fail the
  // check instead of passing by accident.
  EXPECT_TRUE(std::isnan(prefs->get_float("nan", 0.0f)));
  EXPECT_TRUE(prefs->has_key("empty"));
  // A stored empty text is a value, not a missing key, so the default must not replace it.
  EXPECT_EQ(prefs->get_string("empty", "default"), "");
  EXPECT_EQ(prefs->get_string("nul"), with_nul);
  EXPECT_EQ(prefs->get_string("utf8"), "Zoë — 🎲");
  EXPECT_EQ(prefs->get_string(hostile_key), "x");
  EXPECT_EQ(prefs->get_int(""), 9);
  EXPECT_EQ(prefs->get_int("max"), std::numeric_limits<std::int32_t>::max()) << "table still there";
}

TEST_F(SqlitePreferencesTest, AnEmptyFileBecomesANewStore) {
  // SQLite treats a zero-length file as a new, empty database, so unlike the bad files in a later
  // test there is nothing here to protect.
  write_bytes(file(), "");
  auto prefs = open();
  EXPECT_TRUE(prefs->is_persistent());
  prefs->set_int("Bet", 1);
  EXPECT_EQ(open()->get_int("Bet"), 1);
}

/// A database whose header and schema page are whole but whose data pages are
/// garbage: it opens and prepares fine, so only SQLite's own check catches it
/// before a write would land in it.
std::string damaged_database(const std::filesystem::path& scratch) {
  // A private log keeps the messages of this helper store out of the lines the calling test
  // counts.
  RecordingLog log;
  {
    auto prefs = SqlitePreferences::open(scratch, log);
    // Fifty values of 100 bytes are 5000 bytes of payload, more than one 4096-byte page holds, so
    // the table has to spread over several pages.
    for (int i = 0; i < 50; ++i) prefs->set_string("k" + std::to_string(i), std::string(100, 'v'));
  }
  // The bytes are read after the store has closed, because closing the last connection moves what
  // is still in the write-ahead log into the main file.
  std::string bytes = read_bytes(scratch);
  EXPECT_GT(bytes.size(), 2u * 4096u) << "needs data pages past the schema page";
  // Page 1, with the header and schema, is left whole by starting at 4096. The pattern changes
  // from byte to byte: offset 4096 gives 0xA5 and offset 4097 gives 0xBA, so no page is left with
  // one repeated value.
  for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
  return bytes;
}

// The contents are a std::string and not a C string because the binary case starts with a NUL
// byte.
struct BadFileCase {
  const char* name;
  std::string bytes;
};

TEST_F(SqlitePreferencesTest, AFileThatIsNotOursIsLeftByteIdenticalAndTheStoreRunsInMemory) {
  // The damaged database is built in a second folder, since the listing check below allows exactly
  // one entry in dir_.
  TempDir scratch;
  // The cut-off case holds the first 11 bytes of the 16-byte text that opens every SQLite
  // database, so a check of only the first few letters would take it for a real one.
  const BadFileCase cases[] = {
      {"text file", "Music=0.5\nSfx=1\n"},
      {"binary", std::string("\x00\xff\x10\x80garbage\x00\x01", 14)},
      {"cut-off header", "SQLite form"},
      {"damaged database", damaged_database(scratch / "scratch.sqlite3")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file());
    write_bytes(file(), c.bytes);
    // The log is emptied for each case so that the exact count of one error belongs to this file
    // alone.
    log_.lines.clear();

    auto prefs = open();
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->is_persistent());
    ASSERT_EQ(log_.count_at_least(LogLevel::Error), 1);
    EXPECT_TRUE(log_.any_contains(file().string()));
    EXPECT_TRUE(log_.any_contains("Move it away"));

    // The game still has a working store for this run.
    prefs->set_int("Bet", 2);
    prefs->set_string("Board1", "unlock");
    prefs->flush();
    EXPECT_EQ(prefs->get_int("Bet"), 2);
    EXPECT_EQ(prefs->get_string("Board1"), "unlock");
    // The store is closed before the comparison, so a write attempted while closing would also be
    // caught.
    prefs.reset();

    EXPECT_EQ(read_bytes(file()), c.bytes);
    EXPECT_EQ(test::list_dir(dir_.path()), std::vector<std::string>{std::string(kPreferencesFileName)})
        << "no journal or shared-memory file was made beside it";
  }
}

TEST_F(SqlitePreferencesTest, AFolderInPlaceOfTheFileFallsBackToMemory) {
  std::filesystem::create_directory(file());
  // A file inside the folder shows that the fallback neither clears nor replaces what stands at
  // the store's path.
  write_bytes(file() / "inside", "keep");
  auto prefs = open();
  EXPECT_FALSE(prefs->is_persistent());
  EXPECT_TRUE(log_.any_contains(file().string()));
  prefs->set_int("Bet", 4);
  EXPECT_EQ(prefs->get_int("Bet"), 4);
  EXPECT_EQ(read_bytes(file() / "inside"), "keep");
}

TEST_F(SqlitePreferencesTest, AStoreThatCannotBeCreatedFallsBackToMemory) {
  // With a regular file at the parent path, neither the folder nor a database inside it can be
  // created.
  write_bytes(dir_ / "data", "a file where the data folder should be");
  auto prefs = SqlitePreferences::open(dir_ / "data" / kPreferencesFileName, log_);
  ASSERT_NE(prefs, nullptr);
  EXPECT_FALSE(prefs->is_persistent());
  EXPECT_TRUE(log_.any_contains("cannot be created"));
  EXPECT_TRUE(log_.any_contains("--data-dir"));
  prefs->set_float("Music", 0.5f);
  EXPECT_EQ(prefs->get_float("Music"), 0.5f);
  EXPECT_EQ(read_bytes(dir_ / "data"), "a file where the data folder should be");
}

/// Another process's connection to the store that holds its write lock until released.
class OtherWriter {
 public:
  explicit OtherWriter(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    // On a store in WAL mode this blocks other writers but lets readers go on. On one still using
    // a rollback journal it blocks readers too, which the test of a store locked at opening
    // depends on.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }
  ~OtherWriter() {
    release();
    sqlite3_close(db_);
  }
  // A second call does nothing, so a test may release early and leave the destructor to call it
  // again.
  void release() {
    if (locked_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    locked_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  // Starts true because the constructor takes the lock.
  bool locked_ = true;
};

TEST_F(SqlitePreferencesTest, WhileAnotherProcessHoldsTheLockValuesLiveInMemoryAndAreWrittenWhenItClears) {
  auto prefs = open();
  prefs->set_int("Bet", 1);
  {
    OtherWriter other(file());
    // The values run from 100 to 119, and only the last one matters: pending work is kept per key,
    // not per call.
    for (int i = 0; i < 20; ++i) prefs->set_int("Bet", 100 + i);
    prefs->set_string("lastClaimTime", "05/01/2024 10:04:03");
    prefs->delete_key("SpinTimer");
    prefs->flush();  // asks, does not wait
    EXPECT_EQ(prefs->get_int("Bet"), 119) << "memory is the truth while the file is locked";
    EXPECT_EQ(prefs->get_string("lastClaimTime"), "05/01/2024 10:04:03");
    // One entry each for Bet, lastClaimTime and SpinTimer. A delete waits like a set, even for a
    // key that was never stored.
    EXPECT_EQ(prefs->pending_count(), 3u);
    int lock_lines = 0;
    for (const auto& line : log_.lines) lock_lines += line.text.find("locked by another process") != std::string::npos;
    EXPECT_EQ(lock_lines, 1) << "logged once, not once per set";
  }
  // The frame loop's retry writes them once the lock is gone (tried at most every quarter second).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The pause before this call is longer than the quarter-second retry interval; called sooner,
  // the retry could be skipped and the count would stay at 3.
  prefs->retry_pending();
  EXPECT_EQ(prefs->pending_count(), 0u);
  auto reader = open();
  EXPECT_EQ(reader->get_int("Bet"), 119);
  EXPECT_EQ(reader->get_string("lastClaimTime"), "05/01/2024 10:04:03");
  EXPECT_EQ(log_.count_at_least(LogLevel::Error), 0);
}

TEST_F(SqlitePreferencesTest, AtExitALockThatClearsInTimeLosesNothingAndOneThatStaysIsLoggedPerKey) {
  {
    auto prefs = open();
    OtherWriter other(file());
    prefs->set_int("currentDay", 4);
    std::thread release([&other] {
      // The 300 ms delay falls well inside the two seconds the closing store is ready to wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      other.release();
    });
    prefs.reset();  // waits for the lock, at most 2 s
    // Joining before the block ends keeps the thread from using other after its destruction and
    // from touching locked_ at the same time as the destructor.
    release.join();
  }
  EXPECT_EQ(open()->get_int("currentDay"), 4);
  EXPECT_EQ(log_.count_at_least(LogLevel::Error), 0);

  {
    auto prefs = open();
    OtherWriter other(file());
    prefs->set_int("currentDay", 5);
    prefs->set_int("Coins", 7);
    // This time other still holds the lock until the block ends, so the wait runs out and both
    // values are given up.
    prefs.reset();
  }
  EXPECT_EQ(log_.count_at_least(LogLevel::Error), 2);
  EXPECT_TRUE(log_.any_contains("\"currentDay\" could not be written before exit"));
  EXPECT_TRUE(log_.any_contains("\"Coins\" could not be written before exit"));
  // The file still holds the 4 from the first half, because the 5 was never written.
  EXPECT_EQ(open()->get_int("currentDay"), 4);
}

TEST_F(SqlitePreferencesTest, AStoreLockedAtOpeningSaysSoAndIsNotCalledDamaged) {
  // A store not yet in WAL mode that another process writes in: even reading waits on it.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // The table is made with plain SQLite, which leaves the file in its default rollback-journal
    // mode; a store opened through the class could already have switched it to WAL.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  OtherWriter other(file());
  auto prefs = open();
  EXPECT_FALSE(prefs->is_persistent());
  EXPECT_TRUE(log_.any_contains("is locked by another process"));
  // That advice belongs to damaged files. Following it here would make the player move away a good
  // store that is only busy.
  EXPECT_FALSE(log_.any_contains("Move it away"));
}

TEST_F(SqlitePreferencesTest, AStoreWithAnotherSchemaIsLeftByteIdenticalWithoutAJournalSwitch) {
  struct Case {
    const char* name;
    const char* sql;
    // Text the log must contain: the foreign table's name, or the column list that was found.
    const char* why;
  };
  const Case cases[] = {
      {"other table", "CREATE TABLE settings (k TEXT, v TEXT); INSERT INTO settings VALUES ('a', 'b')", "settings"},
      {"other columns", "CREATE TABLE prefs (name TEXT, value TEXT)", "name,value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string before = read_bytes(file());
    log_.lines.clear();

    auto prefs = open();
    EXPECT_FALSE(prefs->is_persistent());
    EXPECT_TRUE(log_.any_contains(c.why));
    EXPECT_TRUE(log_.any_contains("it is left as it is"));
    prefs.reset();
    // Switching to WAL rewrites bytes in the database header, so comparing whole files catches it
    // even when no table was touched.
    EXPECT_EQ(read_bytes(file()), before) << "not even switched to WAL";
    EXPECT_EQ(test::list_dir(dir_.path()), std::vector<std::string>{std::string(kPreferencesFileName)});
  }
}

TEST_F(SqlitePreferencesTest, InMemoryStoreKeepsNothingAcrossInstances) {
  {
    auto prefs = SqlitePreferences::open_in_memory(log_);
    EXPECT_FALSE(prefs->is_persistent());
    prefs->set_int("Bet", 5);
    EXPECT_EQ(prefs->get_int("Bet"), 5);
  }
  // Each in-memory store is separate, so a second one must not see the first one's Bet.
  EXPECT_FALSE(SqlitePreferences::open_in_memory(log_)->has_key("Bet"));
  EXPECT_TRUE(test::list_dir(dir_.path()).empty());
}

}  // namespace
}  // namespace qv
