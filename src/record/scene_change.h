// The one way of changing screen: the next scene's number goes to
// `DataManager.scene` and the loading scene opens, which opens that number
// about 1.5 s later.
#pragma once

#include "common/scenes.h"

namespace qv {

class Context;

/// Sets `DataManager.scene` to `number` and loads the scene "Loading".
void OpenThroughLoading(Context& ctx, int number);

}  // namespace qv
