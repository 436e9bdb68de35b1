/*
 * Keeps the roll counts in the preferences by load, change and store on each call, so no count is
 * held in memory between calls.
 */
#include "match/dice_record.h"

#include <string>

#include "common/context.h"
#include "common/pref_keys.h"
#include "platform/log.h"

namespace qv {

DiceTally LoadDiceTally(Context& ctx) {
  const std::string line = ctx.prefs().get_string(keys::kDiceTally, keys::kDiceTally.initial);
  if (line.empty()) return {};
  if (std::optional<DiceTally> tally = ParseDiceTally(line)) return *tally;
  // The stored line stays as it is, so this warning repeats on each load until RecordOwnRoll
  // overwrites the line with a tally of one roll.
  ctx.log().warn("the stored dice tally \"" + LogExcerpt(line) + "\" is damaged; the count starts again from no rolls");
  return {};
}

void RecordOwnRoll(Context& ctx, int face) {
  if (face < 1 || face > 6) return;
  DiceTally tally = LoadDiceTally(ctx);
  tally.add(face);
  ctx.prefs().set_string(keys::kDiceTally, FormatDiceTally(tally));
}

void RecordVerifiedRoll(Context& ctx) {
  const std::int32_t n = VerifiedRolls(ctx);
  // Stops at the maximum, since VerifiedRolls would read a count stored beyond the range as 0.
  if (n < keys::kVerifiedRolls.max) ctx.prefs().set_int(keys::kVerifiedRolls, n + 1);
}

std::int32_t VerifiedRolls(Context& ctx) {
  const std::int32_t n = ctx.prefs().get_int(keys::kVerifiedRolls, 0);
  return keys::kVerifiedRolls.in_range(n) ? n : 0;
}

}  // namespace qv
