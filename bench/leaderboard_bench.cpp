// The rank page's question at scale: the top 3 of a board and the player's own
// rank, from the SQLite store with its rank aggregate, at 1,000,000 players whose
// scores cluster like a real game's (a crowd at the 5,000 coins of a new player,
// many a little above or below, a long tail up to the top of the coin range).
// The goal is 2 ms at the 99th percentile; the counters p50_us and p99_us give
// the figure. For comparison, CountRows asks the same rank with COUNT(*) over the
// score index, the query the aggregate replaces.
//
// The store is built once per run in a temporary folder (a few seconds) and
// removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/services/rank_index.h"
#include "server/services/sqlite_score_store.h"

namespace {

using qv::server::RankedScore;
using qv::server::SqliteScoreStore;

constexpr const char* kBoard = "quorvane_coins";

/// A realistic coin balance.
std::int64_t draw_score(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  const double kind = u(rng);
  if (kind < 0.40) return 5000;                                                            // never played for coins
  if (kind < 0.70) return 5000 + static_cast<std::int64_t>(-std::log(1 - u(rng)) * 2000);  // a few wins
  if (kind < 0.90) return static_cast<std::int64_t>(u(rng) * 5000);                        // spent some
  const double tail = 5000 * std::exp(u(rng) * 12);                                        // the long tail, to ~800 M
  return std::min<std::int64_t>(2147483647, static_cast<std::int64_t>(tail));
}

std::string player(std::size_t i) { return "player-" + std::to_string(i); }

struct Board {
  std::filesystem::path dir;
  std::unique_ptr<SqliteScoreStore> store;
  std::size_t players = 0;

  explicit Board(std::size_t n) : players(n) {
    dir = std::filesystem::temp_directory_path() / ("qv-leaderboard-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    store = SqliteScoreStore::open(dir / "store.sqlite", [](qv::server::LogLevel, std::string_view line) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    std::mt19937_64 rng(7);
    std::vector<std::pair<std::string, std::int64_t>> batch;
    for (std::size_t i = 0; i < n; ++i) {
      batch.emplace_back(player(i), draw_score(rng));
      if (batch.size() == 100000 || i + 1 == n) {
        store->submit_many(kBoard, batch);
        batch.clear();
      }
    }
  }
  ~Board() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Board& million() {
  static Board board(1000000);  // built once for every benchmark of this run
  return board;
}

void report_percentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["max_us"] = us.back();
}

/// Top 3 and the player's own rank, as one rank page load asks them.
void BM_Top3AndOwnRank(benchmark::State& state) {
  Board& board = million();
  std::mt19937_64 rng(11);
  std::vector<double> us;
  std::vector<RankedScore> rows;
  RankedScore own;
  for (auto _ : state) {
    const std::string who = player(rng() % board.players);
    const auto t0 = std::chrono::steady_clock::now();
    board.store->top(kBoard, 3, rows);
    board.store->entry(kBoard, who, own);
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    benchmark::DoNotOptimize(own.rank);
  }
  report_percentiles(state, us);
}
BENCHMARK(BM_Top3AndOwnRank)->Unit(benchmark::kMicrosecond)->Iterations(20000);

/// A score report that improves a best (the write and the aggregate's update).
void BM_ReportScore(benchmark::State& state) {
  Board& board = million();
  std::mt19937_64 rng(13);
  std::vector<double> us;
  std::int64_t best = 0;
  for (auto _ : state) {
    const std::string who = player(rng() % board.players);
    const std::int64_t score = draw_score(rng) + 1000;
    const auto t0 = std::chrono::steady_clock::now();
    board.store->submit_score(kBoard, who, score, best);
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  report_percentiles(state, us);
}
BENCHMARK(BM_ReportScore)->Unit(benchmark::kMicrosecond)->Iterations(5000);

/// The rank as COUNT(*) over the score index: what the aggregate is for.
void BM_CountRows(benchmark::State& state) {
  Board& board = million();
  sqlite3* db = nullptr;
  // A second reader cannot share the file the store holds exclusively: copy the rows into memory.
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               "CREATE TABLE scores (board TEXT, user_id TEXT, score INTEGER, PRIMARY KEY (board, user_id)) "
               "WITHOUT ROWID; CREATE INDEX by_rank ON scores (board, score DESC, user_id);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO scores VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  std::mt19937_64 fill(7);
  for (std::size_t i = 0; i < board.players; ++i) {
    const std::string who = player(i);
    sqlite3_bind_text(insert, 1, kBoard, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, who.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 3, draw_score(fill));
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(insert);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM scores WHERE board = ?1 AND score > ?2", -1, &count, nullptr);
  std::mt19937_64 rng(17);
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_bind_text(count, 1, kBoard, -1, SQLITE_STATIC);
    sqlite3_bind_int64(count, 2, draw_score(rng));
    sqlite3_step(count);
    benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
    sqlite3_reset(count);
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  report_percentiles(state, us);
  sqlite3_finalize(count);
  sqlite3_close(db);
}
BENCHMARK(BM_CountRows)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
