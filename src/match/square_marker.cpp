/*
 * Sizes and shifts tokens by counting who stands in a trigger area. Enter and exit first update
 * the counts, then pass the touching node to CheckPins; stay events only repeat that check.
 * CheckPins changes just the node it is given, so the other token on the square is adjusted by its
 * own next event. CheckPinsChangesNothing predicts the outcome without acting, and its branches
 * must be kept in step with CheckPins.
 */
#include "match/square_marker.h"

#include <string_view>

#include "engine/node.h"
#include "match/match_token.h"

namespace qv {

namespace {
constexpr float kShift = 18;  // how far a token sharing a square moves aside, in the board's units

// Contact events come 50 times a second per token: compare lengths before bytes.
constexpr std::string_view kYellowTag = "YellowPin";
constexpr std::string_view kRedTag = "RedPin";
bool is_yellow(const Node& n) { return std::string_view(n.tag()) == kYellowTag; }
bool is_red(const Node& n) { return std::string_view(n.tag()) == kRedTag; }
}  // namespace

// The handlers capture this marker, so it must live as long as the area can call them.
void SquareMarker::bind(Node& node) {
  TriggerArea* area = node.trigger();
  if (!area) return;
  area->on_enter = [this](Node& other) { OnTriggerEnter(other); };
  area->on_stay = [this](Node& other) { OnTriggerStay(other); };
  area->on_exit = [this](Node& other) { OnTriggerExit(other); };
  area->stay_changes_nothing = [this](const Node& other) { return CheckPinsChangesNothing(other); };
}

void SquareMarker::OnTriggerEnter(Node& other) {
  ++TotalPins;
  if (is_yellow(other)) ++YellowPins_Counter;
  if (is_red(other)) ++RedPins_Counter;
  CheckPins(other);
}

void SquareMarker::OnTriggerStay(Node& other) { CheckPins(other); }

// With both tokens inside, yellow leaving makes the total 1 and red's count 1, so CheckPins leaves
// yellow alone; red's next stay event finds no yellow and restores red.
void SquareMarker::OnTriggerExit(Node& other) {
  --TotalPins;
  if (is_yellow(other)) --YellowPins_Counter;
  if (is_red(other)) --RedPins_Counter;
  CheckPins(other);
}

bool SquareMarker::CheckPinsChangesNothing(const Node& other) const {
  // The branches of CheckPins, asking instead of doing.
  const bool yellow = is_yellow(other);
  const bool red = is_red(other);
  if (!yellow && !red) return true;
  const MatchToken* token = tokens_.token_of(other);
  if ((yellow && RedPins_Counter == 0) || (red && YellowPins_Counter == 0)) return !token || token->seated();
  if (TotalPins < 2) return true;
  if ((yellow && RedPins_Counter >= 1) || (red && YellowPins_Counter >= 1)) return !token || token->AlreadySmall;
  return true;
}

void SquareMarker::CheckPins(Node& other) {
  const bool yellow = is_yellow(other);
  const bool red = is_red(other);
  if (!yellow && !red) return;  // only counted
  MatchToken* token = tokens_.token_of(other);
  // Tested before the total, because a lone token has a total of 1 and would otherwise return
  // below without being restored.
  if ((yellow && RedPins_Counter == 0) || (red && YellowPins_Counter == 0)) {
    if (token) token->BigInSize();
    return;
  }
  if (TotalPins < 2) return;
  if (yellow && RedPins_Counter >= 1) {
    if (token) token->SmallInSize(kShift, kShift, 0);
    return;
  }
  if (red && YellowPins_Counter >= 1) {
    if (token) token->SmallInSize(-kShift, -kShift, 0);
  }
}

}  // namespace qv
