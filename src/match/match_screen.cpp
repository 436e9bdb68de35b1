/*
 * Builds the whole screen of a match as a node tree and wires it to one turn controller, which
 * lives on the die's node. BuildMatchScreen runs the build steps in a fixed order: cards and
 * resting spots come before the die, because the die starts on one of the spots, and the die comes
 * before whatever needs the controller. Order among siblings also matters, since later nodes lie
 * above earlier ones. The steps store node pointers in the controller, and the buttons call back
 * into it through a captured reference, so the controller must live as long as they do.
 */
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

// The screen's own names for the shared pictures and cards (common/ui_kit).
Node& image_node(Node& parent, std::string name, std::string_view path, Vec2 pos, Vec2 size,
                 Color color = Color::white()) {
  return ui::Sprite(parent, std::move(name), path, pos, size, color);
}

Node& panel_node(Node& parent, std::string name, Vec2 pos, Vec2 size, Color color) {
  return ui::Panel(parent, std::move(name), pos, size, color, false);
}

/// A round avatar picture in a coloured ring.
Node& avatar_in_ring(Node& parent, std::string ring_name, std::string avatar_name, Vec2 pos, float side, Color ring,
                     std::string_view picture) {
  // The ring is a whole disc behind the picture, not an outline. At side 190 the picture is 163.4
  // across, which leaves a rim of 13.3 units of ring colour all round.
  Node& frame = image_node(parent, std::move(ring_name), res::kCircle, pos, {side, side}, ring);
  // The square picture drawn round inside the disc, a rim of the disc round it.
  image_node(frame, std::move(avatar_name), picture, {0, 0}, {side * 0.86f, side * 0.86f}).image()->round = true;
  // Callers get the ring, and the picture moves with it as its child. To change the picture later,
  // look it up by its avatar name, as BuildMatchScreen does for yellow's three.
  return frame;
}

// Picks the controller type by mode. The three named types take no row, while the general one is
// handed `mode`. BuildMatchScreen casts the Online result to DiceOnlineScript, so that case must
// go on creating this type. make_token and make_marker switch on the same id and have to stay in
// step with this one.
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
  // Reached for Realtime, and for an id outside the enum: the general controller then works from
  // the row it is given. The switch has no default, so a compiler can warn when a new mode is
  // added and not handled here.
  return die.add_component<TurnController>(ctx, mode);
}

// The token's counterpart of make_controller: a named type for each of the three modes on one
// device, else the general token with the row passed in.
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

// Unlike the controller and the token, a marker is not added to a node as a component. The caller
// stores the returned object in the controller and then binds it to its node.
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

/// The pictures of the two players: the person (or the first at this device) and red.
struct PlayerPictures {
  // The same first avatar is the starting picture in each mode; pictures_of fills in red alone and
  // leaves this default standing.
  std::string yellow = res::avatar(0);
  std::string red;
};

PlayerPictures pictures_of(const MatchMode& mode) {
  // Red is the computer's robot in a match against it, else the second player's picture.
  const std::string_view red_picture = mode.id == MatchModeId::Robot ? res::kIconRobot : std::string_view{};
  // An empty `red_picture` means the mode has no picture of its own for red. Robot gets the robot
  // icon, while Offline and Online both get avatar 5.
  return {.red = red_picture.empty() ? res::avatar(kRedAvatarOffline) : std::string(red_picture)};
}

/// What the player cards made that the controller holds.
struct CardNodes {
  // These two are the avatar rings, not the card panels behind them.
  Node* redplayer = nullptr;
  Node* yellowplayer = nullptr;
  Node* timer = nullptr;
};

