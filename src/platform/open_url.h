// Opening an address (store page, "mailto:" feedback) with the system's handler.
#pragma once

#include <string_view>

namespace qv {

class OpenUrl {
 public:
  virtual ~OpenUrl() = default;
  /// Fire and forget; false when nothing could be asked to open it (logged).
  virtual bool open(std::string_view url) = 0;
};

}  // namespace qv
