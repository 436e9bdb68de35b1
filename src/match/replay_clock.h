// The recorded time a replay's playback has reached. A recording keeps every
// idle stretch of its match (a player who thought for minutes before a tap, a
// friend away from the game), and a playback that waited them out would sit
// still for minutes at any speed. So while the playback is ready for the next
// recorded event and only waiting for its time, the wait is cut to
// kReplayLongestWait_s of playback game time; the cut is carried on, so every
// later event keeps its place after it.
#pragma once

namespace qv {

/// The longest a playback waits for a recorded event once it is ready for it (game time).
inline constexpr double kReplayLongestWait_s = 2.0;

class ReplayClock {
 public:
  /// Starts at the recording's time 0 at the playback's game time `now_s`.
  void start(double now_s) {
    started_s_ = now_s;
    skipped_s_ = 0;
  }
  /// The recording's time that the playback's game time `now_s` stands for.
  double recorded_s(double now_s) const { return now_s - started_s_ + skipped_s_; }
  /// Called while the playback is ready and waits for an event recorded at
  /// `due_s`: a wait longer than kReplayLongestWait_s is cut to it.
  void cap_wait(double now_s, double due_s) {
    const double left = due_s - recorded_s(now_s);
    if (left > kReplayLongestWait_s) skipped_s_ += left - kReplayLongestWait_s;
  }
  /// Recorded time jumped over so far.
  double skipped_s() const { return skipped_s_; }

 private:
  double started_s_ = 0;
  double skipped_s_ = 0;
};

}  // namespace qv
