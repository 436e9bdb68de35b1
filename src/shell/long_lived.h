// The shell's long-lived nodes: "DataManager" (the node of the App's record,
// which loads the save file and runs the spin timer on it) and
// "ClickParticleManager", and after a save file that could not be used the
// notice that says so over the first menu. The start scene creates them through
// ctx.create_long_lived; they live in the persistent scene for the whole run,
// and a later call finds them in place and makes nothing.
#pragma once

namespace qv {

class Context;
class Node;

/// Makes the three services under `parent` and moves them into the persistent
/// scene. Safe to call again: the duplicates remove themselves.
void CreateShellServices(Context& ctx, Node& parent);

}  // namespace qv
