// How the subsystems plug into the start-up and the menu without the shell's
// menu controller reaching down into them, or them reaching up into it.
//
// The App asks each subsystem to fill its entries once, before the first
// scene; the menu scene's builder and its controller `GameController` call
// them at the design's moments. An empty entry does nothing. Entries that
// more than one subsystem extends are lists, called in registration order.
//
// The other direction: while the menu is loaded, its controller offers
// `controls` (refreshing the wallet labels, switching the store section), so
// that the economy's pages can ask for them without knowing the controller.
#pragma once

#include <functional>
#include <vector>

namespace qv {

class Context;
class Node;

struct MenuExtensions {
  /// Builds a page or pop-up's contents under `parent` (the design's node, e.g. "StorePanel").
  using PageBuilder = std::function<void(Context&, Node& parent)>;
  /// Acts on the loaded menu scene, whose root is `menu_root`.
  using MenuStep = std::function<void(Context&, Node& menu_root)>;

  PageBuilder build_store_page;
  PageBuilder build_reward_page;
  PageBuilder build_season_page;
  PageBuilder build_rank_page;
  PageBuilder build_daily_reward_panel;
  PageBuilder build_spin_wheel_panel;

  /// Panels built under the menu's root after the shell's own nodes (so drawn
  /// above them): the bet panel, the connecting panel, the room panels.
  std::vector<MenuStep> build_menu_panels;
  /// First when the menu controller starts, before "Bet" or any label is
  /// written: connecting to the rooms.
  std::vector<MenuStep> connect_rooms;
  /// When the menu controller starts, after the wallet, name, country and
  /// level labels and before the sliders: the bet labels.
  std::vector<MenuStep> on_menu_start;
  /// `OnClickOnlineBtntoBet`: opens the bet panel (it plays its own click).
  MenuStep open_bet_panel;
  /// `OnClickPlaywithFriends`: opens the create-or-join panel of the rooms.
  MenuStep open_rooms;
  /// The online branch of `OnClickTicTacBtn`, after BetBase and HomePanel are
  /// hidden: the computer-opponent presentation with target scene 7.
  MenuStep start_tictac_presentation;
  /// Whether a panel above the home page takes the back key now (the rooms'
  /// connecting panel goes back by itself); the menu then opens no exit panel.
  std::function<bool(Context&, Node& menu_root)> takes_back_key;
  /// Whether the device is on its way into a match now: waiting in a room or
  /// in the quick-match queue, or searching for an opponent. The menu then
  /// opens nothing over it (a rating prompt would stay over the match).
  std::vector<std::function<bool(Context&, Node& menu_root)>> entering_match;

  /// Offered by the loaded menu controller; empty while no menu is loaded.
  struct Controls {
    std::function<void()> refresh_coins;              ///< `SetCoins`
    std::function<void()> refresh_gems;               ///< `SetGems`
    std::function<void(bool themes)> show_store_tab;  ///< `ThemesClickinShop` / `BoardsClickinShop`
  } controls;
};

/// True when any check of the list holds.
inline bool AnyMenuCheck(const std::vector<std::function<bool(Context&, Node& menu_root)>>& checks, Context& ctx,
                         Node& menu_root) {
  for (const auto& check : checks)
    if (check && check(ctx, menu_root)) return true;
  return false;
}

/// Runs every step of a list in order.
inline void RunMenuSteps(const std::vector<MenuExtensions::MenuStep>& steps, Context& ctx, Node& menu_root) {
  for (const auto& step : steps)
    if (step) step(ctx, menu_root);
}

}  // namespace qv
