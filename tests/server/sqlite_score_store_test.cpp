// The SQLite store: the shared contract, and what is its own (the file
// survives a restart, one server per file).
#include <sys/stat.h>

#include <fstream>

#include "score_store_contract.h"
#include "server/services/sqlite_score_store.h"

namespace qv::server::testing {
namespace {

// The shared contract runs here with a factory that opens a store file in the test's folder, and
// three more tests open such files directly. Those tests use the forms of the store's operations
// that return their status instead of calling back. A store holds its file for as long as it
// lives, so it must be destroyed before the same path can be opened again.
StoreUnderTest open_sqlite(const std::filesystem::path& dir) {
  // SQLite answers at once: no pump.
  return StoreUnderTest{nullptr, SqliteScoreStore::open(dir / "store.sqlite", nullptr), nullptr};
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ScoreStoreContract, ::testing::Values(StoreBackend{"sqlite", open_sqlite}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SqliteScoreStore, ScoresAndRanksSurviveARestart) {
  TempDir dir;
  const auto path = dir.path() / "store.sqlite";
  {
    auto store = SqliteScoreStore::open(path, nullptr);
    ASSERT_TRUE(store);
    ASSERT_EQ(store->add_user(make_user("a")), StoreStatus::Ok);
    std::int64_t best = 0;
    // For "a" the later 100 must not replace 300. With b and c tied at 200, d's 50 gets rank 4,
    // not 3: a tie uses up as many ranks as it has players.
    ASSERT_EQ(store->submit_many("b", {{"a", 300}, {"b", 200}, {"c", 200}, {"a", 100}}), StoreStatus::Ok);
    ASSERT_EQ(store->submit_score("b", "d", 50, best), StoreStatus::Ok);
  }
  // The block above has ended and destroyed the first store, which frees the file for this open.
  auto store = SqliteScoreStore::open(path, nullptr);
  ASSERT_TRUE(store);
  UserRecord user;
  EXPECT_EQ(store->find_user("a", user), StoreStatus::Ok);
  RankedScore row;
  ASSERT_EQ(store->entry("b", "d", row), StoreStatus::Ok);
  EXPECT_EQ(row.rank, 4);  // the aggregate was rebuilt from the file
  ASSERT_EQ(store->entry("b", "a", row), StoreStatus::Ok);
  EXPECT_EQ(row.score, 300);
  EXPECT_EQ(row.rank, 1);
}

TEST(SqliteScoreStore, ASecondServerOnTheSameFileIsRefused) {
  TempDir dir;
  std::vector<std::string> lines;
  auto first = SqliteScoreStore::open(dir.path() / "store.sqlite", nullptr);
  ASSERT_TRUE(first);
  auto second = SqliteScoreStore::open(dir.path() / "store.sqlite",
                                       [&lines](LogLevel, std::string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(second);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("another server"), std::string::npos) << lines[0];
  // The first goes on working.
  std::int64_t best = 0;
  EXPECT_EQ(first->submit_score("b", "a", 1, best), StoreStatus::Ok);
}

TEST(SqliteScoreStore, AFolderThatCannotHoldTheFileIsReported) {
  TempDir dir;
  const auto blocker = dir.path() / "not-a-folder";
  { std::ofstream(blocker) << "x"; }
  std::vector<std::string> lines;
  EXPECT_FALSE(SqliteScoreStore::open(blocker / "store.sqlite",
                                      [&lines](LogLevel, std::string_view line) { lines.emplace_back(line); }));
  EXPECT_FALSE(lines.empty());
}

/// The permission bits of `file`, or -1 when it is missing.
int mode_of(const std::filesystem::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Secret hashes must not be readable by other users of the machine, even under
// a permissive umask, and a file an older server made 0644 is tightened.
TEST(SqliteScoreStore, ItsFilesAreTheOwnersAlone) {
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "a store left world-readable" : "a new store");
    TempDir dir;
    const auto path = dir.path() / "store.sqlite";
    const mode_t old_umask = ::umask(0022);
    if (existing) {
      { auto first = SqliteScoreStore::open(path, nullptr); }
      for (const char* suffix : {"", "-wal", "-shm"})
        if (mode_of(path.string() + suffix) >= 0) ::chmod((path.string() + suffix).c_str(), 0644);
    }
    auto store = SqliteScoreStore::open(path, nullptr);
    ::umask(old_umask);
    ASSERT_TRUE(store);
    ASSERT_EQ(store->add_user(make_user("a")), StoreStatus::Ok);  // the write-ahead log now exists
    for (const char* suffix : {"", "-wal"}) {
      const std::string file = path.string() + suffix;
      ASSERT_GE(mode_of(file), 0) << file << " is missing";
      EXPECT_EQ(mode_of(file), 0600) << file;
    }
    // In exclusive locking mode SQLite keeps its index in memory, so the -shm file rarely exists.
    const std::string shm = path.string() + "-shm";
    if (mode_of(shm) >= 0) {
      EXPECT_EQ(mode_of(shm), 0600) << shm;
    }
  }
}

}  // namespace
}  // namespace qv::server::testing
