// The highlight that offers a token its move ("Blinker", a child of the
// token's node), as the match controllers of every mode find and clear it.
#pragma once

namespace qv {

class Engine;
class MatchToken;
class TokenLookup;

/// The token whose highlight is showing, or nullptr. In a realtime match only
/// the device that shows the highlight finds one, so the move is made there.
MatchToken* HighlightedToken(Engine& engine, const TokenLookup& tokens);
/// AutoPinClicked: taps the highlighted token, if there is one.
void ClickHighlightedToken(Engine& engine, const TokenLookup& tokens);
/// PinBlinkerOff: hides both tokens' highlights.
void HideHighlights(MatchToken& yellow, MatchToken& red);

}  // namespace qv
