// The scripted tour of every screen (tests/scripts/screens_tour.txt), run as
// the game runs a --script, with the fonts' fitting of names, and checked on
// what its dumps show: every pop-up opaque over a dimming backdrop that takes
// the taps under it and lies over the menu's bars, names fitted to their
// boxes, the tick on the chosen avatar, amounts clear of their coin, the
// bet match's start plate, and a match that stands still while paused.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "platform/log.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/text_fit.h"
#include "record/data_manager.h"
#include "render_fixture.h"
#include "support/test_game.h"

#ifndef QV_TOUR_SCRIPT
#define QV_TOUR_SCRIPT ""
#endif

namespace qv::test {
namespace {

using nlohmann::json;

/// One stop of the tour: its commands, what its dump printed and what the runner refused.
struct Stop {
  std::string name;
  std::vector<std::string> lines;
  std::vector<json> nodes;
  std::string errors;
};

std::vector<Stop> read_tour(const std::string& path) {
  std::vector<Stop> stops;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# == ", 0) == 0) {
      stops.push_back({line.substr(5), {}, {}, {}});
    } else if (!stops.empty()) {
      stops.back().lines.push_back(line);
    }
  }
  return stops;
}

/// The front-most dumped node whose path ends with `suffix` (a name, or "Parent/Name").
const json* node(const Stop& s, const std::string& suffix) {
  const json* found = nullptr;
  for (const json& n : s.nodes) {
    const std::string path = n["path"];
    if (path == suffix || (path.size() > suffix.size() && path.ends_with("/" + suffix))) found = &n;
  }
  return found;
}
/// Its place in draw order (later is in front), or -1.
int order(const Stop& s, const std::string& suffix) {
  int at = -1;
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    const std::string path = s.nodes[i]["path"];
    if (path == suffix || path.ends_with("/" + suffix)) at = static_cast<int>(i);
  }
  return at;
}
float alpha(const json& n) { return std::stoi(n["color"].get<std::string>().substr(7, 2), nullptr, 16) / 255.0f; }

class ScreensTour : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path resources = sdl_test_resources();
    ASSERT_TRUE(std::filesystem::exists(resources / "UI/White.png")) << "QV_RESOURCES must name the resources";
    fonts_ = std::make_unique<OffscreenRenderer>(resources, log_);
    ASSERT_TRUE(fonts_->ok());
    stops_ = read_tour(QV_TOUR_SCRIPT);
    ASSERT_FALSE(stops_.empty()) << "no tour at '" << QV_TOUR_SCRIPT << "'";
    game_.load_scene(1);
    for (Stop& s : stops_) run(s);
  }

  void run(Stop& s) {
    std::ostringstream out, err;
    ScriptRunner runner(
        s.lines, [](const std::filesystem::path&) { return true; }, out, err);
    runner.set_text_fitter([this](const Node& n) {
      FittedText f = fonts_->renderer()->fitted(n);
      return std::pair<std::string, float>{std::move(f.text), f.size};
    });
    constexpr double kFrame_s = 1.0 / 60.0;
    for (int guard = 0; guard < 60 * 120; ++guard) {
      runner.before_frame(game_.app(), kFrame_s);
      if (runner.finished() || runner.quit_requested()) break;
      game_.frame(kFrame_s);
    }
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) s.nodes.push_back(json::parse(line));
    s.errors = err.str();
  }

  const Stop& stop(const std::string& name) {
    for (const Stop& s : stops_)
      if (s.name == name) return s;
    ADD_FAILURE() << "the tour has no stop " << name;
    return stops_.front();
  }

  /// The one pop-up look: a backdrop over the whole screen that dims, an opaque card, in front of the bars.
  void expect_pop_up(const std::string& stop_name, const std::string& screen, const std::string& card) {
    SCOPED_TRACE(stop_name + ": " + screen);
    const Stop& s = stop(stop_name);
    const json* back = node(s, screen);
    const json* front = node(s, screen + "/" + card);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_GE(back->at("w").get<float>(), 1080);
    EXPECT_GE(back->at("h").get<float>(), 1920);
    EXPECT_GE(alpha(*back), 0.5f) << "the backdrop dims what is behind";
    EXPECT_EQ(alpha(*front), 1.0f) << "the card is opaque";
    for (const char* bar : {"TopBar", "BottomBar"}) {
      if (order(s, bar) >= 0) {
        EXPECT_GT(order(s, screen), order(s, bar)) << "the pop-up lies over " << bar;
      }
    }
  }

  /// A name label's dumped fitted form: smaller or cut when the name is too long, never below its rule.
  void expect_fitted(const std::string& stop_name, const std::string& label) {
    SCOPED_TRACE(stop_name + ": " + label);
    const json* n = node(stop(stop_name), label);
    ASSERT_NE(n, nullptr);
    const std::string text = n->at("text");
    const std::string fitted = n->at("fitted_text");
    ASSERT_EQ(text, "WWWWWWWWWWWWWWWW");
    const bool cut = fitted.ends_with(kEllipsis);
    EXPECT_TRUE(cut || n->at("fitted_size").get<float>() < n->at("text_size").get<float>());
    EXPECT_GE(n->at("fitted_size").get<float>(), 22.0f);
  }

  StderrLog log_{LogLevel::Error};
  std::unique_ptr<OffscreenRenderer> fonts_;
  TestGame game_;
  std::vector<Stop> stops_;
};

