/*
 * Builds a screen with the players' names and a Home button over the saved theme and board art.
 * The registered builder creates the node tree and hands the component its label; start() then
 * fills that label from the room service, and the button's click leaves the room and opens the
 * menu.
 */
#include "net/realtime_placeholder.h"

#include <string>

#include "common/audio_manager.h"
#include "common/context.h"
#include "common/pref_keys.h"
#include "common/resources.h"
#include "common/scenes.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "platform/room_service.h"
#include "record/scene_change.h"

namespace qv {

namespace {
namespace pal = ui::palette;

void BuildRealtimeScene(Context& ctx, Scene& scene) {
  Node& root = scene.root();
  const int theme = ctx.prefs().get_int(keys::kCurrentTheme);
  Node& bg = ui::Group(root, "Background", {0, 0}, {1080, 1920});
  // A saved index outside the theme range falls back to theme 0, so a stale preference cannot ask
  // for art that does not exist.
  bg.add_image(res::theme(theme >= 0 && theme < res::kThemeCount ? theme : 0));
  // The board skin in use, faded: the match will stand here.
  const int board = ctx.prefs().get_int(keys::kCurrentBoard);
  ui::Sprite(root, "Board", res::board(board >= 0 && board < res::kBoardCount ? board : 0), {0, 0}, {1000, 1000},
             Color::hex(0xffffff, 0.45f));

  Node& holder = ui::Group(root, "RealtimeGame", {0, 0});
  RealtimePlaceholder& screen = holder.add_component<RealtimePlaceholder>(ctx);
  Node& card = ui::Panel(holder, "Card", {0, 0}, {860, 520});
  ui::Label(card, "Title", "Realtime match", {0, 140}, 72, pal::kGold, true, {780, 100});
  // start() writes through this pointer, so it has to be set before the component starts.
  screen.PlayersText = &ui::Label(card, "PlayersText", "", {0, 20}, 44, pal::kText, true, {780, 70});
  ui::TextButton(card, "OnClickHome", "Home", {0, -150}, {420, 140}, pal::kGreen, [&screen] { screen.OnClickHome(); },
                 {.size = 56});
}
}  // namespace

void RealtimePlaceholder::start() {
  RoomService* rooms = ctx_.services.rooms;
  if (!rooms) return;
  const std::vector<RoomPlayer> players = rooms->players();
  std::string line;
  // The separator goes in only once the line has text, so a lone player shows as just the name.
  for (const RoomPlayer& p : players) line += (line.empty() ? "" : "  vs  ") + p.nickname;
  ui::SetText(PlayersText, line);
}

void RealtimePlaceholder::OnClickHome() {
  PlaySfx(ctx_, Sfx::Click);
  // Without a service or a room there is nothing to leave, but the menu still opens.
  if (RoomService* rooms = ctx_.services.rooms; rooms && rooms->in_room()) rooms->leave_room(false);
  OpenThroughLoading(ctx_, scene::kMenu);
}

void RegisterRealtimeScene(Context& ctx, SceneManager& scenes) {
  scenes.register_scene(scene::kRealtime, std::string(kRealtimeSceneName),
                        [&ctx](Scene& s) { BuildRealtimeScene(ctx, s); });
}

}  // namespace qv
