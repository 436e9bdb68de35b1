// AdsManager: the one gateway to the rewarded ads of the ads service.
//
// The reward track (AdType::Simple) and the spin wheel (AdType::FreeSpin) ask
// for a rewarded ad with LoadRewardedAd and get exactly one answer back: the
// reward earned, or not. A request is refused at once without a network or
// with too little free memory; otherwise a visible 6-second countdown runs in
// real time while the ad loads, and the ad is shown only when it ends (7 s
// after the request). The gateway never preloads: each request loads its own ad
// and destroys the one held from before.
//
// One per running game, owned by the App and reached as `ctx.ads_manager()`.
// Its countdown runs on the long-lived node "AdsManager" (with the waiting
// panel) that `CreateAdsManager` gives it; without that node every request is
// answered "not rewarded".
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include <functional>

#include "engine/event.h"
#include "engine/routine.h"

namespace qv {

class Context;
class Node;
class RewardedAd;

/// Which feature asks for a rewarded ad.
enum class AdType { Simple = 0, FreeSpin = 1 };

/// The result of reading the memory information: `ok` false when it could not
/// be read; `mem_available_kb` empty when no MemAvailable line was found.
struct MemInfoRead {
  bool ok = false;
  std::optional<std::int64_t> mem_available_kb;
};
/// Reads "/proc/meminfo"-style lines: each lowered and stripped of blanks; the
/// first line containing "memavailable" gives its first run of digits (kB). A
/// line without digits, a number too large, or more than kMaxMemInfoBytes of
/// text (not such a file: a device, say) makes the reading fail.
MemInfoRead ParseMemInfo(std::istream& in);
inline constexpr std::size_t kMaxMemInfoBytes = 64 * 1024;

class AdsManager {
 public:
  /// Told whether the reward was earned; called exactly once per request.
  using Answer = std::function<void(bool rewarded)>;

  explicit AdsManager(Context& ctx);
  ~AdsManager();
  AdsManager(const AdsManager&) = delete;
  AdsManager& operator=(const AdsManager&) = delete;

  /// Gives the gateway its long-lived node and starts the ads service (once).
  void Attach(Node& host);
  bool attached() const { return host_ != nullptr; }

  /// Requests, counts down and shows a rewarded ad for `adType`; `on_answer`
  /// hears the one answer, just before `OnAnswered`.
  void LoadRewardedAd(AdType adType, Answer on_answer = {});
  /// Checks every scene reference (a missing one is a builder's error).
  bool references_set() const;
  /// True when the device reports any network reachability.
  bool IsInternetConnection() const;
  /// True when free memory is not above `threshold` MB (-1: `memoryThreshHold`);
  /// false when the memory file is missing or cannot be read.
  bool IsLowMemory(int threshold);

  bool TestMode = false;
  std::string _rewardedAdUnitId;
  Node* AdLoading = nullptr;         ///< the waiting panel shown during the countdown
  Node* loading = nullptr;           ///< its countdown label
  int NoInitializationBelow = 350;   ///< MB
  int NoRewardedBelow = 350;         ///< MB
  int memoryThreshHold = 500;        ///< MB, used for a threshold of -1
  std::int64_t memoryAvailable = 0;  ///< kB, the last MemAvailable read (0 until read)
  std::string memInfoPath = "/proc/meminfo";

  /// Raised after each answer has been routed (feature, reward earned); for
  /// analytics and checks that every request gets exactly one answer.
  Event<AdType, bool> OnAnswered;

  /// True while a request waits for its answer.
  bool request_pending() const { return pending_.has_value() && !pending_->answered; }

 private:
  struct Request {
    std::uint64_t id = 0;
    AdType type = AdType::Simple;
    Answer on_answer;
    bool answered = false;
    bool rewarded = false;
  };
  void StartAds();
  Routine Timer(std::uint64_t id);
  void ShowRewardedAd(std::uint64_t id);
  void Reward(std::uint64_t id);
  void OnAdClosed(std::uint64_t id);
  /// The no-reward answer (with the " Sorry! Ad Not Available!" toast when `toast`).
  void NotRewarded(std::uint64_t id, bool toast);
  bool current(std::uint64_t id) const { return pending_ && pending_->id == id && !pending_->answered; }
  void answer(bool rewarded);
  /// The references checked once, at the first request: false (and the node off) when they failed.
  bool ReadyToCount();

  Context& ctx_;
  Node* host_ = nullptr;
  std::unique_ptr<RewardedAd> _rewardedAd;
  std::optional<Request> pending_;
  std::uint64_t last_id_ = 0;
  RoutineId timer_;
  bool references_checked_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// Makes the long-lived gateway from `parent` (the start scene's root or the
/// persistent one; the node is moved into the persistent scene at once):
/// the node "AdsManager" with its waiting panel "AdLoading" / "loading", and,
/// unless a real ads service was given, the desktop house ads as the service.
void CreateAdsManager(Context& ctx, Node& parent);

}  // namespace qv