/// Player cards: red (the other person, or the computer) at the top, yellow at
/// the bottom, each with its avatar ring, name and side; the turn timer rings the yellow avatar.
CardNodes build_cards(Node& root, const MatchMode& mode, const PlayerPictures& pictures) {
  CardNodes cards;
  panel_node(root, "RedCard", {0, kCardY}, {1040, 236}, kCard);
  panel_node(root, "YellowCard", {0, -kCardY}, {1040, 236}, kCard);
  // The two sides mirror each other through the screen's centre: red's avatar is at (kAvatarX,
  // kCardY) and yellow's at (-kAvatarX, -kCardY). Change one side's offsets and the other's must
  // follow.
  cards.redplayer = &avatar_in_ring(root, "Redplayer", "RedPlayerDp", {kAvatarX, kCardY}, 190, kRed, pictures.red);
  cards.yellowplayer =
      &avatar_in_ring(root, "Yellowplayer", "YellowPlayerDp", {-kAvatarX, -kCardY}, 190, kYellow, pictures.yellow);
  ui::FitToBox(ui::Label(root, {.name = "RedPlayerName",
                                .text = std::string(mode.red_name),
                                .pos = {110, kCardY + 30},
                                .size = 46,
                                .color = kInk,
                                .bold = true,
                                .rect = {340, 64},
                                .align = TextAlign::Right}));
  ui::Label(root, {.name = "RedSide",
                   .text = std::string(mode.red_caption),
                   .pos = {110, kCardY - 36},
                   .size = 34,
                   .color = kRed,
                   .bold = true,
                   .rect = {340, 48},
                   .align = TextAlign::Right});
  // No text is given here. The label's node goes into the controller's YellowPlayerName list,
  // together with its copies on the win and pause panels, so that the three can be filled alike.
  ui::FitToBox(ui::Label(root, {.name = "YellowPlayerName",
                                .pos = {-110, -kCardY + 30},
                                .size = 46,
                                .color = kInk,
                                .bold = true,
                                .rect = {340, 64},
                                .align = TextAlign::Left}));
  ui::Label(root, {.name = "YellowSide",
                   .text = std::string(mode.yellow_caption),
                   .pos = {-110, -kCardY - 36},
                   .size = 34,
                   .color = kYellow,
                   .bold = true,
                   .rect = {340, 48},
                   .align = TextAlign::Left});

  // The timer shares the yellow avatar's centre and is 224 wide against 190, so it shows 17 units
  // beyond the avatar's ring on each side. It is a child of the root, not of the avatar, so moving
  // the avatar later would leave it behind.
  Node& timer = image_node(root, "TimerImage", res::kRing, cards.yellowplayer->local_position(), {224, 224},
                           Color::hex(0x22d3ee));
  // A radial fill lets the ring stand for the time left as a share of the turn: 4 s left of a 10 s
  // turn is a fill of 0.4.
  timer.image()->fill_method = FillMethod::Radial360;
  timer.image()->fill_clockwise = true;
  cards.timer = &timer;
  return cards;
}

/// The die's resting places and the pointers that show whose turn it is.
struct TurnSpots {
  Node* yellow_rest = nullptr;
  Node* red_rest = nullptr;
  Node* ypointer = nullptr;
  Node* rpointer = nullptr;
};

TurnSpots build_turn_spots(Node& root) {
  TurnSpots spots;
  // The two resting spots are bare nodes with no picture; they serve only as positions for the
  // die. Yellow's is at x 230 with its pointer further out at 400, and red's side is the mirror
  // image.
  spots.yellow_rest = &root.add_child("YelloDice");
  spots.yellow_rest->set_local_position({230, -kCardY});
  spots.red_rest = &root.add_child("RedDice");
  spots.red_rest->set_local_position({-230, kCardY});
  Node& ypointer = image_node(root, "YellowPointer", res::kPointerYellow, {400, -kCardY}, {80, 100});
  ypointer.set_rotation(-90);  // the arrow points left, at the die
  ypointer.set_tag("YPointer");
  Node& rpointer = image_node(root, "RedPointer", res::kPointerRed, {-400, kCardY}, {80, 100});
  rpointer.set_rotation(90);
  rpointer.set_tag("RPointer");
  // The screen opens with yellow's pointer shown and red's hidden, which matches build_die placing
  // the die on yellow's spot.
  rpointer.set_active(false);
  spots.ypointer = &ypointer;
  spots.rpointer = &rpointer;
  return spots;
}

