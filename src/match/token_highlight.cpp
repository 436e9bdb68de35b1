#include "match/token_highlight.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "match/match_token.h"
#include "match/square_marker.h"

namespace qv {

MatchToken* HighlightedToken(Engine& engine, const TokenLookup& tokens) {
  // No highlight shows between moves, and the highlight of a token being destroyed has no parent.
  Node* blinker = engine.find_active_with_tag("Blinker");
  if (!blinker || !blinker->parent()) return nullptr;
  return tokens.token_of(*blinker->parent());
}

void ClickHighlightedToken(Engine& engine, const TokenLookup& tokens) {
  if (MatchToken* t = HighlightedToken(engine, tokens)) t->PinClick();
}

void HideHighlights(MatchToken& yellow, MatchToken& red) {
  for (MatchToken* t : {&yellow, &red})
    if (Node* h = t->highlight()) h->set_active(false);
}

}  // namespace qv
