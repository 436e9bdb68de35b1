// The device's stable identity for the game services: made once, at random,
// and kept in the data folder ("device_id"), so the rooms (and later the
// leaderboard) know this copy of the game again after a restart. It is public
// (the room shows it to the other players); it proves nothing by itself.
#pragma once

#include <string>

namespace qv {

class Log;
class Storage;

/// The id kept in the data folder, made and stored first when there is none. A
/// folder that cannot hold it gives an id for this run only (logged).
std::string LoadOrCreateDeviceId(Storage& storage, Log& log);

}  // namespace qv
