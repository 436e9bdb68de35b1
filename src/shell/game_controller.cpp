// GameController: the menu's operations. Pages are switched by showing one and
// hiding the rest; pop-ups lie over the page without touching it. Every
// operation bound to a button plays the click first unless the design says
// the mode buttons start silently.
#include "shell/game_controller.h"

#include <cstdio>

#include "engine/assert.h"

#include "common/context.h"
#include "economy/wallet.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/room_service.h"
#include "record/data_manager.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "shell/name_and_dp.h"
#include "common/scenes.h"
#include "common/text_trim.h"
#include "record/scene_change.h"
#include "common/ui_kit.h"

namespace qv {

namespace {
// A null node is skipped, so a lookup can be passed straight in, as OnClickTicTacBtn does with a
// "BetBase" that may not exist.
void show(Node* n, bool on) {
  if (n) n->set_active(on);
}
}  // namespace

GameController::~GameController() = default;

void GameController::Click() { PlaySfx(ctx_, Sfx::Click); }

Node* GameController::FindInScene(std::string_view name) const { return node().scene().find(name); }

// The braced list is evaluated in full before all_held() sees it, so one missing reference does
// not keep the later ones from being checked, as a chain of && would. The slider and field entries
// test the part as well as the node, because start() and the setters call through slider() and
// text_field() unchecked.
bool GameController::references_set() const {
  // The menu's builder sets every one; the controller then uses them unchecked.
  return all_held({QV_ASSERT(HomePanel),
                   QV_ASSERT(StorePanel),
                   QV_ASSERT(RankPanel),
                   QV_ASSERT(RewardPanel),
                   QV_ASSERT(SeasonPanel),
                   QV_ASSERT(SettingPanel),
                   QV_ASSERT(DailyRewardPanel),
                   QV_ASSERT(SpinWheelPanel),
                   QV_ASSERT(ExitPanel),
                   QV_ASSERT(Themes),
                   QV_ASSERT(Boards),
                   QV_ASSERT(ThemeBtnBase),
                   QV_ASSERT(BoardBtnBase),
                   QV_ASSERT(musicSlider && musicSlider->slider()),
                   QV_ASSERT(sfxSlider && sfxSlider->slider()),
                   QV_ASSERT(ProfilePanel),
                   QV_ASSERT(EditAvatarPanel),
                   QV_ASSERT(EditNamePanel),
                   QV_ASSERT(EditGederPanel),
                   QV_ASSERT(EditCountryPanel),
                   QV_ASSERT(NameProfile),
                   QV_ASSERT(CountryText),
                   QV_ASSERT(NameField && NameField->text_field()),
                   QV_ASSERT(CountryField && CountryField->text_field()),
                   QV_ASSERT(Cointext),
                   QV_ASSERT(Gemtext),
                   QV_ASSERT(LevelText),
                   QV_ASSERT(LevelsSlider && LevelsSlider->slider()),
                   QV_ASSERT(LevelsSliderText)});
}

void GameController::start() {
  if (!references_set()) {
    node().set_active(false);  // a menu built without its parts: logged above, the rest of the game goes on
    // Leaving before step 1 keeps this controller out of ctx_, so on_destroy() finds a different
    // pointer there and leaves the menu controls alone.
    return;
  }
  // Set before the hooks below run, so that their steps can already reach the controller through
  // ctx_.
  ctx_.game_controller = this;  // step 1
  // These callbacks capture `this`, so they may be used only while the controller exists;
  // on_destroy() empties them.
  ctx_.menu.controls = {
      .refresh_coins = [this] { SetCoins(); },
      .refresh_gems = [this] { SetGems(); },
      .show_store_tab = [this](bool themes) { themes ? ThemesClickinShop() : BoardsClickinShop(); },
  };
  Node& root = node().scene().root();
  RunMenuSteps(ctx_.menu.connect_rooms, ctx_, root);  // step 2 belongs to the rooms
  // Comes before the on_menu_start steps, so that they find the key present even on a first run.
  keys::CreateIfMissing(ctx_.prefs(), keys::kBet);    // step 3
  // SetCoins() and SetGems() both end in LevelUp(), so the level has already been derived from the
  // coins when SetLeveltext() is called directly below.
  SetCoins();                                         // step 4
  SetGems();
  SetName();
  SetCountry();
  SetLeveltext();
  RunMenuSteps(ctx_.menu.on_menu_start, ctx_, root);  // step 5 belongs to the bets
  Preferences& prefs = ctx_.prefs();                  // step 6
  // Set silently because the menu's builder binds on_value_changed to MusicSliderSet() and
  // SfxSliderSet(); a normal change would write the value just read back into the preferences.
  musicSlider->slider()->set_value_silently(prefs.get_float(keys::kMusic));
  sfxSlider->slider()->set_value_silently(prefs.get_float(keys::kSfx));
  ctx_.audio_manager().PlayMusic(0);  // step 7
  ctx_.audio_manager().PlayMusic();
  // The level follows the balance each time the menu is shown.
  LevelUp();
  // The home picture shows the stored avatar from the start, not only after the profile opened.
  if (auto* dp = node().scene().root().find("ProfilePanel"))
    if (auto* nd = dp->get_component<NameandDp>()) nd->SetDP(ctx_.data_manager().playerData.avatar);
}

void GameController::update() {
  // Every frame the back key is held the exit panel is (re)opened, with its click.
  if (!engine().input().back_key_held()) return;
  // The hook is asked on each frame the key is held. Returning true uses up the key for that
  // frame; false, or no hook at all, lets the exit panel open.
  if (ctx_.menu.takes_back_key && ctx_.menu.takes_back_key(ctx_, node().scene().root())) return;
  OnClickExitBtn();
}

void GameController::on_destroy() {
  // Another menu's controller may have registered itself before this one is destroyed; its pointer
  // and callbacks must then stay in place.
  if (ctx_.game_controller != this) return;
  ctx_.game_controller = nullptr;
  // The callbacks point at this object and would dangle if they outlived it.
  ctx_.menu.controls = {};
}

// --- pages ------------------------------------------------------------------------

void GameController::ShowOnlyPage(Node* page, std::string_view event) {
  // One pass both shows and hides: with HomePanel as `page`, that node is switched on and the
  // other four off. Pop-ups and the profile are not in the list, so they keep their state.
  for (Node* p : {HomePanel, RewardPanel, RankPanel, StorePanel, SeasonPanel}) show(p, p == page);
  ctx_.log_event(event);
}

// These five page switches do not call Click(); the bottom bar's handler calls BottomBtnSwitcher()
// and then the one that matches the tab.
void GameController::OnClickHomePanelOpen() { ShowOnlyPage(HomePanel, "BottomHome"); }
void GameController::OnClickRewardOpen() { ShowOnlyPage(RewardPanel, "BottomReward"); }
void GameController::OnClickRankPanelOpen() { ShowOnlyPage(RankPanel, "BottomRank"); }
void GameController::OnClickStoreBtnOpen() { ShowOnlyPage(StorePanel, "BottomStore"); }
// Opens the season page in spite of its name; the bottom bar reaches it through the default case
// of its switch, index 4.
void GameController::OnClickPrivacyPanelOpen() { ShowOnlyPage(SeasonPanel, "BottomSeason"); }

// Section and tab highlight change as a pair, so exactly one pair is visible afterwards. Other
// subsystems reach this through ctx_.menu.controls.show_store_tab(true), and the click sounds for
// them too.
void GameController::ThemesClickinShop() {
  Click();
  show(Boards, false);
  show(BoardBtnBase, false);
  show(Themes, true);
  show(ThemeBtnBase, true);
}

void GameController::BoardsClickinShop() {
  Click();
  show(Themes, false);
  show(ThemeBtnBase, false);
  show(Boards, true);
  show(BoardBtnBase, true);
}

// --- pop-ups ------------------------------------------------------------------------

void GameController::OnClicSettingBtn() {
  Click();
  show(SettingPanel, true);
  ctx_.log_event("Setting_Open");
  show(HomePanel, false);
}

void GameController::OnClickSettingCloseBtn() {
  Click();
  show(SettingPanel, false);
  ctx_.log_event("Setting_Close");
  show(HomePanel, true);
}

void GameController::OnClickSocialPanelOpen() {
  Click();
  // HomePanel stays active beneath this pop-up, unlike with the settings, so closing has just this
  // one panel to hide. The spin wheel works the same way.
  show(DailyRewardPanel, true);
  ctx_.log_event("DailyReward_Open");
}

void GameController::OnClickSocialPanelClose() {
  Click();
  show(DailyRewardPanel, false);
  ctx_.log_event("DailyReward_Close");
}

void GameController::OnClickSpinWheelPanelOpen() {
  Click();
  show(SpinWheelPanel, true);
  ctx_.log_event("SpinWheel_Open");
}

void GameController::OnClickSpinWheelPanelClose() {
  Click();
  show(SpinWheelPanel, false);
  ctx_.log_event("SpinWheel_Close");
}

void GameController::OnClickExitBtn() {
  Click();
  show(HomePanel, false);
  show(ExitPanel, true);
}

void GameController::OnClickExitCloseBtn() {
  Click();
  show(ExitPanel, false);
  show(HomePanel, true);
}

void GameController::OnClickYes() {
  Click();
  ctx_.log_event("Exit_Game");
  // Only a flag is raised; nothing is torn down here and the call returns to the menu normally.
  ctx_.quit_requested = true;
}

// --- sliders ------------------------------------------------------------------------

void GameController::SfxSliderSet() {
  Preferences& prefs = ctx_.prefs();
  prefs.set_float(keys::kSfx, sfxSlider->slider()->value);
  // The value is read back after storing, so the knob, the volume and the stored setting agree
  // even if the preferences keep something other than what was written.
  const float stored = prefs.get_float(keys::kSfx);
  // This method is itself the slider's on_value_changed handler; a change that notified would call
  // it again.
  sfxSlider->slider()->set_value_silently(stored);
  ctx_.audio_manager().sfxSource().set_volume(stored);
}

void GameController::MusicSliderSet() {
  Preferences& prefs = ctx_.prefs();
  prefs.set_float(keys::kMusic, musicSlider->slider()->value);
  // Same round trip as in SfxSliderSet(): store, read back, then move the knob silently and set
  // the volume from the stored value.
  const float stored = prefs.get_float(keys::kMusic);
  musicSlider->slider()->set_value_silently(stored);
  ctx_.audio_manager().musicSource().set_volume(stored);
}

// --- modes ------------------------------------------------------------------------

void GameController::OnClickOfflineBtn() { OpenThroughLoading(ctx_, scene::kOfflineMatch); }

void GameController::OnClickRobotBtn() { OpenThroughLoading(ctx_, scene::kRobotMatch); }

// Has three outcomes: without a connection the player gets a toast, without the hook only a
// warning is logged, and otherwise the home page gives way to the presentation.
void GameController::OnClickTicTacBtn() {
  Click();
  if (!ctx_.online()) {
    ctx_.log().info("Error. Check internet connection!");
    ctx_.data_manager().ShowToast("Check internet connection!");
    return;
  }
  // Checked before anything is hidden, so that without the hook the home page stays on screen.
  const MenuExtensions::MenuStep& presentation = ctx_.menu.start_tictac_presentation;
  if (!presentation) {
    ctx_.log().warn("menu: the tic-tac-toe opponent presentation is not installed in this build");
    return;
  }
  // The node is looked up by name because this controller has no field for it; if the lookup finds
  // nothing, show() does nothing.
  show(FindInScene("BetBase"), false);
  show(HomePanel, false);
  presentation(ctx_, node().scene().root());
}

// Click() runs only on the fallback path, since the bet panel plays its own click; calling it up
// front would sound it twice.
void GameController::OnClickOnlineBtntoBet() {
  const MenuExtensions::MenuStep& open_bets = ctx_.menu.open_bet_panel;
  if (!open_bets) {
    Click();
    ctx_.log().warn("menu: the bet match is not installed in this build");
    return;
  }
  open_bets(ctx_, node().scene().root());
}

// Follows the same pattern as OnClickOnlineBtntoBet(): the rooms play the click when their hook is
// set, and this method plays it when it is not.
void GameController::OnClickPlaywithFriends() {
  const MenuExtensions::MenuStep& open_rooms = ctx_.menu.open_rooms;
  if (!open_rooms) {
    Click();
    ctx_.log().warn("menu: the rooms are not installed in this build");
    return;
  }
  open_rooms(ctx_, node().scene().root());
}

// --- share, rate, feedback ---------------------------------------------------------------

std::string GameController::ShareSubject() {
  return "Hey I am playing this awesome New Game called Quorvane \xF0\x9F\x98\x8B \n Do give it try and enjoy. \n";
}

std::string GameController::StorePageAddress() const {
  // The two parts are joined with nothing between them, so the configured prefix has to end with
  // whatever separator the address needs.
  return ctx_.config.store_page_prefix + ctx_.config.app_identifier;
}

void GameController::OnSharebtnClick() {
  Click();
  engine().start_routine(node(), ShareRoutine());
}

// Runs as a routine so that the current frame can finish before the share request goes out.
// Without a share service it ends quietly. Both strings are locals of the routine and stay alive
// until the share call has returned.
Routine GameController::ShareRoutine() {
  co_await end_of_frame();
  if (!ctx_.services.share) co_return;
  const std::string subject = ShareSubject();
  const std::string body = StorePageAddress();
  ctx_.services.share->share_text({subject, "Quorvane", body, "Share Via"});
}

void GameController::SubmitRateUs() {
  Click();
  if (ctx_.services.open_url) ctx_.services.open_url->open(StorePageAddress());
}

void GameController::SupportMail() {
  Click();
  SendEmail(ctx_, ctx_.config.support_mail, "Quorvane Feedback", " Give You Valuable Feedback here:");
}

void GameController::SendEmail(Context& ctx, std::string_view email, std::string_view subject, std::string_view body) {
  // Subject and body are escaped because a raw space or "&" would break the query: " Give You"
  // becomes "%20Give%20You". The address itself goes in as it is, so callers must pass one that
  // needs no escaping.
  const std::string url =
      "mailto:" + std::string(email) + "?subject=" + MyEscapeURL(subject) + "&body=" + MyEscapeURL(body);
  if (ctx.services.open_url) ctx.services.open_url->open(url);
}

// Works in two passes over bytes, not characters, so a four-byte UTF-8 character yields four %XX
// groups. For example "a b+c" becomes "a+b%2Bc" after the first pass and "a%20b%2Bc" after the
// second.
std::string GameController::MyEscapeURL(std::string_view url) {
  // Form encoding: letters, digits and "-_.*" stay; a space becomes "+";
  // every other byte (a "+" included) becomes %XX. Then "+" -> "%20".
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string form;
  // The bytes must be unsigned: where char is signed, a byte of 0x80 or more would be negative and
  // c >> 4 would index before the start of kHex.
  for (unsigned char c : url) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '*';
    if (plain) {
      form += static_cast<char>(c);
    } else if (c == ' ') {
      form += '+';
    } else {
      form += '%';
      // High half first, then low half: "&" is 0x26, so this appends kHex[2] and then kHex[6],
      // giving "%26".
      form += kHex[c >> 4];
      form += kHex[c & 15];
    }
  }
  std::string out;
  // A "+" from the input has already become "%2B", so each "+" met here stands for a space and can
  // be replaced without mixing the two up.
  for (char c : form) {
    if (c == '+')
      out += "%20";
    else
      out += c;
  }
  return out;
}

