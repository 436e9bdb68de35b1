// The parts every snakes-and-ladders screen shares: the theme and board skin,
// the path of 101 waypoints, the square markers' nodes, the tokens with their
// highlights, the die with its rolling look, the combo banner and the
// particles. The single-device match screen (match_screen.h) and the realtime
// match screen (net/) build the same board from these, and differ only in the
// controllers and panels they put around it.
#pragma once

#include <string>
#include <string_view>

#include "engine/vec2.h"

namespace qv {

class Context;
class MatchToken;
class Node;

/// The board's nodes, owned by the scene.
struct MatchBoard {
  Node* board = nullptr;    ///< the board picture; parent of the path, markers and tokens
  Node* path = nullptr;     ///< children: waypoints 0..100 (0 sits just below square 1)
  Node* squares = nullptr;  ///< parent of the square markers' nodes
  Node* bite = nullptr;     ///< the snake-bite particle, hidden
};

/// The theme and board skin in use ("Current_Theme", "Current_Board"), the path,
/// an empty holder for the markers and the bite particle, under `root`.
MatchBoard BuildMatchBoard(Context& ctx, Node& root);

/// The node of square `square`'s marker ("StopLocation<n>") on its waypoint,
/// with a static trigger area; `holder` is MatchBoard::squares or the board.
Node& BuildMarkerNode(Node& holder, const MatchBoard& board, int square);

/// A token's node on waypoint `start`: its highlight as child 0 (tagged
/// "Blinker", hidden), its picture and its trigger body; tagged `tag`.
Node& BuildTokenNode(const MatchBoard& board, const std::string& name, std::string tag, std::string_view picture,
                     int start);

/// Gives a token the shared references: the path, the combo banner (also its
/// picture), the banner pictures and the bite particle; a tap on it plays the roll.
void WireToken(MatchToken& token, const MatchBoard& board, Node& combo);

/// The die at `pos`: face 1, a rect of 1.6 x 1.6 at scale `rest_scale` (design
/// units per rect unit), and the rolling look (disabled).
Node& BuildDieNode(Node& root, Vec2 pos, float rest_scale);

/// The combo banner, hidden, at its rest place (local y -515, scale 0.5).
Node& BuildComboBanner(Node& root);

/// The celebration ("particleWin"), hidden; it loops while shown.
Node& BuildWinParticles(Node& root);

}  // namespace qv
