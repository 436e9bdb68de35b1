// The odds bar: a thin bar on the match screens that shows yellow's exact
// chance to win from the current squares, for players who switch it on in the
// settings ("OddsBar" 1). It follows the match only at rest — when a side may
// roll, or when a token stands on 100 — so a walk in progress never shows the
// odds of a half-made move; the side to move is the side whose turn it is.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/vec2.h"
#include "match/win_odds.h"

namespace qv {

class Context;
class Node;

/// A settled position of a match: both squares (1..100) and the side to move.
struct OddsPosition {
  int yellow_square = 1;
  int red_square = 1;
  SideToMove to_move = SideToMove::Yellow;
};

class OddsBar : public Component {
 public:
  /// `settled` gives the match's position while it is at rest, nothing while a move is under way.
  OddsBar(Context& ctx, std::function<std::optional<OddsPosition>()> settled);

  void awake() override;
  void update() override;

  Node* Fill = nullptr;   ///< yellow's share of the bar (horizontal fill)
  Node* Label = nullptr;  ///< "Yellow 51%"

  /// Yellow's chance as last shown (0..1).
  double shown() const { return shown_; }

 private:
  Context& ctx_;
  std::function<std::optional<OddsPosition>()> settled_;
  double shown_ = -1;
};

/// Builds the bar (named "OddsBar") under `parent` at `pos`, hidden unless the
/// setting is on.
OddsBar& BuildOddsBar(Context& ctx, Node& parent, Vec2 pos, std::function<std::optional<OddsPosition>()> settled);

/// "Yellow 51%": yellow's chance in whole percent, plain digits.
std::string OddsText(double yellow_chance);

}  // namespace qv
