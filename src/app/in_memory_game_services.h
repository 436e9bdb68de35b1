// Game services kept in this process: a leaderboard world (`InMemoryLeaderboard`)
// that several games share, and the per-game client (`InMemoryGameServices`)
// that signs one user in to it.
//
// A game with no leaderboard server uses one of its own (holding only its
// player), and tests put two or more games on one world to see each other's
// scores, names and avatars. The world keeps each user's best score, ranks ties
// alike (1, 2, 2, 4), and can be told to fail each kind of request, so the game's
// handling of a platform that refuses can be exercised. Every answer goes through
// the client's MainThreadQueue, never inside the call that asked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/game_services.h"
#include "platform/main_thread_queue.h"

namespace qv {

/// The shared leaderboard world: users with their profile and best score per board.
class InMemoryLeaderboard {
 public:
  /// Which requests fail (answered as the platform answers an error).
  struct Failures {
    bool sign_in = false;   ///< sign-in answers Failed
    bool report = false;    ///< reports answer false and store nothing
    bool load = false;      ///< score loads answer an invalid page
    bool profiles = false;  ///< profile loads answer no profiles
  };
  Failures fail;

  /// The highest score a report may carry (the coin range); above it, or below 0, is refused.
  static constexpr std::int64_t kMaxScore = 2147483647;

  /// Puts a user on the world (a player of another device), with a score on `board`.
  void add_user(const std::string& id, std::string name, std::int32_t avatar_index);
  /// Records `score` for `id` on `board`, keeping the best; false when refused.
  bool report(const std::string& board, const std::string& id, std::int64_t score);
  /// The profile of `id`, if known.
  std::optional<UserProfile> profile(const std::string& id) const;
  void set_profile(const std::string& id, std::string name, std::int32_t avatar_index);
  /// Up to `rows` scores of `board` from the top, ties sharing the better rank.
  std::vector<LeaderboardScore> top(const std::string& board, std::int32_t rows) const;
  /// The entry of `id` on `board` (rank 0 and score 0 when it has none).
  LeaderboardScore entry(const std::string& board, const std::string& id) const;
  /// The best score of `id` on `board`, if any.
  std::optional<std::int64_t> best(const std::string& board, const std::string& id) const;

 private:
  std::int32_t rank_of(const std::string& board, std::int64_t score) const;
  std::map<std::string, UserProfile> users_;
  std::map<std::string, std::map<std::string, std::int64_t>> boards_;  ///< board -> user -> best
};

/// One game's client of a shared world, signed in as `user_id`.
class InMemoryGameServices final : public GameServices {
 public:
  InMemoryGameServices(std::shared_ptr<InMemoryLeaderboard> world, std::string user_id, MainThreadQueue& queue);

  void sign_in(std::function<void(SignInStatus)> on_done) override;
  bool is_signed_in() const override { return signed_in_; }
  void set_local_profile(std::string_view name, std::int32_t avatar_index) override;
  std::string user_id() const override { return signed_in_ ? user_id_ : std::string(); }
  std::string user_name() const override;
  std::shared_ptr<const ProfileImage> profile_image(std::string_view user_id) override;
  void report_score(std::string_view leaderboard_id, std::int64_t score, std::function<void(bool ok)> on_done) override;
  void load_scores(const LeaderboardQuery& query, std::function<void(LeaderboardPage)> on_done) override;
  void load_users(const std::vector<std::string>& user_ids,
                  std::function<void(std::vector<UserProfile>)> on_done) override;
  void show_leaderboard_ui(std::string_view leaderboard_id) override;

  /// Requests made so far, for tests that check what the game asked.
  struct Counts {
    int sign_ins = 0;
    int reports = 0;
    int loads = 0;
    int profile_loads = 0;
  };
  const Counts& counts() const { return counts_; }
  /// Every score this client reported, in order (refused ones included).
  const std::vector<std::int64_t>& reported() const { return reported_; }
  /// Every score load this client was asked for, in order.
  const std::vector<LeaderboardQuery>& queries() const { return queries_; }

 private:
  /// The local profile reaches the world with a sign-in or a report, as a server's would.
  void push_profile();

  std::shared_ptr<InMemoryLeaderboard> world_;
  std::string user_id_;
  MainThreadQueue& queue_;
  bool signed_in_ = false;
  std::string local_name_;
  std::int32_t local_avatar_ = -1;
  bool has_local_profile_ = false;
  Counts counts_;
  std::vector<std::int64_t> reported_;
  std::vector<LeaderboardQuery> queries_;
};

}  // namespace qv
