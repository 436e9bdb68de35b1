// ServicesManager: the game's one link to the leaderboard of the game services.
//
// Made once per run, at start-up: it signs the player in, reports 0 at sign-in
// and the coin balance at each save of the player record, and loads the three
// best entries with their profiles for the rank page. The player's profile
// (name and avatar index from the record) goes with the sign-in and each report,
// so a rename or a new avatar reaches the others' rank pages. A profile's
// picture is the avatar picture of its avatar index; entries without one keep a
// placeholder. Every answer of the platform is logged and the game goes on.
//
// One per running game, owned by the App (the design's `ServicesManager.Instance`).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "platform/game_services.h"
#include "services/leaderboard_data.h"

namespace qv {

class Context;

class ServicesManager {
 public:
  explicit ServicesManager(Context& ctx);
  ~ServicesManager();
  ServicesManager(const ServicesManager&) = delete;
  ServicesManager& operator=(const ServicesManager&) = delete;

  /// Start-up, once per run (a second call does nothing): hooks the record's
  /// saves and signs in.
  void Start();
  bool started() const { return started_; }

  /// Signs in; the answer goes to ProcessAuthentication.
  void Authenticate();
  /// Reports `score`; the answer is only logged.
  void PostScoreOnLeaderboard(std::string_view leaderboardID, std::int64_t score);
  /// With a connection, loads the top entries of `leaderboardId`; without one, nothing.
  void LoadLeaderboardData(std::string_view leaderboardId);
  /// Empties both lists; answers of a load made before are dropped when they come.
  void ResetLeaderboardData();
  /// Opens the platform's own leaderboard screen. No caller: it is there for a layout control.
  void ShowLeaderboardUI();

  bool IsInitialized() const { return mInitialized; }
  /// True when the load since the last reset has put every returned entry into
  /// Top3PlayersData (three, or fewer on a board with fewer players).
  bool TopLoaded() const { return top_loaded_; }

  std::vector<LeaderboardData> Top3PlayersData;
  std::vector<LeaderboardData> OtherPlayersData;
  /// The player: name and picture from the record at sign-in and each report,
  /// rank and score from the last load (rank 0: not known yet).
  LeaderboardData ourPlayerData;
  /// Placeholder pictures for entries without an avatar of their own.
  std::vector<std::string> playerAvatars;
  bool mInitialized = false;
  bool showLogs = true;

 private:
  void ProcessAuthentication(SignInStatus status);
  void DoTop3PlayersLoadScores(std::string leaderboard_id);
  /// Builds the top entries from the loaded scores and profiles.
  void TopProfilesArrived(const std::vector<LeaderboardScore>& scores, const std::vector<UserProfile>& profiles);
  /// Hands the record's name and avatar to the service and to ourPlayerData.
  void SyncLocalProfile();
  /// The picture of `avatar_index`, or a random placeholder when it names none.
  std::string PictureOf(std::int32_t avatar_index, bool& own);
  void debug_log(std::string_view line);

  Context& ctx_;
  bool started_ = false;
  bool top_loaded_ = false;
  std::uint64_t load_generation_ = 0;  ///< bumped by each reset; older answers are stale
  std::uint64_t saved_token_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv
