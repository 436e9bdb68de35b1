// The look of the tic-tac-toe screen: the theme background, a top bar with
// pause and the gem count, the two players' card with turn rings, the board
// with its nine cells and eight strike-throughs, the three result panels and
// the pause panel. Design space 1080 x 1920, origin at the centre, y up.
#include "tictactoe/tictac_scene.h"

#include <cmath>
#include <string>

#include "common/context.h"
#include "common/resources.h"
#include "common/back_key.h"
#include "common/ui_kit.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/tween.h"
#include "match/replay_recorder.h"
#include "common/pref_keys.h"
#include "common/ranged_read.h"
#include "common/scenes.h"
#include "tictactoe/game_controller_online.h"
#include "tictactoe/gameplay_scipt.h"

namespace qv {

namespace {

namespace pal = ui::palette;  // the X side is coral and the O side teal, as their marks

constexpr Vec2 kBoardCentre{0, -200};
constexpr float kCellPitch = 300;  // the grid picture's cells are 300 px

/// The box of a line of text of `size_pt`: the screen's width, 1.4 lines high.
constexpr Vec2 line_rect(float size_pt) { return {900, size_pt * 1.4f}; }

/// A square avatar picture on a coloured rounded frame; returns the avatar image node (named `name`).
Node& avatar_node(Node& parent, const std::string& name, Vec2 pos, float side, Color rim) {
  Node& frame = ui::Sprite(parent, name + "Rim", res::kPanel, pos, {side + 24, side + 24}, rim);
  frame.image()->slice_border_px = 32;
  Node& dp = ui::Sprite(parent, name, "", pos, {side, side});
  dp.image()->preserve_aspect = true;
  return dp;
}

struct ResultNames {
  std::string yellow_dp, red_dp, yellow_name, red_name;
};

/// One end panel: dim, card, ribbon title, both players; the winner gets a gold ring.
Node& result_panel(Node& parent, const std::string& name, const std::string& title, std::string_view icon,
                   Color icon_color, int winner /* 0 player, 1 opponent, -1 none */, const ResultNames& names) {
  Node& panel = *ui::PopUp(parent, name, title, {900, 900}, {0, -40}, name + "Card").screen;
  // No trophy for a loss: only the winner's ring says who won.
  if (winner != 1) ui::Sprite(panel, name + "Icon", icon, {0, 190}, {180, 180}, icon_color);
  const float side_x = 230;
  if (winner >= 0) {
    // The frame picture is drawn near its native 256 px, so it needs no slicing.
    ui::Sprite(panel, name + "WinnerRing", res::kFrame, {winner == 0 ? -side_x : side_x, -40}, {262, 262}, pal::kGold);
  }
  avatar_node(panel, names.yellow_dp, {-side_x, -40}, 200, pal::kCoral);
  avatar_node(panel, names.red_dp, {side_x, -40}, 200, pal::kTeal);
  ui::Label(panel, {.name = name + "Vs",
                    .text = "VS",
                    .pos = {0, -40},
                    .size = 64,
                    .color = pal::kGold,
                    .bold = true,
                    .rect = line_rect(64)});
  Node& yellow = ui::Label(panel, {.name = names.yellow_name,
                                   .pos = {-side_x, -200},
                                   .size = 40,
                                   .color = pal::kText,
                                   .bold = true,
                                   .rect = line_rect(40)});
  ui::FitToBox(yellow).set_size({400, 56});
  Node& red = ui::Label(panel, {.name = names.red_name,
                                .pos = {side_x, -200},
                                .size = 40,
                                .color = pal::kText,
                                .bold = true,
                                .rect = line_rect(40)});
  ui::FitToBox(red).set_size({400, 56});
  ui::Label(panel, {.name = name + "Next",
                    .text = "Next game starting...",
                    .pos = {0, -340},
                    .size = 36,
                    .color = pal::kTextSoft,
                    .rect = line_rect(36)});
  panel.set_active(false);
  return panel;
}

/// Where strike-through n (0..7, line order) lies over the board, and its angle.
struct StrikePlacement {
  Vec2 pos;
  float length;
  float rotation_deg;
};
StrikePlacement strike_placement(int n) {
  const float p = kCellPitch;
  if (n < 3) return {{0, p * (1 - n)}, 860, 0};   // rows, top to bottom
  if (n < 6) return {{p * (n - 4), 0}, 860, 90};  // columns, left to right
  const float diagonal = 860 * std::sqrt(2.0f);
  if (n == 6) return {{0, 0}, diagonal, -45};  // 0-4-8: top left to bottom right
  return {{0, 0}, diagonal, 45};               // 2-4-6: top right to bottom left
}

/// What the top bar made that the players' part and the game hold.
struct TopBar {
  Node* pause = nullptr;  ///< the pause button (its click is set with the players' part)
  Node* gem_text = nullptr;
};

/// The top bar: pause, the title and the gem count.
TopBar build_top_bar(Node& screen) {
  Node& pause = ui::Sprite(screen, "OnClickPause", res::kCircle, {-440, 830}, {130, 130}, pal::kPanelDeep);
  pause.add_button();
  ui::Sprite(pause, "PauseIcon", res::kIconPause, {0, 0}, {72, 72});

  ui::Label(screen, {.name = "Title",
                     .text = "TIC TAC TOE",
                     .pos = {0, 830},
                     .size = 64,
                     .color = pal::kGold,
                     .bold = true,
                     .rect = line_rect(64)});

  ui::Panel(screen, "GemBar", {390, 830}, {250, 104}, pal::kPanelDeep, false);
  ui::Sprite(screen, "GemIcon", res::kGem, {310, 830}, {76, 76});
  Node& gem_text = ui::Label(screen, {.name = "gemText",
                                      .text = "0",
                                      .pos = {420, 830},
                                      .size = 50,
                                      .color = pal::kText,
                                      .bold = true,
                                      .rect = line_rect(50)});
  gem_text.set_size({160, 70});
  return {.pause = &pause, .gem_text = &gem_text};
}

/// What the players' card made.
struct PlayersCard {
  Node* yellow_turn = nullptr;
  Node* red_turn = nullptr;
  Node* yellow_dp = nullptr;
  Node* red_dp = nullptr;
  Node* yellow_name = nullptr;
  Node* red_name = nullptr;
};

/// The players' card: both avatars with their marks and names, and the turn
/// markers (a pulsing gold frame round the side to move and a line of text under the card).
PlayersCard build_players_card(Engine& engine, Node& screen) {
  PlayersCard card;
  ui::Panel(screen, "PlayersPanel", {0, 590}, {1000, 360}, pal::kPanel, false);
  Node& yellow_turn = screen.add_child("YellowTurn");
  Node& red_turn = screen.add_child("RedTurn");
  for (Node* marker : {&yellow_turn, &red_turn}) {
    const bool mine = marker == &yellow_turn;
    marker->set_size({0, 0});
    Node& ring = ui::Sprite(*marker, mine ? "YellowTurnRing" : "RedTurnRing", res::kFrame,
                            {mine ? -300.0f : 300.0f, 625}, {262, 262}, pal::kGold);
    engine.tweens().to(ring, TweenProperty::Scale, 1.07f, 0.6).ease(Ease::InOutSine).loops(-1, LoopType::Yoyo);
    ui::Label(*marker, {.name = mine ? "YourTurnText" : "OpponentTurnText",
                        .text = mine ? "YOUR TURN" : "OPPONENT'S TURN",
                        .pos = {0, 362},
                        .size = 46,
                        .color = mine ? pal::kCoral : pal::kTeal,
                        .bold = true,
                        .rect = line_rect(46)});
  }
  card.yellow_turn = &yellow_turn;
  card.red_turn = &red_turn;
  card.yellow_dp = &avatar_node(screen, "YellowDP", {-300, 625}, 200, pal::kCoral);
  card.red_dp = &avatar_node(screen, "RedDP", {300, 625}, 200, pal::kTeal);
  // Each side's mark as a badge on the inner top corner of its avatar.
  ui::Sprite(screen, "YellowMark", res::kTicTacX, {-195, 730}, {84, 84});
  ui::Sprite(screen, "RedMark", res::kTicTacO, {195, 730}, {84, 84});
  ui::Label(screen, {.name = "Vs",
                     .text = "VS",
                     .pos = {0, 615},
                     .size = 84,
                     .color = pal::kGold,
                     .bold = true,
                     .rect = line_rect(84)});
  card.yellow_name = &ui::FitToBox(ui::Label(screen, {.name = "YellowName",
                                                      .pos = {-300, 468},
                                                      .size = 42,
                                                      .color = pal::kText,
                                                      .bold = true,
                                                      .rect = line_rect(42)}));
  card.yellow_name->set_size({420, 60});
  card.red_name = &ui::FitToBox(ui::Label(
      screen,
      {.name = "RedName", .pos = {300, 468}, .size = 42, .color = pal::kText, .bold = true, .rect = line_rect(42)}));
  card.red_name->set_size({420, 60});
  return card;
}

/// The board's area: its panel and the grid picture.
Node& build_board_area(Node& root) {
  Node& board = root.add_child("BoardArea");
  board.set_local_position(kBoardCentre);
  board.set_size({980, 980});
  ui::Panel(board, "BoardPanel", {0, 0}, {980, 980}, Color::hex(0x1d1b3a, 0.7f), false);
  ui::Sprite(board, "Board", res::kTicTacBoard, {0, 0}, {900, 900});
  return board;
}

/// The game's controller and the replay of each game on `controller_node`,
/// then on the board its nine cells, the eight strike-throughs and the blocker of taps.
GameControllerOnline& build_game(Context& ctx, Node& controller_node, Node& board) {
  auto& game = controller_node.add_component<GameControllerOnline>(ctx);
  // Each game of the series is one replay: its marks in order, written when it ends.
  auto watch = [&game, last = TicTacBoard{}, was_over = false](ReplayRecorder& r) mutable {
    for (std::size_t c = 0; c < game.board.size(); ++c)
      if (game.board[c] != 0 && last[c] == 0) r.note_move("mark", game.board[c] < 0 ? "X" : "O", static_cast<int>(c));
    last = game.board;
    const bool over = game.game_finished();
    if (over && !was_over) {
      r.set_finished(true);
      r.write_and_restart();
    }
    was_over = over;
  };
  controller_node.add_child("ReplayRecorder").add_component<ReplayRecorder>(ctx, "tictac", watch);
  game.playerIcons = {std::string(res::kTicTacX), std::string(res::kTicTacO)};
  for (int i = 0; i < 9; ++i) {
    const int row = i / 3, col = i % 3;
    const std::string name = "tictactoeSpaces" + std::to_string(i);
    Node& cell = board.add_child(name);
    cell.set_local_position({kCellPitch * (col - 1), kCellPitch * (1 - row)});
    cell.set_size({280, 280});
    // The mark is a child picture, so it keeps its colour while the cell is unpressable.
    Node& mark = ui::Sprite(cell, name + "Mark", "", {0, 0}, {240, 240});
    mark.image()->preserve_aspect = true;
    Button& button = cell.add_button();
    button.tint_on_press = false;
    button.on_click = [&game, i] { game.TicTacToeButton(i); };
    game.tictactoeSpaces[static_cast<std::size_t>(i)] = &cell;
  }
  for (int n = 0; n < kTicTacLineCount; ++n) {
    const StrikePlacement at = strike_placement(n);
    Node& line =
        ui::Sprite(board, "winningLines" + std::to_string(n), res::kTicTacLine, at.pos, {at.length, 40}, pal::kGold);
    line.set_rotation(at.rotation_deg);
    line.set_active(false);
    game.winningLines[static_cast<std::size_t>(n)] = &line;
  }
  Node& dontclick = ui::Sprite(board, "dontclick", res::kWhite, {0, 0}, {980, 980}, Color::hex(0x000000, 0.0f));
  dontclick.image()->raycast_target = true;
  dontclick.set_active(false);
  game.dontclick = &dontclick;
  return game;
}

/// The three end panels, then the celebration.
void build_end_panels(Node& root, GameControllerOnline& game) {
  game.PlayerOneWinPanel = &result_panel(root, "PlayerOneWinPanel", "YOU WIN!", res::kIconTrophy, pal::kGold, 0,
                                         {"mywinYellowDP", "myWinRedDP", "mywinYellow", "myWinRed"});
  game.PlayerTwoWinPanel = &result_panel(root, "PlayerTwoWinPanel", "YOU LOSE", res::kIconTrophy, Color::hex(0x9ca3af),
                                         1, {"OppoWinYellowDP", "OppoWinRedDP", "OppoWinYellow", "OppoWinRed"});
  game.DrawMatchPanel = &result_panel(root, "DrawMatchPanel", "DRAW!", res::kIconStar, pal::kGold, -1,
                                      {"DrawYellowDP", "DrawRedDP", "DrawYellow", "DrawRed"});

  Node& particles = root.add_child("particleWin");
  particles.set_local_position({0, 420});
  ui::Effect(particles, {.style = ParticleStyle::Confetti,
                         .picture = std::string(res::kConfetti),
                         .color = pal::kGold,
                         .count = 90,
                         .duration_s = 2.5f,
                         .radius = 760});
  particles.set_active(false);
  game.particleWin = &particles;
}

/// The players' part on the match screen: the avatars and names it fills in,
/// the end panels' copies of them, and the pause buttons it answers.
void build_players_part(Context& ctx, Node& screen, const TopBar& bar, const PlayersCard& card,
                        const GameControllerOnline& game, const ui::PopUpNodes& pause_popup) {
  Node& pause_panel = *pause_popup.screen;
  Node& resume = *pause_popup.card->find_child("OnClickPauseClose");
  Node& home = *pause_popup.card->find_child("OnClickHome");
  Node& player_wins = *game.PlayerOneWinPanel;
  Node& opponent_wins = *game.PlayerTwoWinPanel;
  Node& draw = *game.DrawMatchPanel;

  auto& players = screen.add_component<GameplayScipt>(ctx);
  players.PausePanel = &pause_panel;
  for (int i = 0; i < res::kAvatarCount; ++i) players.AllAvatar.push_back(res::avatar(i));
  players.YellowDP = card.yellow_dp;
  players.RedDP = card.red_dp;
  players.YellowName = card.yellow_name;
  players.RedName = card.red_name;
  players.mywinYellowDP = player_wins.find("mywinYellowDP");
  players.myWinRedDP = player_wins.find("myWinRedDP");
  players.mywinYellow = player_wins.find("mywinYellow");
  players.myWinRed = player_wins.find("myWinRed");
  players.OppoWinYellowDP = opponent_wins.find("OppoWinYellowDP");
  players.OppoWinRedDP = opponent_wins.find("OppoWinRedDP");
  players.OppoWinYellow = opponent_wins.find("OppoWinYellow");
  players.OppoWinRed = opponent_wins.find("OppoWinRed");
  players.DrawYellowDP = draw.find("DrawYellowDP");
  players.DrawRedDP = draw.find("DrawRedDP");
  players.DrawYellow = draw.find("DrawYellow");
  players.DrawRed = draw.find("DrawRed");
  players.ResultPanels = {&player_wins, &opponent_wins, &draw};
  pause_panel.parent()->add_child("BackKey").add_component<BackKeyPress>([&players] { players.BackKeyPressed(); });
  bar.pause->button()->on_click = [&players] { players.OnClickPause(); };
  resume.button()->on_click = [&players] { players.OnClickPauseClose(); };
  home.button()->on_click = [&players] { players.OnClickHome(); };
}

}  // namespace

void BuildTicTacScene(Context& ctx, Scene& scene) {
  Node& root = scene.root();

  // Theme background: the theme in use, as every match shows it.
  const int theme = ReadInRange(ctx.prefs(), ctx.log(), keys::kCurrentTheme);
  Node& background = ui::Sprite(root, "ThemeBackground", res::theme(theme), {0, 0}, {1080, 1920});
  background.set_tag("ThemePanel");

  Node& controller_node = root.add_child("GameControllerOnline");
  controller_node.set_size({0, 0});

  // --- the match screen ------------------------------------------------------
  Node& screen = root.add_child("MatchScreen");
  screen.set_size({1080, 1920});
  const TopBar bar = build_top_bar(screen);
  const PlayersCard card = build_players_card(ctx.engine, screen);
  ui::Label(screen, {.name = "Hint",
                     .text = "Three in a row wins",
                     .pos = {0, -790},
                     .size = 40,
                     .color = pal::kTextSoft,
                     .rect = line_rect(40)});

  Node& board = build_board_area(root);
  GameControllerOnline& game = build_game(ctx, controller_node, board);
  game.turnIcons = {card.yellow_turn, card.red_turn};
  game.gemText = bar.gem_text;

  // --- end panels, celebration, pause ----------------------------------------
  build_end_panels(root, game);
  const ui::PopUpNodes pause_popup =
      ui::PausePopUp(root, {780, 620}, {"OnClickPauseClose", nullptr, "OnClickHome", nullptr});
  build_players_part(ctx, screen, bar, card, game, pause_popup);
}

void RegisterTicTacScene(Context& ctx, SceneManager& scenes) {
  scenes.register_scene(scene::kTicTac, "", [&ctx](Scene& scene) { BuildTicTacScene(ctx, scene); });
}

}  // namespace qv
