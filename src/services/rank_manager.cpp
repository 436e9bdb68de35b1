#include "services/rank_manager.h"

#include <algorithm>
#include <string>

#include "common/context.h"
#include "common/resources.h"
#include "common/text_trim.h"
#include "common/ui_kit.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "record/data_manager.h"
#include "services/generated_rows.h"
#include "services/invented_names.h"
#include "services/services_manager.h"

namespace qv {

namespace {

namespace pal = ui::palette;

// Number of row nodes built. The routine generates one entry per node, so changing this value
// changes both, and the layout below must still have room.
constexpr int kGeneratedRows = 10;

// A rank of 0 or less means the player is not on the board, so a dash is shown.
std::string RankText(std::int32_t rank) { return rank > 0 ? std::to_string(rank) : std::string("-"); }

// Returns a reference, so an empty list needs a string that outlives the call, hence the static
// one. The upper bound given to the draw is the list size, which must itself never be drawn.
const std::string& Pick(Random& random, const std::vector<std::string>& list) {
  static const std::string kNone;
  if (list.empty()) return kNone;
  return list[static_cast<std::size_t>(random.range(0, static_cast<int>(list.size())))];
}

void FillRow(const LeaderboardUIData& row, const LeaderboardData& entry) {
  row.row->set_active(true);
  row.rankText->text()->text = RankText(entry.rank);
  row.avatarImage->image()->path = entry.avatarImage;
  row.playerNameText->text()->text = entry.userName;
  row.score->text()->text = std::to_string(entry.score);
}

bool RowWhole(const LeaderboardUIData& row) {
  return row.row && row.rankText && row.rankText->text() && row.avatarImage && row.avatarImage->image() &&
         row.playerNameText && row.playerNameText->text() && row.score && row.score->text();
}

/// One row: rank, picture, name and score, laid out across `width`. The name
/// is a plain one-line label in a fixed box, so a fitting rule can shrink it.
LeaderboardUIData MakeRow(Node& parent, std::string name, float y, Vec2 size, float font, Color tint) {
  LeaderboardUIData row;
  Node& panel = ui::Panel(parent, std::move(name), {0, y}, size, tint, false);
  row.row = &panel;
  const float left = -size.x * 0.5f;
  const float picture = size.y - 16;
  row.rankText = &ui::Label(panel, {.name = "rankText",
                                    .pos = {left + 60, 0},
                                    .size = font,
                                    .color = pal::kGold,
                                    .bold = true,
                                    .rect = {100, size.y - 10}});
  row.avatarImage =
      &ui::Picture(panel, "avatarImage", res::avatar(0), {left + 120 + picture * 0.5f, 0}, {picture, picture});
  // Right to left: the score (room for the ten digits of the largest balance),
  // the coin, and the name in what is left.
  const float right = size.x * 0.5f;
  constexpr float kScoreWidth = 280;
  const float score_right = right - 24;
  const float coin_side = font * 1.2f;
  const float coin_x = score_right - kScoreWidth - 8 - coin_side * 0.5f;
  const float name_left = left + 140 + picture;
  const float name_width = coin_x - coin_side * 0.5f - 16 - name_left;
  row.playerNameText = &ui::Label(panel, {.name = "playerNameText",
                                          .pos = {name_left + name_width * 0.5f, 0},
                                          .size = font,
                                          .color = pal::kText,
                                          .rect = {name_width, size.y - 10},
                                          .align = TextAlign::Left});
  ui::Picture(panel, "Coin", res::kCoin, {coin_x, 0}, {coin_side, coin_side});
  row.score = &ui::Label(panel, {.name = "score",
                                 .text = "0",
                                 .pos = {score_right - kScoreWidth * 0.5f, 0},
                                 .size = font,
                                 .color = pal::kText,
                                 .bold = true,
                                 .rect = {kScoreWidth, size.y - 10},
                                 .align = TextAlign::Right});
  return row;
}

}  // namespace

RankManager::RankManager(Context& ctx, ServicesManager& services) : ctx_(ctx), services_(services) {
  for (std::string_view n : InventedPlayerNames()) playerNames.emplace_back(n);
  for (int i = 0; i < res::kAvatarCount; ++i) playerAvatars.push_back(res::avatar(i));
}

bool RankManager::references_set() const {
  // The page's builder sets every one; the page then uses them unchecked.
  const auto whole = [](const auto& rows) { return std::all_of(rows.begin(), rows.end(), RowWhole); };
  return all_held({QV_ASSERT(dataPanel), QV_ASSERT(LoadingScreen), QV_ASSERT(LoadingSpinner),
                   QV_ASSERT(otherPlayersList), QV_ASSERT(whole(top3PlayersData), "three whole top rows"),
                   QV_ASSERT(otherPlayersData.size() >= 10 && whole(otherPlayersData), "ten whole generated rows"),
                   QV_ASSERT(RowWhole(ourPlayerData), "the player's whole row")});
}

void RankManager::on_enable() {
  if (!references_checked_) {
    references_checked_ = true;
    references_ok_ = references_set();
  }
  if (!references_ok_) {
    node().set_active(false);  // a page built without its parts: logged at its first opening, the rest goes on
    return;
  }
  spin_ = engine()
              .tweens()
              .to(*LoadingSpinner, TweenProperty::Rotation, -360.0f, 1.0)
              .ease(Ease::Linear)
              .relative()
              .loops(-1, LoopType::Incremental);
  engine().start_routine(node(), ShowRanks());
}

void RankManager::on_disable() { StopSpinner(); }

// Called when the data is ready and again when the page is disabled, so the handle is replaced by
// an empty one after the kill.
void RankManager::StopSpinner() {
  spin_.kill();
  spin_ = {};
}

Routine RankManager::ShowRanks() {
  ServicesManager& sm = services_;
  // Step 1: a fresh load, behind the loading screen. The board hears the
  // wallet and the profile first, so the player's row and rank are of now,
  // not of the last save.
  sm.ResetLeaderboardData();
  LoadingScreen->set_active(true);
  dataPanel->set_active(false);
  if (sm.IsInitialized() && ctx_.online())
    sm.PostScoreOnLeaderboard(ctx_.config.leaderboard_id, ctx_.data_manager().playerData.coins);
  sm.LoadLeaderboardData(ctx_.config.leaderboard_id);

  // Step 2: until every entry the board returned is in (three, or fewer on a
  // young board); a load that never answers keeps the loading screen up.
  co_await until([&sm] { return sm.TopLoaded(); });

  // Step 3.
  std::stable_sort(sm.Top3PlayersData.begin(), sm.Top3PlayersData.end(),
                   [](const LeaderboardData& a, const LeaderboardData& b) { return a.rank < b.rank; });
  if (sm.Top3PlayersData.size() > top3PlayersData.size()) sm.Top3PlayersData.resize(top3PlayersData.size());
  rank = sm.ourPlayerData.rank;
  score = sm.ourPlayerData.score;

  // Step 4: the generated rows, right after the player or the last real entry.
  Random& random = ctx_.engine.random();
  const GeneratedRowsStart start = PlanGeneratedRows(sm.Top3PlayersData, rank, score);
  for (const GeneratedRank& g : GeneratedRanks(start, static_cast<int>(otherPlayersData.size()))) {
    LeaderboardData entry;
    entry.rank = g.rank;
    entry.avatarImage = Pick(random, playerAvatars);
    entry.userName = Pick(random, playerNames);
    entry.score = g.score;
    sm.OtherPlayersData.push_back(std::move(entry));
  }
  // Step 5.
  std::stable_sort(sm.OtherPlayersData.begin(), sm.OtherPlayersData.end(),
                   [](const LeaderboardData& a, const LeaderboardData& b) { return a.rank < b.rank; });

  // Step 6.
  FillDisplay();

  // Step 7.
  co_await wait(TimeKind::Game, 0.5);
  StopSpinner();
  LoadingScreen->set_active(false);
  dataPanel->set_active(true);
}

LeaderboardData RankManager::AsThePlayerIsNow(LeaderboardData entry) const {
  // The board answers with what it last heard; the game knows the player's
  // name and wallet as they are (a rename, coins won since the last report).
  const PlayerData& record = ctx_.data_manager().playerData;
  if (!IsBlank(record.name)) entry.userName = record.name;
  entry.score = std::max<std::int64_t>(entry.score, record.coins);  // the board keeps the best
  return entry;
}

void RankManager::FillDisplay() {
  const ServicesManager& sm = services_;
  const std::size_t real = sm.Top3PlayersData.size();
  const std::string& own_id = sm.ourPlayerData.user_id;
  for (std::size_t i = 0; i < top3PlayersData.size(); ++i) {
    if (i < real) {
      const LeaderboardData& entry = sm.Top3PlayersData[i];
      FillRow(top3PlayersData[i], !own_id.empty() && entry.user_id == own_id ? AsThePlayerIsNow(entry) : entry);
    } else {
      top3PlayersData[i].row->set_active(false);
    }
  }
  // The generated rows close up under a short top list.
  otherPlayersList->set_local_y(otherPlayersList_y + topRowStep * static_cast<float>(top3PlayersData.size() - real));
  for (std::size_t i = 0; i < otherPlayersData.size(); ++i) {
    if (i < sm.OtherPlayersData.size())
      FillRow(otherPlayersData[i], sm.OtherPlayersData[i]);
    else
      otherPlayersData[i].row->set_active(false);
  }
  LeaderboardData own = sm.ourPlayerData;
  own.rank = rank;
  own.score = score;
  FillRow(ourPlayerData, AsThePlayerIsNow(own));
}

void BuildRankPage(Context& ctx, Node& page, ServicesManager& services) {
  RankManager& rm = page.add_component<RankManager>(ctx, services);

  Node& loading = ui::Group(page, "LoadingScreen", {0, 0}, {1080, 1200});
  rm.LoadingSpinner = &ui::Picture(loading, "LoadingSpinner", res::kSpinner, {0, 80}, {200, 200}, pal::kGold);
  ui::Label(loading, {.name = "LoadingText",
                      .text = "Loading...",
                      .pos = {0, -110},
                      .size = 48,
                      .color = pal::kTextSoft,
                      .bold = true,
                      .rect = {600, 80}});
  rm.LoadingScreen = &loading;

  Node& data = ui::Group(page, "dataPanel", {0, 0}, {1080, 1480});
  data.set_active(false);
  rm.dataPanel = &data;

  constexpr float kTopHeight = 100;
  constexpr float kTopStep = 110;
  const Color top_tints[3] = {Color::hex(0x8a6a1c, 0.95f), Color::hex(0x5e6079, 0.95f), Color::hex(0x7a4a2a, 0.95f)};
  for (int i = 0; i < 3; ++i)
    rm.top3PlayersData[static_cast<std::size_t>(i)] =
        MakeRow(data, "Top" + std::to_string(i + 1), 520 - kTopStep * static_cast<float>(i), {980, kTopHeight}, 40,
                top_tints[i]);
  rm.topRowStep = kTopStep;

  constexpr float kOtherStep = 80;
  rm.otherPlayersList_y = 200;
  Node& list = ui::Group(data, "otherPlayersData", {0, rm.otherPlayersList_y}, {1080, 0});
  rm.otherPlayersList = &list;
  for (int i = 0; i < kGeneratedRows; ++i)
    rm.otherPlayersData.push_back(MakeRow(list, "Other" + std::to_string(i + 1), -kOtherStep * static_cast<float>(i),
                                          {940, 72}, 34, pal::kPanel));

  rm.ourPlayerData = MakeRow(data, "ourPlayerData", -640, {1000, kTopHeight}, 40, pal::kCardLight);
}

// Only stores the builder; the page is made when the menu calls it. The services manager is
// captured by reference, so it must outlive both the stored function and the pages built with it.
void InstallRankPage(Context& ctx, ServicesManager& services) {
  ctx.menu.build_rank_page = [&services](Context& c, Node& page) { BuildRankPage(c, page, services); };
}

}  // namespace qv
