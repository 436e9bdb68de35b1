/*
 * Connects the player record to the game services: sign-in, score reports and the load of the top
 * entries all pass through here. A load takes two answers in turn, first the scores and then the
 * profiles of their users, and only then are the rows built. Callers see the result by polling
 * TopLoaded(), and a reset should come before each load. The platform's answers may arrive late,
 * so each callback checks that the manager still exists, and the load's callbacks also check that
 * no reset has happened since.
 */
#include "services/services_manager.h"

#include <algorithm>
#include <utility>

#include "common/context.h"
#include "common/resources.h"
#include "engine/engine.h"
#include "record/data_manager.h"

namespace qv {

ServicesManager::ServicesManager(Context& ctx) : ctx_(ctx) {
  for (int i = 0; i < res::kAvatarCount; ++i) playerAvatars.push_back(res::avatar(i));
}

ServicesManager::~ServicesManager() {
  *alive_ = false;
  // The save handler captures this, so it must be removed before the manager goes. Token 0 means
  // that nothing was subscribed.
  if (saved_token_) ctx_.data_manager().OnSaved.unsubscribe(saved_token_);
}

void ServicesManager::Start() {
  if (started_) return;
  started_ = true;
  // The record's save reports the coin balance: the record knows nothing of the services.
  saved_token_ = ctx_.data_manager().OnSaved.subscribe(
      [this] { PostScoreOnLeaderboard(ctx_.config.leaderboard_id, ctx_.data_manager().playerData.coins); });
  Authenticate();
}

void ServicesManager::debug_log(std::string_view line) {
  if (showLogs) ctx_.log().info(line);
}

// own tells the caller whether the index named a real picture. Otherwise a placeholder is drawn at
// random on each call, so the same player can look different after the next load. With no
// placeholders the result is empty.
std::string ServicesManager::PictureOf(std::int32_t avatar_index, bool& own) {
  own = avatar_index >= 0 && avatar_index < res::kAvatarCount;
  if (own) return res::avatar(avatar_index);
  if (playerAvatars.empty()) return {};
  return playerAvatars[static_cast<std::size_t>(ctx_.engine.random().range(0, static_cast<int>(playerAvatars.size())))];
}

void ServicesManager::SyncLocalProfile() {
  const PlayerData& record = ctx_.data_manager().playerData;
  if (GameServices* gs = ctx_.services.game_services) gs->set_local_profile(record.name, record.avatar);
  // The service gets the profile even before sign-in, because Authenticate calls this first. The
  // shown player data waits until sign-in has succeeded.
  if (!mInitialized) return;
  ourPlayerData.userName = record.name;
  bool own = false;
  const std::string picture = PictureOf(record.avatar, own);
  // A record whose avatar names no picture keeps the placeholder it was given.
  if (own || ourPlayerData.avatarImage.empty()) ourPlayerData.avatarImage = picture;
}

void ServicesManager::Authenticate() {
  GameServices* gs = ctx_.services.game_services;
  if (!gs) {
    ProcessAuthentication(SignInStatus::NotAvailable);
    return;
  }
  SyncLocalProfile();
  // The callback holds only a weak reference. Once the manager is destroyed the lock fails or the
  // flag reads false, and this is not touched.
  std::weak_ptr<bool> alive = alive_;
  gs->sign_in([this, alive](SignInStatus status) {
    if (auto a = alive.lock(); a && *a) ProcessAuthentication(status);
  });
}

void ServicesManager::ProcessAuthentication(SignInStatus status) {
  if (status != SignInStatus::Success) {
    mInitialized = false;
    debug_log("Failed Login");
    return;
  }
  // Set before the report at the end of this method, whose SyncLocalProfile call updates
  // ourPlayerData only when signed in. That call also puts the record's name in place of the
  // service's name taken below.
  mInitialized = true;
  GameServices& gs = *ctx_.services.game_services;
  ourPlayerData.userName = gs.user_name();
  if (ourPlayerData.userName.empty()) ourPlayerData.userName = ctx_.data_manager().playerData.name;
  ourPlayerData.user_id = gs.user_id();
  bool own = false;
  ourPlayerData.avatarImage = PictureOf(ctx_.data_manager().playerData.avatar, own);
  debug_log(own ? "Our Player Avatar Created" : " Our Player Avatar Not Created");
  PostScoreOnLeaderboard(ctx_.config.leaderboard_id, 0);
  debug_log("Leaderboard Successfully Login");
}

void ServicesManager::PostScoreOnLeaderboard(std::string_view leaderboardID, std::int64_t score) {
  GameServices* gs = ctx_.services.game_services;
  if (!gs) {
    debug_log("*** Failed to report score " + std::to_string(score));
    return;
  }
  // The profile rides with the report, so a rename or a new avatar reaches the board.
  SyncLocalProfile();
  std::weak_ptr<bool> alive = alive_;
  gs->report_score(leaderboardID, score, [this, alive, score](bool ok) {
    if (auto a = alive.lock(); !a || !*a) return;
    debug_log((ok ? "Successfully reported score " : "*** Failed to report score ") + std::to_string(score));
  });
}

// TopProfilesArrived appends, so loading again without this reset would put the new rows after the
// old ones. The counter marks loads under way as stale: one begun at generation 4 finds 5 when its
// answer comes and is dropped.
void ServicesManager::ResetLeaderboardData() {
  Top3PlayersData.clear();
  OtherPlayersData.clear();
  top_loaded_ = false;
  ++load_generation_;
}

void ServicesManager::LoadLeaderboardData(std::string_view leaderboardId) {
  if (!ctx_.online()) return;
  DoTop3PlayersLoadScores(std::string(leaderboardId));
}

void ServicesManager::DoTop3PlayersLoadScores(std::string leaderboard_id) {
  GameServices* gs = ctx_.services.game_services;
  if (!gs) {
    debug_log("Leaderboard Top 3 Data Is Not Valid");
    return;
  }
  LeaderboardQuery query;
  query.leaderboard_id = std::move(leaderboard_id);
  query.start = LeaderboardStart::Top;
  query.row_count = 3;
  query.collection = LeaderboardCollection::Public;
  query.time_span = LeaderboardTimeSpan::AllTime;
  // Copied now and captured by value, so both callbacks compare the generation of this load with
  // the current one.
  const std::uint64_t generation = load_generation_;
  std::weak_ptr<bool> alive = alive_;
  gs->load_scores(query, [this, alive, generation](LeaderboardPage page) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (generation != load_generation_) return;  // the page was reset since: a newer load is on its way
    // An invalid page leaves top_loaded_ false, so a caller polling TopLoaded() goes on waiting.
    if (!page.valid) {
      debug_log("Leaderboard Top 3 Data Is Not Valid");
      return;
    }
    // The player's entry is replaced before the profiles are requested, because TopProfilesArrived
    // reads its rank, name and picture. The identity is carried over, while rank and score come
    // from this page.
    LeaderboardData fresh;
    fresh.userName = ourPlayerData.userName;
    fresh.avatarImage = ourPlayerData.avatarImage;
    fresh.user_id = ourPlayerData.user_id;
    fresh.rank = page.player.rank;
    fresh.score = page.player.value;
    ourPlayerData = std::move(fresh);
    if (page.scores.empty()) {
      top_loaded_ = true;  // nobody on the board yet: the page shows the player and generated rows
      return;
    }
    // Each user is asked for once: scores by users a, b and a give the ids a and b.
    std::vector<std::string> ids;
    for (const LeaderboardScore& s : page.scores)
      if (std::find(ids.begin(), ids.end(), s.user_id) == ids.end()) ids.push_back(s.user_id);
    // One profile load serves every returned score.
    ctx_.services.game_services->load_users(
        ids, [this, alive, generation, scores = std::move(page.scores)](std::vector<UserProfile> profiles) {
          if (auto a = alive.lock(); !a || !*a) return;
          // Checked a second time because a reset can fall between the scores' answer and the
          // profiles' answer.
          if (generation != load_generation_) return;
          TopProfilesArrived(scores, profiles);
        });
  });
}

