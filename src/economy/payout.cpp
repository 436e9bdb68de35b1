#include "economy/payout.h"

#include "core/context.h"
#include "economy/wallet.h"
#include "record/data_manager.h"
#if __has_include("shell/game_controller.h")
#include "shell/game_controller.h"
#define QV_ECONOMY_HAS_MENU 1
#endif

namespace qv {

PlayerData* Record(Context& ctx) { return ctx.data_manager ? &ctx.data_manager->playerData : nullptr; }

bool PayCoins(Context& ctx, std::int64_t amount) {
  PlayerData* d = Record(ctx);
  if (d) AddCoins(*d, amount);
  return d != nullptr;
}
bool PayGems(Context& ctx, std::int64_t amount) {
  PlayerData* d = Record(ctx);
  if (d) AddGems(*d, amount);
  return d != nullptr;
}
bool PaySpins(Context& ctx, std::int64_t amount) {
  PlayerData* d = Record(ctx);
  if (d) AddSpins(*d, amount);
  return d != nullptr;
}

void RefreshMenuCoins([[maybe_unused]] Context& ctx) {
#ifdef QV_ECONOMY_HAS_MENU
  if (ctx.game_controller) ctx.game_controller->SetCoins();
#endif
}
void RefreshMenuGems([[maybe_unused]] Context& ctx) {
#ifdef QV_ECONOMY_HAS_MENU
  if (ctx.game_controller) ctx.game_controller->SetGems();
#endif
}

}  // namespace qv
