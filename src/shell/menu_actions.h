// Hooks through which the match and room subsystems plug their parts of the
// menu into GameController without the shell depending on them: the bet panel
// and the computer-opponent presentation, the rooms, and the start-up steps
// they own. Run-scoped (GetMenuActions(ctx)); a subsystem sets the ones it
// provides when it registers its scenes. Unset hooks do nothing.
#pragma once

#include <functional>

#include "core/context.h"

namespace qv {

class GameController;

struct MenuActions {
  /// Builds the subsystem's panels (BetPanel, Connectingpanel, room panels...)
  /// under the menu's root, after the shell's own nodes (so drawn above them).
  std::function<void(Context&, Node& menu_root)> build_menu_panels;
  /// Runs first when the controller starts, right after `instance` is set and
  /// before "Bet" is created or any label is written: the room-service
  /// connection set-up.
  std::function<void(Context&, GameController&)> connect_rooms;
  /// Runs when the controller starts, after the wallet, name, country and level
  /// labels are written and before the sliders: the bet labels (stake and
  /// prize of the level stored under "Bet").
  std::function<void(Context&, GameController&)> on_menu_start;
  /// `OnClickOnlineBtntoBet`: opens the bet panel (it plays its own click).
  std::function<void(Context&, GameController&)> open_bet_panel;
  /// The online branch of `OnClickTicTacBtn`, after BetBase and HomePanel are
  /// hidden: the computer-opponent presentation with target scene 7.
  std::function<void(Context&, GameController&)> start_tictac_presentation;
};

/// This game's menu hooks.
inline MenuActions& GetMenuActions(Context& ctx) { return ctx.run_scoped<MenuActions>(); }

}  // namespace qv