// --- wallet and level -------------------------------------------------------------------

void GameController::SetCoins() {
  const std::string text = std::to_string(ctx_.data_manager().playerData.coins);
  for (Node* n : {Cointext, Cointext1, Cointext2}) ui::SetText(n, text);
  // The balance is only displayed here, but this call may change playerData.level to match it.
  LevelUp();
}

void GameController::SetGems() {
  const std::string text = std::to_string(ctx_.data_manager().playerData.gems);
  for (Node* n : {Gemtext, Gemtext1, Gemtext2}) ui::SetText(n, text);
  // The level depends on the coins and not on the gems, so this picks up a coin change whose level
  // has not been derived yet.
  LevelUp();
}

void GameController::SetLeveltext() {
  const std::int32_t level = ctx_.data_manager().playerData.level;
  const std::string text = std::to_string(level);
  ui::SetText(LevelText, text);
  ui::SetText(LevelText1, text);
  // Silent, because the slider only displays the level and no handler should react to it.
  LevelsSlider->slider()->set_value_silently(static_cast<float>(level));
  // The 50 repeats the slider's max_value from the menu's builder, so the two must change
  // together; level 7 reads "7/50".
  ui::SetText(LevelsSliderText, text + "/50");
}

// Overwrites the stored level with whatever LevelForCoins() yields, without comparing it to the
// old one; an empty result keeps the old level. The change is made in memory only, as
// RecordChanged() is not called here.
void GameController::LevelUp() {
  PlayerData& d = ctx_.data_manager().playerData;
  if (const auto level = LevelForCoins(d.coins)) d.level = *level;
  SetLeveltext();
}

