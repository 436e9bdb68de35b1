// The desktop's ads service: a "house ad" for the game itself, drawn full
// screen in the window. A load answers after a configurable latency with an ad
// or, by the configured fill rate, with "no fill"; a shown ad counts down its
// length in real time and pays the reward when watched to the end; its close
// button ("HouseAdClose") ends it at any moment, early closing earning nothing.
//
// Settings: "ads.house.fill_percent" (100), "ads.house.load_latency_s" (1.5),
// "ads.house.length_s" (5), "ads.house.show_fail_percent" (0),
// "ads.house.init_ok" (1). Every callback goes through the MainThreadQueue,
// never inside the call that caused it, as a phone's ads service answers.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "platform/ads.h"

namespace qv {

class Context;
class Node;

class HouseAds final : public Component, public Ads {
 public:
  explicit HouseAds(Context& ctx);
  ~HouseAds() override;

  void update() override;
  /// Idle while no ad is shown (a shown one counts down every frame).
  std::int64_t idle_frames(double game_dt_s, std::int64_t max) const override;
  void on_destroy() override;

  void initialize(std::function<void(bool ok)> on_done) override;
  void load_rewarded(std::string_view unit_id, std::function<void(RewardedAdLoad)> on_done) override;
  /// The close button: ends the ad on screen (before its end: no reward).
  void Close();
  /// Checks every scene reference (a missing one is a builder's error).
  bool references_set() const;

  /// The ad on screen: shown full screen until closed.
  Node* HouseAd = nullptr;
  Node* countdown = nullptr;    ///< "HouseAdCountdown"
  Node* closeButton = nullptr;  ///< "HouseAdClose"

  int fill_percent = 100;
  double load_latency_s = 1.5;
  double length_s = 5.0;
  int show_fail_percent = 0;
  bool init_ok = true;

  /// Loads made so far (for checks: a new request must not reuse an old ad).
  int loads_requested = 0;

  /// Shared with the ads it made, so an ad outliving the service stays harmless.
  struct Core;

 private:
  friend class HouseRewardedAd;
  void post(std::function<void()> task);
  void present(std::shared_ptr<bool> ad_alive, std::function<void()> on_reward, std::function<void()> on_closed);
  void withdraw(const std::shared_ptr<bool>& ad_alive);
  /// The references checked once, at the first ad shown: false (and the service off) when they failed.
  bool ReadyToShow();

  Context& ctx_;
  std::shared_ptr<Core> core_;
  // The ad on screen.
  std::shared_ptr<bool> shown_alive_;
  std::function<void()> shown_on_reward_;
  std::function<void()> shown_on_closed_;
  double shown_since_real_s_ = 0;
  bool shown_rewarded_ = false;
  bool references_checked_ = false;
};

/// Makes the house ads from `parent` (moved into the persistent scene at once): the node
/// "HouseAds" with the full-screen panel "HouseAd" (hidden until an ad shows).
HouseAds& CreateHouseAds(Context& ctx, Node& parent);

}  // namespace qv
