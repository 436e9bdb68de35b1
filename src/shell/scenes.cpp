#include "shell/scenes.h"

#include <string>

#include "core/context.h"
#include "record/data_manager.h"

namespace qv {

void OpenThroughLoading(Context& ctx, int number) {
  if (!ctx.data_manager) {
    // Without the record's owner there is nowhere to hand the number over.
    ctx.log().error("scene change: no DataManager; opening scene " + std::to_string(number) + " directly");
    ctx.engine.scenes().load(number);
    return;
  }
  ctx.data_manager->scene = number;
  ctx.engine.scenes().load("Loading");
}

}  // namespace qv
