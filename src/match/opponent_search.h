// OpponentSearch: the menu's fake matchmaking (`OnlineScene`). For a few
// seconds the connecting panel pretends to look for an online player, then
// presents the computer opponent with a drawn display name and avatar, stores
// them under "oppname" / "opppic" for the match screens, and opens the target
// scene (3, the bet match; 7, tic-tac-toe) through the loading screen.
//
// It lives on a root-level node of the menu ("OpponentSearch", always
// active) so that the routine survives the home panel being hidden; the
// connecting panel is its child. The room flow shares the same panel and adds
// its own parts to it (connectingbackbtn, InviteBtn, RoomiDBase with
// ShowRoomId, OtherplayerName); the search hides them when it finds them and
// shows its own opponent label again.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"

namespace qv {

class Context;
class Node;
class Random;

/// The opponent the search presents: a name index and an avatar number, drawn
/// independently and uniformly from 0 to 34 (the 36th name is never drawn).
struct OpponentDraw {
  int name_index = 0;
  int avatar = 0;
};
/// Draws the opponent from `random`, the name first.
OpponentDraw DrawOpponent(Random& random);

class OpponentSearch : public Component {
 public:
  explicit OpponentSearch(Context& ctx) : ctx_(ctx) {}

  // --- scene references (set by the builder) ---------------------------------------
  Node* Connectingpanel = nullptr;
  Node* SearchTitle = nullptr;         ///< the ribbon's text: what the search is doing now
  Node* RedPlayerName = nullptr;       ///< the opponent's name label
  Node* RedPlayerDP = nullptr;         ///< the opponent's picture
  Node* DPLoading = nullptr;           ///< the loading indicator over the opponent's picture
  Node* PlayerDP = nullptr;            ///< the player's own picture on the panel
  std::vector<std::string> AllAvatar;  ///< avatar pictures, in the match screens' order

  /// Starts the matchmaking routine for `Scene` (3 or 7); ignored while one runs.
  void StartOnlineScene(int Scene);
  /// True from the start of a search until its scene opens.
  bool searching() const { return searching_; }

  static constexpr double kSearch_s = 4.0;  ///< game time "searching"
  static constexpr double kShown_s = 2.0;   ///< real time the found opponent is shown

 private:
  Routine OnlineScene(int Scene);
  Node* panel_part(const char* name) const;
  /// Checks the scene references before a search (QV_ASSERT); false if one is missing.
  bool references_set() const;

  Context& ctx_;
  bool searching_ = false;
};

/// Builds the connecting panel (hidden) with its OpponentSearch under `root`.
OpponentSearch& BuildOpponentSearch(Context& ctx, Node& root);

}  // namespace qv
