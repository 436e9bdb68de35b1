/*
 * Moves the tab bar to a chosen tab by lighting one highlight and sliding the buttons to that
 * tab's row of heights, the starting tab going through the same switch as later ones, click
 * included.
 */
#include "shell/bottom_bar.h"

#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "common/audio_manager.h"
#include "engine/tween.h"

namespace qv {

// The index must be 0 to 4, as the lookup has no check of its own. Rows follow the tab index,
// columns the order in the heading: index 3 picks the row whose 15 stands in the second column,
// Store.
std::array<float, 5> BottomBarManager::TabHeights(int index) {
  //                      Home   Store  Rank   Reward  Season
  constexpr std::array<std::array<float, 5>, 5> kTable{{
      {40, -35, -40, -35, -35},  // 0 Home
      {0, -35, -40, 15, -35},    // 1 Reward
      {0, -35, 15, -35, -35},    // 2 Rank
      {0, 15, -40, -35, -35},    // 3 Store
      {0, -35, -40, -35, 15},    // 4 Season
  }};
  return kTable[static_cast<std::size_t>(index)];
}

void BottomBarManager::awake() { BottomBtnSwitcher(0); }

void BottomBarManager::BottomBtnSwitcher(int index) {
  PlaySfx(ctx_, Sfx::Click);
  if (index < 0 || index > 4) return;
  const std::array<Node*, 5> highlights{H_Home, H_Reward, H_Rank, H_Store, H_Season};
  for (int i = 0; i < 5; ++i)
    if (highlights[static_cast<std::size_t>(i)]) highlights[static_cast<std::size_t>(i)]->set_active(i == index);
  const std::array<float, 5> y = TabHeights(index);
  // Same order as the table's columns, not the tab index order of the highlights.
  const std::array<Node*, 5> buttons{Home, Store, Rank, Reward, Season};
  for (std::size_t i = 0; i < 5; ++i) {
    if (!buttons[i]) continue;
    engine().tweens().kill(*buttons[i]);  // a quick second tap takes over from the first move
    engine().tweens().to(*buttons[i], TweenProperty::LocalY, y[i], kMove_s);
  }
}

}  // namespace qv