// Makes one row per score in the order received, matching profiles by user id, so profiles may
// come in any order or be missing without losing a row.
void ServicesManager::TopProfilesArrived(const std::vector<LeaderboardScore>& scores,
                                         const std::vector<UserProfile>& profiles) {
  for (const LeaderboardScore& s : scores) {
    LeaderboardData entry;
    entry.rank = s.rank;
    entry.score = s.value;
    entry.user_id = s.user_id;
    entry.isOurPlayer = s.rank == ourPlayerData.rank;
    auto p = std::find_if(profiles.begin(), profiles.end(), [&](const UserProfile& u) { return u.id == s.user_id; });
    bool own = false;
    if (p != profiles.end()) {
      entry.userName = p->name;
      entry.avatarImage = PictureOf(p->avatar_index, own);
    } else if (!s.user_id.empty() && s.user_id == ourPlayerData.user_id) {
      // The player's own profile may be missing from the answer; the game knows it anyway.
      entry.userName = ourPlayerData.userName;
      entry.avatarImage = ourPlayerData.avatarImage;
      own = true;
    } else {
      // A score without a profile still holds its rank; it is shown as an unnamed player.
      entry.avatarImage = PictureOf(-1, own);
    }
    // Covers a score without a profile as well as a profile or player with an empty name.
    if (entry.userName.empty()) entry.userName = "Player";
    debug_log(own ? "Avatar Created" : "Avatar Not Created");
    debug_log("Rank: " + std::to_string(entry.rank) + "_UserName: " + entry.userName +
              "_Score: " + std::to_string(entry.score));
    Top3PlayersData.push_back(std::move(entry));
  }
  // Set after the last row is in, so a reader that waits for TopLoaded() does not find a
  // half-filled list.
  top_loaded_ = true;
}

void ServicesManager::ShowLeaderboardUI() {
  if (GameServices* gs = ctx_.services.game_services) gs->show_leaderboard_ui(ctx_.config.leaderboard_id);
}

}  // namespace qv
