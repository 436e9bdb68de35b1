// GameController: the menu scene's controller (ctx.game_controller is the
// design's `instance`). It owns the five pages and the pop-ups, the volume
// sliders, the mode buttons, share / rate / feedback and exit, the wallet and
// level labels, and the profile's name and country. Its scene references are
// plain pointers into the menu's nodes, set by the menu builder; a pointer the
// layout does not have is null and its operation skips that node.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/routine.h"

namespace qv {

class Context;
class Node;

class GameController : public Component {
 public:
  explicit GameController(Context& ctx) : ctx_(ctx) {}
  ~GameController() override;

  void start() override;
  void update() override;
  void on_destroy() override;

  // --- pages and pop-ups --------------------------------------------------------
  Node* HomePanel = nullptr;
  Node* StorePanel = nullptr;
  Node* RankPanel = nullptr;
  Node* RewardPanel = nullptr;
  Node* SeasonPanel = nullptr;
  Node* SettingPanel = nullptr;
  Node* DailyRewardPanel = nullptr;
  Node* SpinWheelPanel = nullptr;
  Node* ExitPanel = nullptr;
  Node* Themes = nullptr;
  Node* Boards = nullptr;
  Node* ThemeBtnBase = nullptr;
  Node* BoardBtnBase = nullptr;
  Node* musicSlider = nullptr;
  Node* sfxSlider = nullptr;
  // Profile panels.
  Node* ProfilePanel = nullptr;
  Node* EditAvatarPanel = nullptr;
  Node* EditNamePanel = nullptr;
  Node* EditGederPanel = nullptr;
  Node* EditCountryPanel = nullptr;
  Node* NameProfile = nullptr;
  Node* CountryText = nullptr;
  Node* NameField = nullptr;
  Node* CountryField = nullptr;
  // Wallet and level labels.
  Node* Cointext = nullptr;
  Node* Cointext1 = nullptr;
  Node* Cointext2 = nullptr;
  Node* Gemtext = nullptr;
  Node* Gemtext1 = nullptr;
  Node* Gemtext2 = nullptr;
  Node* LevelText = nullptr;
  Node* LevelText1 = nullptr;
  Node* LevelsSlider = nullptr;
  Node* LevelsSliderText = nullptr;

  // --- bottom bar pages -------------------------------------------------------------
  void OnClickHomePanelOpen();
  void OnClickRewardOpen();
  void OnClickRankPanelOpen();
  void OnClickStoreBtnOpen();
  void OnClickPrivacyPanelOpen();
  // --- store section tabs -----------------------------------------------------------
  void ThemesClickinShop();
  void BoardsClickinShop();
  // --- pop-ups ----------------------------------------------------------------------
  void OnClicSettingBtn();
  void OnClickSettingCloseBtn();
  void OnClickSocialPanelOpen();
  void OnClickSocialPanelClose();
  void OnClickSpinWheelPanelOpen();
  void OnClickSpinWheelPanelClose();
  void OnClickExitBtn();
  void OnClickExitCloseBtn();
  /// Exit confirmed: logs "Exit_Game" and asks the front end to quit.
  void OnClickYes();
  // --- sliders ----------------------------------------------------------------------
  void SfxSliderSet();
  void MusicSliderSet();
  // --- modes ------------------------------------------------------------------------
  void OnClickOfflineBtn();
  void OnClickRobotBtn();
  void OnClickTicTacBtn();
  void OnClickOnlineBtntoBet();
  /// Opens the rooms' create-or-join panel (the rooms play the click).
  void OnClickPlaywithFriends();
  // --- share, rate, feedback --------------------------------------------------------
  void OnSharebtnClick();
  void SubmitRateUs();
  void SupportMail();
  /// Opens "mailto:email?subject=..&body=.." with both parts escaped by MyEscapeURL.
  static void SendEmail(Context& ctx, std::string_view email, std::string_view subject, std::string_view body);
  /// Percent-encodes as a web form does (UTF-8, space as "+"), then turns every "+" into "%20".
  static std::string MyEscapeURL(std::string_view url);
  /// The share message and the store page it points to.
  static std::string ShareSubject();
  std::string StorePageAddress() const;

  // --- wallet and level ----------------------------------------------------------------
  /// Writes the coin balance into the three coin labels (then re-derives the level).
  void SetCoins();
  /// Writes the gem balance into the three gem labels (then re-derives the level).
  void SetGems();
  /// Shows the stored level in both level labels, the level slider and "n/50".
  void SetLeveltext();
  /// Re-derives the level from the coins by the band table, then SetLeveltext.
  void LevelUp();

  // --- profile ------------------------------------------------------------------------
  void SetName();
  void SetCountry();
  void OnSaveName();
  void OnSaveCountry();
  void OnClickProfileBtn();
  void OnClickProfileCloseBtn();
  void OnClickEditProfileBtn();
  void OnClickEditProfileCloseBtn();
  void OnClickEditNamePanelOpen();
  void OnClickEditNamePanelClose();
  void OnClickEditCountryPanelOpen();
  void OnClickEditCountryPanelClose();
  void OnClickEditGederPanelOpen();
  void OnClickEditGederPanelClose();

  Context& context() { return ctx_; }

 private:
  void ShowOnlyPage(Node* page, std::string_view event);
  void Click();  ///< sound effect 0
  Routine ShareRoutine();
  /// A node of the menu by name that another subsystem's panel may provide.
  /// Checks every scene reference once, at start (a missing one is a builder's error).
  bool references_set() const;
  Node* FindInScene(std::string_view name) const;
  Context& ctx_;
};

}  // namespace qv
