// The screen setup of a snakes-and-ladders match: board and theme pictures,
// the path of 101 waypoints, 100 square markers, the two tokens with their
// highlights, the die with its rolling look and resting places, pointers,
// player frames with the radial turn timer, the combo banner, particles, the
// win, pause and blocker panels and the buttons, all wired to one turn
// controller of the given mode.
//
// Node names are the design's field names ("Dice", "YellowPin",
// "YellowWinPanel", "TimerImage", ...) and buttons are named after the
// operation they call ("PausePanelActive", "PausePanelDeActive",
// "HomeScene"), so a script can tap them.
#pragma once

#include "match/match_mode.h"

namespace qv {

class Context;
class Scene;
class TurnController;

/// Layout of the match screen in design units (1080 x 1920, origin at the centre, y up).
namespace match_layout {
inline constexpr float kBoardSide = 1040;  ///< the board picture's displayed side
inline constexpr float kCardY = 690;       ///< player cards: red at +kCardY, yellow at -kCardY
inline constexpr float kAvatarX = 390;     ///< avatar discs: yellow at (-x, -kCardY), red at (x, kCardY)
inline constexpr float kTopBarY = 880;
inline constexpr float kOddsBarY = -870;  ///< the odds bar, under the yellow card
inline constexpr float kTokenSide = 84;
inline constexpr float kTokenBodyHalf = 12;  ///< trigger body half side of a token
inline constexpr float kMarkerHalf = 42;     ///< trigger area half side of a square marker
}  // namespace match_layout

/// Builds the whole match screen into `scene` and returns its turn controller
/// (a DiceScript, DiceRobotScript, ... as the mode says), owned by the "Dice" node.
TurnController& BuildMatchScreen(Context& ctx, Scene& scene, const MatchMode& mode);

}  // namespace qv
