// DataManager: loading and saving the record, the spin-timer loop, the toast.
//
// Saving is the only writer of the save file. It runs on focus loss and on
// quitting (the App calls OnApplicationFocusLost for both), and at the end of
// any frame in which the record changed in a way worth keeping (RecordChanged:
// stakes, prizes, match ends, claims, purchases), so a killed game never gives
// back a lost stake nor takes a prize. It runs only after a load that
// succeeded, so a damaged file is left as it is for the player or support to
// recover. The write is atomic: a crash mid-save keeps the old file.
#include "record/data_manager.h"

#include <chrono>

#include "common/context.h"
#include "common/balance.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "platform/log.h"
#include "record/local_clock.h"
#include "record/player_data_json.h"
#include "common/pref_keys.h"

namespace qv {

namespace {
constexpr std::int32_t kCountdownStart_s = 28800;  // the wheel's countdown starts at 8 h
constexpr double kPeriod_h = 6.0;                  // but a spin is granted after 6 h
}  // namespace

DataManager::DataManager(Context& ctx) : savePathPlayer(ctx.config.save_file_name), ctx_(ctx) {}

DataManager::~DataManager() = default;

void DataManager::Attach(Node& host, PlayerData initial) {
  if (host_) return;  // the record is loaded once per run
  host_ = &host;
  playerData = std::move(initial);
  if (ctx_.services.storage) _saveFilePlayer = ctx_.services.storage->data_dir() / savePathPlayer;
  LoadPlayerData();
  if (dataLoaded) StartSpinTime();
}

void DataManager::LoadPlayerData() {
  Storage* storage = ctx_.services.storage;
  if (!storage || _saveFilePlayer.empty()) {
    ctx_.log().error("player record: no data folder; progress of this run will not be saved");
    load_failed_ = true;
    return;
  }
  const FileProbe probe = storage->probe(_saveFilePlayer);
  if (probe.state == FileState::Missing) {
    dataLoaded = true;  // a new player: the initial record stands
    return;
  }
  if (probe.state == FileState::Unreadable) {
    // It may well hold the player's progress: treat it as a damaged file.
    ctx_.log().error("player record: cannot look at " + _saveFilePlayer.string() + " (" + probe.error +
                     "); keeping the initial record and leaving the file untouched this run");
    load_failed_ = true;
    return;
  }
  const std::optional<std::string> text = storage->read_file(_saveFilePlayer);
  if (!text) {
    ctx_.log().error("player record: cannot read " + _saveFilePlayer.string() +
                     "; keeping the initial record and leaving the file untouched this run");
    load_failed_ = true;
    return;
  }
  PlayerDataParse parsed = ParsePlayerData(*text);
  if (!parsed.data) {
    ctx_.log().error("player record: " + _saveFilePlayer.string() + " is damaged (" + parsed.error +
                     "); keeping the initial record and leaving the file untouched this run");
    load_failed_ = true;
    return;
  }
  playerData = std::move(*parsed.data);
  dataLoaded = true;
}

void DataManager::SavePlayerData() {
  Storage* storage = ctx_.services.storage;
  if (!storage) return;
  if (!storage->write_file_atomic(_saveFilePlayer, SerializePlayerData(playerData)))
    ctx_.log().error("player record: saving " + _saveFilePlayer.string() + " failed; the previous file is kept");
  // The leaderboard hears of each save (the coin balance is the score); the
  // record itself knows nothing of the game services.
  OnSaved.raise();
}

void DataManager::OnApplicationFocusLost() {
  if (dataLoaded) SavePlayerData();
}

void DataManager::RecordChanged() {
  if (!dataLoaded || save_pending_) return;  // not loaded: never written this run; pending: one save serves
  if (!host_) {
    SavePlayerData();
    return;
  }
  save_pending_ = true;
  ctx_.engine.start_routine(*host_, SaveAtEndOfFrame());
}

Routine DataManager::SaveAtEndOfFrame() {
  co_await end_of_frame();
  save_pending_ = false;
  SavePlayerData();
}

void DataManager::ShowToast(std::string_view text) { ctx_.show_toast(text, ToastLength::Short); }

void DataManager::StartSpinTime() {
  // One loop at a time: a restart replaces the running one, so a period can
  // never be counted by two loops and grant two spins.
  if (!host_) return;
  if (spin_loop_) ctx_.engine.routines().stop(spin_loop_);
  spin_loop_ = ctx_.engine.start_routine(*host_, SpinTimeLoop());
}

Routine DataManager::SpinTimeLoop() {
  Preferences& prefs = ctx_.prefs();
  LocalClock& clock = ctx_.local_clock();

  // Step 1: the countdown resets and the period's start is read once.
  spinTimer = kCountdownStart_s;
  TimePoint start = clock.now();
  if (prefs.has_key(keys::kSpinTimer)) {
    const std::string stored = prefs.get_string(keys::kSpinTimer);
    if (auto parsed = ParseRoundTrip(stored, clock.offset_now())) {
      start = *parsed;
    } else {
      // An unreadable start counts as no period at all; removing it lets the
      // wheel open a fresh one instead of waiting for ever.
      ctx_.log().warn("spin timer: stored start \"" + LogExcerpt(stored) +
                      "\" is not a round-trip date; starting over");
      prefs.delete_key(keys::kSpinTimer);
    }
  }

  for (;;) {
    if (!prefs.has_key(keys::kSpinTimer)) {  // step 2
      OnResetSpinTimer.raise();
      co_return;
    }
    const auto elapsed = clock.now() - start;  // step 3
    const auto whole_s = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    spinTimer = static_cast<std::int32_t>(SaturatingAdd(kCountdownStart_s, -whole_s));
    if (playerData.spinsAvailable == 0) OnFirstSpinTimeUpdated.raise();                   // step 4
    OnSpinTimeUpdated.raise();                                                            // step 5
    if (std::chrono::duration<double, std::ratio<3600>>(elapsed).count() >= kPeriod_h) {  // step 6
      playerData.spinsAvailable = SaturatingAdd(playerData.spinsAvailable, 1);
      RecordChanged();
      OnSpinsAdded.raise();
      prefs.delete_key(keys::kSpinTimer);
      spinTimer = kCountdownStart_s;
    }
    co_await wait(TimeKind::Game, 1.0);  // step 7
  }
}

}  // namespace qv
