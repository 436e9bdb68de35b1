// The bet match's side of the menu: the bet panel (level down / up, stake and
// prize labels, play) and the online buttons that start the opponent search
// for the bet match (scene 3) and for tic-tac-toe (scene 7).
//
// The design makes these operations of the menu controller; here they are a
// component of their own ("BetMenu", on a root-level node of the menu) that
// the menu reaches through the menu extensions (common/menu_extensions.h),
// filled by InstallBetMenu.
//
// Play charges the stake only once the search can start: with no connection
// the toast is shown and nothing is taken, so no one pays for a match that
// never begins.
#pragma once

#include "engine/component.h"

namespace qv {

class Context;
class Node;
class OpponentSearch;

class BetMenu : public Component {
 public:
  explicit BetMenu(Context& ctx) : ctx_(ctx) {}

  // --- scene references --------------------------------------------------------------
  Node* HomePanel = nullptr;  ///< the menu's home page (the controller's)
  Node* BetPanel = nullptr;
  Node* BetBase = nullptr;  ///< the bet frame of the connecting panel
  Node* Bettext = nullptr;  ///< stake labels: on the bet panel, in the bet frame
  Node* Bettext1 = nullptr;
  Node* Wintext = nullptr;  ///< prize labels: on the bet panel, in the bet frame
  Node* Wintext1 = nullptr;
  Node* Cointext = nullptr;  ///< the menu's coin label (the controller's)
  OpponentSearch* search = nullptr;

  // --- operations of the design -----------------------------------------------------------
  void OnClickOnlineBtntoBet();
  void OnClickOnlineBtntoBetClose();
  /// One level down (no sound).
  void BetNafi();
  /// One level up, with the click.
  void BetJamah();
  /// Checks the coins and the connection, charges the stake and starts the search.
  void PlayGame();
  /// Starts the search for the bet match if there is a connection (no charge of its own).
  /// No caller: PlayGame checks the connection before it charges, then starts the search itself.
  void OnClickOnlineBtn();
  /// The stake and prize of the stored level into the four labels (a level outside 1..6 leaves them).
  void SetBetTexts();
  /// The tic-tac-toe search, once the menu has checked the connection and hidden its panels.
  void StartTicTacSearch();
  /// Checks every scene reference once, at the menu's start (a missing one is a builder's error).
  bool references_set() const;

 private:
  /// True with a connection; otherwise the log line and the toast.
  bool ConnectedOrToast();
  void StartBetSearch();
  void StoreLevel(int level);

  Context& ctx_;
};

/// Builds the bet panel (hidden) and the connecting panel under the menu's root.
BetMenu& BuildBetMenu(Context& ctx, Node& menu_root);

/// Sets the menu hooks of the bet match (panels, start-up labels, the bet
/// button, the tic-tac-toe search), keeping any hook another subsystem set
/// before. Calling it again does nothing.
void InstallBetMenu(Context& ctx);

}  // namespace qv
