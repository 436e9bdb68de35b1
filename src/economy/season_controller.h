// SeasonController: the season pop-up page of 25 missions and its 30-day
// clock. Every row can be claimed once while the season runs; the matches feed
// the chain of counters behind it (BumpSeasonCounter), which starts when
// mission 0 is claimed ("SeasonMission" = 0) and moves on as counters fill.
//
// State in the preference store: "SeasonMission", "Mission0".."Mission24"
// ("Completed" once claimed), "StartTime" (local time the page first started,
// general form, never rewritten), and the theme keys "Theme6".."Theme8" won here.
#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "economy/reward_popup.h"
#include "engine/component.h"
#include "record/date_forms.h"

namespace qv {

class Context;
class Node;

class SeasonController : public Component {
 public:
  static constexpr int kMissions = 25;
  static constexpr const char* StartTimeKey = "StartTime";
  static constexpr double CountdownDuration = 2592000;  ///< seconds (30 days)

  explicit SeasonController(Context& ctx) : ctx_(ctx) {}

  void start() override;
  /// Checks every scene reference once, at start (a missing one is a builder's error).
  bool references_set() const;
  void update() override;

  /// A row's claim button: pays mission `Mision` (0..24) once.
  void ClaimReward(int Mision);
  /// The pop-up's button.
  void CloseRewardPanel();

  void ClaimedRewards();
  void UnlockMission();
  void DisplayRemainingTime();
  /// Shows the rows of page `page` (rows are shown a screenful at a time).
  void ShowPage(int page);
  int page() const { return page_; }

  // Screen references (set by the builder). Index 25 of the last two is the
  // finale row after the last mission.
  std::array<Node*, 25> ClaimBtn{};
  std::array<Node*, 25> ClaimedBtn{};
  std::array<Node*, 25> Slider{};
  std::array<Node*, 25> LockAnim{};
  std::array<Node*, 26> FullLocked{};
  std::array<Node*, 26> BaseImage{};
  std::array<Node*, 26> rows{};
  Node* Seasondata = nullptr;
  Node* SeasonEndtext = nullptr;
  Node* timeDisplay = nullptr;
  RewardPopup popup;

  static constexpr int kRowsPerPage = 5;

 private:
  void PlayUnlock(Node* lock);
  Context& ctx_;
  std::optional<TimePoint> start_time_;
  int page_ = 0;
};

/// Fills the "SeasonPanel" page with the mission rows, the clock and the pop-up.
void BuildSeasonPage(Context& ctx, Node& parent);

}  // namespace qv
