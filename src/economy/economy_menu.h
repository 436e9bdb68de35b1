// The economy pages of the menu: the App calls InstallEconomyMenuHooks once,
// and the menu then has the store, the reward track, the season, the daily
// reward and the spin wheel built into its page nodes.
#pragma once

namespace qv {

class Context;

/// Sets the menu hooks build_store_page, build_reward_page, build_season_page,
/// build_daily_reward_panel and build_spin_wheel_panel.
void InstallEconomyMenuHooks(Context& ctx);

}  // namespace qv
