/*
 * Points five menu hooks at the page builders. The lambdas capture nothing and get their context
 * and parent node when called, so installing them builds no page; the nodes are made when the menu
 * runs a hook.
 */
#include "economy/economy_menu.h"

#include "common/context.h"
#include "economy/daily_reward.h"
#include "economy/reward_manager.h"
#include "economy/season_controller.h"
#include "economy/shop.h"
#include "economy/spin_wheel_manager.h"

namespace qv {

void InstallEconomyMenuHooks(Context& ctx) {
  ctx.menu.build_store_page = [](Context& c, Node& parent) { BuildStorePage(c, parent); };
  ctx.menu.build_reward_page = [](Context& c, Node& parent) { BuildRewardPage(c, parent); };
  ctx.menu.build_season_page = [](Context& c, Node& parent) { BuildSeasonPage(c, parent); };
  ctx.menu.build_daily_reward_panel = [](Context& c, Node& parent) { BuildDailyRewardPanel(c, parent); };
  ctx.menu.build_spin_wheel_panel = [](Context& c, Node& parent) { BuildSpinWheelPanel(c, parent); };
}

}  // namespace qv
