/*
 * Lays out the nodes of two speech bubbles and a grid of emoji buttons, and leaves them hidden.
 * Nothing here shows them again: callers do that through the returned nodes, and a button hands
 * its index to the callback.
 */
#include "match/emoji_picker.h"

#include <string>

#include "common/resources.h"
#include "common/ui_kit.h"
#include "match/match_screen.h"

namespace qv {

namespace {

using namespace match_layout;

constexpr int kPickerColumns = 7;
constexpr float kPickerCell = 118;

Node& bubble(Node& root, std::string parent_name, std::string picture_name, Vec2 pos, Node*& picture) {
  Node& b = ui::Sprite(root, std::move(parent_name), res::kBubble, pos, {230, 200});
  Node& e = ui::Sprite(b, std::move(picture_name), res::emoji(0), {0, 12}, {128, 128});
  // Bubble and emoji are hidden separately, so both must be activated before the emoji is seen.
  b.set_active(false);
  e.set_active(false);
  picture = &e;
  return b;
}

}  // namespace

EmojiBubbles BuildEmojiBubbles(Node& root) {
  EmojiBubbles bubbles;
  bubbles.player1_parent =
      &bubble(root, "Player1EmojiParent", "Player1Emoji", {-kAvatarX, -kCardY + 220}, bubbles.player1);
  bubbles.player2_parent =
      &bubble(root, "Player2EmojiParent", "Player2Emoji", {kAvatarX, kCardY - 220}, bubbles.player2);
  return bubbles;
}

Node& BuildEmojiPicker(Node& root, std::function<void(int)> on_pick) {
  // Rounds up, so a part-filled row still gets its height: 8 emojis make (8 + 6) / 7 = 2 rows.
  const int rows = (res::kEmojiCount + kPickerColumns - 1) / kPickerColumns;
  const Vec2 size{kPickerColumns * kPickerCell + 60, rows * kPickerCell + 60};
  Node& picker = ui::Panel(root, "Emojipanel", {0, -300}, size, ui::palette::kPanelDeep);
  for (int i = 0; i < res::kEmojiCount; ++i) {
    const int col = i % kPickerColumns;
    const int row = i / kPickerColumns;
    // Centres the grid on the panel: columns 0 to 6 run from x -354 to 354, and row 0 is the top
    // one.
    const Vec2 pos{(col - (kPickerColumns - 1) * 0.5f) * kPickerCell, ((rows - 1) * 0.5f - row) * kPickerCell};
    Node& e = ui::Picture(picker, "SetEmojiForPlyer1_" + std::to_string(i), res::emoji(i), pos, {100, 100});
    e.add_button().on_click = [on_pick, i] { on_pick(i); };
  }
  picker.set_active(false);
  return picker;
}

}  // namespace qv
