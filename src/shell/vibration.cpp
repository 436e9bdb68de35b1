#include "shell/vibration.h"

#include "core/context.h"

namespace qv {

void Vibrate(Context& ctx, std::int64_t milliseconds) {
  if (ctx.services.vibrator) ctx.services.vibrator->vibrate(milliseconds);
}

}  // namespace qv
