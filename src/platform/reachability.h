// Whether the device can reach the internet (the platform's network reachability).
#pragma once

namespace qv {

class Reachability {
 public:
  virtual ~Reachability() = default;
  /// True when some network is reachable. Cheap enough to ask every frame.
  virtual bool is_reachable() = 0;
};

}  // namespace qv
