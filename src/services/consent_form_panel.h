// The in-window consent form the desktop's consent service shows: a pop-up
// over everything (in the persistent scene) that says what the game records
// and where it stays, with "Consent" and "Do not consent". Built here, in one
// place, so its look follows the game's other pop-ups.
#pragma once

#include <functional>
#include <string_view>

namespace qv {

class Context;
class Node;

/// The form's text.
inline constexpr std::string_view kConsentFormText =
    "Quorvane notes which screens you open and which matches you play, to learn what to make better. "
    "The notes are kept in a file on this computer and never leave it, whatever you choose here.";

/// Shows the form; the first tap on an answer closes it and `on_answer` gets true for "Consent".
Node& ShowConsentForm(Context& ctx, std::function<void(bool consented)> on_answer);

}  // namespace qv
