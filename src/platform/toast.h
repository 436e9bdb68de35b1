// Brief on-screen notices (an Android toast on the phone, drawn in the window here).
#pragma once

#include <string_view>

namespace qv {

enum class ToastLength { Short, Long };  ///< about 2 s and 3.5 s

class Toast {
 public:
  virtual ~Toast() = default;
  virtual void show(std::string_view text, ToastLength length = ToastLength::Short) = 0;
};

}  // namespace qv