/// The die, which carries the turn controller (it rests at scale 90), the
/// odds bar under the yellow card (below every pop-up of the screen) and the
/// sparkle of a roll.
TurnController& build_die(Context& ctx, Node& root, const MatchMode& mode, const TurnSpots& spots) {
  // The die's rect is 1.6 units wide, so at scale 90 it measures 144 design units on the screen.
  Node& die = BuildDieNode(root, spots.yellow_rest->local_position(), 90);
  TurnController& dice = make_controller(die, ctx, mode);
  // Each tap is passed on with no check of whose turn it is. PlayMatch calls the same method for
  // its simulated taps, so both take one path into the controller.
  die.add_button().on_click = [&dice] { dice.OnMouseDown(); };
  BuildOddsBar(ctx, root, {0, kOddsBarY}, [&dice]() -> std::optional<OddsPosition> {
    // The odds bar is built before build_track creates the tokens, so both pointers are tested
    // first. After that a position is given only while a roll is allowed or once the match is
    // over; at other times the bar gets nothing.
    if (!dice.YellowPin || !dice.RedPin || !(dice.values().DiceClick || dice.match_over())) return std::nullopt;
    // With yellow on 40, red on 12 and "YELLOW" current, this gives 40, 12 and yellow to move. Any
    // other value of CurrentPlayer counts as red.
    return OddsPosition{dice.YellowPin->PinFinalvalue, dice.RedPin->PinFinalvalue,
                        dice.CurrentPlayer == "YELLOW" ? SideToMove::Yellow : SideToMove::Red};
  });

  // The sparkle does not play on being enabled, so opening the screen does not set it off. No
  // pointer to it is handed to the controller here, so its node name is the way to reach it.
  Node& roll_fx = root.add_child("RollHitParticles");
  roll_fx.set_size({0, 0});
  ui::Effect(roll_fx, {.style = ParticleStyle::Sparkle,
                       .picture = std::string(res::kStar),
                       .color = Color::hex(0xfde047),
                       .count = 14,
                       .duration_s = 0.6f,
                       .radius = 130,
                       .play_on_enable = false});

  dice.spriteRenderer = &die;
  dice.DiceRoll = die.animation();
  // This filler entry keeps a face's index equal to its value: after the loop Array[4] is face 4,
  // and the list holds seven entries. Without it a lookup by rolled value would be one face off,
  // and a 6 would run past the end.
  dice.Array.push_back(res::dice_face(1));  // index 0 is never shown
  for (int v = 1; v <= 6; ++v) dice.Array.push_back(res::dice_face(v));
  dice.Dice = &die;
  return dice;
}

/// Square markers, then the tokens above them (a token's child 0 is its highlight).
void build_track(Context& ctx, const MatchBoard& shared, Node& root, const MatchMode& mode, TurnController& dice) {
  for (int n = 1; n <= board::kSquares; ++n) {
    Node& m = BuildMarkerNode(*shared.squares, shared, n);
    // Squares are added in ascending order from 1, so the marker of square n is at index n - 1:
    // square 37 is at index 36. The marker of waypoint 0 is therefore kept apart in
    // start_marker(), where it cannot shift these indices.
    dice.markers().push_back(make_marker(dice, mode, n));
    dice.markers().back()->bind(m);
  }
  // Tokens that start before square 1 wait on waypoint 0, which gets a marker of its own.
  if (mode.pin_start_current == 0) {
    // A start plate under the waiting tokens, on the board's edge below square 1.
    // The tokens wait on its left end; its caption is clear of them.
    Node& board = *shared.board;
    const Vec2 start = shared.path->child(0).local_position();
    // The plate is 220 wide and centred 70 to the right of waypoint 0, so it reaches from 40 left
    // of the tokens' point to 180 right of it. The caption's box begins 55 to the right of that
    // point, which keeps the word clear of the tokens.
    Node& pad = panel_node(board, "StartPad", {start.x + 70, start.y}, {220, 56}, kYellow);
    Node& caption = ui::Label(pad, {.name = "StartCaption",
                                    .text = "START",
                                    .pos = {45, 0},
                                    .size = 28,
                                    .color = Color::hex(0x1d1b3a),
                                    .bold = true,
                                    .rect = {120, 50}});
    caption.text()->shadow = false;
    // This marker hangs on the board itself, not on the holder of the square markers. Created
    // after the plate, it lies above it, and the holder keeps only the numbered squares.
    Node& m = BuildMarkerNode(board, shared, 0);
    dice.start_marker() = make_marker(dice, mode, 0);
    dice.start_marker()->bind(m);
  }

  Node& combo = BuildComboBanner(root);
  // Makes one token: its node on the start waypoint, the token type for the mode, then its
  // references. Both tokens share the one combo banner built just above.
  auto make_pin = [&](const std::string& name, std::string tag, std::string_view picture) -> MatchToken& {
    Node& pin = BuildTokenNode(shared, name, std::move(tag), picture, mode.pin_start_current);
    MatchToken& token = make_token(pin, ctx, mode);
    token.Dice = &dice;
    WireToken(token, shared, combo);
    return token;
  };
  // Yellow is built second and so is the later child of the board, which puts it above red where
  // the two overlap.
  dice.RedPin = &make_pin("RedPin", "RedPin", res::kPinRed);
  dice.YellowPin = &make_pin("YellowPin", "YellowPin", res::kPinYellow);
}

