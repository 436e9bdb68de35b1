// The shell's long-lived services: DataManager (the record), AudioManager and
// ClickParticleManager. The start scene creates them through
// ctx.create_long_lived; each lives in the persistent scene for the whole run,
// and a later copy removes itself, leaving the first in charge.
#pragma once

namespace qv {

class Context;
class Node;

/// Makes the three services under `parent` and moves them into the persistent
/// scene. Safe to call again: the duplicates remove themselves.
void CreateShellServices(Context& ctx, Node& parent);

}  // namespace qv