// --- profile ------------------------------------------------------------------------------

void GameController::SetName() {
  const PlayerData& d = ctx_.data_manager().playerData;
  // The edit field is filled as well, so the name editor opens with the stored name.
  NameField->text_field()->text = d.name;
  ui::SetText(NameProfile, d.name);
  ui::SetText(FindInScene("NameConnecting"), d.name);
  if (IsBlank(d.name)) return;  // an empty (or blank) name is shown but never published
  // The room service is optional; without one the name is just shown locally.
  if (RoomService* rooms = ctx_.services.rooms) {
    rooms->set_local_nickname(d.name);
    // The avatar number is published together with the name, so it too is held back while the name
    // is blank.
    rooms->set_local_property("PicNo", RpcValue{static_cast<std::int32_t>(d.avatar)});
  }
}

// Unlike the name, the country is written to the profile label and the edit field only and is not
// passed to the room service.
void GameController::SetCountry() {
  const std::string& country = ctx_.data_manager().playerData.country;
  ui::SetText(CountryText, country);
  CountryField->text_field()->text = country;
}

void GameController::OnSaveName() {
  Click();
  // Spaces around a name are typing slips; a name of spaces only is the empty
  // name, which is shown but never published.
  ctx_.data_manager().playerData.name = std::string(TrimBlanks(NameField->text_field()->text));
  // Puts the trimmed name back into the field and the labels: " Ann " typed into the field reads
  // "Ann" after saving.
  SetName();
  ctx_.data_manager().RecordChanged();
}

