// RewardManager: the watch-ad reward track. Six rewards taken in order, one
// per rewarded ad; after the sixth the track closes and opens again, from the
// first, once `waitTimeToActivateRewards` minutes have passed since it closed.
//
// State in the preference store: "CurrentRewardIndex" (rewards taken, 0..6)
// and "RewardsCompletionDateTime" (local time the sixth was taken, general
// form; "" once the track reopens). The ads gateway's answer reaches
// `isAdWatched` and `AdClose` of the live instance (RewardTrackOf(ctx).Instance).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "economy/reward_popup.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "engine/tween_handle.h"

namespace qv {

class Context;
class Node;
struct Text;

enum class UserRewardType { Coins = 0, Gems = 1 };

struct UserReward {
  UserRewardType RewardType = UserRewardType::Coins;
  std::string Icon;         ///< picture path shown on the track
  std::int32_t Amount = 0;  ///< paid amount, positive
};

class RewardManager;

/// The track's class-wide values, one set per running game.
struct RewardTrackState {
  RewardManager* Instance = nullptr;  ///< the live track, or nullptr
  int currentRewardIndex = 0;         ///< rewards taken (mirror of "CurrentRewardIndex")
  UserReward currentReward;           ///< the reward being paid
};
RewardTrackState& RewardTrackOf(Context& ctx);

/// The six rewards and the waiting time, from the settings "reward.track1" ..
/// "reward.track6" ("coins:100" or "gems:10") and "reward.wait_minutes".
std::array<UserReward, 6> ConfiguredTrack(Context& ctx);
double ConfiguredWaitMinutes(Context& ctx);

class RewardManager : public Component {
 public:
  static constexpr int TOTAL_REWARDS = 6;

  explicit RewardManager(Context& ctx);

  void awake() override;
  void start() override;
  /// Checks every scene reference once, at start (a missing one is a builder's error).
  bool references_set() const;
  void on_enable() override;
  void on_destroy() override;

  /// The watch-ad button: asks the gateway for a `Simple` rewarded ad.
  void WatchAdButtonClick();
  /// The gateway's answer: pays when `isAdWatched` is set, else restores the button.
  void AdClose();

  void RewardUser();
  void MarkRewardAsCheked(int rewardIndex);
  void CheckForAvailableRewards();
  void DrawRewardsUI();
  void UpdateWatchedADsTextUI();
  void UpdateCoinsTextUI();
  void UpdateGemsTextUI();

  std::array<UserReward, 6> userRewards;
  double waitTimeToActivateRewards = 30;  ///< minutes
  bool isAdWatched = false;

  // Screen references (set by the builder).
  Node* rewardsParent = nullptr;            ///< six cards: child 1 picture, child 2 amount text
  Node* rewardsCheckMarksParent = nullptr;  ///< six check marks
  Node* progressBarFill = nullptr;
  Node* watchAdButton = nullptr;
  Text* watchAdButtonText = nullptr;
  std::string watchAdButtonDefaultText;
  Node* watchedAdsText = nullptr;
  Node* remainingTimeText = nullptr;
  Node* noMoreRewardsPanel = nullptr;
  Node* coinsText = nullptr;
  Node* gemsText = nullptr;
  RewardPopup popup;

 private:
  Routine Countdown();
  void StartCountdown();
  /// Seconds since the track closed ("now" when the stored time is missing).
  double SecondsSinceCompletion();
  void SetButtonUsable(bool usable);
  void StartAttention();
  int& index();

  Context& ctx_;
  TweenHandle attention_;
  RoutineId countdown_;
};

/// Fills the "RewardPanel" page with the track, the button and the reward pop-up.
void BuildRewardPage(Context& ctx, Node& parent);

}  // namespace qv
