// The analytics service: one call per event, a fixed name and no parameters.
#pragma once

#include <string_view>

namespace qv {

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void log_event(std::string_view name) = 0;
};

}  // namespace qv
