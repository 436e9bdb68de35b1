// The profile's "Dice" page: the player's own rolls on this device, so a
// player who feels the die is against them can look at what it did — how
// often each face came, the share of sixes, the plain-words fairness verdict
// and the longest run without a six — and how many friends-match rolls this
// device checked against both devices' dice links. It reads the stored tally each time it
// is shown, so it always shows what the matches have counted so far.
#pragma once

#include <array>
#include <string>

#include "engine/component.h"

namespace qv {

class Context;
class Node;

class DicePage : public Component {
 public:
  explicit DicePage(Context& ctx) : ctx_(ctx) {}

  void on_enable() override;

  /// Writes the stored tally into the labels.
  void Refresh();

  std::array<Node*, 6> FaceCounts{};  ///< "DiceFace1".."DiceFace6": how often each face came
  Node* SixShare = nullptr;           ///< "Sixes: 16.7%"
  Node* Verdict = nullptr;            ///< the fairness verdict line
  Node* LongestWithoutSix = nullptr;  ///< the longest run of rolls without a six
  Node* VerifiedRolls = nullptr;      ///< realtime rolls this device checked against both devices' links

 private:
  Context& ctx_;
};

/// Builds the hidden "DicePanel" pop-up under `root` (its close button is
/// "OnClickDiceClose") and returns its full-screen holder.
Node& BuildDicePage(Context& ctx, Node& root);

/// "16.7%": a share 0..1 as a percentage with one decimal, plain digits.
std::string PercentText(double share);

}  // namespace qv
