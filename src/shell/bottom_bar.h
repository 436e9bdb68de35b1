// BottomBarManager: the menu's five tabs. A tab change shows the chosen tab's
// highlight and moves the five buttons to their heights for that tab, so the
// chosen one rises. Indices: 0 Home, 1 Reward, 2 Rank, 3 Store, 4 Season.
#pragma once

#include <array>

#include "engine/component.h"

namespace qv {

class Context;
class Node;

class BottomBarManager : public Component {
 public:
  explicit BottomBarManager(Context& ctx) : ctx_(ctx) {}

  void awake() override;

  // Highlights and buttons in index order (Home, Reward, Rank, Store, Season).
  Node* H_Home = nullptr;
  Node* H_Reward = nullptr;
  Node* H_Rank = nullptr;
  Node* H_Store = nullptr;
  Node* H_Season = nullptr;
  Node* Home = nullptr;
  Node* Reward = nullptr;
  Node* Rank = nullptr;
  Node* Store = nullptr;
  Node* Season = nullptr;

  /// Plays the click; for 0..4 shows that tab's highlight and moves the buttons.
  void BottomBtnSwitcher(int index);

  /// Local heights of the buttons Home, Store, Rank, Reward, Season after tab `index`.
  static std::array<float, 5> TabHeights(int index);

  static constexpr double kMove_s = 0.4;

 private:
  Context& ctx_;
};

}  // namespace qv
