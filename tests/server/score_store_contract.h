// What every ScoreStore must do, written against the interface only. A backend
// runs it by instantiating the suite with a factory
//
//   INSTANTIATE_TEST_SUITE_P(Sqlite, ScoreStoreContract,
//       ::testing::Values(StoreBackend{"sqlite", [](const std::filesystem::path& dir) { ... }}),
//       [](const auto& info) { return std::string(info.param.name); });
//
// in a test file of its own (the cases are in score_store_contract.cpp, linked
// into the same test program). The factory gets an empty folder of its own for each test and returns a fresh,
// empty store (or null when the backend is not available here: the test is
// then skipped).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "services/score_store.h"
#include "temp_dir.h"

namespace qv::server::testing {

struct StoreBackend {
  const char* name;
  std::function<std::unique_ptr<ScoreStore>(const std::filesystem::path& dir)> make;
};

class ScoreStoreContract : public ::testing::TestWithParam<StoreBackend> {
 protected:
  void SetUp() override {
    store_ = GetParam().make(dir_.path());
    if (!store_) GTEST_SKIP() << GetParam().name << " is not available here";
  }
  ScoreStore& store() { return *store_; }

  std::int64_t submit(const std::string& board, const std::string& user, std::int64_t score) {
    std::int64_t best = -1;
    EXPECT_EQ(store().submit_score(board, user, score, best), StoreStatus::Ok);
    return best;
  }
  std::vector<RankedScore> top(const std::string& board, std::int32_t n) {
    std::vector<RankedScore> rows;
    EXPECT_EQ(store().top(board, n, rows), StoreStatus::Ok);
    return rows;
  }
  RankedScore entry(const std::string& board, const std::string& user) {
    RankedScore row;
    EXPECT_EQ(store().entry(board, user, row), StoreStatus::Ok) << user;
    return row;
  }

  TempDir dir_;
  std::unique_ptr<ScoreStore> store_;
};

inline UserRecord make_user(const std::string& id, const std::string& name = "Ann", std::int32_t avatar = 2) {
  return UserRecord{id, "salt-" + id, "hash-" + id, name, avatar};
}

}  // namespace qv::server::testing
