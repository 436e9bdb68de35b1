// Playing a replay back in a sandbox: an App of its own whose preferences,
// data folder and analytics live in memory and whose services are the
// stand-ins (no network, no leaderboard, no ads, no messaging), so nothing a
// playback does — the match's own saves, counters, prize, dice tally or
// replay writing included — can reach the player's data folder or the
// player's game. A realtime replay plays in a room of its own that replays the
// recorded calls (net/replay_room_service.h); no network is touched. The match screen is the mode's real one (the same
// scene builder), with the replay's board and theme, a player that makes the recorded rolls or marks, and the overlay.
//
// Speed: each frame of the host runs 1, 2 or 4 frames of the sandbox, so the
// real-time waits of a match (the die's second of rolling, the hand-overs)
// go faster too. Seeking re-runs the replay from its start, without drawing,
// until the turn asked for; the playback is exact either way because the
// squares follow from the recorded values alone.
//
//   ReplayPlayback playback(*replay, {.resources_dir = dir});
//   playback.start();
//   while (!playback.ended()) { playback.update(dt); draw(playback.engine()); playback.end_frame(); }
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "match/replay.h"
#include "match/replay_overlay.h"

namespace qv {

class ReplayDriver;
class ReplayRoomService;

/// A replay file read and checked; `error` says why not ("line 7: bad roll").
struct ReplayFileRead {
  std::optional<Replay> replay;
  std::string error;
};
ReplayFileRead ReadReplayFile(const std::filesystem::path& path);

struct ReplayPlaybackOptions {
  std::filesystem::path resources_dir;
  std::unique_ptr<Log> log;          ///< absent: warnings and errors on standard error
  double seek_frame_s = 1.0 / 60.0;  ///< the frame step of a seek's re-run
  /// The player's name and picture for the playback's cards (the sandbox's
  /// record is a fresh one); empty: the fresh record's.
  std::string player_name;
  int player_avatar = 0;
};

class ReplayPlayback {
 public:
  /// Any replay that parsed: every mode plays back.
  ReplayPlayback(Replay replay, ReplayPlaybackOptions options);
  ~ReplayPlayback();
  ReplayPlayback(const ReplayPlayback&) = delete;
  ReplayPlayback& operator=(const ReplayPlayback&) = delete;

  App& app() { return *app_; }
  Engine& engine() { return app_->engine(); }
  const Replay& replay() const { return replay_; }

  /// Opens the match screen and the playback from the replay's start.
  void start();
  /// The first half of a host frame (before drawing): a due seek, then `speed` sandbox frames.
  void update(double real_dt_s);
  /// The second half, after drawing.
  void end_frame();
  void frame(double real_dt_s) {
    update(real_dt_s);
    end_frame();
  }

  int speed() const { return speed_; }
  void set_speed(int speed);
  /// Re-runs the replay from its start to just after `turn` turns, at once.
  void seek(int turn);
  /// True once the player went back to the menu (the overlay, or the match's own home buttons).
  bool ended() const { return ended_; }
  /// The running playback's progress, or nullptr between scenes.
  ReplayDriver* driver();

 private:
  void build(Scene& scene);

  Replay replay_;
  ReplayPlaybackOptions options_;
  int scene_number_ = 0;
  std::unique_ptr<App> app_;
  ReplayControls controls_;
  ReplayDriver* driver_ = nullptr;
  ReplayRoomService* rooms_ = nullptr;  ///< a realtime replay's room (the App owns it)
  int speed_ = 1;
  std::optional<int> pending_seek_;  ///< asked by the seek bar; run once it has settled
  double pending_for_s_ = 0;
  bool ended_ = false;
};

}  // namespace qv
