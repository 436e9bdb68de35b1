// Every analytics event of the game at its moment, walked in the order of the
// game's table of events: one game plays the menu by script (every page and
// pop-up, leaving), the three single-device matches to their end, tic-tac-toe,
// and with a second game a realtime match through the room server on the
// in-process hub. Each moment logs its event exactly once and nothing else, and
// no event outside the table is ever logged on either device.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/script_runner.h"
#include "common/context.h"
#include "common/scenes.h"
#include "engine/node.h"
#include "match/turn_controller.h"
#include "net/dice_controller.h"
#include "net/pin_controller.h"
#include "platform/remote/hub/in_process_room_hub.h"
#include "platform/remote/remote_room_service.h"
#include "record/data_manager.h"
#include "support/counting_review.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

constexpr double kFrame_s = 1.0 / 60.0;

/// A device whose rooms go through the hub.
struct Phone {
  Phone(remote::InProcessRoomHub& hub, const std::string& name, std::uint64_t seed) : game(options(seed)) {
    remote::RemoteRoomConfig config;
    config.settings = {.server_address = "ws://hub", .app_version = "1.0.0", .user_id = name + "-device"};
    rooms = std::make_unique<remote::RemoteRoomService>(config, hub.make_transport(game.app().main_queue(), name),
                                                        game.log(), game.app().main_queue(),
                                                        [&hub] { return static_cast<double>(hub.now_ms()) / 1000.0; });
    game.ctx().services.rooms = rooms.get();
    game.ctx().services.review = &review;
    game.ctx().data_manager().playerData.name = name;
  }
  ~Phone() {
    game.ctx().services.rooms = nullptr;
    game.ctx().services.review = nullptr;
  }
  static TestGameOptions options(std::uint64_t seed) {
    TestGameOptions o;
    o.seed = seed;
    return o;
  }
  const std::vector<std::string>& events() { return game.analytics().events; }
  int scene() { return game.engine().scenes().active_number(); }

  std::unique_ptr<remote::RemoteRoomService> rooms;  // outlives the game's scenes
  CountingReview review;                             // counts the finished matches
  TestGame game;
};

class AnalyticsWalk : public ::testing::Test {
 public:
  AnalyticsWalk() {
    a_ = std::make_unique<Phone>(hub_, "Asha", 101);
    b_ = std::make_unique<Phone>(hub_, "Bilal", 102);
  }

  /// Frames on both devices, the hub on the same virtual time.
  void run(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame_s) frame();
  }
  void frame() {
    now_ms_ += kFrame_s * 1000.0;
    hub_.advance_to(static_cast<std::int64_t>(now_ms_));
    a_->game.frame(kFrame_s);
    b_->game.frame(kFrame_s);
  }
  bool run_until(const std::function<bool()>& done, double limit_s) {
    for (double t = 0; !done(); t += kFrame_s) {
      if (t > limit_s) return false;
      frame();
    }
    return true;
  }
  /// Plays script lines on the first device as `quorvane --script` would.
  void play(std::vector<std::string> lines) {
    std::ostringstream out, err;
    ScriptRunner runner(
        std::move(lines), [](const std::filesystem::path&) { return false; }, out, err);
    for (int frames = 0; frames < 60 * 120; ++frames) {
      runner.before_frame(a_->game.app(), kFrame_s);
      if (runner.finished() || runner.quit_requested()) break;
      frame();
    }
    EXPECT_TRUE(runner.finished());
    EXPECT_EQ(runner.error_count(), 0) << err.str();
  }
  /// The side to move of a single-device match on the first device finishes it: yellow from 99 with a 1.
  void finish_single_device_match() {
    Node* die = a_->game.find_any("Dice");
    ASSERT_NE(die, nullptr);
    TurnController& dice = *die->get_component<TurnController>();
    ASSERT_TRUE(run_until([&] { return dice.CurrentPlayer == "YELLOW" && dice.values().DiceClick; }, 20));
    dice.YellowPin->PinFinalvalue = dice.YellowPin->PinCurrentNumber = 99;
    dice.SpecificDice(1);
    ASSERT_EQ(a_->game.tap("Dice"), TapResult::Ok);
    ASSERT_TRUE(run_until([&] { return dice.match_over(); }, 5));
  }
  void back_to_menu() {
    a_->game.load_scene(scene::kMenu);
    run(0.5);
  }
  void start_realtime_match() {
    ASSERT_EQ(b_->game.tap("OnClickPlaywithFriends"), TapResult::Ok);
    run(0.2);
    play({"tap OnClickPlaywithFriends", "tap OnClickCreateRoomBtn", "wait 0.5"});
    Node* id = a_->game.find("ShowRoomId");
    ASSERT_TRUE(id && id->text());
    const std::string code = id->text()->text.substr(5);  // after "Id : "
    ASSERT_EQ(b_->game.tap("OpenJoinPanel"), TapResult::Ok);
    Node* field = b_->game.find("JoinRoomField");
    ASSERT_NE(field, nullptr);
    b_->game.engine().input().set_field_text(*field, code);
    ASSERT_EQ(b_->game.tap("OnClickJoinRoomwithId"), TapResult::Ok);
    ASSERT_TRUE(run_until([&] { return a_->scene() == scene::kRealtime && b_->scene() == scene::kRealtime; }, 5));
    run(0.2);
  }
  void finish_realtime_match() {
    DiceController* dice[2] = {nullptr, nullptr};
    Phone* phones[2] = {a_.get(), b_.get()};
    for (int i = 0; i < 2; ++i) {
      Node* die = phones[i]->game.find_any("Dice");
      ASSERT_NE(die, nullptr);
      dice[i] = die->get_component<DiceController>();
      ASSERT_NE(dice[i], nullptr);
      PinController& yellow = *dice[i]->token("YELLOW");
      yellow.PinFinalvalue = yellow.PinCurrentNumber = 99;
      yellow.BigInSize();
    }
    ASSERT_EQ(dice[0]->local_side(), "YELLOW") << "the creator moves first";
    dice[0]->SpecificDice(1);
    ASSERT_EQ(a_->game.tap("Dice"), TapResult::Ok);
    ASSERT_TRUE(run_until([&] { return b_->events().size() >= 2; }, 10));
    run(0.5);
  }

  remote::InProcessRoomHub hub_;
  double now_ms_ = 0;
  std::unique_ptr<Phone> a_, b_;
};

