/*
 * Tells whether a network is usable by scanning the machine's interfaces, and keeps the last
 * answer for a short time. The forced-offline flag is tested first, so neither the clock nor the
 * probe is called while it is set; otherwise the age of the kept answer decides between reusing it
 * and probing again.
 */
#include "platform/desktop/desktop_reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <utility>

namespace qv {

bool has_usable_network_interface() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool found = false;
  for (const ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
    // getifaddrs can list an interface without an address.
    if (it->ifa_addr == nullptr) continue;
    const int family = it->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = it->ifa_flags;
    found = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
  }
  ::freeifaddrs(list);
  return found;
}

DesktopReachability::DesktopReachability(std::function<double()> now_s, bool forced_offline,
                                         std::function<bool()> probe, double cache_s)
    : now_s_(std::move(now_s)), probe_(std::move(probe)), cache_s_(cache_s), forced_offline_(forced_offline) {}

bool DesktopReachability::is_reachable() {
  if (forced_offline_) return false;
  const double now = now_s_();
  // Also look again if the clock went backwards (a test clock reset, a new App clock).
  if (!has_answer_ || now - answered_at_s_ >= cache_s_ || now < answered_at_s_) {
    // With cache_s_ at 1.0 and an answer taken at 10.0, a call at 10.9 reuses it and one at 11.0
    // probes again.
    answer_ = probe_();
    answered_at_s_ = now;
    has_answer_ = true;
  }
  return answer_;
}

void DesktopReachability::set_forced_offline(bool offline) {
  forced_offline_ = offline;
  has_answer_ = false;
}

}  // namespace qv
