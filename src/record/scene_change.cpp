/*
 * Stores the target scene's number before requesting the load, so the loading scene finds it.
 */
#include "record/scene_change.h"

#include "common/context.h"
#include "engine/engine.h"
#include "record/data_manager.h"

namespace qv {

void OpenThroughLoading(Context& ctx, int number) {
  ctx.data_manager().scene = number;
  ctx.engine.scenes().load("Loading");
}

}  // namespace qv
