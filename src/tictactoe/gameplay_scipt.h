// GameplayScipt: the players' part of the tic-tac-toe screen. It puts the
// player's name and avatar ("Yellow") and the opponent presented by the latest
// matchmaking ("Red", from the preferences "oppname" and "opppic") on the match
// screen and on its three end panels, and offers pause and the way home.
//
// The opponent is re-read each time the screen becomes active, so entering
// tic-tac-toe right after a bet match shows the opponent of that matchmaking.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"

namespace qv {

class Context;
class Node;

class GameplayScipt : public Component {
 public:
  explicit GameplayScipt(Context& ctx) : ctx_(ctx) {}

  void awake() override;
  void on_enable() override;

  // --- scene references (set by the scene builder; not owned) ---------------
  Node* PausePanel = nullptr;
  std::vector<std::string> AllAvatar;  ///< avatar pictures by avatar number
  Node* YellowDP = nullptr;            ///< player's avatar, match screen
  Node* RedDP = nullptr;               ///< opponent's avatar, match screen
  Node* mywinYellowDP = nullptr;
  Node* myWinRedDP = nullptr;
  Node* OppoWinYellowDP = nullptr;
  Node* OppoWinRedDP = nullptr;
  Node* DrawYellowDP = nullptr;
  Node* DrawRedDP = nullptr;
  Node* YellowName = nullptr;
  Node* RedName = nullptr;
  Node* mywinYellow = nullptr;
  Node* myWinRed = nullptr;
  Node* OppoWinYellow = nullptr;
  Node* OppoWinRed = nullptr;
  Node* DrawYellow = nullptr;
  Node* DrawRed = nullptr;
  std::vector<Node*> ResultPanels;  ///< the three end panels: while one shows, the back key does nothing

  /// Shows avatar `a` in the four player avatar images.
  void SetDP(int a);
  /// Shows the pause panel and holds the scene still (the computer's tick too) until OnClickPauseClose.
  void OnClickPause();
  void OnClickPauseClose();
  /// The back key: opens the pause panel, or resumes when it is open.
  void BackKeyPressed();
  /// Leaves for the menu through the loading screen.
  void OnClickHome();

 private:
  /// The avatar picture for number `a`, or avatar 0 when `a` is out of range.
  std::string avatar_picture(int a) const;
  /// Checks the scene references once the scene is built (QV_ASSERT); false if one is missing.
  bool references_set() const;
  Context& ctx_;
  bool references_ok_ = false;
};

}  // namespace qv
