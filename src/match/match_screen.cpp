#include "match/match_screen.h"

#include <string>

#include "common/board.h"
#include "common/context.h"
#include "common/pref_keys.h"
#include "common/ranged_read.h"
#include "common/resources.h"
#include "common/back_key.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/match_board.h"
#include "match/match_token.h"
#include "match/odds_bar.h"
#include "match/replay_recorder.h"
#include "match/online_dice.h"
#include "match/online_screen.h"
#include "match/square_marker.h"
#include "match/turn_controller.h"
#include "record/data_manager.h"

namespace qv {

namespace {

using namespace match_layout;

constexpr Color kInk = Color::hex(0xffffff);
constexpr Color kYellow = Color::hex(0xfacc15);
constexpr Color kRed = Color::hex(0xef4444);
constexpr Color kCard = Color::hex(0x1d1b3a, 0.72f);
constexpr Color kButtonColor = Color::hex(0x4f46e5);
constexpr int kRedAvatarOffline = 5;  // the second player's picture in the two-player match

// The screen's own names for the shared builders (common/ui_kit), in the order
// its layout passes them.
Node& image_node(Node& parent, std::string name, std::string_view path, Vec2 pos, Vec2 size,
                 Color color = Color::white()) {
  return ui::Sprite(parent, std::move(name), path, pos, size, color);
}

Node& panel_node(Node& parent, std::string name, Vec2 pos, Vec2 size, Color color) {
  return ui::Panel(parent, std::move(name), pos, size, color, false);
}

Node& label(Node& parent, std::string name, std::string text, Vec2 pos, Vec2 size, float font, Color color,
            TextAlign align = TextAlign::Center, bool bold = false) {
  return ui::Label(parent, {.name = std::move(name),
                            .text = std::move(text),
                            .pos = pos,
                            .size = font,
                            .color = color,
                            .bold = bold,
                            .rect = size,
                            .align = align});
}

/// A round icon button named after the operation it calls.
Node& icon_button(Node& parent, std::string name, std::string_view icon, Vec2 pos, float side,
                  std::function<void()> on_click) {
  return ui::RoundButton(parent, {.name = std::move(name),
                                  .icon = icon,
                                  .pos = pos,
                                  .side = side,
                                  .tint = kButtonColor,
                                  .on_click = std::move(on_click)});
}

/// A round avatar picture in a coloured ring.
Node& avatar_in_ring(Node& parent, std::string ring_name, std::string avatar_name, Vec2 pos, float side, Color ring,
                     std::string_view picture) {
  Node& frame = image_node(parent, std::move(ring_name), res::kCircle, pos, {side, side}, ring);
  image_node(frame, std::move(avatar_name), picture, {0, 0},
             {side * 0.7f, side * 0.7f});  // a square picture inside the disc
  return frame;
}

TurnController& make_controller(Node& die, Context& ctx, const MatchMode& mode) {
  switch (mode.id) {
    case MatchModeId::Offline:
      return die.add_component<DiceScript>(ctx);
    case MatchModeId::Robot:
      return die.add_component<DiceRobotScript>(ctx);
    case MatchModeId::Online:
      return die.add_component<DiceOnlineScript>(ctx);
    case MatchModeId::Realtime:
      break;  // net/ builds its own screen around its own die
  }
  return die.add_component<TurnController>(ctx, mode);
}

MatchToken& make_token(Node& node, Context& ctx, const MatchMode& mode) {
  switch (mode.id) {
    case MatchModeId::Offline:
      return node.add_component<PinsScript>(ctx);
    case MatchModeId::Robot:
      return node.add_component<PinsRobotScript>(ctx);
    case MatchModeId::Online:
      return node.add_component<PinsOnlineScript>(ctx);
    case MatchModeId::Realtime:
      break;
  }
  return node.add_component<MatchToken>(ctx, mode);
}

std::unique_ptr<SquareMarker> make_marker(TurnController& controller, const MatchMode& mode, int square) {
  switch (mode.id) {
    case MatchModeId::Offline:
      return std::make_unique<StopLocation>(controller, square);
    case MatchModeId::Robot:
      return std::make_unique<StopLocationRobot>(controller, square);
    case MatchModeId::Online:
      return std::make_unique<StopLocationOnline>(controller, square);
    case MatchModeId::Realtime:
      break;
  }
  return std::make_unique<SquareMarker>(mode, controller, square);
}

}  // namespace

TurnController& BuildMatchScreen(Context& ctx, Scene& scene, const MatchMode& mode) {
  Node& root = scene.root();
  const MatchBoard shared = BuildMatchBoard(ctx, root);
  Node& board = *shared.board;

  // Player cards: red (the other person, or the computer) at the top, yellow at the bottom.
  const std::string_view red_picture = mode.id == MatchModeId::Robot ? res::kIconRobot : std::string_view{};
  const std::string red_avatar = red_picture.empty() ? res::avatar(kRedAvatarOffline) : std::string(red_picture);
  panel_node(root, "RedCard", {0, kCardY}, {1040, 236}, kCard);
  panel_node(root, "YellowCard", {0, -kCardY}, {1040, 236}, kCard);
  Node& redplayer = avatar_in_ring(root, "Redplayer", "RedPlayerDp", {390, kCardY}, 190, kRed, red_avatar);
  Node& yellowplayer =
      avatar_in_ring(root, "Yellowplayer", "YellowPlayerDp", {-390, -kCardY}, 190, kYellow, res::avatar(0));
  ui::FitToBox(label(root, "RedPlayerName", std::string(mode.red_name), {110, kCardY + 30}, {340, 64}, 46, kInk,
                     TextAlign::Right, true));
  label(root, "RedSide", std::string(mode.red_caption), {110, kCardY - 36}, {340, 48}, 34, kRed, TextAlign::Right,
        true);
  ui::FitToBox(label(root, "YellowPlayerName", "", {-110, -kCardY + 30}, {340, 64}, 46, kInk, TextAlign::Left, true));
  label(root, "YellowSide", std::string(mode.yellow_caption), {-110, -kCardY - 36}, {340, 48}, 34, kYellow,
        TextAlign::Left, true);

  Node& timer =
      image_node(root, "TimerImage", res::kRing, yellowplayer.local_position(), {224, 224}, Color::hex(0x22d3ee));
  timer.image()->fill_method = FillMethod::Radial360;
  timer.image()->fill_clockwise = true;

  // The die's resting places and the pointers that show whose turn it is.
  Node& yellow_rest = root.add_child("YelloDice");
  yellow_rest.set_local_position({230, -kCardY});
  Node& red_rest = root.add_child("RedDice");
  red_rest.set_local_position({-230, kCardY});
  Node& ypointer = image_node(root, "YellowPointer", res::kPointerYellow, {400, -kCardY}, {80, 100});
  ypointer.set_rotation(-90);  // the arrow points left, at the die
  ypointer.set_tag("YPointer");
  Node& rpointer = image_node(root, "RedPointer", res::kPointerRed, {-400, kCardY}, {80, 100});
  rpointer.set_rotation(90);
  rpointer.set_tag("RPointer");
  rpointer.set_active(false);

  // The die carries the turn controller; it rests at scale 90.
  Node& die = BuildDieNode(root, yellow_rest.local_position(), 90);
  TurnController& dice = make_controller(die, ctx, mode);
  die.add_button().on_click = [&dice] { dice.OnMouseDown(); };
  // The odds bar under the yellow card, below every pop-up of the screen.
  BuildOddsBar(ctx, root, {0, kOddsBarY}, [&dice]() -> std::optional<OddsPosition> {
    if (!dice.YellowPin || !dice.RedPin || !(dice.values().DiceClick || dice.match_over())) return std::nullopt;
    return OddsPosition{dice.YellowPin->PinFinalvalue, dice.RedPin->PinFinalvalue,
                        dice.CurrentPlayer == "YELLOW" ? SideToMove::Yellow : SideToMove::Red};
  });

  Node& roll_fx = root.add_child("RollHitParticles");
  roll_fx.set_size({0, 0});
  ui::Effect(roll_fx, {.style = ParticleStyle::Sparkle,
                       .picture = std::string(res::kStar),
                       .color = Color::hex(0xfde047),
                       .count = 14,
                       .duration_s = 0.6f,
                       .radius = 130,
                       .play_on_enable = false});

  // Square markers, then the tokens above them (a token's child 0 is its highlight).
  for (int n = 1; n <= board::kSquares; ++n) {
    Node& m = BuildMarkerNode(*shared.squares, shared, n);
    dice.markers().push_back(make_marker(dice, mode, n));
    dice.markers().back()->bind(m);
  }
  // Tokens that start before square 1 wait on waypoint 0, which gets a marker of its own.
  if (mode.pin_start_current == 0) {
    // A start plate under the waiting tokens, on the board's edge below square 1.
    // The tokens wait on its left end; its caption is clear of them.
    const Vec2 start = shared.path->child(0).local_position();
    Node& pad = panel_node(board, "StartPad", {start.x + 70, start.y}, {220, 56}, kYellow);
    Node& caption =
        label(pad, "StartCaption", "START", {45, 0}, {120, 50}, 28, Color::hex(0x1d1b3a), TextAlign::Center, true);
    caption.text()->shadow = false;
    Node& m = BuildMarkerNode(board, shared, 0);
    dice.start_marker() = make_marker(dice, mode, 0);
    dice.start_marker()->bind(m);
  }

  Node& combo = BuildComboBanner(root);

  auto make_pin = [&](const std::string& name, std::string tag, std::string_view picture) -> MatchToken& {
    Node& pin = BuildTokenNode(shared, name, std::move(tag), picture, mode.pin_start_current);
    MatchToken& token = make_token(pin, ctx, mode);
    token.Dice = &dice;
    WireToken(token, shared, combo);
    return token;
  };
  MatchToken& red_pin = make_pin("RedPin", "RedPin", res::kPinRed);
  MatchToken& yellow_pin = make_pin("YellowPin", "YellowPin", res::kPinYellow);

  // Top bar: home, gem balance, pause.
  icon_button(root, "HomeScene", res::kIconHome, {-455, kTopBarY}, 120, [&dice] { dice.HomeScene(); });
  icon_button(root, "PausePanelActive", res::kIconPause, {455, kTopBarY}, 120, [&dice] { dice.PausePanelActive(); });
  panel_node(root, "GemBar", {0, kTopBarY}, {300, 100}, kCard);
  image_node(root, "GemIcon", res::kGem, {-95, kTopBarY}, {72, 72});
  Node& gemtext = label(root, "Gemtext", "0", {30, kTopBarY}, {180, 70}, 50, kInk, TextAlign::Center, true);

  // The blocker of the computer's turn leaves the top bar free, so the person can still pause or leave.
  Node* blocker = nullptr;
  if (mode.blocker_panel) {
    blocker = &image_node(root, "DontClickPanel", res::kWhite, {0, -75}, {1080, 1770}, Color::hex(0x000000, 0.0f));
    blocker->image()->raycast_target = true;
    blocker->set_active(false);
  }

  // End-of-match panels.
  const std::string player_avatar = res::avatar(0);
  auto win_panel = [&](std::string name, std::string_view title, Color accent, std::string dp_name,
                       std::string name_label, std::string_view picture, std::string_view shown_name,
                       bool trophy) -> Node& {
    Node& p = *ui::PopUp(root, std::move(name), std::string(title), {840, 980}, {0, 40}).screen;
    // A trophy only where someone at this device won it; a loss to the computer shows none.
    if (trophy) image_node(p, "Trophy", res::kIconTrophy, {0, 250}, {220, 220}, accent);
    avatar_in_ring(p, "Frame", std::move(dp_name), {0, trophy ? 10.0f : 120.0f}, trophy ? 220 : 260, accent, picture);
    ui::FitToBox(label(p, std::move(name_label), std::string(shown_name), {0, -145}, {700, 70}, 54, kInk,
                       TextAlign::Center, true));
    ui::PopUpButton(p, "HomeScene", "Home", res::kIconHome, {0, -320}, ui::palette::kCoral,
                    [&dice] { dice.HomeScene(); });
    p.set_active(false);
    return p;
  };
  Node& yellow_win = win_panel("YellowWinPanel", mode.yellow_win_title, kYellow, "YellowPlayerDp1", "YellowPlayerName1",
                               player_avatar, "", true);
  Node& red_win = win_panel("RedWinPanel", mode.red_win_title, kRed, "RedPlayerDp1", "RedPlayerName1", red_avatar,
                            mode.red_name, !mode.computer_red);

  Node& win_fx = BuildWinParticles(root);

  // Pause: the match stands still under it (see PausePanelActive).
  Node& pause = *ui::PausePopUp(root, {840, 900},
                                {"PausePanelDeActive", [&dice] { dice.PausePanelDeActive(); }, "HomeScene",
                                 [&dice] { dice.HomeScene(); }})
                     .screen;
  avatar_in_ring(pause, "YellowFrame", "YellowPlayerDp2", {-200, 170}, 200, kYellow, player_avatar);
  ui::FitToBox(label(pause, "YellowPlayerName2", "", {-200, 20}, {360, 64}, 44, kInk, TextAlign::Center, true));
  label(pause, "Versus", "VS", {0, 170}, {120, 80}, 60, kInk, TextAlign::Center, true);
  avatar_in_ring(pause, "RedFrame", "RedPlayerDp2", {200, 170}, 200, kRed, red_avatar);
  ui::FitToBox(label(pause, "RedPlayerName2", std::string(mode.red_name), {200, 20}, {360, 64}, 44, kInk,
                     TextAlign::Center, true));
  pause.set_active(false);
  root.add_child("BackKey").add_component<BackKeyPress>([&dice] { dice.BackKeyPressed(); });

  // The controller's references into the screen.
  dice.YellowPin = &yellow_pin;
  dice.RedPin = &red_pin;
  dice.spriteRenderer = &die;
  dice.DiceRoll = die.animation();
  dice.Array.push_back(res::dice_face(1));  // index 0 is never shown
  for (int v = 1; v <= 6; ++v) dice.Array.push_back(res::dice_face(v));
  dice.YellowPointer = &ypointer;
  dice.RedPointer = &rpointer;
  dice.TimerImage = &timer;
  dice.Yellowplayer = &yellowplayer;
  dice.Redplayer = &redplayer;
  dice.YellowWinPanel = &yellow_win;
  dice.RedWinPanel = &red_win;
  dice.PausePanel = &pause;
  dice.particleWin = &win_fx;
  dice.YelloDice = &yellow_rest;
  dice.RedDice = &red_rest;
  dice.Dice = &die;
  dice.YellowPlayerName = {scene.find("YellowPlayerName"), scene.find("YellowPlayerName1"),
                           scene.find("YellowPlayerName2")};
  dice.YellowPlayerDp = {scene.find("YellowPlayerDp"), scene.find("YellowPlayerDp1"), scene.find("YellowPlayerDp2")};
  for (int i = 0; i < res::kAvatarCount; ++i) dice.AllAvatar.push_back(res::avatar(i));
  dice.Gemtext = &gemtext;
  dice.DontClickPanel = blocker;
  if (mode.id == MatchModeId::Online) BuildOnlineExtras(ctx, scene, static_cast<DiceOnlineScript&>(dice));
  RecordReplay(ctx, root, dice);
  return dice;
}

}  // namespace qv