/// Top bar: home, gem balance, pause; then the blocker of the computer's turn,
/// which leaves the top bar free, so the person can still pause or leave.
void build_top_bar(Node& root, const MatchMode& mode, TurnController& dice) {
  ui::RoundButton(root, {.name = "HomeScene",
                         .icon = res::kIconHome,
                         .pos = {-455, kTopBarY},
                         .side = 120,
                         .tint = kButtonColor,
                         .on_click = [&dice] { dice.HomeScene(); }});
  ui::RoundButton(root, {.name = "PausePanelActive",
                         .icon = res::kIconPause,
                         .pos = {455, kTopBarY},
                         .side = 120,
                         .tint = kButtonColor,
                         .on_click = [&dice] { dice.PausePanelActive(); }});
  panel_node(root, "GemBar", {0, kTopBarY}, {300, 100}, kCard);
  image_node(root, "GemIcon", res::kGem, {-95, kTopBarY}, {72, 72});
  // The "0" is a starting text; the label is handed to the controller so that the balance can be
  // written into it.
  dice.Gemtext = &ui::Label(root, {.name = "Gemtext",
                                   .text = "0",
                                   .pos = {30, kTopBarY},
                                   .size = 50,
                                   .color = kInk,
                                   .bold = true,
                                   .rect = {180, 70}});

  if (mode.blocker_panel) {
    // The blocker is fully transparent but still catches taps, because it is a raycast target. It
    // spans y from -960 to 810. Being built after the cards, die and board it lies over them, and
    // being built before the end and pause panels it leaves their buttons free; moving this step
    // later would cover those too.
    Node& blocker = image_node(root, "DontClickPanel", res::kWhite, {0, -75}, {1080, 1770}, Color::hex(0x000000, 0.0f));
    blocker.image()->raycast_target = true;
    blocker.set_active(false);
    dice.DontClickPanel = &blocker;
  }
}

/// One side's end-of-match panel.
struct WinPanelDef {
  std::string name;
  std::string_view title;
  Color accent;
  std::string dp_name;     ///< the winner's picture
  std::string name_label;  ///< the winner's name
  std::string_view picture;
  // Left empty for yellow, whose name label is filled through the controller's list instead.
  std::string_view shown_name;
  bool trophy = true;  ///< only where someone at this device won it; a loss to the computer shows none
};

// Builds one side's panel from its definition and returns it hidden. The accent colours both the
// trophy and the winner's ring, so a side is recognised by one colour.
Node& win_panel(Node& root, WinPanelDef def, TurnController& dice) {
  Node& p = *ui::PopUp(root, std::move(def.name), std::string(def.title), {840, 980}, {0, 40}).screen;
  if (def.trophy) image_node(p, "Trophy", res::kIconTrophy, {0, 250}, {220, 220}, def.accent);
  // Without a trophy the portrait moves up and grows to use the space. With one, the trophy takes
  // y 140 to 360 and the ring -100 to 120; without, the ring takes -10 to 250. In both cases it
  // stays above the name's box, whose top is at -110.
  avatar_in_ring(p, "Frame", std::move(def.dp_name), {0, def.trophy ? 10.0f : 120.0f}, def.trophy ? 220 : 260,
                 def.accent, def.picture);
  ui::FitToBox(ui::Label(p, {.name = std::move(def.name_label),
                             .text = std::string(def.shown_name),
                             .pos = {0, -145},
                             .size = 54,
                             .color = kInk,
                             .bold = true,
                             .rect = {700, 70}}));
  ui::PopUpButton(p, {.name = "HomeScene",
                      .caption = "Home",
                      .icon = res::kIconHome,
                      .pos = {0, -320},
                      .tint = ui::palette::kCoral,
                      .on_click = [&dice] { dice.HomeScene(); }});
  p.set_active(false);
  return p;
}

/// The two end-of-match panels and the celebration.
void build_end_panels(Node& root, const MatchMode& mode, const PlayerPictures& pictures, TurnController& dice) {
  // The trophy is left at its default of true here, since yellow is played by a person at this
  // device in each mode this screen has a named controller for.
  dice.YellowWinPanel = &win_panel(root,
                                   {.name = "YellowWinPanel",
                                    .title = mode.yellow_win_title,
                                    .accent = kYellow,
                                    .dp_name = "YellowPlayerDp1",
                                    .name_label = "YellowPlayerName1",
                                    .picture = pictures.yellow},
                                   dice);
  // Red's trophy depends on who plays red: shown in Offline, where a second person won, and left
  // out in Robot and Online. In Online the row's red name is empty, so the label starts blank.
  dice.RedWinPanel = &win_panel(root,
                                {.name = "RedWinPanel",
                                 .title = mode.red_win_title,
                                 .accent = kRed,
                                 .dp_name = "RedPlayerDp1",
                                 .name_label = "RedPlayerName1",
                                 .picture = pictures.red,
                                 .shown_name = mode.red_name,
                                 .trophy = !mode.computer_red},
                                dice);
  // Created after both win panels, so the celebration is drawn over whichever of them is open.
  dice.particleWin = &BuildWinParticles(root);
}

