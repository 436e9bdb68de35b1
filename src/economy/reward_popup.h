// The reward pop-up shared by the daily reward, the reward track, the spin
// wheel and the season: sound effect 11, the pop-up shown, its picture rising to
// local height 125 over 0.5 s with back-out easing and the celebration effect
// for 4 s of game time; closing plays the click, hides the pop-up and puts the
// picture back at local height 1200 (off the top of the screen) at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv {

class Context;
class Node;

/// The pop-up's nodes (owned by the page they were built in).
struct RewardPopup {
  Node* RewardPanel = nullptr;  ///< the pop-up, hidden until a payout
  Node* rewardImg = nullptr;    ///< its picture (the wheel calls it "Rewardimage")
  Node* Particle = nullptr;     ///< the celebration effect
  Node* Amount = nullptr;       ///< what was won ("+150"), under the picture; it rises with it
};

/// Local height of the picture while shown, and while waiting off screen.
inline constexpr float kRewardShownY = 125.0f;
inline constexpr float kRewardHiddenY = 1200.0f;

/// Builds the pop-up under `parent`: "RewardPanel" (hidden) with the picture
/// named `picture_name`, "Particle" and the button "CloseRewardPanel" bound to `on_close`.
RewardPopup BuildRewardPopup(Node& parent, std::string picture_name, std::function<void()> on_close);

/// Sound 11, the pop-up shown above everything with `picture` and `amount`
/// (what was won, as "+150"), the picture rising, the celebration.
void ShowRewardPopup(Context& ctx, const RewardPopup& popup, std::string_view picture, std::string_view amount);
/// "+N": an amount won, as the pop-up shows it beside its currency's picture.
std::string WonAmount(long long amount);

/// `Particle` shown, then hidden 4 s of game time later (the caller does not wait).
void PlayCelebration(Context& ctx, Node* particle);

/// Sound 0, the pop-up hidden, the picture back at 1200 within 0.0005 s.
void CloseRewardPopup(Context& ctx, const RewardPopup& popup);

}  // namespace qv
