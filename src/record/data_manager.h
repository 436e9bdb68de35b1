// DataManager: the one long-lived owner of the player record and its JSON save
// file, the spin-timer loop with its four notifications, the toast, and the
// number of the scene the loading screen opens next.
//
// One per running game, owned by the App and reached as `ctx.data_manager()`
// (the design's `DataManager.Instance`). Its timed steps run on the
// long-lived node "DataManager" that `Attach` is given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/routine.h"
#include "record/player_data.h"

namespace qv {

class Context;
class Node;

class DataManager {
 public:
  explicit DataManager(Context& ctx);
  ~DataManager();
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;

  /// Gives the record its long-lived node: the first call starts from
  /// `initial` (a new player's record), loads the save file over it and starts
  /// the spin-timer loop, as the start scene's creation does.
  void Attach(Node& host, PlayerData initial);
  bool attached() const { return host_ != nullptr; }

  PlayerData playerData;
  std::string savePathPlayer;             ///< the save file's name (a setting)
  std::filesystem::path _saveFilePlayer;  ///< data folder / savePathPlayer
  std::int32_t scene = 0;                 ///< next scene for the loading screen
  std::int32_t spinTimer = 0;             ///< seconds shown by the wheel's countdown
  bool dataLoaded = false;

  Event<> OnFirstSpinTimeUpdated;
  Event<> OnSpinTimeUpdated;
  Event<> OnSpinsAdded;
  Event<> OnResetSpinTimer;
  /// Raised after each write of the record (the leaderboard reports the coin balance then).
  Event<> OnSaved;

  /// Starts the spin-timer loop by its name "StartSpinTime".
  void StartSpinTime();
  /// Writes the text to the log and shows it as a short toast.
  void ShowToast(std::string_view text);
  /// "The application loses focus": saves the record if it was loaded.
  void OnApplicationFocusLost();
  /// The record changed in a way a kill of the game must not undo (a stake,
  /// a prize, the end of a match, a claim, a purchase, a profile edit): it is
  /// saved once at the end of this frame, however many changes the frame made
  /// (at once when the record has no node yet). Nothing when it was not loaded.
  void RecordChanged();
  /// True while a save asked for by RecordChanged waits for the frame's end.
  bool savePending() const { return save_pending_; }

  /// Reads the save file into the record; a missing file keeps the initial
  /// values, a damaged one keeps them too and blocks every save of this run.
  void LoadPlayerData();
  /// Writes the record atomically, then raises OnSaved.
  void SavePlayerData();

  /// True when the save file existed but could not be read or parsed.
  bool loadFailed() const { return load_failed_; }

 private:
  Routine SpinTimeLoop();
  Routine SaveAtEndOfFrame();
  Context& ctx_;
  Node* host_ = nullptr;  ///< owns the spin-timer loop
  bool load_failed_ = false;
  bool save_pending_ = false;
  RoutineId spin_loop_;
};

}  // namespace qv