void GameController::OnSaveCountry() {
  Click();
  // The country is stored exactly as typed, without the trimming that OnSaveName() applies.
  ctx_.data_manager().playerData.country = CountryField->text_field()->text;
  SetCountry();
  ctx_.data_manager().RecordChanged();
}

void GameController::OnClickProfileBtn() {
  Click();
  show(ProfilePanel, true);
  show(HomePanel, false);
  ctx_.log_event("Profile_Open");
}

void GameController::OnClickProfileCloseBtn() {
  Click();
  ctx_.log_event("Profile_Close");
  show(ProfilePanel, false);
  show(HomePanel, true);
}

// The edit panels lie over the profile, so this operation and the ones below switch just their own
// panel, leave ProfilePanel as it is and log no event.
void GameController::OnClickEditProfileBtn() {
  Click();
  show(EditAvatarPanel, true);
}
void GameController::OnClickEditProfileCloseBtn() {
  Click();
  show(EditAvatarPanel, false);
}
void GameController::OnClickEditNamePanelOpen() {
  Click();
  show(EditNamePanel, true);
}
// Closes without storing: the typed text reaches the record only through OnSaveName().
void GameController::OnClickEditNamePanelClose() {
  Click();
  show(EditNamePanel, false);
}
void GameController::OnClickEditCountryPanelOpen() {
  Click();
  show(EditCountryPanel, true);
}
void GameController::OnClickEditCountryPanelClose() {
  Click();
  show(EditCountryPanel, false);
}
void GameController::OnClickEditGederPanelOpen() {
  Click();
  show(EditGederPanel, true);
}
void GameController::OnClickEditGederPanelClose() {
  Click();
  show(EditGederPanel, false);
}

}  // namespace qv
