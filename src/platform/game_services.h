// The game-services platform: sign-in, the signed-in user, and leaderboards.
//
// The game signs in once per run, reports its coin balance as a score, loads the
// three best entries with the player's own rank, then loads the profiles of those
// users (names, and pictures that may arrive later) to fill the rank page. Every
// answer is posted to the MainThreadQueue the implementation was given; none runs
// inside the call that asked. A service that cannot sign in answers every request
// as "not signed in": invalid pages, failed reports, no profiles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class SignInStatus {
  Success,
  Canceled,      ///< the player declined
  Failed,        ///< the platform answered with an error
  NotAvailable,  ///< no game services on this device / build
};

/// A decoded picture (a profile photo), 8-bit RGBA rows top to bottom.
struct ProfileImage {
  int width_px = 0;
  int height_px = 0;
  std::vector<std::uint8_t> rgba;  ///< width_px * height_px * 4 bytes
};

/// One score row of a leaderboard.
struct LeaderboardScore {
  std::string user_id;
  std::int32_t rank = 0;   ///< 1 = best
  std::int64_t value = 0;  ///< the score (a coin balance)
};

enum class LeaderboardStart { Top, PlayerCentered };
enum class LeaderboardCollection { Public, Social };
enum class LeaderboardTimeSpan { AllTime, Weekly, Daily };

/// Which part of a leaderboard to load.
struct LeaderboardQuery {
  std::string leaderboard_id;
  LeaderboardStart start = LeaderboardStart::Top;
  std::int32_t row_count = 3;
  LeaderboardCollection collection = LeaderboardCollection::Public;
  LeaderboardTimeSpan time_span = LeaderboardTimeSpan::AllTime;
};

/// The answer to a score load.
struct LeaderboardPage {
  bool valid = false;                    ///< false: not signed in, no connection, unknown board
  LeaderboardScore player;               ///< the signed-in player's own rank and score
  std::vector<LeaderboardScore> scores;  ///< ordered by rank, at most row_count
};

/// A user of the platform as a profile load returns it.
struct UserProfile {
  std::string id;
  std::string name;
  std::int32_t avatar_index = -1;  ///< the game's avatar picture of the user; -1: unknown (a placeholder)
};

class GameServices {
 public:
  virtual ~GameServices() = default;

  /// Activates the platform and signs the player in; `on_done` gets the outcome.
  virtual void sign_in(std::function<void(SignInStatus)> on_done) = 0;
  virtual bool is_signed_in() const = 0;
  /// The local player's display name and avatar index, sent with the next
  /// sign-in or score report (a rename reaches the others' rank pages then).
  /// Services without profiles of their own ignore it.
  virtual void set_local_profile(std::string_view /*name*/, std::int32_t /*avatar_index*/) {}
  /// The signed-in user's id and display name ("" when signed out).
  virtual std::string user_id() const = 0;
  virtual std::string user_name() const = 0;

  /// The picture of `user_id` if it has arrived, else null: the game asks once per
  /// frame until it is there. Shared so the caller may keep it after the service moves on.
  virtual std::shared_ptr<const ProfileImage> profile_image(std::string_view user_id) = 0;

  /// Reports `score` to `leaderboard_id`; `on_done(ok)` runs when the platform answered.
  virtual void report_score(std::string_view leaderboard_id, std::int64_t score,
                            std::function<void(bool ok)> on_done) = 0;
  /// Loads rows of a leaderboard with the player's own entry.
  virtual void load_scores(const LeaderboardQuery& query, std::function<void(LeaderboardPage)> on_done) = 0;
  /// Loads the profiles of `user_ids`; unknown ids are left out of the answer.
  virtual void load_users(const std::vector<std::string>& user_ids,
                          std::function<void(std::vector<UserProfile>)> on_done) = 0;
  /// Opens the platform's own leaderboard screen (does nothing where there is none).
  virtual void show_leaderboard_ui(std::string_view leaderboard_id) = 0;
};

}  // namespace qv