/// One row of the game's table of events: the moment that logs it, as the player makes it.
struct Moment {
  const char* event;
  std::function<void(AnalyticsWalk&)> prepare;  ///< getting there; its events are checked against the table only
  std::function<void(AnalyticsWalk&)> act;      ///< the moment: exactly `event` is logged
};

/// The table, in its order, with the moments of this walk.
std::vector<Moment> Moments() {
  auto script = [](std::vector<std::string> lines) { return [lines](AnalyticsWalk& w) { w.play(lines); }; };
  auto me = [](void (AnalyticsWalk::*step)()) { return [step](AnalyticsWalk& w) { (w.*step)(); }; };
  auto none = [](AnalyticsWalk&) {};
  return {
      {"BottomHome", none, script({"tap Home"})},
      {"BottomReward", none, script({"tap Reward"})},
      {"BottomRank", none, script({"tap Rank"})},
      {"BottomStore", none, script({"tap Store"})},
      {"BottomSeason", none, script({"tap Season"})},
      {"Profile_Open", script({"tap Home"}), script({"tap OnClickProfileBtn"})},
      {"Profile_Close", none, script({"tap OnClickProfileCloseBtn"})},
      {"DailyReward_Open", none, script({"tap OnClickSocialPanelOpen"})},
      {"DailyReward_Close", none, script({"tap OnClickSocialPanelClose"})},
      {"SpinWheel_Open", none, script({"tap OnClickSpinWheelPanelOpen"})},
      {"SpinWheel_Close", none, script({"tap OnClickSpinWheelPanelClose"})},
      {"Setting_Open", none, script({"tap OnClicSettingBtn"})},
      {"Setting_Close", none, script({"tap OnClickSettingCloseBtn"})},
      {"Exit_Game", script({"tap OnClickExitBtn"}), script({"tap OnClickYes"})},
      {"Offline_Game", me(&AnalyticsWalk::back_to_menu), script({"tap OnClickOfflineBtn", "wait 2"})},
      {"OfflineGame_Final", none, me(&AnalyticsWalk::finish_single_device_match)},
      {"RobotGame", me(&AnalyticsWalk::back_to_menu), script({"tap OnClickRobotBtn", "wait 2"})},
      {"RobotGame_Final", none, me(&AnalyticsWalk::finish_single_device_match)},
      {"Online_Game", me(&AnalyticsWalk::back_to_menu),
       script({"tap OnClickOnlineBtntoBet", "tap PlayGame", "wait 12"})},
      {"OnlineGame_Final", none, me(&AnalyticsWalk::finish_single_device_match)},
      {"Realtime_Game", me(&AnalyticsWalk::back_to_menu), me(&AnalyticsWalk::start_realtime_match)},
      {"RealtimeGAme_Final", none, me(&AnalyticsWalk::finish_realtime_match)},
      {"TicTac_Game", me(&AnalyticsWalk::back_to_menu), script({"tap OnClickTicTacBtn", "wait 12"})},
  };
}

TEST_F(AnalyticsWalk, EveryEventAtItsMomentAndNoOther) {
  const std::vector<Moment> table = Moments();
  std::set<std::string> names;
  for (const Moment& m : table) names.insert(m.event);
  ASSERT_EQ(names.size(), 23u) << "23 distinct names";

  a_->game.load_scene(scene::kSplash);
  b_->game.load_scene(scene::kMenu);
  ASSERT_TRUE(run_until([&] { return a_->scene() == scene::kMenu; }, 20));
  run(0.5);

  for (const Moment& m : table) {
    SCOPED_TRACE(m.event);
    m.prepare(*this);
    const std::size_t before = a_->events().size();
    const int finished_before = a_->review.events;
    m.act(*this);
    const std::vector<std::string> logged(a_->events().begin() + static_cast<std::ptrdiff_t>(before),
                                          a_->events().end());
    EXPECT_EQ(logged, std::vector<std::string>{m.event});
    // Each mode's end check is also the finished match the review service waits for.
    const bool end_check = std::string_view(m.event).find("_Final") != std::string_view::npos;
    EXPECT_EQ(a_->review.events - finished_before, end_check ? 1 : 0);
  }
  EXPECT_EQ(b_->review.events, 1) << "the other device of the realtime match finished it too";
  // The other device of the realtime match logged the match's two events as well.
  EXPECT_EQ(std::count(b_->events().begin(), b_->events().end(), "Realtime_Game"), 1);
  EXPECT_EQ(std::count(b_->events().begin(), b_->events().end(), "RealtimeGAme_Final"), 1);
  for (Phone* p : {a_.get(), b_.get()})
    for (const std::string& e : p->events()) EXPECT_TRUE(names.count(e)) << "an event outside the table: " << e;
}

}  // namespace

}  // namespace qv::test
