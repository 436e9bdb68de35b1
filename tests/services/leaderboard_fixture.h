// Games on one in-process leaderboard world: each "phone" is a TestGame signed
// in as its own user, so a test sees what one player's saves do to another's
// rank page, and can make the platform refuse sign-in, loads or profiles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/in_memory_game_services.h"
#include "common/scenes.h"
#include "engine/node.h"
#include "record/data_manager.h"
#include "services/services_manager.h"
#include "support/test_game.h"

namespace qv::test {

inline constexpr const char* kBoard = "quorvane_coins";  // the setting's default

inline TestGameOptions PhoneOptions(std::shared_ptr<InMemoryLeaderboard> world, std::string user_id,
                                    InMemoryGameServices*& client, bool online) {
  TestGameOptions o;
  o.online = online;
  o.make_game_services = [world, user_id, &client](Log&, MainThreadQueue& queue) {
    auto made = std::make_unique<InMemoryGameServices>(world, user_id, queue);
    client = made.get();
    return made;
  };
  return o;
}

/// One game on the shared world. The App signs in as it starts; a frame or two delivers the answers.
struct Phone {
  Phone(std::shared_ptr<InMemoryLeaderboard> world, std::string user_id, bool online = true)
      : game(PhoneOptions(std::move(world), std::move(user_id), client, online)) {
    game.frame();
    game.frame();
  }

  PlayerData& record() { return game.ctx().data_manager().playerData; }
  ServicesManager& services() { return game.app().services_manager(); }

  /// Opens the menu and its rank page, and waits `seconds` for the rows.
  void open_rank_page(double seconds = 1.0) {
    if (!game.ctx().game_controller) {
      game.load_scene(scene::kMenu);
      game.frame();
    }
    ASSERT_EQ(game.tap("Rank"), TapResult::Ok);
    game.advance(seconds);
  }
  void close_rank_page() { ASSERT_EQ(game.tap("Home"), TapResult::Ok); }

  bool shown(std::string_view name) {
    Node* n = game.find_any(name);
    EXPECT_TRUE(n) << name;
    return n && n->active_in_hierarchy();
  }
  /// The text of part `part` ("rankText", "playerNameText", "score") of row `row`.
  std::string cell(std::string_view row, std::string_view part) {
    Node* r = game.find_any(row);
    EXPECT_TRUE(r) << row;
    Node* c = r ? r->find_child(part) : nullptr;
    EXPECT_TRUE(c && c->text()) << row << "/" << part;
    return c && c->text() ? c->text()->text : std::string();
  }
  std::string picture(std::string_view row) {
    Node* r = game.find_any(row);
    Node* c = r ? r->find_child("avatarImage") : nullptr;
    EXPECT_TRUE(c && c->image()) << row;
    return c && c->image() ? c->image()->path : std::string();
  }
  /// "rank|name|score" of a row, to compare whole rows at once.
  std::string row(std::string_view name) {
    return cell(name, "rankText") + "|" + cell(name, "playerNameText") + "|" + cell(name, "score");
  }

  InMemoryGameServices* client = nullptr;  // before game: the game's construction sets it
  TestGame game;
};

}  // namespace qv::test
