// Where the game services keep their users and scores: the interface every
// backend implements (SQLite on one machine; a shared store for several).
//
// Rules every store keeps (tests/server/score_store_contract.h checks them):
// - A user id is registered once: `add_user` of a known id answers Exists and
//   changes nothing.
// - `submit_score` keeps the player's best: a lower score changes nothing.
// - Ranks are competition ranks: 1 + the number of players on the board with a
//   strictly higher score, so ties share the better rank (1, 2, 2, 4). No rank
//   query may count rows: at a million players that costs tens of ms; keep an
//   aggregate.
// - `top` orders by score, higher first, and by user id among equal scores.
// - Failed means the backend failed (I/O, a lost connection); the store has
//   logged why. Nothing half-done is left behind.
// - Every operation answers through its callback, exactly once. A store may
//   answer at once (SQLite) or later (a store across the network); it then
//   answers on the thread that drives the room core, never blocking it.
// - Called from one thread (the room core's).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::server {

enum class StoreStatus { Ok, NotFound, Exists, Failed };

/// A registered user: the proof of its device secret and its profile.
struct UserRecord {
  std::string user_id;
  std::string salt;         ///< hex, made at registration
  std::string secret_hash;  ///< hex SHA-256 of salt + secret
  std::string name;
  std::int32_t avatar = -1;
};

/// What others see of a user.
struct Profile {
  std::string user_id;
  std::string name;
  std::int32_t avatar = -1;
};

/// One row of a board.
struct RankedScore {
  std::string user_id;
  std::int64_t rank = 0;   ///< 1 = best
  std::int64_t score = 0;  ///< 0..2^31-1
};

class ScoreStore {
 public:
  using StatusDone = std::function<void(StoreStatus)>;
  using UserDone = std::function<void(StoreStatus, UserRecord)>;
  using ProfilesDone = std::function<void(StoreStatus, std::vector<Profile>)>;
  using BestDone = std::function<void(StoreStatus, std::int64_t best)>;
  using RowDone = std::function<void(StoreStatus, RankedScore)>;
  using RowsDone = std::function<void(StoreStatus, std::vector<RankedScore>)>;

  virtual ~ScoreStore() = default;

  /// The record of `user_id`; NotFound when unknown.
  virtual void find_user(std::string_view user_id, UserDone done) = 0;
  /// Registers a user; Exists (nothing changed) when the id is taken.
  virtual void add_user(const UserRecord& user, StatusDone done) = 0;
  /// Sets the profile of a registered user; NotFound when unknown.
  virtual void set_profile(std::string_view user_id, std::string_view name, std::int32_t avatar, StatusDone done) = 0;
  /// The profiles of the known ids among `user_ids` (unknown ones are left out), in the order asked.
  virtual void profiles(const std::vector<std::string>& user_ids, ProfilesDone done) = 0;

  /// Records `score` on `board` for `user_id`, keeping the better of it and the
  /// stored best; answers the best after.
  virtual void submit_score(std::string_view board, std::string_view user_id, std::int64_t score, BestDone done) = 0;
  /// The player's own row; NotFound when the player has no score on the board.
  virtual void entry(std::string_view board, std::string_view user_id, RowDone done) = 0;
  /// The best `count` rows of `board` (fewer when the board is short).
  virtual void top(std::string_view board, std::int32_t count, RowsDone done) = 0;
};

}  // namespace qv::server
