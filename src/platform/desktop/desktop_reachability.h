// Network reachability on the desktop: is some real network interface up?
//
// The phone asks its OS whether any network is reachable; the nearest plain
// equivalent here is an interface that is up, running, not the loopback, and has
// an IPv4 or IPv6 address. The game asks every frame, so the answer is cached for
// `cache_s` seconds. `--offline` (or `set_forced_offline`) makes it answer false
// without looking, to play the no-network paths on a connected machine.
#pragma once

#include <functional>

#include "platform/reachability.h"

namespace qv {

/// True when some interface is up, running, not loopback and has an IP address.
bool has_usable_network_interface();

class DesktopReachability final : public Reachability {
 public:
  /// `now_s` is a monotonic clock in seconds (the App's real clock); `probe` looks
  /// at the machine (defaults to `has_usable_network_interface`).
  explicit DesktopReachability(std::function<double()> now_s, bool forced_offline = false,
                               std::function<bool()> probe = has_usable_network_interface, double cache_s = 1.0);

  bool is_reachable() override;
  /// While forced offline every answer is false; clearing it looks again at once.
  void set_forced_offline(bool offline);
  bool forced_offline() const { return forced_offline_; }

 private:
  std::function<double()> now_s_;
  std::function<bool()> probe_;
  double cache_s_;
  bool forced_offline_;
  bool has_answer_ = false;
  bool answer_ = false;
  double answered_at_s_ = 0.0;
};

}  // namespace qv
