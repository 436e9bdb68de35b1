// SpinWheelManager: the spin wheel pop-up. A spin costs one of the record's
// `spinsAvailable`; with none left a rewarded ad grants one doubled spin. The
// prize is drawn from one of two probability tables (x1, x2), the wheel turns
// in 22.5-degree steps (four turns plus the landing) and the prize is paid
// through the reward pop-up. The timed spin every six hours comes from the
// DataManager's spin-timer loop, whose notifications this wheel follows.
//
// Reached as `ctx.spin_wheel` (the design's `instance`).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "economy/reward_popup.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "engine/tween_handle.h"

namespace qv {

class Context;
class Node;

/// Prize of one wheel segment at multiplier 1 (the x2 prize doubles each amount).
struct WheelPrize {
  std::int32_t gems = 0;
  std::int32_t coins = 0;
  std::int32_t spins = 0;
};
inline constexpr std::array<WheelPrize, 8> kWheelPrizes{{
    {50, 0, 0},
    {0, 250, 0},
    {150, 0, 0},
    {0, 0, 1},
    {0, 500, 0},
    {250, 0, 0},
    {0, 750, 0},
    {0, 0, 0},
}};
/// Chances in percent of segments 1..8 at x1 and at x2.
inline constexpr std::array<int, 8> kWheelProbabilities{39, 11, 15, 8, 10, 5, 9, 3};
inline constexpr std::array<int, 8> kWheelProbabilities2X{23, 14, 18, 11, 12, 7, 10, 5};

/// The prize of segment `segment` (1..8) at `multiplier` (1, or 2 for the doubled spin).
WheelPrize WheelPrizeOf(int segment, int multiplier);

/// Running sums of a probability table (the design's `cf` / `reward2XCf`).
std::array<int, 8> CumulativeTable(const std::array<int, 8>& probabilities);
/// The segment (1..8) a draw r (1..100) lands on: the first whose running sum is r or more.
int SegmentFor(const std::array<int, 8>& cumulative, int r);

class SpinWheelManager : public Component {
 public:
  explicit SpinWheelManager(Context& ctx) : ctx_(ctx) {}

  void awake() override;
  void start() override;
  void on_enable() override;
  void on_destroy() override;
  /// Checks every scene reference once, at the first opening (a missing one is a builder's error).
  bool references_set() const;

  /// The spin button: spends a spin, or asks for a free-spin ad when none is left.
  void SpinWheel();
  /// The gateway's reward answer: one more spin, then the buttons come back.
  void FreeSpinGiven();
  /// After a spin, and the gateway's no-reward answer: counter refreshed, buttons usable.
  void SetUIAfterSpin();
  /// The pop-up's button.
  void CloseRewardPanel();

  void ResetSpinTimer();
  void UpdateRemainingSpins();
  void UpdateSpinTimer();

  // Screen references (set by the builder).
  Node* wheel = nullptr;
  Node* indicator = nullptr;
  Node* spinTimeText = nullptr;
  Node* remainingSpinsText = nullptr;
  Node* spinButton = nullptr;
  Node* backButton = nullptr;
  Node* spinButtonText = nullptr;
  Node* spinButtonAdHolder = nullptr;
  Node* x2Text = nullptr;
  RewardPopup popup;

  float time = 0.025f;      ///< seconds per fast wheel step
  int noOfRotations = 4;    ///< full turns per spin
  float rotation = -22.5f;  ///< one step, degrees (clockwise)
  float rotationIndicator = 45.0f;
  int gift = 1;
  int preGift = 1;
  int gems = 0, coins = 0, spins = 0;
  int multiplier = 1;
  bool firstTime = false;
  bool adWatched = false;
  bool setCf = false;
  std::array<int, 8> cf{};
  std::array<int, 8> reward2XCf{};

  /// Wheel steps queued by the last spin (return to rest included), for checks.
  int lastSpinSteps = 0;
  /// True from the start of a spin until its prize is paid.
  bool spinning = false;

 private:
  void StopPulse();
  void RestartPulse();
  void SetButtonsUsable(bool usable);
  void RunWheel(int return_steps);
  void PointerHandling(int landing_gift);
  void PayPrize();

  Context& ctx_;
  bool sequenceCreated = false;
  TweenHandle sequence;
  std::string uid;
  TweenHandle wheelSequence;
  TweenHandle indicatorTween;
  Event<>::Token spin_time_token_ = 0, spins_added_token_ = 0, reset_token_ = 0;
  bool subscribed_ = false;
  bool references_checked_ = false;
};

/// Fills the "SpinWheelPanel" pop-up with the wheel, its buttons and the prize pop-up.
void BuildSpinWheelPanel(Context& ctx, Node& parent);

}  // namespace qv
