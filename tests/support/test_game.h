// TestGame: an App run headless (app/headless_run.h, the runner the game and
// the simulator use) with a seeded random source, a temporary data folder, the real SQLite preference store, and
// recording fakes for the services that cannot be real in a test (toasts, analytics, share, addresses, vibration,
// sound). Tests read like the design's edge cases:
//
//   TestGame game;
//   game.load_scene(6);
//   game.tap("Dice");
//   game.advance(1.0);
//   EXPECT_EQ(game.ctx().offline_dice.DiceCurrentValue, ...);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/headless_run.h"
#include "record/player_data.h"
#include "support/fakes.h"

namespace qv::test {

struct TestGameOptions {
  std::uint64_t seed = 12345;
  bool online = true;
  std::vector<std::string> settings;  ///< key=value build settings
  std::filesystem::path data_dir;     ///< empty: a fresh temporary folder (removed afterwards)
  /// The game services, made with the App's queue; empty: the App's own (a board of this player alone).
  std::function<std::unique_ptr<GameServices>(Log&, MainThreadQueue&)> make_game_services;
  bool in_window_prompts = false;  ///< the desktop's consent form and rating prompt (AppOptions)
};

class TestGame {
 public:
  explicit TestGame(TestGameOptions options = {});
  ~TestGame();

  App& app() { return run_->app(); }
  Context& ctx() { return run_->ctx(); }
  Engine& engine() { return run_->engine(); }
  HeadlessRun& run() { return *run_; }
  Preferences& prefs() { return ctx().prefs(); }
  const std::filesystem::path& data_dir() const { return data_dir_; }

  /// Opens scene `number` directly (no splash, no loading screen) and runs one frame.
  void load_scene(int number);
  /// Runs frames of `frame_s` until `seconds` of real time have passed.
  void advance(double seconds, double frame_s = 1.0 / 60.0) { run_->advance(seconds, frame_s); }
  /// `advance`, jumping over the frames in which nothing is due (the same game, sooner).
  void advance_skipping(double seconds, double frame_s = 1.0 / 60.0) { run_->advance_skipping(seconds, frame_s); }
  /// Runs one frame.
  void frame(double frame_s = 1.0 / 60.0) { run_->frame(frame_s); }

  /// The front-most active node of that name, or nullptr.
  Node* find(std::string_view name) { return engine().find_active(name); }
  /// Any node of that name in the active scene, active or not, or nullptr.
  Node* find_any(std::string_view name);
  /// Taps the active node of that name as a player would.
  TapResult tap(std::string_view name);
  /// The player record as the save file on the disk holds it now (what a
  /// killed game would start from), or nullopt when there is no readable file.
  std::optional<PlayerData> saved_record();

  // Recording fakes (owned by the App).
  RecordingToast& toasts() { return *toast_; }
  RecordingAnalytics& analytics() { return *analytics_; }
  SwitchableReachability& network() { return *reachability_; }
  RecordingVibrator& vibrator() { return *vibrator_; }
  RecordingShare& share() { return *share_; }
  RecordingOpenUrl& urls() { return *open_url_; }
  RecordingAudio& audio() { return *audio_; }
  RecordingLog& log() { return *log_; }

 private:
  std::filesystem::path data_dir_;
  bool owns_dir_ = false;
  RecordingToast* toast_ = nullptr;
  RecordingAnalytics* analytics_ = nullptr;
  SwitchableReachability* reachability_ = nullptr;
  RecordingVibrator* vibrator_ = nullptr;
  RecordingShare* share_ = nullptr;
  RecordingOpenUrl* open_url_ = nullptr;
  RecordingAudio* audio_ = nullptr;
  RecordingLog* log_ = nullptr;
  std::unique_ptr<HeadlessRun> run_;
};

}  // namespace qv::test
