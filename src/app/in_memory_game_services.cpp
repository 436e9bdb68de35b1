/*
 * Answers a game's sign-in, score and profile requests from maps in memory. The client works out
 * each result inside the call and posts only the callback to its queue, so an answer shows the
 * world as it stood when asked, even if another client reports before the queue runs. Clients
 * given the same world see each other's changes through it. Score and profile loads need an
 * earlier successful sign-in; without one they still answer, but with nothing from the world.
 */
#include "app/in_memory_game_services.h"

#include <algorithm>
#include <utility>

namespace qv {

void InMemoryLeaderboard::add_user(const std::string& id, std::string name, std::int32_t avatar_index) {
  set_profile(id, std::move(name), avatar_index);
}

void InMemoryLeaderboard::set_profile(const std::string& id, std::string name, std::int32_t avatar_index) {
  // Replaces the whole profile. Scores live in `boards_` under the same id and are untouched.
  users_[id] = UserProfile{id, std::move(name), avatar_index};
}

bool InMemoryLeaderboard::report(const std::string& board, const std::string& id, std::int64_t score) {
  // Checked before `boards_[board]`, which would otherwise create an empty board for a refused
  // report.
  if (fail.report || score < 0 || score > kMaxScore || board.empty()) return false;
  auto& scores = boards_[board];
  auto it = scores.find(id);
  if (it == scores.end())
    scores.emplace(id, score);
  else
    it->second = std::max(it->second, score);
  return true;
}

std::optional<UserProfile> InMemoryLeaderboard::profile(const std::string& id) const {
  auto it = users_.find(id);
  if (it == users_.end()) return std::nullopt;
  return it->second;
}

// One more than the number of strictly better scores: with 90, 70, 70, 50, both 70s get 2 and 50
// gets 4. An unknown board gives 0.
std::int32_t InMemoryLeaderboard::rank_of(const std::string& board, std::int64_t score) const {
  auto it = boards_.find(board);
  if (it == boards_.end()) return 0;
  std::int32_t better = 0;
  for (const auto& [id, s] : it->second) better += s > score;
  return better + 1;
}

std::vector<LeaderboardScore> InMemoryLeaderboard::top(const std::string& board, std::int32_t rows) const {
  std::vector<LeaderboardScore> out;
  auto it = boards_.find(board);
  if (it == boards_.end() || rows <= 0) return out;
  // The map yields ids in ascending order, which the stable sort relies on for ties. The rank 0 is
  // a placeholder until the last loop.
  for (const auto& [id, s] : it->second) out.push_back({id, 0, s});
  // Best first; equal scores in id order, so a page reads the same each time.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.value > b.value; });
  if (out.size() > static_cast<std::size_t>(rows)) out.resize(static_cast<std::size_t>(rows));
  // `rank_of` scans the whole board, so cutting the list does not change the ranks.
  for (auto& row : out) row.rank = rank_of(board, row.value);
  return out;
}

LeaderboardScore InMemoryLeaderboard::entry(const std::string& board, const std::string& id) const {
  const auto score = best(board, id);
  // Tests for a missing score, not for zero: a reported 0 still gets a real rank.
  if (!score) return {id, 0, 0};
  return {id, rank_of(board, *score), *score};
}

std::optional<std::int64_t> InMemoryLeaderboard::best(const std::string& board, const std::string& id) const {
  auto it = boards_.find(board);
  if (it == boards_.end()) return std::nullopt;
  auto s = it->second.find(id);
  if (s == it->second.end()) return std::nullopt;
  return s->second;
}

InMemoryGameServices::InMemoryGameServices(std::shared_ptr<InMemoryLeaderboard> world, std::string user_id,
                                           MainThreadQueue& queue)
    : world_(std::move(world)), user_id_(std::move(user_id)), queue_(queue) {}

void InMemoryGameServices::push_profile() {
  // Without a local profile, pushing would overwrite the world's entry with the empty name and -1.
  if (signed_in_ && has_local_profile_) world_->set_profile(user_id_, local_name_, local_avatar_);
}

void InMemoryGameServices::sign_in(std::function<void(SignInStatus)> on_done) {
  ++counts_.sign_ins;
  const bool ok = !world_->fail.sign_in;
  if (ok) {
    // Must precede `push_profile`, which does nothing while signed out. A later failed sign-in
    // leaves this flag set.
    signed_in_ = true;
    // A new user gets a blank profile so that lookups find it; a known one is kept.
    if (!world_->profile(user_id_)) world_->set_profile(user_id_, "", -1);
    push_profile();
  }
  // Captures no `this`, so the queued answer does not depend on the client still existing.
  if (on_done) queue_.post([cb = std::move(on_done), ok] { cb(ok ? SignInStatus::Success : SignInStatus::Failed); });
}

void InMemoryGameServices::set_local_profile(std::string_view name, std::int32_t avatar_index) {
  local_name_ = std::string(name);
  local_avatar_ = avatar_index;
  has_local_profile_ = true;
}

std::string InMemoryGameServices::user_name() const {
  if (!signed_in_) return {};
  // Reads the world's copy, so a name set locally after sign-in shows only after the next push.
  const auto p = world_->profile(user_id_);
  return p ? p->name : std::string();
}

std::shared_ptr<const ProfileImage> InMemoryGameServices::profile_image(std::string_view) {
  // Profiles here carry an avatar index, never a photo of their own.
  return nullptr;
}

void InMemoryGameServices::report_score(std::string_view leaderboard_id, std::int64_t score,
                                        std::function<void(bool ok)> on_done) {
  ++counts_.reports;
  reported_.push_back(score);
  bool ok = false;
  if (signed_in_) {
    // Pushed before the score, so the profile is updated even if the report is refused.
    push_profile();
    ok = world_->report(std::string(leaderboard_id), user_id_, score);
  }
  if (on_done) queue_.post([cb = std::move(on_done), ok] { cb(ok); });
}

void InMemoryGameServices::load_scores(const LeaderboardQuery& query, std::function<void(LeaderboardPage)> on_done) {
  ++counts_.loads;
  queries_.push_back(query);
  LeaderboardPage page;
  if (signed_in_ && !world_->fail.load && !query.leaderboard_id.empty()) {
    page.valid = true;
    // Filled separately from the rows, so the player's entry is present even when ranked below the
    // last row.
    page.player = world_->entry(query.leaderboard_id, user_id_);
    page.scores = world_->top(query.leaderboard_id, query.row_count);
  }
  if (on_done) queue_.post([cb = std::move(on_done), page = std::move(page)] { cb(page); });
}

void InMemoryGameServices::load_users(const std::vector<std::string>& user_ids,
                                      std::function<void(std::vector<UserProfile>)> on_done) {
  ++counts_.profile_loads;
  std::vector<UserProfile> profiles;
  if (signed_in_ && !world_->fail.profiles)
    for (const std::string& id : user_ids)
      if (auto p = world_->profile(id)) profiles.push_back(*p);
  if (on_done) queue_.post([cb = std::move(on_done), profiles = std::move(profiles)] { cb(profiles); });
}

void InMemoryGameServices::show_leaderboard_ui(std::string_view) {
  // There is no screen of the platform's own here; the game's rank page is the view.
}

}  // namespace qv
