/*
 * Reaches the engine through the owning node, so a component must be attached first.
 */
#include "engine/component.h"

#include "engine/node.h"

namespace qv {

Engine& Component::engine() const { return node_->engine(); }

}  // namespace qv
