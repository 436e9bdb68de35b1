/*
 * Passes a buzz on to the vibrator service, when one is set.
 */
#include "shell/vibration.h"

#include "common/context.h"

namespace qv {

void Vibrate(Context& ctx, std::int64_t milliseconds) {
  if (ctx.services.vibrator) ctx.services.vibrator->vibrate(milliseconds);
}

}  // namespace qv
