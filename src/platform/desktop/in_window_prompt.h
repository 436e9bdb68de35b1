// How the desktop's review and consent stand-ins put their prompts in the game
// window. On a phone the store and the consent service draw their own dialogs;
// here the game draws them, so each stand-in is handed a function that shows
// its panel and reports the player's answer. The stand-ins keep the rules
// (when to show, what to store); the panels' look lives with the game's UI.
#pragma once

#include <functional>

namespace qv {

/// Shows the rating prompt; `on_answer` gets 1..5 stars, 0 for "not now", or
/// kRatingPromptWithdrawn (platform/review.h) when the game closed it unanswered.
using RatingPromptPresenter = std::function<void(std::function<void(int stars)> on_answer)>;

/// Shows the consent form; `on_answer` gets true when the player consents.
using ConsentFormPresenter = std::function<void(std::function<void(bool consented)> on_answer)>;

}  // namespace qv
