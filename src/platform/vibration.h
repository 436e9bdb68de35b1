// The vibrator (a short screen shake on the desktop).
#pragma once

#include <cstdint>

namespace qv {

class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual void vibrate(std::int64_t milliseconds) = 0;
};

}  // namespace qv
