// Helpers for the menu-side tests: opening the menu as the player sees it and
// reaching its components.
#pragma once

#include <gtest/gtest.h>

#include "common/context.h"
#include "engine/node.h"
#include "record/data_manager.h"
#include "shell/bottom_bar.h"
#include "shell/game_controller.h"
#include "shell/name_and_dp.h"
#include "common/scenes.h"
#include "support/test_game.h"

namespace qv::test {

/// Opens the menu and runs its first frame (the controller starts).
inline void OpenMenu(TestGame& game) {
  game.load_scene(scene::kMenu);
  game.frame();
}

inline GameController& Controller(TestGame& game) { return *game.ctx().game_controller; }
inline PlayerData& Record(TestGame& game) { return game.ctx().data_manager().playerData; }

inline const std::string& TextOf(TestGame& game, std::string_view name) {
  Node* n = game.find_any(name);
  EXPECT_TRUE(n && n->text()) << name;
  static const std::string none;
  return n && n->text() ? n->text()->text : none;
}

inline bool Shown(TestGame& game, std::string_view name) {
  Node* n = game.find_any(name);
  EXPECT_TRUE(n) << name;
  return n && n->active_in_hierarchy();
}

/// Number of times sound effect `index` was played so far.
inline int SfxPlays(TestGame& game, int index) {
  int n = 0;
  for (const auto& p : game.audio().plays) n += p.clip == "Sfx/Sfx" + std::to_string(index);
  return n;
}

}  // namespace qv::test
