// The share sheet: hands a text to whatever the device offers for sharing.
#pragma once

#include <string_view>

namespace qv {

struct ShareRequest {
  std::string_view subject;        ///< "EXTRA_SUBJECT"
  std::string_view title;          ///< "EXTRA_TITLE"
  std::string_view text;           ///< "EXTRA_TEXT"
  std::string_view chooser_title;  ///< title of the chooser ("Share Via")
};

class Share {
 public:
  virtual ~Share() = default;
  /// Fire and forget; failures are logged by the implementation.
  virtual void share_text(const ShareRequest& request) = 0;
};

}  // namespace qv