/// Pause: the match stands still under it (see PausePanelActive); both players face each other on it.
void build_pause(Node& root, const MatchMode& mode, const PlayerPictures& pictures, TurnController& dice) {
  // The four values in braces are two pairs, a button's node name and its action: first resume,
  // then home. Their order decides which button does what.
  Node& pause = *ui::PausePopUp(root, {840, 900},
                                {"PausePanelDeActive", [&dice] { dice.PausePanelDeActive(); }, "HomeScene",
                                 [&dice] { dice.HomeScene(); }})
                     .screen;
  avatar_in_ring(pause, "YellowFrame", "YellowPlayerDp2", {-200, 170}, 200, kYellow, pictures.yellow);
  ui::FitToBox(ui::Label(
      pause,
      {.name = "YellowPlayerName2", .pos = {-200, 20}, .size = 44, .color = kInk, .bold = true, .rect = {360, 64}}));
  ui::Label(
      pause,
      {.name = "Versus", .text = "VS", .pos = {0, 170}, .size = 60, .color = kInk, .bold = true, .rect = {120, 80}});
  avatar_in_ring(pause, "RedFrame", "RedPlayerDp2", {200, 170}, 200, kRed, pictures.red);
  ui::FitToBox(ui::Label(pause, {.name = "RedPlayerName2",
                                 .text = std::string(mode.red_name),
                                 .pos = {200, 20},
                                 .size = 44,
                                 .color = kInk,
                                 .bold = true,
                                 .rect = {360, 64}}));
  // Hidden at the start; the controller gets the panel below so that PausePanelActive and
  // PausePanelDeActive can work on it.
  pause.set_active(false);
  dice.PausePanel = &pause;
}

}  // namespace

// Builds the screen under the scene's root and returns its controller, which belongs to the die's
// node and not to the caller. The references set near the end are missing until then, so nothing
// in the build steps may rely on them.
TurnController& BuildMatchScreen(Context& ctx, Scene& scene, const MatchMode& mode) {
  Node& root = scene.root();
  const MatchBoard shared = BuildMatchBoard(ctx, root);
  const PlayerPictures pictures = pictures_of(mode);
  const CardNodes cards = build_cards(root, mode, pictures);
  const TurnSpots spots = build_turn_spots(root);
  TurnController& dice = build_die(ctx, root, mode, spots);
  build_track(ctx, shared, root, mode, dice);
  build_top_bar(root, mode, dice);
  build_end_panels(root, mode, pictures, dice);
  build_pause(root, mode, pictures, dice);
  // The back key gets a node of its own and is passed to the controller, which decides what it
  // does at that moment of the match.
  root.add_child("BackKey").add_component<BackKeyPress>([&dice] { dice.BackKeyPressed(); });

  // The controller's references into what was built before it.
  dice.YellowPointer = spots.ypointer;
  dice.RedPointer = spots.rpointer;
  dice.YelloDice = spots.yellow_rest;
  dice.RedDice = spots.red_rest;
  dice.TimerImage = cards.timer;
  dice.Yellowplayer = cards.yellowplayer;
  dice.Redplayer = cards.redplayer;
  // Found by name, so this must come after the cards, the end panels and the pause panel are
  // built, and the strings must match the ones used there. The order in both lists is card, win
  // panel, pause panel.
  dice.YellowPlayerName = {scene.find("YellowPlayerName"), scene.find("YellowPlayerName1"),
                           scene.find("YellowPlayerName2")};
  dice.YellowPlayerDp = {scene.find("YellowPlayerDp"), scene.find("YellowPlayerDp1"), scene.find("YellowPlayerDp2")};
  // Filled in index order, so AllAvatar[i] is the picture of avatar i.
  for (int i = 0; i < res::kAvatarCount; ++i) dice.AllAvatar.push_back(res::avatar(i));
  // The cast is unchecked and holds because make_controller creates a DiceOnlineScript for this
  // very id. The extras come after the common screen, when its nodes and the controller's
  // references are in place.
  if (mode.id == MatchModeId::Online) BuildOnlineExtras(ctx, scene, static_cast<DiceOnlineScript&>(dice));
  // Attached last, once the controller has its tokens, markers and panels.
  RecordReplay(ctx, root, dice);
  return dice;
}

}  // namespace qv
