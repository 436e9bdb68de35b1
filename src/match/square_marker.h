// A square's marker: counts the tokens inside its trigger area and keeps two
// tokens on one square apart (yellow shifted up-right, red down-left, both
// shrunk), restoring a lone token to full size on its waypoint. The same
// re-seating puts a token on its square after a ladder or a snake.
//
// Markers are plain objects, not components: a board has a hundred of them and
// they only react to contact events, so they add nothing to the frame loop.
// The turn controller owns them; `StopLocation`, `StopLocationRobot` and
// `StopLocationOnline` are the design's names in the Offline, Robot and bet
// match scenes.
#pragma once

#include <cstdint>

#include "match/match_mode.h"

namespace qv {

class Node;
class MatchToken;

/// Finds the token behind a node that touched a marker: the turn controller of
/// a single-device match, or the realtime match's die.
class TokenLookup {
 public:
  /// The token whose node is `node`, or nullptr.
  virtual MatchToken* token_of(const Node& node) const = 0;

 protected:
  ~TokenLookup() = default;
};

class SquareMarker {
 public:
  /// `tokens` finds the token behind a contacting node; it outlives the marker.
  SquareMarker(const MatchMode& mode, TokenLookup& tokens, int square)
      : mode_(mode), tokens_(tokens), square_(square) {}
  virtual ~SquareMarker() = default;
  SquareMarker(const SquareMarker&) = delete;
  SquareMarker& operator=(const SquareMarker&) = delete;

  std::int32_t TotalPins = 0;
  std::int32_t YellowPins_Counter = 0;
  std::int32_t RedPins_Counter = 0;

  /// Contact events of the marker's trigger area, with the other object.
  void OnTriggerEnter(Node& other);
  void OnTriggerStay(Node& other);
  void OnTriggerExit(Node& other);
  /// Restores, shrinks or leaves the other object as the counts say.
  void CheckPins(Node& other);
  /// CheckPins with `other` now would leave everything as it is.
  bool CheckPinsChangesNothing(const Node& other) const;

  int square() const { return square_; }
  const MatchMode& mode() const { return mode_; }

  /// Binds the three handlers of `node`'s trigger area to this marker.
  void bind(Node& node);

 private:
  const MatchMode& mode_;
  TokenLookup& tokens_;
  int square_;
};

/// The Offline mode's marker.
class StopLocation : public SquareMarker {
 public:
  StopLocation(TokenLookup& tokens, int square) : SquareMarker(match_mode(MatchModeId::Offline), tokens, square) {}
};

/// The Robot mode's marker.
class StopLocationRobot : public SquareMarker {
 public:
  StopLocationRobot(TokenLookup& tokens, int square) : SquareMarker(match_mode(MatchModeId::Robot), tokens, square) {}
};

/// The bet match's marker.
class StopLocationOnline : public SquareMarker {
 public:
  StopLocationOnline(TokenLookup& tokens, int square) : SquareMarker(match_mode(MatchModeId::Online), tokens, square) {}
};

}  // namespace qv
