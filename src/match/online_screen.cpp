/*
 * Builds the bet match's own panels and buttons on top of a finished match screen and hands their
 * nodes to the DiceOnlineScript. The builders share one pattern: create the nodes, hide the
 * panels, store pointers in `dice`, and let button callbacks call back into it. BuildOnlineExtras
 * fixes the order, and that order matters, because a node added later to the root lies above the
 * earlier ones. The callbacks hold `dice` by reference, so it has to live as long as the screen's
 * buttons.
 */
#include "match/online_screen.h"

#include <string>

#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/emoji_picker.h"
#include "match/match_screen.h"
#include "match/match_token.h"
#include "match/online_dice.h"
#include "record/data_manager.h"

namespace qv {

namespace {

using namespace match_layout;
namespace pal = ui::palette;

constexpr Color kYellow = Color::hex(0xfacc15);
constexpr Color kRed = Color::hex(0xef4444);
constexpr float kProfileTap = 170;  // the tap areas over the avatar discs (190 across), clear of the start spot

/// A window over a dim backdrop with a close button in its corner; hidden.
Node& profile_panel(Node& root, std::string name, std::string title, Color accent, std::string close_name,
                    std::function<void()> close, Node*& card) {
  // The panel is the return value and the card comes back through `card`, because the caller adds
  // its own rows to the card and its tap handler later finds ProfileName and ProfileDp in it by
  // name.
  Node& p = ui::Screen(root, std::move(name));
  card = &ui::Panel(p, "Card", {0, 0}, {780, 860});
  ui::Banner(*card, "Banner", std::move(title), {0, 420}, 620);
  ui::CloseButton(*card, std::move(close_name), {350, 390}, std::move(close));
  Node& ring = ui::Sprite(*card, "Frame", res::kCircle, {0, 170}, {240, 240}, accent);
  ui::Picture(ring, "ProfileDp", res::avatar(0), {0, 0}, {168, 168});
  // The label starts without text; the tap on the avatar disc writes the name before the panel is
  // shown.
  ui::FitToBox(ui::Label(
      *card, {.name = "ProfileName", .pos = {0, 0}, .size = 56, .color = pal::kText, .bold = true, .rect = {700, 80}}));
  p.set_active(false);
  return p;
}

// Takes the result of a find() directly: a null node, or one without an image, is passed over
// silently.
void set_picture(Node* n, const std::string& path) {
  if (n && n->image()) n->image()->path = path;
}

// The panel is built hidden and only handed over through ConnectionLosePanel; nothing in this file
// opens it.
void build_connection_lose_panel(Node& root, DiceOnlineScript& dice) {
  Node& p = ui::Screen(root, "ConnectionLosePanel", Color::hex(0x000000, 0.75f));
  Node& card = ui::Panel(p, "Card", {0, 0}, {820, 700});
  ui::Picture(card, "WifiOff", res::kIconWifiOff, {0, 170}, {220, 220}, pal::kCoral);
  ui::Label(card, {.name = "Title",
                   .text = "Connection Lost",
                   .pos = {0, 0},
                   .size = 64,
                   .color = pal::kText,
                   .bold = true,
                   .rect = {760, 90}});
  ui::TextBox(card, {.name = "Waiting",
                     .text = "Waiting for the internet connection to come back...",
                     .pos = {0, -105},
                     .size = 40,
                     .color = pal::kTextSoft,
                     .rect = {700, 110}});
  ui::PopUpButton(card, {.name = "HomeScene",
                         .caption = "Home",
                         .icon = res::kIconHome,
                         .pos = {0, -250},
                         .tint = pal::kCoral,
                         .on_click = [&dice] { dice.HomeScene(); }});
  p.set_active(false);
  dice.ConnectionLosePanel = &p;
}

void build_emoji(Node& root, DiceOnlineScript& dice) {
  // List position i holds emoji number i, and both the picker's index and the drawn reply index
  // this list. The pictures are appended, so a second build on the same `dice` would double the
  // list.
  for (int i = 0; i < res::kEmojiCount; ++i) dice.EmojiesSpritArray.push_back(res::emoji(i));

  ui::RoundButton(root, {.name = "EmojiPanelActive",
                         .icon = res::kIconEmoji,
                         .pos = {310, kTopBarY},
                         .side = 110,
                         .tint = pal::kGold,
                         .on_click = [&dice] { dice.EmojiPanelActive(); }});

  // The two bubbles: the player's above the yellow avatar, the opponent's below the red one.
  const EmojiBubbles bubbles = BuildEmojiBubbles(root);
  // These four pointers are required by DiceOnlineScript::references_set(); if one stays null, its
  // start() stops before the opponent is shown.
  dice.Player1EmojiParent = bubbles.player1_parent;
  dice.Player1Emoji = bubbles.player1;
  dice.Player2EmojiParent = bubbles.player2_parent;
  dice.Player2Emoji = bubbles.player2;
  // The picker's index goes through SetEmojiForPlyer1, which checks it against the list filled
  // above.
  dice.Emojipanel = &BuildEmojiPicker(root, [&dice](int i) { dice.SetEmojiForPlyer1(i); });
}

void build_profiles(Context& ctx, Node& root, DiceOnlineScript& dice) {
  // profile_panel sets both card pointers through its reference parameter, so the rows and tap
  // handlers that use them must come after those calls.
  Node* yellow_card = nullptr;
  Node* red_card = nullptr;
  Node& yellow = profile_panel(
      root, "YellowPlayerProfilePanel", "Your Profile", kYellow, "YellowProfileDeActive",
      [&dice] { dice.YellowProfileDeActive(); }, yellow_card);
  Node& red = profile_panel(
      root, "RedPlayerProfilePanel", "Opponent", kRed, "RedProfileDeActive", [&dice] { dice.RedProfileDeActive(); },
      red_card);
  dice.YellowPlayerProfilePanel = &yellow;
  dice.RedPlayerProfilePanel = &red;

  // The player's record, as it stands when the panel opens.
  const char* const kStats[] = {"Games", "Wins", "Ladders", "Snake Bites"};
  // Four rows, 70 apart, going down from -110: i = 0 gives y = -110 and i = 3 gives -320. The
  // order of kStats has to match the values array in the tap handler, since a row is known only by
  // its number.
  for (int i = 0; i < 4; ++i) {
    const float y = -110.0f - static_cast<float>(i) * 70.0f;
    ui::Label(*yellow_card, {.name = std::string("Stat") + std::to_string(i) + "Name",
                             .text = kStats[i],
                             .pos = {-140, y},
                             .size = 42,
                             .color = pal::kTextSoft,
                             .rect = {360, 60},
                             .align = TextAlign::Left});
    // The value label is named Stat0 to Stat3, without the caption's "Name" ending; the tap
    // handler finds it by that name and replaces the "0".
    ui::Label(*yellow_card, {.name = std::string("Stat") + std::to_string(i),
                             .text = "0",
                             .pos = {200, y},
                             .size = 44,
                             .color = pal::kText,
                             .bold = true,
                             .rect = {220, 60},
                             .align = TextAlign::Right});
  }
  ui::Label(*red_card, {.name = "Status",
                        .text = "Online player",
                        .pos = {0, -90},
                        .size = 42,
                        .color = pal::kTextSoft,
                        .rect = {700, 60}});

  // Taps on the avatar discs open the panels; what they show is refreshed first.
  Node& open_yellow = ui::Group(root, "YellowProfileActive", {-kAvatarX, -kCardY}, {kProfileTap, kProfileTap});
  // The card pointer is captured by value because the local variable is gone by the time of a tap;
  // `ctx` and `dice` are held by reference and must outlive the button.
  open_yellow.add_button().on_click = [&ctx, &dice, yellow_card] {
    {
      // The record is read at the tap, not at build time, so statistics changed since the screen
      // was built show up on the next opening.
      const PlayerData& d = ctx.data_manager().playerData;
      ui::SetText(yellow_card->find("ProfileName"), d.name);
      // The picture is taken from the match screen's own label, so panel and board agree. Without
      // that label the panel keeps the picture it had, at first avatar 0.
      if (dice.YellowPlayerDp[0] && dice.YellowPlayerDp[0]->image())
        set_picture(yellow_card->find("ProfileDp"), dice.YellowPlayerDp[0]->image()->path);
      // Same order as kStats: totalGames goes to Stat0 and snakeBites to Stat3. A row added to one
      // array needs its partner in the other and a higher bound in both loops.
      const std::int32_t values[] = {d.totalGames, d.winGames, d.stairsUp, d.snakeBites};
      for (int i = 0; i < 4; ++i) ui::SetText(yellow_card->find("Stat" + std::to_string(i)), std::to_string(values[i]));
    }
    // Shown last, so the panel appears with its texts already refreshed.
    dice.YellowProfileActive();
  };
  // The opponent's tap area mirrors the player's through the centre: (kAvatarX, kCardY) against
  // (-kAvatarX, -kCardY).
  Node& open_red = ui::Group(root, "RedProfileActive", {kAvatarX, kCardY}, {kProfileTap, kProfileTap});
  open_red.add_button().on_click = [&dice, red_card] {
    // The name and picture come from the match labels that DiceOnlineScript::start() filled, so
    // the preferences are not read a second time here.
    if (Node* n = dice.RedPlayerName[0]; n && n->text()) ui::SetText(red_card->find("ProfileName"), n->text()->text);
    if (Node* n = dice.RedPlayerDp[0]; n && n->image()) set_picture(red_card->find("ProfileDp"), n->image()->path);
    dice.RedProfileActive();
  };
}

/// The question before a leave that loses the stake; its line is written when it opens.
void build_leave_panel(Node& root, DiceOnlineScript& dice) {
  Node& p = ui::Screen(root, "LeavePanel");
  Node& card = ui::Panel(p, "Card", {0, 40}, {840, 800});
  ui::Banner(card, "Banner", "Leave the match?", {0, 380}, 780);
  // The text box is kept in LeaveWarning so that its line can be replaced; the text given here is
  // only the starting one.
  dice.LeaveWarning = &ui::TextBox(card, {.name = "Warning",
                                          .text = "Your bet is lost.",
                                          .pos = {0, 150},
                                          .size = 50,
                                          .color = pal::kTextSoft,
                                          .rect = {720, 200}});
  // Staying is the first choice, leaving the one below it.
  ui::PopUpButton(card, {.name = "OnClickNoLeave",
                         .caption = "Stay",
                         .icon = res::kIconPlay,
                         .pos = {0, -60},
                         .tint = pal::kTeal,
                         .on_click = [&dice] { dice.OnClickNoLeave(); }});
  ui::PopUpButton(card, {.name = "OnClickLeave",
                         .caption = "Leave",
                         .icon = res::kIconHome,
                         .pos = {0, -240},
                         .tint = pal::kCoral,
                         .on_click = [&dice] { dice.OnClickLeave(); }});
  p.set_active(false);
  dice.LeavePanel = &p;
}

/// The yellow win panel's line with the prize, under the winner's name.
void build_prize_line(Scene& scene, DiceOnlineScript& dice) {
  // The line hangs on the winner's name label. If that is missing or has no parent, no line is
  // made and WinPrizeText is left as it was.
  Node* name = scene.find("YellowPlayerName1");
  if (!name || !name->parent()) return;
  // A local position can be reused as it is because the new label gets the same parent as the
  // name; a name at y = 100 puts the prize at y = 28.
  Vec2 at = name->local_position();
  at.y -= 72;
  // The Home button gives the line room.
  if (Node* home = name->parent()->find_child("HomeScene")) home->set_local_y(home->local_position().y - 50);
  dice.WinPrizeText =
      &ui::Label(*name->parent(),
                 {.name = "WinPrizeText", .pos = at, .size = 50, .color = pal::kGold, .bold = true, .rect = {700, 70}});
  // Hidden from the start, so the win panel shows no prize until the line is switched on.
  dice.WinPrizeText->set_active(false);
}

}  // namespace

void BuildOnlineExtras(Context& ctx, Scene& scene, DiceOnlineScript& dice) {
  Node& root = scene.root();
  // find() may come back empty here; the null entries are caught later by
  // DiceOnlineScript::references_set(), not in this function.
  dice.RedPlayerName = {scene.find("RedPlayerName"), scene.find("RedPlayerName1"), scene.find("RedPlayerName2")};
  dice.RedPlayerDp = {scene.find("RedPlayerDp"), scene.find("RedPlayerDp1"), scene.find("RedPlayerDp2")};
  if (dice.TimerImage && dice.TimerImage->image()) dice.TimerImage->image()->color = Color::white();
  Node* gem = scene.find("GemIcon");
  // Both pins get the same gem node, and a pin that is not set is skipped.
  for (MatchToken* t : {dice.YellowPin, dice.RedPin})
    if (t) t->_1Gemimage = gem;

  // Above the computer's-turn blocker: the profile taps, the emoji and the panels.
  build_emoji(root, dice);
  // Built after the emoji parts, so an open profile panel lies above the picker and the bubbles.
  build_profiles(ctx, root, dice);
  // The end and pause panels stay above all of it, and the connection loss above everything.
  for (const char* name : {"YellowWinPanel", "RedWinPanel", "particleWin", "PausePanel"})
    if (Node* n = root.find_child(name)) n->set_as_last_sibling();
  // Must follow the loop above: built earlier, this panel would end up beneath the win and pause
  // panels that the loop moves to the end.
  build_connection_lose_panel(root, dice);
  build_prize_line(scene, dice);
  // The question is asked from the top bar, the pause and the connection loss alike: above them all.
  build_leave_panel(root, dice);
}

}  // namespace qv
