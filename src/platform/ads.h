// The mobile ads service, as far as the game uses it: rewarded ads only.
//
// The game's ads gateway initialises the service once, loads one rewarded ad per
// request, asks whether it can be shown when its countdown ends, shows it, and
// needs exactly one of three outcomes back: the reward was earned, the ad failed
// to show, or the ad was closed. Every callback is posted to the MainThreadQueue
// the implementation was given, so it runs on the main thread between frames and
// never inside the call that caused it.
//
// An ad is a handle the gateway owns: destroying it (the gateway does so before
// each new request) withdraws the ad and drops every callback of it that has not
// run yet, so a late answer can never reach a request that is over.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

/// What a shown rewarded ad pays, as the ad network states it (unused by the game).
struct AdReward {
  std::string type;  ///< the network's reward name
  double amount = 0.0;
};

/// Callbacks of one loaded rewarded ad; any may be left empty.
struct RewardedAdEvents {
  std::function<void(std::string_view error)> on_failed_to_show;  ///< a `show` that could not go ahead
  std::function<void()> on_closed;  ///< the player closed the ad (after or without the reward)
};

/// One loaded rewarded ad. Destroying it withdraws the ad and cancels its pending callbacks.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  /// True while the ad is loaded, not yet shown and not expired.
  virtual bool can_show() const = 0;
  /// Sets the failed-to-show and closed callbacks (replaces earlier ones).
  virtual void set_events(RewardedAdEvents events) = 0;
  /// Shows the ad full screen; `on_reward` runs once if the player earns the reward,
  /// before `on_closed`. When it cannot be shown, `on_failed_to_show` runs instead.
  virtual void show(std::function<void(const AdReward&)> on_reward) = 0;
};

/// The answer to a load: an ad, or the reason there is none.
struct RewardedAdLoad {
  std::unique_ptr<RewardedAd> ad;  ///< null when the load failed
  std::string error;               ///< why, when `ad` is null
};

class Ads {
 public:
  virtual ~Ads() = default;
  /// Starts the ads service; `on_done(ok)` runs when it is ready or has failed.
  /// Loads made before it is ready are still accepted.
  virtual void initialize(std::function<void(bool ok)> on_done) = 0;
  /// Loads one rewarded ad for the ad unit `unit_id`; `on_done` gets the ad or the
  /// error. The callback owns what it receives: dropping the ad destroys it.
  virtual void load_rewarded(std::string_view unit_id, std::function<void(RewardedAdLoad)> on_done) = 0;
};

}  // namespace qv
