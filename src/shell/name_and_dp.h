// NameandDp: the profile view's avatar pictures, statistics, gender choice and
// version label. It sits on the profile panel, so each time the panel is shown
// the pictures and numbers follow the record. Avatar taps in the chooser store
// the choice at once; the pictures follow at SaveDp or the next showing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

namespace qv {

class Context;
class Node;

class NameandDp : public Component {
 public:
  explicit NameandDp(Context& ctx);

  void awake() override;
  void on_enable() override;

  Node* HomeDP = nullptr;
  Node* ConnectDP = nullptr;  ///< on the connecting panel; looked up by name when not set
  Node* ProfileDP = nullptr;
  Node* TickSelectedPic = nullptr;
  std::vector<std::string> AllAvatar;  ///< picture paths; index = `avatar`
  Node* content_all = nullptr;
  Node* TotalGames = nullptr;
  Node* WinGames = nullptr;
  Node* StairsUp = nullptr;
  Node* SnakeBites = nullptr;
  Node* Version = nullptr;
  Node* Gender = nullptr;
  Node* maleselect = nullptr;
  Node* femaleselect = nullptr;
  Node* unspecifyselect = nullptr;

  /// Shows avatar `a` in the three pictures.
  void SetDP(std::int32_t a);
  void SetTotalGames();
  void SetWinGames();
  void SetStairsUp();
  void SetSnakeBites();
  void SetMale();
  void SetFeMale();
  void SetUnSpecified();
  /// Moves the tick to choice `a` and stores `a` as the avatar.
  void Avatar(std::int32_t a);
  /// The three pictures follow the stored avatar.
  void SaveDp();

 private:
  /// Stores `value` and shows `caption`, the chooser's words for it.
  void SetGender(const char* value, const char* caption, Node* marker);
  /// The tick on the chosen avatar's picture.
  void PlaceTick(std::int32_t a);
  Context& ctx_;
};

}  // namespace qv
