// The in-window rating prompt the desktop's review service shows: a pop-up
// over everything (in the persistent scene), five stars and "Not now". Built
// here, in one place, so its look follows the game's other pop-ups.
#pragma once

#include <functional>

#include "platform/review.h"

namespace qv {

class Context;
class Node;

/// Shows the prompt; the first tap closes it and `on_answer` gets 1..5, or 0 for "Not now".
/// Once another scene is on screen it closes by itself, `on_answer` getting
/// kRatingPromptWithdrawn.
Node& ShowRatingPrompt(Context& ctx, std::function<void(int stars)> on_answer);

}  // namespace qv
