// Dailyreward: the seven-day daily reward pop-up. One claim per 24 hours of
// universal time; missed days cost nothing (the next claim pays the next day);
// after day 7 the week is cleared and starts again with day 1.
//
// State lives in the preference store: "currentDay" (next day 0..7, 7 = week
// complete), "Claimedno" (days claimed this week; its presence tells the panel
// claims were made before) and "lastClaimTime" (universal time, general form).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "economy/reward_popup.h"
#include "engine/component.h"
#include "record/date_forms.h"

namespace qv {

class Context;
class Node;
struct Text;

/// One day of the track: its coins and gems, and whether the pop-up shows the gem picture.
struct DailyRewardDay {
  std::int32_t coins = 0;
  std::int32_t gems = 0;
  bool gem_picture = false;
};
/// Days 1..7 (index 0..6).
inline constexpr std::array<DailyRewardDay, 7> kDailyRewards{{
    {100, 0, false},
    {0, 20, true},
    {150, 0, false},
    {0, 50, true},
    {250, 0, false},
    {0, 100, true},
    {500, 500, false},
}};

class Dailyreward : public Component {
 public:
  explicit Dailyreward(Context& ctx) : ctx_(ctx) {}

  void start() override;
  /// Checks every scene reference once, at start (a missing one is a builder's error).
  bool references_set() const;
  void update() override;

  /// True when the wait since the last claim is over.
  bool CanClaimReward() const { return timeUntilNextReward <= std::chrono::nanoseconds::zero(); }
  /// The claim button: pays the day "currentDay"; ignored while the wait runs.
  void ClaimReward();
  /// The pop-up's button: click, pop-up hidden, picture reset for the next time.
  void CloseRewardPanel();

  // Screen references (set by the builder).
  std::array<Node*, 7> claimed{};
  std::array<Node*, 7> shine{};
  Node* claimBtn = nullptr;
  Node* claimedBtn = nullptr;
  Node* timeRemainingText = nullptr;  ///< the node carrying the status line's text
  Node* timeRemaining = nullptr;
  RewardPopup popup;

  /// The last claim; nullopt stands for the smallest date-time (no claim ever).
  std::optional<TimePoint> lastClaimTime;
  double cooldownHours = 24;
  std::chrono::nanoseconds timeUntilNextReward{0};
  bool RewardClicked = false;

 private:
  std::chrono::nanoseconds cooldown() const;
  Context& ctx_;
};

/// Fills the "DailyRewardPanel" pop-up with the day cards, buttons and reward pop-up.
void BuildDailyRewardPanel(Context& ctx, Node& parent);

}  // namespace qv
