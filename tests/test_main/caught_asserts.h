// For a test of a check itself: while a CaughtAsserts lives, failed checks
// do not abort; they are kept here, and the code goes on as it does in the
// game. Make it after any App of the test: the newest reporter gets the lines.
#pragma once

#include <string>
#include <vector>

#include "engine/assert.h"

namespace qv::test {

class CaughtAsserts {
 public:
  CaughtAsserts() : aborted_before_(set_assert_aborts(false)), reporter_(&keep, this) {}
  ~CaughtAsserts() { set_assert_aborts(aborted_before_); }
  CaughtAsserts(const CaughtAsserts&) = delete;
  CaughtAsserts& operator=(const CaughtAsserts&) = delete;

  /// The reports, oldest first.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static void keep(void* self, const char* line) { static_cast<CaughtAsserts*>(self)->lines_.emplace_back(line); }
  bool aborted_before_;
  std::vector<std::string> lines_;
  AssertReporter reporter_;  ///< last: it stops reporting here before the lines go
};

}  // namespace qv::test
