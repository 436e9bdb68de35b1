/*
 * Changes the player's balances by one pattern: add to the record, then tell the data manager that
 * the record changed. Menu labels are separate calls that do nothing while the menu's hooks are
 * unset, so callers pay first and refresh afterwards.
 */
#include "economy/payout.h"

#include "common/context.h"
#include "economy/wallet.h"
#include "record/data_manager.h"

namespace qv {

PlayerData* Record(Context& ctx) { return &ctx.data_manager().playerData; }

bool PayCoins(Context& ctx, std::int64_t amount) {
  AddCoins(*Record(ctx), amount);
  ctx.data_manager().RecordChanged();
  return true;
}
bool PayGems(Context& ctx, std::int64_t amount) {
  AddGems(*Record(ctx), amount);
  ctx.data_manager().RecordChanged();
  return true;
}
bool PaySpins(Context& ctx, std::int64_t amount) {
  AddSpins(*Record(ctx), amount);
  ctx.data_manager().RecordChanged();
  return true;
}

void RefreshMenuCoins(Context& ctx) {
  if (ctx.menu.controls.refresh_coins) ctx.menu.controls.refresh_coins();
}
void RefreshMenuGems(Context& ctx) {
  if (ctx.menu.controls.refresh_gems) ctx.menu.controls.refresh_gems();
}

}  // namespace qv
