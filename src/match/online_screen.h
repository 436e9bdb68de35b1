// The bet match's additions to the match screen: the connection-loss panel,
// the emoji picker and the two emoji bubbles, the two profile panels and the
// taps that open them, and the opponent's name and picture labels handed to
// DiceOnlineScript. Built on top of the common match screen (match_screen.h).
//
// Node names are the design's ("ConnectionLosePanel", "Emojipanel",
// "Player1EmojiParent", "YellowPlayerProfilePanel", ...); buttons are named
// after their operation ("EmojiPanelActive", "RedProfileActive",
// "RedProfileDeActive"); the picker's buttons are "SetEmojiForPlyer1_<n>".
#pragma once

namespace qv {

class Context;
class Scene;
class DiceOnlineScript;

/// Adds the bet match's panels to a built match screen and wires them to `dice`.
void BuildOnlineExtras(Context& ctx, Scene& scene, DiceOnlineScript& dice);

}  // namespace qv
