/*
 * Builds the nodes of the match screen: board, waypoints, markers, tokens, die and effects.
 * BuildMatchBoard comes first, because markers and tokens copy their positions from its waypoints
 * and WireToken passes its path and bite effect on to the token. The MatchBoard it returns holds
 * plain pointers into the node tree, so it is of use only while those nodes exist. Effects and
 * highlights are built inactive and wait for play to switch them on.
 */
#include "match/match_board.h"

#include "common/board.h"
#include "common/context.h"
#include "common/ranged_read.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "match/match_screen.h"
#include "match/match_token.h"

namespace qv {

namespace {
using namespace match_layout;
}  // namespace

MatchBoard BuildMatchBoard(Context& ctx, Node& root) {
  // Square centres come in the board picture's pixels; this factor brings them to the size the
  // board has on screen.
  const float board_scale = kBoardSide / static_cast<float>(board::kSidePx);
  MatchBoard b;

  // Theme behind everything, then the board skin in use.
  ui::Sprite(root, "Background", res::theme(ReadInRange(ctx.prefs(), ctx.log(), keys::kCurrentTheme)), {0, 0},
             {1080, 1920});
  Node& board = ui::Sprite(root, "Board", res::board(ReadInRange(ctx.prefs(), ctx.log(), keys::kCurrentBoard)), {0, 0},
                           {kBoardSide, kBoardSide});
  b.board = &board;

  // Waypoints 0..100. 0 is no square: it sits just below square 1, on the
  // board's bottom edge where it reads as the start (and clear of the player's
  // card under the board), yet far enough down that a token waiting there
  // does not touch square 1's marker.
  Node& path = board.add_child("Path");
  // The child index of a waypoint is its square number, and the builders below rely on that
  // through child(square). Another child placed among these would shift every later square.
  for (int n = 0; n <= board::kSquares; ++n) {
    const board::Point p =
        n == 0 ? board::Point{board::square_center(1).x, board::square_center(1).y - board::kCellPx * 0.75f}
               : board::square_center(n);
    Node& w = path.add_child("Waypoint" + std::to_string(n));
    w.set_local_position({p.x * board_scale, p.y * board_scale});
    w.set_size({0, 0});
  }
  b.path = &path;
  b.squares = &board.add_child("Squares");

  Node& bite = ui::Sprite(board, "BiteParticle", res::kBite, {0, 0}, {130, 130});
  ui::Effect(bite, {.style = ParticleStyle::Burst,
                    .picture = std::string(res::kSpark),
                    .color = Color::hex(0x84cc16),
                    .count = 18,
                    .duration_s = 0.6f,
                    .radius = 120});
  bite.set_active(false);
  // There is one bite effect per board, shared by the tokens wired to it.
  b.bite = &bite;
  return b;
}

Node& BuildMarkerNode(Node& holder, const MatchBoard& board, int square) {
  Node& m = holder.add_child("StopLocation" + std::to_string(square));
  // The copied position is relative to Path, so the holder must share Path's origin, as the
  // Squares node does. The square must be a waypoint index, 0 to kSquares.
  m.set_local_position(board.path->child(static_cast<std::size_t>(square)).local_position());
  m.set_size({2 * kMarkerHalf, 2 * kMarkerHalf});
  m.add_trigger({kMarkerHalf, kMarkerHalf}, false).is_static = true;
  return m;
}

Node& BuildTokenNode(const MatchBoard& board, const std::string& name, std::string tag, std::string_view picture,
                     int start) {
  Node& pin = board.board->add_child(name);
  pin.set_size({kTokenSide, kTokenSide});
  pin.set_tag(std::move(tag));
  // The pin hangs on the board, not on Path; the copied position still fits because Path has no
  // offset of its own. A start of 0 puts the token at the waiting point below square 1.
  pin.set_local_position(board.path->child(static_cast<std::size_t>(start)).local_position());
  Node& glow = ui::Sprite(pin, name + "Blinker", res::kPinHighlight, {0, 0}, {126, 126});
  glow.set_tag("Blinker");
  glow.set_active(false);
  ui::Sprite(pin, name + "Image", picture, {0, 6}, {kTokenSide, kTokenSide});
  pin.add_trigger({kTokenBodyHalf, kTokenBodyHalf}, true);
  return pin;
}

// Connects a token that already sits on its node to the board, the combo banner and its own click.
// Call it once per token, since the combo pictures are appended to the list and a second call
// would double them.
void WireToken(MatchToken& token, const MatchBoard& board, Node& combo) {
  token.Path = board.path;
  token.comboVfx = &combo;
  token.comboVfxImage = &combo;
  for (int i = 0; i < res::kComboCount; ++i) token.comboVfxSprites.push_back(res::combo(i));
  token.biteParticle = board.bite;
  Button& b = token.node().add_button();
  b.tint_on_press = false;
  // The callback holds the token by reference, so the token must live as long as this button on
  // its node.
  b.on_click = [&token] { token.PinClick(); };
}

Node& BuildDieNode(Node& root, Vec2 pos, float rest_scale) {
  // The rect is given in rest-scale units: 1.6 x 90 = 144 design units on screen at scale 90.
  Node& die = ui::Sprite(root, "Dice", res::dice_face(1), pos, {1.6f, 1.6f});
  die.set_scale(rest_scale);
  FrameAnimation& rolling = die.add_animation();
  for (int f = 0; f < res::kDiceRollFrames; ++f) rolling.frames.push_back(res::dice_roll(f));
  rolling.fps = 14;
  // The frames are loaded but not running, so the die rests on face 1 until the animation is
  // enabled.
  rolling.enabled = false;
  return die;
}

Node& BuildComboBanner(Node& root) {
  Node& combo = ui::Sprite(root, "comboVfx", res::combo(0), {0, -515}, {600, 220});
  // At rest the 600 x 220 banner measures 300 x 110.
  combo.set_scale(0.5f);
  combo.set_active(false);
  return combo;
}

Node& BuildWinParticles(Node& root) {
  Node& win_fx = root.add_child("particleWin");
  win_fx.set_size({1080, 1920});
  ui::Effect(win_fx, {.style = ParticleStyle::Confetti,
                      .picture = std::string(res::kConfetti),
                      .color = Color::hex(0xfde047),
                      .count = 120,
                      .duration_s = 4,
                      .radius = 900,
                      .loop = true});
  // The confetti loops without an end, so it stays inactive until a win is shown.
  win_fx.set_active(false);
  return win_fx;
}

}  // namespace qv