TEST_F(ScreensTour, EveryScreenReadsAsFinished) {
  // Every pop-up has the one look; the daily pop-up's backdrop takes the tap meant for a menu button.
  expect_pop_up("daily", "DailyRewardPanel", "Window");
  EXPECT_NE(stop("daily").errors.find("OnClickRobotBtn"), std::string::npos) << "the tap under the pop-up is refused";
  expect_pop_up("daily_claimed", "RewardPanel", "Card");
  expect_pop_up("spin", "SpinWheelPanel", "Window");
  expect_pop_up("settings", "SettingPanel", "Window");
  expect_pop_up("exit", "ExitPanel", "Window");
  expect_pop_up("store_detail", "singlepanelBoard", "Card");
  expect_pop_up("bet", "BetPanel", "Card");
  expect_pop_up("avatars", "EditAvatarPanel", "Window");
  expect_pop_up("robot_paused", "PausePanel", "Card");
  expect_pop_up("bet_leave", "LeavePanel", "Card");
  expect_pop_up("tictactoe_paused", "PausePanel", "Card");

  // The reward pop-up says what was won.
  const json* amount = node(stop("daily_claimed"), "RewardAmount");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->at("text"), "+100");

  // The bet amounts keep clear of their coins.
  for (const char* well : {"StakeWell", "PrizeWell"}) {
    const json* coin = node(stop("bet"), std::string(well) + "/Coin");
    const json* text =
        node(stop("bet"), std::string(well) + (std::string(well) == "StakeWell" ? "/Bettext" : "/Wintext"));
    ASSERT_TRUE(coin && text) << well;
    EXPECT_GT(text->at("x").get<float>() - text->at("w").get<float>() / 2,
              coin->at("x").get<float>() + coin->at("w").get<float>() / 2)
        << well;
  }

  // Long names fit their boxes everywhere they are shown; the profile shows the chooser's caption.
  expect_fitted("profile_long_name", "NameProfile");
  expect_fitted("robot", "YellowPlayerName");
  expect_fitted("robot_paused", "YellowPlayerName2");
  expect_fitted("offline", "YellowPlayerName");
  expect_fitted("bet_match", "YellowPlayerName");
  expect_fitted("tictactoe", "YellowName");
  const json* gender = node(stop("profile_long_name"), "Gender");
  ASSERT_NE(gender, nullptr);
  EXPECT_EQ(gender->at("text"), "Not Specified");

  // The avatar chooser: the tick on the chosen avatar, its ribbon clear of the profile's.
  const Stop& avatars = stop("avatars");
  const std::string chosen = "Avatar" + std::to_string(game_.ctx().data_manager().playerData.avatar);
  const json* tick = node(avatars, "TickSelectedPic");
  const json* pic = node(avatars, chosen);
  ASSERT_TRUE(tick && pic);
  EXPECT_EQ(tick->at("x"), pic->at("x"));
  EXPECT_EQ(tick->at("y"), pic->at("y"));
  const json* mine = node(avatars, "EditAvatarPanel/Window/Banner");
  const json* behind = node(avatars, "ProfilePanel/Banner");
  ASSERT_TRUE(mine && behind);
  EXPECT_LE(mine->at("y").get<float>() + mine->at("h").get<float>() / 2,
            behind->at("y").get<float>() - behind->at("h").get<float>() / 2);

  // A match paused for 20 s stands still, and goes on once resumed.
  const float timer_at_pause = node(stop("robot_paused"), "TimerImage")->at("fill");
  EXPECT_EQ(node(stop("robot_paused_later"), "TimerImage")->at("fill").get<float>(), timer_at_pause);
  EXPECT_NE(node(stop("robot_resumed"), "TimerImage")->at("fill").get<float>(), timer_at_pause);
  EXPECT_EQ(node(stop("robot_resumed"), "PausePanel"), nullptr);
  // The back key opens the pause panel.
  EXPECT_NE(node(stop("offline_back_key"), "PausePanel"), nullptr);

  // The bet match's tokens wait on the start plate, above the player's card.
  const Stop& bet = stop("bet_match");
  const json* pad = node(bet, "StartPad");
  const json* pin = node(bet, "YellowPin");
  const json* card = node(bet, "YellowCard");
  ASSERT_TRUE(pad && pin && card);
  EXPECT_LT(std::abs(pin->at("y").get<float>() - pad->at("y").get<float>()), pad->at("h").get<float>() / 2);
  EXPECT_GT(pin->at("y").get<float>(), card->at("y").get<float>() + card->at("h").get<float>() / 2);
}

TEST(SliderTrack, StandsOutFromTheWindowItLiesOn) {
  TestGame game;
  game.load_scene(1);
  for (const char* name : {"musicSlider", "sfxSlider"}) {
    Node* slider = game.find_any(name);
    ASSERT_TRUE(slider && slider->slider()) << name;
    const Node* window = slider->parent();
    ASSERT_TRUE(window && window->image());
    EXPECT_GT(std::abs(luma(slider->slider()->track_color) - luma(window->image()->color)), 0.08f) << name;
  }
}

}  // namespace
}  // namespace qv::test
