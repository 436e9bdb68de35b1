// RankManager: the rank page of the menu. Each time the page is shown it asks
// the ServicesManager for the three best entries afresh, keeps its loading
// screen up until they are in, adds generated rows below them (invented
// players whose scores fall by 5 % a row) and then shows the rows: the real
// top entries, the generated ones, and the player's own row.
//
// A board with fewer than three players (every fresh server) shows the ones it
// has; the generated rows follow them (see generated_rows.h). No connection, a
// failed sign-in or a refused load keep the loading screen up until the page is
// closed; hiding the page stops its steps, and the next opening starts over.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/tween_handle.h"
#include "services/leaderboard_data.h"

namespace qv {

class Context;
class Node;
class ServicesManager;

class RankManager : public Component {
 public:
  RankManager(Context& ctx, ServicesManager& services);

  void on_enable() override;
  void on_disable() override;
  /// Checks every scene reference once, at the first opening (a missing one is a builder's error).
  bool references_set() const;

  std::array<LeaderboardUIData, 3> top3PlayersData;
  std::vector<LeaderboardUIData> otherPlayersData;  ///< one per generated row, at least 10
  LeaderboardUIData ourPlayerData;
  std::vector<std::string> playerNames;    ///< the invented names
  std::vector<std::string> playerAvatars;  ///< the invented players' pictures
  Node* dataPanel = nullptr;
  Node* LoadingScreen = nullptr;
  Node* LoadingSpinner = nullptr;    ///< turns while the loading screen is up
  Node* otherPlayersList = nullptr;  ///< holder of the generated rows, moved up under a short top list
  float otherPlayersList_y = 0;      ///< its place under three top rows
  float topRowStep = 0;              ///< height of one top row with its gap
  std::int32_t rank = 0;             ///< the player's rank as last shown (0: not on the board)
  std::int64_t score = 0;            ///< the player's score as last shown

 private:
  Routine ShowRanks();
  void FillDisplay();
  /// The player's entry with the record's name and at least the wallet's coins.
  LeaderboardData AsThePlayerIsNow(LeaderboardData entry) const;
  void StopSpinner();

  Context& ctx_;
  ServicesManager& services_;
  TweenHandle spin_;
  bool references_checked_ = false;
  bool references_ok_ = false;
};

/// Builds the rank page's rows, loading screen and RankManager into `page` (the menu's "RankPanel").
void BuildRankPage(Context& ctx, Node& page, ServicesManager& services);
/// Sets the menu's rank-page hook to BuildRankPage with `services` (owned by the App, outlives the menu).
void InstallRankPage(Context& ctx, ServicesManager& services);

}  // namespace qv
