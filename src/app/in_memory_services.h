// Services for a run that must leave no trace on the machine (the simulator,
// the benchmarks): preferences and the data folder in memory, analytics
// counted instead of written, the network always there, and a log of warnings
// and errors only on standard error. Nothing is written to the player's real
// data folder.
#pragma once

#include "app/app.h"
#include "platform/log.h"

namespace qv {

/// Overrides for an App whose state lives in memory only; fresh ones each call
/// (two runs share nothing).
PlatformOverrides InMemoryServices(LogLevel min_log_level = LogLevel::Warning);

}  // namespace qv
