// What every ScoreStore must do, written against the interface only. A backend
// runs it by instantiating the suite with a factory
//
//   INSTANTIATE_TEST_SUITE_P(Sqlite, ScoreStoreContract,
//       ::testing::Values(StoreBackend{"sqlite", [](const std::filesystem::path& dir) { ... }}),
//       [](const auto& info) { return std::string(info.param.name); });
//
// in a test file of its own (the cases are in score_store_contract.cpp, linked
// into the same test program). The factory gets an empty folder of its own for
// each test and returns a fresh, empty store with the pump that brings its
// answers (or no store when the backend is not available here: the test is
// then skipped). The cases wait for every answer, so a store that answers later
// runs the same cases as one that answers at once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "server/services/score_store.h"
#include "temp_dir.h"

namespace qv::server::testing {

/// A store under test with what it runs on. `pump` brings the store's answers:
/// it runs the store's loop until `ready()` holds, false when it gave up waiting.
/// A store that answers at once needs no pump.
struct StoreUnderTest {
  std::shared_ptr<void> runs_on;  ///< destroyed after the store (a loop, a link)
  std::unique_ptr<ScoreStore> store;
  std::function<bool(const std::function<bool()>& ready)> pump;
};

struct StoreBackend {
  const char* name;
  std::function<StoreUnderTest(const std::filesystem::path& dir)> make;
};
/// Names the backend in test output.
inline void PrintTo(const StoreBackend& backend, std::ostream* os) { *os << backend.name; }

class ScoreStoreContract : public ::testing::TestWithParam<StoreBackend> {
 protected:
  void SetUp() override {
    ctx_ = GetParam().make(dir_.path());
    if (!ctx_.store) GTEST_SKIP() << GetParam().name << " is not available here";
  }
  ScoreStore& store() { return *ctx_.store; }

  /// Starts one operation with `start(done)` and waits for its answer (status and value).
  template <class Value, class Start>
  std::pair<StoreStatus, Value> ask(Start start) {
    auto got = std::make_shared<std::optional<std::pair<StoreStatus, Value>>>();
    auto calls = std::make_shared<int>(0);
    start([got, calls](StoreStatus status, Value value) {
      ++*calls;
      *got = std::pair<StoreStatus, Value>(status, std::move(value));
    });
    wait([&got] { return got->has_value(); });
    EXPECT_LE(*calls, 1) << "answered more than once";
    if (!got->has_value()) return {StoreStatus::Failed, Value{}};
    return **got;
  }
  template <class Start>
  StoreStatus ask_status(Start start) {
    return ask<int>([&start](auto done) { start([done](StoreStatus status) { done(status, 0); }); }).first;
  }
  void wait(const std::function<bool()>& ready) {
    if (ready()) return;
    if (!ctx_.pump || !ctx_.pump(ready)) ADD_FAILURE() << "the store never answered";
  }

  // The store's operations, waited for.
  StoreStatus find_user(const std::string& id, UserRecord& out) {
    auto [status, user] = ask<UserRecord>([&](auto done) { store().find_user(id, done); });
    out = user;
    return status;
  }
  StoreStatus add_user(const UserRecord& user) {
    return ask_status([&](auto done) { store().add_user(user, done); });
  }
  StoreStatus set_profile(const std::string& id, const std::string& name, std::int32_t avatar) {
    return ask_status([&](auto done) { store().set_profile(id, name, avatar, done); });
  }
  StoreStatus profiles(const std::vector<std::string>& ids, std::vector<Profile>& out) {
    auto [status, found] = ask<std::vector<Profile>>([&](auto done) { store().profiles(ids, done); });
    out = found;
    return status;
  }
  StoreStatus submit_score(const std::string& board, const std::string& user, std::int64_t score, std::int64_t& best) {
    auto [status, after] = ask<std::int64_t>([&](auto done) { store().submit_score(board, user, score, done); });
    best = after;
    return status;
  }
  StoreStatus entry(const std::string& board, const std::string& user, RankedScore& out) {
    auto [status, row] = ask<RankedScore>([&](auto done) { store().entry(board, user, done); });
    out = row;
    return status;
  }
  StoreStatus top(const std::string& board, std::int32_t n, std::vector<RankedScore>& out) {
    auto [status, rows] = ask<std::vector<RankedScore>>([&](auto done) { store().top(board, n, done); });
    out = rows;
    return status;
  }

  std::int64_t submit(const std::string& board, const std::string& user, std::int64_t score) {
    std::int64_t best = -1;
    EXPECT_EQ(submit_score(board, user, score, best), StoreStatus::Ok);
    return best;
  }
  std::vector<RankedScore> top(const std::string& board, std::int32_t n) {
    std::vector<RankedScore> rows;
    EXPECT_EQ(top(board, n, rows), StoreStatus::Ok);
    return rows;
  }
  RankedScore entry(const std::string& board, const std::string& user) {
    RankedScore row;
    EXPECT_EQ(entry(board, user, row), StoreStatus::Ok) << user;
    return row;
  }

  TempDir dir_;
  StoreUnderTest ctx_;
};

inline UserRecord make_user(const std::string& id, const std::string& name = "Ann", std::int32_t avatar = 2) {
  return UserRecord{id, "salt-" + id, "hash-" + id, name, avatar};
}

}  // namespace qv::server::testing
