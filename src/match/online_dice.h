// DiceOnlineScript: the bet match's turn controller. The turn logic is the one
// TurnController with the Online row (15 s timer, 0.3 s hand-over, the
// computer's roll 1 to 4 s into its turn, the connection-loss pause, the
// player record's statistics and the prize); this class adds what only the
// bet match has: the opponent shown with the name and picture the search drew
// ("oppname", "opppic"), the emoji exchange with its delayed reply, and the
// two players' profile panels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "match/turn_controller.h"

namespace qv {

class DiceOnlineScript : public TurnController {
 public:
  explicit DiceOnlineScript(Context& ctx);

  void start() override;
  bool references_set() const override;

  // --- scene references (set by the screen setup) --------------------------------
  Node* Emojipanel = nullptr;  ///< the emoji picker
  Node* YellowPlayerProfilePanel = nullptr;
  Node* RedPlayerProfilePanel = nullptr;
  std::array<Node*, 3> RedPlayerName{};        ///< RedPlayerName, ...1, ...2
  std::array<Node*, 3> RedPlayerDp{};          ///< RedPlayerDp, ...1, ...2
  std::vector<std::string> EmojiesSpritArray;  ///< emoji pictures; at least 26 (replies draw 0..25)
  Node* Player1EmojiParent = nullptr;          ///< the player's emoji bubble
  Node* Player1Emoji = nullptr;
  Node* Player2EmojiParent = nullptr;  ///< the opponent's emoji bubble
  Node* Player2Emoji = nullptr;

  // --- operations of the design -------------------------------------------------------
  void YellowProfileActive();
  void YellowProfileDeActive();
  void RedProfileActive();
  void RedProfileDeActive();
  /// Shows the emoji picker if hidden, hides it if shown.
  void EmojiPanelActive();
  /// The player sends emoji `a`: shown in the player's bubble, then answered.
  void SetEmojiForPlyer1(int a);

  /// How many emoji a reply draws from (0..25).
  static constexpr int kReplyChoices = 26;

 private:
  /// The opponent's answer to one emoji (game time): 2 s of the player's
  /// bubble, 3..6 s of waiting, then 2 s of a drawn emoji in the opponent's.
  Routine SetEmojiForPlayer2();
  void show_emoji(Node& parent, Node& picture, int index);
};

}  // namespace qv
