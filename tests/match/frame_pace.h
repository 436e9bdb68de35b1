// Uneven frame rates for the match tests: a steady frame with, optionally, one
// long frame at a chosen moment. A phone drops frames (a garbage collection,
// a notification); the match must come to the same decisions whatever the
// frames look like, so the tests run the main flows under these paces.
#pragma once

namespace qv::test {

/// One pace: the steady frame, and one long frame `long_at_s` after `arm`.
struct FramePace {
  FramePace() = default;
  FramePace(const char* name_, double frame, double long_frame = 0, double long_at = 0, double repeat = 0)
      : name(name_), frame_s(frame), long_frame_s(long_frame), long_at_s(long_at), repeat_s(repeat) {}

  const char* name = "60fps";
  double frame_s = 1.0 / 60.0;
  double long_frame_s = 0;  ///< 0: no long frame
  double long_at_s = 0;     ///< seconds after arm() at which the long frame falls
  double repeat_s = 0;      ///< > 0: a long frame again every this many seconds after the first

  /// Starts counting toward the long frame from now.
  void arm() {
    elapsed_s_ = 0;
    long_done_ = false;
  }
  /// The length of the next frame.
  double next() {
    double dt = frame_s;
    if (long_frame_s > 0 && !long_done_ && elapsed_s_ + frame_s > long_at_s) {
      dt = long_frame_s;
      if (repeat_s > 0)
        long_at_s += repeat_s;
      else
        long_done_ = true;
    }
    elapsed_s_ += dt;
    return dt;
  }

 private:
  double elapsed_s_ = 0;
  bool long_done_ = false;
};

}  // namespace qv::test
