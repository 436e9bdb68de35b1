/*
 * Builds one app run for a test: chooses the data folder, fills the platform overrides with fakes
 * and hands both to a HeadlessRun. The run owns the fakes, while TestGame keeps plain pointers to
 * them, which are good only as long as run_ lives. The helpers below then drive that run or read
 * its save file from the disk.
 */
#include "support/test_game.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/node.h"
#include "record/data_manager.h"
#include "record/player_data_json.h"

namespace qv::test {

namespace {
std::filesystem::path fresh_temp_dir() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    // create_directory returns true only when it made the folder itself, so a name already taken
    // leads to another draw and two runs never share a folder.
    auto dir = base / ("quorvane-test-" + std::to_string(gen()));
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec)) return dir;
  }
}
std::filesystem::path resources_dir() {
  // Without the variable the path is relative, so it depends on the folder the test is started
  // from.
  if (const char* env = std::getenv("QV_RESOURCES")) return env;
  return "resources";
}
}  // namespace

TestGame::TestGame(TestGameOptions options) {
  if (options.data_dir.empty()) {
    data_dir_ = fresh_temp_dir();
    owns_dir_ = true;
  } else {
    // owns_dir_ stays false: a caller's folder outlives this game, so a second TestGame can start
    // from what the first one saved.
    data_dir_ = options.data_dir;
  }
  PlatformOverrides o;
  auto log = std::make_unique<RecordingLog>();
  // The pointer is taken before the move, which leaves the unique_ptr null; the same holds for
  // each fake below.
  log_ = log.get();
  o.log = std::move(log);
  auto toast = std::make_unique<RecordingToast>();
  toast_ = toast.get();
  o.toast = std::move(toast);
  auto analytics = std::make_unique<RecordingAnalytics>();
  analytics_ = analytics.get();
  o.analytics = std::move(analytics);
  auto reach = std::make_unique<SwitchableReachability>();
  reach->online = options.online;
  reachability_ = reach.get();
  o.reachability = std::move(reach);
  auto vib = std::make_unique<RecordingVibrator>();
  vibrator_ = vib.get();
  o.vibrator = std::move(vib);
  auto share = std::make_unique<RecordingShare>();
  share_ = share.get();
  o.share = std::move(share);
  auto urls = std::make_unique<RecordingOpenUrl>();
  open_url_ = urls.get();
  o.open_url = std::move(urls);
  auto audio = std::make_unique<RecordingAudio>();
  audio_ = audio.get();
  o.audio = std::move(audio);
  o.make_game_services = std::move(options.make_game_services);

  AppOptions app_options;
  app_options.data_dir = data_dir_;
  app_options.resources_dir = resources_dir();
  app_options.seed = options.seed;
  app_options.settings = options.settings;
  app_options.in_window_prompts = options.in_window_prompts;
  app_options.start_scene = -1;  // nothing opened until the test asks
  run_ = std::make_unique<HeadlessRun>(std::move(app_options), std::move(o));
  // The long-lived services exist in every run, as the start scene would make them.
  run_->start_without_scene();
}

TestGame::~TestGame() {
  // Ends the run while its folder still exists; left to the member destructors, it would end only
  // after the removal below.
  run_.reset();
  if (owns_dir_) {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(data_dir_, ec);
  }
}

void TestGame::load_scene(int number) {
  run_->load_scene(number);
  frame();
}

Node* TestGame::find_any(std::string_view name) {
  // The active scene comes first, so its node hides a persistent one of the same name.
  if (Scene* s = engine().scenes().active())
    if (Node* hit = s->find(name)) return hit;
  return engine().scenes().persistent().find(name);
}

TapResult TestGame::tap(std::string_view name) {
  Node* node = find(name);
  // find sees active nodes only, so an inactive node and a misspelt name both give Hidden.
  if (!node) return TapResult::Hidden;
  return engine().input().tap(*node);
}

std::optional<PlayerData> TestGame::saved_record() {
  std::ifstream in(ctx().data_manager()._saveFilePlayer, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParsePlayerData(text).data;
}

}  // namespace qv::test
