/*
 * Builds the menu's node tree and wires it to GameController. BuildMenuScene() adds the controller
 * first and then calls one builder per area; the builders store their nodes in the controller's
 * public fields and bind buttons to its operations. Pages that belong to other subsystems are
 * filled through the hooks in ctx.menu. The controller's start() checks those fields and switches
 * the menu off if a required one is missing, so they must be set before it runs. Build order is
 * also drawing order: later siblings lie over earlier ones.
 */
#include "shell/menu_scene.h"

#include <array>
#include <string>

#include "common/context.h"
#include "common/resources.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "shell/bottom_bar.h"
#include "shell/dice_page.h"
#include "shell/replay_list.h"
#include "shell/game_controller.h"
#include "shell/name_and_dp.h"
#include "common/ui_kit.h"

namespace qv {

namespace {

using namespace ui;
namespace pal = ui::palette;

/// A hook-built page: calls the hook with the page node, if the hook is set.
void fill(Context& ctx, const std::function<void(Context&, Node&)>& hook, Node& page) {
  // Calling an empty std::function would throw, so without a hook the page simply keeps what its
  // builder put on it.
  if (hook) hook(ctx, page);
}

// Makes one page of the bottom bar. An empty title leaves out the banner, as on the home page,
// which has the logo instead. Only the home page is built with `shown` true, so the menu opens on
// a single page and ShowOnlyPage() takes over from there.
Node& page(Node& root, std::string name, std::string title, bool shown) {
  Node& p = Group(root, std::move(name), {0, 0}, {1080, 1480});
  if (!title.empty()) Banner(p, "Banner", std::move(title), {0, 650});
  p.set_active(shown);
  return p;
}

/// A pill with an icon and a number label.
Node& counter(Node& parent, std::string label_name, std::string_view icon, Vec2 pos, float width = 230) {
  // label_name is copied for the pill's name here and moved into the label further down; the order
  // matters, because a moved-from string could no longer name the pill.
  Node& pill = Panel(parent, label_name + "Pill", pos, {width, 84}, pal::kPanel, false);
  // Placed from the pill's left edge: a width of 230 gives -115 + 44 = -71, and the wider 260
  // gives -86, so the icon keeps its distance from the edge.
  Picture(pill, "Icon", icon, {-width * 0.5f + 44, 0}, {72, 72});
  // The label is returned rather than the pill, because the controller writes the balance into it.
  // The "0" stands only until SetCoins() or SetGems() runs.
  return Label(pill, {.name = std::move(label_name),
                      .text = "0",
                      .pos = {24, 0},
                      .size = 40,
                      .color = pal::kText,
                      .bold = true,
                      .rect = {width - 90, 70}});
}

/// A big mode button: an icon at its left and a caption.
Node& mode_button(Node& parent, std::string name, std::string caption, std::string_view icon, float y, Color tint,
                  std::function<void()> fn) {
  constexpr float kHeight = 136;  // five modes fit between the logo and the share row
  Node& b = TextButton(parent, {.name = std::move(name),
                                .caption = std::move(caption),
                                .pos = {0, y},
                                .size = {820, kHeight},
                                .tint = tint,
                                .on_click = std::move(fn)});
  // Shifts the caption right to make room for the icon on the left. The result is used unchecked,
  // so this relies on the kit's text button having a child called "Label".
  b.find_child("Label")->set_local_x(50);
  Picture(b, "Icon", icon, {-320, 0}, {96, 96});
  return b;
}

/// The kit's pop-up with its card named "Window".
Node& popup(Node& root, std::string name, Vec2 window_size, std::string title, Node*& window) {
  // The kit makes a full-screen holder and a card on it. The holder is returned, since it is what
  // gets shown and hidden, while `window` receives the card, on which the callers place most of
  // their contents.
  const PopUpNodes p = PopUp(root, std::move(name), std::move(title), window_size, {0, 0}, "Window");
  window = p.card;
  return *p.screen;
}

// The bar hangs from the root and not from a page, so it stays visible while ShowOnlyPage() swaps
// pages.
void build_top_bar(Node& root, GameController& gc) {
  Node& bar = Panel(root, "TopBar", {0, 860}, {1060, 170}, pal::kPanelDeep, true);
  Node& star = Picture(bar, "LevelStar", res::kIconStar, {-450, 6}, {130, 130}, pal::kGold);
  gc.LevelText = &Label(star, {.name = "LevelText",
                               .text = "1",
                               .pos = {0, -4},
                               .size = 44,
                               .color = pal::kTextDark,
                               .bold = true,
                               .rect = {100, 60}});
  gc.LevelText->text()->shadow = false;
  Node& level_slider = Group(bar, "LevelsSlider", {-270, 14}, {190, 30});
  Slider& ls = ui::SliderPart(level_slider);
  // The slider serves as a progress bar: no knob, no input, and a range that matches the "/50"
  // written by SetLeveltext(). Level 25 fills half of it.
  ls.min_value = 0;
  ls.max_value = 50;
  ls.interactable = false;
  ls.show_knob = false;
  gc.LevelsSlider = &level_slider;
  // Placeholder text; SetLeveltext() replaces it during the controller's start().
  gc.LevelsSliderText = &Label(bar, {.name = "LevelsSliderText",
                                     .text = "1/50",
                                     .pos = {-270, -34},
                                     .size = 30,
                                     .color = pal::kTextSoft,
                                     .bold = true,
                                     .rect = {190, 40}});
  gc.Cointext = &counter(bar, "Cointext", res::kCoin, {-20, 0});
  gc.Gemtext = &counter(bar, "Gemtext", res::kGem, {240, 0});
  IconButton(bar, {.name = "OnClicSettingBtn",
                   .icon = res::kIconSettings,
                   .pos = {450, 0},
                   .side = 120,
                   .tint = pal::kViolet,
                   .on_click = [&gc] { gc.OnClicSettingBtn(); }});
}

// Besides filling the page, this hands the small avatar picture back through `home_dp`, because
// the component that updates it is created later, in build_profile().
void build_home(Context& ctx, Node& root, GameController& gc, Node*& home_dp) {
  Node& home = page(root, "HomePanel", "", true);
  gc.HomePanel = &home;

  // The gold frame itself carries the button, so a tap on the frame opens the profile.
  Node& dp = Group(home, "OnClickProfileBtn", {-380, 590}, {184, 184});
  Image& frame = dp.add_image(std::string(res::kPanel));
  frame.color = pal::kGold;
  frame.slice_border_px = 64;
  dp.add_button().on_click = [&gc] { gc.OnClickProfileBtn(); };
  // Avatar 0 is a placeholder until the controller's start() passes the stored avatar to SetDP().
  home_dp = &Picture(dp, "HomeDP", res::avatar(0), {0, 0}, {160, 160});
  Label(home, {.name = "ProfileHint",
               .text = "Profile",
               .pos = {-380, 470},
               .size = 32,
               .color = pal::kText,
               .bold = true,
               .rect = {220, 44}});

  IconButton(home, {.name = "OnClickSocialPanelOpen",
                    .icon = res::kIconGift,
                    .pos = {390, 600},
                    .side = 150,
                    .tint = pal::kCoral,
                    .on_click = [&gc] { gc.OnClickSocialPanelOpen(); },
                    .caption = "Daily"});
  IconButton(home, {.name = "OnClickSpinWheelPanelOpen",
                    .icon = res::kSpin,
                    .pos = {220, 600},
                    .side = 150,
                    .tint = pal::kTeal,
                    .on_click = [&gc] { gc.OnClickSpinWheelPanelOpen(); },
                    .caption = "Spin"});

  Picture(home, "Logo", res::kLogo, {0, 365}, {640, 300});

  // The five mode buttons are 150 apart and 136 high, which leaves a gap of 14; a taller button or
  // a sixth one means choosing new positions.
  mode_button(home, "OnClickOnlineBtntoBet", "Play Online", res::kIconGlobe, 130, pal::kGold,
              [&gc] { gc.OnClickOnlineBtntoBet(); });
  mode_button(home, "OnClickPlaywithFriends", "Play with Friends", res::kIconChat, -20, pal::kCoral,
              [&gc] { gc.OnClickPlaywithFriends(); });
  mode_button(home, "OnClickRobotBtn", "Vs Computer", res::kIconRobot, -170, pal::kTeal,
              [&gc] { gc.OnClickRobotBtn(); });
  mode_button(home, "OnClickOfflineBtn", "Pass & Play", res::kIconFriends, -320, pal::kSky,
              [&gc] { gc.OnClickOfflineBtn(); });
  mode_button(home, "OnClickTicTacBtn", "Tic-Tac-Toe", res::kIconTicTac, -470, pal::kViolet,
              [&gc] { gc.OnClickTicTacBtn(); });

  // One height shared by the four small buttons, whose x positions step by 220 from -330 to 330 so
  // that the row is centred.
  const float y = -630;
  IconButton(home, {.name = "OnSharebtnClick",
                    .icon = res::kIconShare,
                    .pos = {-330, y},
                    .side = 120,
                    .tint = pal::kPanel,
                    .on_click = [&gc] { gc.OnSharebtnClick(); }});
  IconButton(home, {.name = "SubmitRateUs",
                    .icon = res::kIconRate,
                    .pos = {-110, y},
                    .side = 120,
                    .tint = pal::kPanel,
                    .on_click = [&gc] { gc.SubmitRateUs(); }});
  IconButton(home, {.name = "SupportMail",
                    .icon = res::kIconMail,
                    .pos = {110, y},
                    .side = 120,
                    .tint = pal::kPanel,
                    .on_click = [&gc] { gc.SupportMail(); }});
  IconButton(home, {.name = "OnClickExitBtn",
                    .icon = res::kIconExit,
                    .pos = {330, y},
                    .side = 120,
                    .tint = pal::kPanel,
                    .on_click = [&gc] { gc.OnClickExitBtn(); }});
  (void)ctx;
}

// Lets the shop's hook build the page first and then adds whatever it left out, so the controller
// gets its Themes, Boards and highlight nodes with or without the shop.
void build_store(Context& ctx, Node& root, GameController& gc) {
  Node& store = page(root, "StorePanel", "Store", false);
  gc.StorePanel = &store;
  gc.Cointext1 = &counter(store, "Cointext1", res::kCoin, {-130, 540});
  gc.Gemtext1 = &counter(store, "Gemtext1", res::kGem, {130, 540});
  // Has to run before the lookups below; nodes the hook adds under `store` are then found by name
  // and kept instead of being made twice.
  fill(ctx, ctx.menu.build_store_page, store);

  // The section tabs and their highlights: the shop's when it made them, else ours.
  const struct {
    const char* tab;
    const char* section;
    const char* base;
    const char* label;
    float x;
  } sections[] = {{"ThemesClickinShop", "Themes", "ThemeBtnBase", "Themes", -210},
                  {"BoardsClickinShop", "Boards", "BoardBtnBase", "Boards", 210}};
  for (const auto& s : sections) {
    // The flag picks the handler and the controller's fields, and it also sets the starting state:
    // a Themes section made here begins visible and a Boards section hidden.
    const bool themes = std::string_view(s.section) == "Themes";
    // Both branches are wrapped in std::function because the two lambdas have different types and
    // the conditional operator needs a common one.
    std::function<void()> on_tab = themes ? std::function<void()>([&gc] { gc.ThemesClickinShop(); })
                                          : std::function<void()>([&gc] { gc.BoardsClickinShop(); });
    Node* base = store.find(s.base);
    if (!base) {
      // Made before the tab so that it is drawn beneath it: 400 × 120 behind 380 × 100 leaves a
      // gold rim of 10 on each side.
      base = &Panel(store, s.base, {s.x, 430}, {400, 120}, pal::kGold, false);
      base->set_active(themes);
    }
    // A tab made by the hook keeps its own handler; only one whose button has no on_click yet is
    // given ours.
    Node* tab = store.find(s.tab);
    if (!tab)
      tab = &TextButton(store, {.name = s.tab,
                                .caption = s.label,
                                .pos = {s.x, 430},
                                .size = {380, 100},
                                .tint = pal::kPanelDeep,
                                .on_click = on_tab,
                                .look = {.color = pal::kText}});
    else if (tab->button() && !tab->button()->on_click)
      tab->button()->on_click = on_tab;
    Node* section = store.find(s.section);
    if (!section) {
      // An empty group is enough here: the controller's start-up check needs the node to exist,
      // and the tab operations only switch it on and off.
      section = &Group(store, s.section, {0, -150}, {1000, 1100});
      section->set_active(themes);
    }
    (themes ? gc.Themes : gc.Boards) = section;
    (themes ? gc.ThemeBtnBase : gc.BoardBtnBase) = base;
  }
}

// Builds the five tabs and connects each to two things: the BottomBarManager, which gets the tab's
// highlight and button, and the controller, which opens the page.
void build_bottom_bar(Context& ctx, Node& root, GameController& gc) {
  Node& bar = Panel(root, "BottomBar", {0, -850}, {1080, 220}, pal::kPanelDeep, true);
  BottomBarManager& bb = bar.add_component<BottomBarManager>(ctx);
  struct Tab {
    const char* name;
    const char* caption;
    std::string_view icon;
    int index;
    float x;
  };
  // The array is in screen order, while `index` is the tab's number in the two switches below, so
  // Home is 0 although it stands in the middle. The x positions step by 216, a fifth of the 1080
  // width.
  const Tab tabs[] = {{"Store", "Store", res::kIconStore, 3, -432},
                      {"Reward", "Reward", res::kIconReward, 1, -216},
                      {"Home", "Home", res::kIconHome, 0, 0},
                      {"Rank", "Rank", res::kIconRank, 2, 216},
                      {"Season", "Season", res::kIconSeason, 4, 432}};
  for (const Tab& t : tabs) {
    Node& b = Group(bar, t.name, {t.x, 0}, {200, 170});
    // Copied so that the handler owns its number; `t` refers to a local array that is gone by the
    // time a button is pressed.
    const int index = t.index;
    b.add_button().on_click = [&bb, &gc, index] {
      // The bar is switched first and the page second, both from the same index, so the two stay
      // in step.
      bb.BottomBtnSwitcher(index);
      switch (index) {
        case 0:
          gc.OnClickHomePanelOpen();
          break;
        case 1:
          gc.OnClickRewardOpen();
          break;
        case 2:
          gc.OnClickRankPanelOpen();
          break;
        case 3:
          gc.OnClickStoreBtnOpen();
          break;
        default:
          gc.OnClickPrivacyPanelOpen();
          break;
      }
    };
    // Added before the icon and the caption so that it lies behind them.
    Node& h = Panel(b, std::string("H_") + t.name, {0, 0}, {190, 170}, pal::kGold, false);
    // Only Home starts highlighted, matching the one page that is built visible.
    h.set_active(index == 0);
    Picture(b, "Icon", t.icon, {0, 22}, {92, 92});
    Label(b, {.name = "Caption",
              .text = t.caption,
              .pos = {0, -50},
              .size = 30,
              .color = pal::kText,
              .bold = true,
              .rect = {200, 40}});
    Node* highlight = &h;
    Node* button = &b;
    // A new tab needs its own case here and in the handler above; without one it would fall into
    // default, replace the Season pointers and open the season page.
    switch (index) {
      case 0:
        bb.H_Home = highlight, bb.Home = button;
        break;
      case 1:
        bb.H_Reward = highlight, bb.Reward = button;
        break;
      case 2:
        bb.H_Rank = highlight, bb.Rank = button;
        break;
      case 3:
        bb.H_Store = highlight, bb.Store = button;
        break;
      default:
        bb.H_Season = highlight, bb.Season = button;
        break;
    }
  }
}

// Used both when the button is built and when it is toggled, so the two places cannot drift apart
// in wording.
std::string odds_bar_caption(bool on) { return on ? "Odds bar: On" : "Odds bar: Off"; }

void build_settings(Context& ctx, Node& root, GameController& gc) {
  Node* w = nullptr;
  Node& p = popup(root, "SettingPanel", {900, 900}, "Settings", w);
  gc.SettingPanel = &p;
  gc.musicSlider = &LabeledSlider(*w, "musicSlider", "Music", {110, 190}, 480);
  gc.sfxSlider = &LabeledSlider(*w, "sfxSlider", "Sound", {110, 30}, 480);
  // The controller answers by setting the slider silently, so this handler is not triggered again
  // by its own work. The sliders get their stored values later, in start().
  gc.musicSlider->slider()->on_value_changed = [&gc](float) { gc.MusicSliderSet(); };
  gc.sfxSlider->slider()->on_value_changed = [&gc](float) { gc.SfxSliderSet(); };
  // The odds bar of the match screens: off until the player switches it on, stored at once.
  const bool odds_on = ctx.prefs().get_int(keys::kOddsBar, keys::kOddsBar.initial) == 1;
  Node& odds = TextButton(*w, {.name = "OnClickOddsBar",
                               .caption = odds_bar_caption(odds_on),
                               .pos = {0, -130},
                               .size = {640, 110},
                               .tint = pal::kPanelDeep,
                               .look = {.color = pal::kText}});
  // Assigned after the button is made because the handler needs `odds`, a reference that does not
  // exist until TextButton() has returned.
  odds.button()->on_click = [&ctx, &odds] {
    PlaySfx(ctx, Sfx::Click);
    // The setting is read afresh on each press rather than remembered. A stored 1 switches to 0,
    // and anything else switches to 1.
    const bool on = ctx.prefs().get_int(keys::kOddsBar, keys::kOddsBar.initial) != 1;
    ctx.prefs().set_int(keys::kOddsBar, on ? 1 : 0);
    // The caption is changed only if the button has one; the preference has been stored by then
    // either way.
    if (Text* caption = Caption(odds)) caption->text = odds_bar_caption(on);
  };
  TextButton(*w, {.name = "OnClickSettingCloseBtn",
                  .caption = "Done",
                  .pos = {0, -320},
                  .size = {360, 120},
                  .tint = pal::kGold,
                  .on_click = [&gc] { gc.OnClickSettingCloseBtn(); }});
}

// Both answers are controller operations: "Yes" raises the quit flag, and "No" hides this panel
// and shows the home page again.
void build_exit(Node& root, GameController& gc) {
  Node* w = nullptr;
  Node& p = popup(root, "ExitPanel", {860, 600}, "Exit", w);
  gc.ExitPanel = &p;
  Label(*w, {.name = "Question",
             .text = "Do you really want to leave?",
             .pos = {0, 60},
             .size = 46,
             .color = pal::kText,
             .bold = true,
             .rect = {780, 120}});
  TextButton(*w, {.name = "OnClickYes",
                  .caption = "Yes",
                  .pos = {-190, -150},
                  .size = {320, 120},
                  .tint = pal::kCoral,
                  .on_click = [&gc] { gc.OnClickYes(); }});
  TextButton(*w, {.name = "OnClickExitCloseBtn",
                  .caption = "No",
                  .pos = {190, -150},
                  .size = {320, 120},
                  .tint = pal::kGold,
                  .on_click = [&gc] { gc.OnClickExitCloseBtn(); }});
}

// Shared by the daily reward and the spin wheel: the shell supplies the window, the title and the
// close button, and the hook supplies the contents. `slot` is the controller's field for the panel
// and is set even when there is no hook, since the start-up check requires it.
void build_hooked_popup(Context& ctx, Node& root, const char* name, const char* title,
                        const std::function<void(Context&, Node&)>& hook, std::function<void()> close,
                        const char* close_name, Node*& slot) {
  Node* w = nullptr;
  Node& p = popup(root, name, {1000, 1400}, title, w);
  slot = &p;
  // The hook receives the full-screen holder, not the card, so its positions are relative to the
  // screen.
  fill(ctx, hook, p);
  // Made after the hook has run, so the button lies above the hook's contents. With a card of 1000
  // × 1400 its corner is at (500, 700), which puts the button's centre just inside.
  CloseButton(p, close_name, {440, 650}, std::move(close));
}

/// The profile's picture in its gold frame, with the button that edits it; returns the picture.
Node& build_profile_picture(Node& p, GameController& gc) {
  // The frame is 290 wide and the picture 260, leaving a gold rim of 15 all round.
  Node& frame = Panel(p, "ProfileFrame", {0, 540}, {290, 290}, pal::kGold, false);
  Node& profile_dp = Picture(frame, "ProfileDP", res::avatar(0), {0, 0}, {260, 260});
  IconButton(p, {.name = "OnClickEditProfileBtn",
                 .icon = res::kIconEdit,
                 .pos = {130, 430},
                 .side = 90,
                 .tint = pal::kTeal,
                 .on_click = [&gc] { gc.OnClickEditProfileBtn(); }});
  return profile_dp;
}

/// The identity card: name, country and gender, each with its edit button; returns the gender's label.
Node& build_identity_card(Node& p, GameController& gc) {
  Node& card = Panel(p, "IdentityCard", {0, 190}, {940, 330});
  // The name editor accepts up to 16 characters, so this label is fitted to its 700 × 80 box; the
  // country and gender rows use plain labels.
  gc.NameProfile = &FitToBox(Label(
      card,
      {.name = "NameProfile", .pos = {-40, 100}, .size = 60, .color = pal::kText, .bold = true, .rect = {700, 80}}));
  IconButton(card, {.name = "OnClickEditNamePanelOpen",
                    .icon = res::kIconEdit,
                    .pos = {400, 100},
                    .side = 84,
                    .tint = pal::kTeal,
                    .on_click = [&gc] { gc.OnClickEditNamePanelOpen(); }});
  Label(card, {.name = "CountryCaption",
               .text = "Country",
               .pos = {-300, 0},
               .size = 38,
               .color = pal::kTextSoft,
               .bold = true,
               .rect = {260, 60}});
  gc.CountryText =
      &Label(card, {.name = "CountryText", .pos = {80, 0}, .size = 42, .color = pal::kText, .rect = {500, 60}});
  IconButton(card, {.name = "OnClickEditCountryPanelOpen",
                    .icon = res::kIconEdit,
                    .pos = {400, 0},
                    .side = 84,
                    .tint = pal::kTeal,
                    .on_click = [&gc] { gc.OnClickEditCountryPanelOpen(); }});
  Label(card, {.name = "GenderCaption",
               .text = "Gender",
               .pos = {-300, -100},
               .size = 38,
               .color = pal::kTextSoft,
               .bold = true,
               .rect = {260, 60}});
  // Returned instead of stored in the controller, because the gender label belongs to NameandDp,
  // which build_profile() creates only after this card.
  Node& gender = Label(card, {.name = "Gender", .pos = {80, -100}, .size = 42, .color = pal::kText, .rect = {500, 60}});
  IconButton(card, {.name = "OnClickEditGederPanelOpen",
                    .icon = res::kIconEdit,
                    .pos = {400, -100},
                    .side = 84,
                    .tint = pal::kTeal,
                    .on_click = [&gc] { gc.OnClickEditGederPanelOpen(); }});
  return gender;
}

/// The player's coins, gems and level.
void build_profile_wallet(Node& p, GameController& gc) {
  // These are further copies of the wallet labels. SetCoins(), SetGems() and SetLeveltext() write
  // the same text to each copy, so the profile needs no refresh of its own.
  Node& wallet = Group(p, "ProfileWallet", {0, -50}, {940, 100});
  gc.Cointext2 = &counter(wallet, "Cointext2", res::kCoin, {-300, 0}, 260);
  gc.Gemtext2 = &counter(wallet, "Gemtext2", res::kGem, {0, 0}, 260);
  Node& lvl = Panel(wallet, "Level1Pill", {300, 0}, {260, 84}, pal::kPanel, false);
  Picture(lvl, "Icon", res::kIconStar, {-86, 0}, {72, 72}, pal::kGold);
  Label(lvl, {.name = "LevelCaption",
              .text = "Level",
              .pos = {10, 0},
              .size = 34,
              .color = pal::kTextSoft,
              .bold = true,
              .rect = {120, 60}});
  gc.LevelText1 = &Label(lvl, {.name = "LevelText1",
                               .text = "1",
                               .pos = {90, 0},
                               .size = 40,
                               .color = pal::kText,
                               .bold = true,
                               .rect = {80, 60}});
}

/// The statistics card; returns its four counts (games, wins, ladders, snake bites).
std::array<Node*, 4> build_statistics(Node& p) {
  // Makes the four cells with a zero in each and returns their number labels, which
  // build_profile() hands on to NameandDp.
  Node& stats = Panel(p, "Statistics", {0, -420}, {940, 520});
  Label(stats,
        {.name = "StatsTitle", .text = "Statistics", .pos = {0, 200}, .size = 48, .color = pal::kGold, .bold = true});
  struct Stat {
    const char* name;
    const char* caption;
    Vec2 pos;
  };
  // The order is a contract with build_profile(), which reads the result by position: 0 games
  // played, 1 games won, 2 ladders, 3 snake bites. Reordering the rows alone would put counts
  // under the wrong captions.
  const Stat rows[] = {{"TotalGames", "Games Played", {-230, 60}},
                       {"WinGames", "Games Won", {230, 60}},
                       {"StairsUp", "Ladders Climbed", {-230, -130}},
                       {"SnakeBites", "Snake Bites", {230, -130}}};
  std::array<Node*, 4> stat_labels{};
  for (int i = 0; i < 4; ++i) {
    Node& cell = Panel(stats, std::string(rows[i].name) + "Cell", rows[i].pos, {420, 160}, pal::kPanelDeep, false);
    Label(cell, {.name = "Caption",
                 .text = rows[i].caption,
                 .pos = {0, 40},
                 .size = 32,
                 .color = pal::kTextSoft,
                 .bold = true,
                 .rect = {400, 50}});
    stat_labels[i] = &Label(cell, {.name = rows[i].name,
                                   .text = "0",
                                   .pos = {0, -24},
                                   .size = 58,
                                   .color = pal::kText,
                                   .bold = true,
                                   .rect = {400, 70}});
  }
  return stat_labels;
}

/// The buttons that open the dice page and the replay list, and those pages.
void build_profile_pages(Context& ctx, Node& root, Node& p, GameController& gc) {
  // The dice page lies over the profile, like the edit panels.
  Node& dice_page = BuildDicePage(ctx, root);
  TextButton(p, {.name = "OnClickDiceBtn",
                 .caption = "Dice",
                 .pos = {-200, -765},
                 .size = {360, 100},
                 .tint = pal::kTeal,
                 .on_click = [&gc, &dice_page] {
                   // The sound is played directly through the controller's context because
                   // GameController::Click() is private.
                   PlaySfx(gc.context(), Sfx::Click);
                   // Nothing is refreshed here: the dice page reads the stored tally itself when
                   // it is shown.
                   ShowOnTop(&dice_page);
                 }});
  // Built under the root like the dice page, so it does not depend on the profile's own layout;
  // the button's handler keeps a reference to it.
  Node& replay_list = BuildReplayList(ctx, root);
  TextButton(p, {.name = "OnClickReplaysBtn",
                 .caption = "Replays",
                 .pos = {200, -765},
                 .size = {360, 100},
                 .tint = pal::kTeal,
                 .on_click = [&gc, &replay_list] {
                   PlaySfx(gc.context(), Sfx::Click);
                   ShowOnTop(&replay_list);
                 }});
}

/// The avatar chooser: every picture in a grid, a tick on the chosen one, and Save.
void build_avatar_editor(Node& root, GameController& gc, NameandDp& nd) {
  Node* w = nullptr;
  // Short enough that its ribbon stays clear of the profile's.
  Node& avatars = popup(root, "EditAvatarPanel", {1000, 1260}, "Choose Avatar", w);
  gc.EditAvatarPanel = &avatars;
  // Holds nothing but the avatar pictures, in avatar order; the tick lives in a layer of its own.
  Node& grid = Group(*w, "content_all", {0, 40}, {900, 900});
  constexpr int kColumns = 6;
  for (int i = 0; i < res::kAvatarCount; ++i) {
    // Fills the grid row by row from the top left, 150 apart. Picture 0 lands at (-375, 375);
    // picture 7 is column 1 of row 1, at (-225, 225). Six rows fit the height of 900, so more than
    // 36 pictures would run out of the grid.
    const Vec2 at{-375.0f + 150.0f * (i % kColumns), 375.0f - 150.0f * (i / kColumns)};
    Node& choice = Picture(grid, "Avatar" + std::to_string(i), res::avatar(i), at, {136, 136});
    // `i` is captured by value, since each button needs its own number after the loop has ended. A
    // tap calls Avatar(i) only; SaveDp() is left to the Save button.
    choice.add_button().on_click = [&nd, &gc, i] {
      PlaySfx(gc.context(), Sfx::Click);
      nd.Avatar(i);
    };
  }
  // Shares the grid's centre at (0, 40), so a picture's position in the grid is also the right
  // position for the tick. It is made after the grid and therefore drawn above it.
  Node& tick_layer = Group(*w, "TickLayer", {0, 40}, {0, 0});
  // The tick: a gold ring around the chosen picture with a tick badge in its corner.
  Node& tick = Group(tick_layer, "TickSelectedPic", {0, 0}, {150, 150});
  Image& ring = tick.add_image(std::string(res::kFrame));
  ring.color = pal::kGold;
  ring.slice_border_px = 64;
  Node& badge = Picture(tick, "TickBadge", res::kCircle, {50, -50}, {64, 64}, pal::kGold);
  Picture(badge, "Tick", res::kIconTick, {0, 0}, {48, 48}, pal::kTextDark);
  // NameandDp gets both the tick and the grid, which are the two nodes it needs to mark a picture.
  nd.TickSelectedPic = &tick;
  nd.content_all = &grid;
  TextButton(*w, {.name = "SaveDp",
                  .caption = "Save",
                  .pos = {0, -540},
                  .size = {380, 120},
                  .tint = pal::kGold,
                  .on_click = [&nd, &gc] {
                    // Saves first and then closes through the controller's operation, which also
                    // plays the click, so no separate sound is needed here.
                    nd.SaveDp();
                    gc.OnClickEditProfileCloseBtn();
                  }});
  CloseButton(*w, "OnClickEditProfileCloseBtn", {450, 580}, [&gc] { gc.OnClickEditProfileCloseBtn(); });
}

/// A pop-up that edits one line of text: its field, Save and a close button.
struct TextEditorDef {
  std::string panel;
  std::string title;
  std::string field;
  std::string placeholder;
  int char_limit = 0;
  std::string save;  ///< Save runs this operation
  std::function<void()> on_save;
  std::string close;  ///< the close button runs this one
  std::function<void()> on_close;
};

// Builds the window shared by the name and country editors. The panel is returned and the text
// field comes back through `field`, because the controller keeps a pointer to each. `def` is taken
// by value so that its strings and handlers can be moved into the nodes.
Node& text_editor(Node& root, TextEditorDef def, Node*& field) {
  Node* w = nullptr;
  Node& panel = popup(root, std::move(def.panel), {900, 620}, std::move(def.title), w);
  field = &Field(*w, std::move(def.field), std::move(def.placeholder), {0, 60}, {720, 120}, def.char_limit);
  // Enter in the field saves, as the button does.
  field->text_field()->on_submit = [save = def.on_save](const std::string&) {
    // The copy may be empty if a definition gives no save operation, and calling an empty
    // std::function would throw.
    if (save) save();
  };
  // on_save is moved only here, after on_submit has taken its copy; in the other order Enter could
  // be left without an operation.
  TextButton(*w, {.name = std::move(def.save),
                  .caption = "Save",
                  .pos = {0, -160},
                  .size = {360, 120},
                  .tint = pal::kGold,
                  .on_click = std::move(def.on_save)});
  CloseButton(*w, std::move(def.close), {400, 260}, std::move(def.on_close));
  return panel;
}

/// The name and the country editors; Save saves and closes the editor.
void build_text_editors(Node& root, GameController& gc) {
  // The panel pointer is assigned only once text_editor() returns, so the save handler reads
  // gc.EditNamePanel when it is pressed instead of capturing the panel now.
  gc.EditNamePanel = &text_editor(root,
                                  {.panel = "EditNamePanel",
                                   .title = "Your Name",
                                   .field = "NameField",
                                   .placeholder = "Enter your name",
                                   .char_limit = 16,
                                   .save = "OnSaveName",
                                   .on_save =
                                       [&gc] {
                                         gc.OnSaveName();
                                         // Hidden directly and not through
                                         // OnClickEditNamePanelClose(), because OnSaveName() has
                                         // already played the click and a second one would sound.
                                         if (gc.EditNamePanel) gc.EditNamePanel->set_active(false);
                                       },
                                   .close = "OnClickEditNamePanelClose",
                                   .on_close = [&gc] { gc.OnClickEditNamePanelClose(); }},
                                  gc.NameField);
  // Works like the name editor, with a limit of 24 characters; OnSaveCountry() stores the text and
  // this handler then hides the panel.
  gc.EditCountryPanel = &text_editor(root,
                                     {.panel = "EditCountryPanel",
                                      .title = "Your Country",
                                      .field = "CountryField",
                                      .placeholder = "Enter your country",
                                      .char_limit = 24,
                                      .save = "OnSaveCountry",
                                      .on_save =
                                          [&gc] {
                                            gc.OnSaveCountry();
                                            if (gc.EditCountryPanel) gc.EditCountryPanel->set_active(false);
                                          },
                                      .close = "OnClickEditCountryPanelClose",
                                      .on_close = [&gc] { gc.OnClickEditCountryPanelClose(); }},
                                     gc.CountryField);
}

/// The gender chooser: one button per choice, a tick on the chosen one.
void build_gender_editor(Node& root, GameController& gc, NameandDp& nd) {
  // There is no Save button in this window: a tap calls the matching NameandDp operation at once,
  // and the close button only hides the panel.
  Node* w = nullptr;
  Node& genders = popup(root, "EditGederPanel", {900, 820}, "Gender", w);
  gc.EditGederPanel = &genders;
  struct Choice {
    const char* op;
    const char* caption;
    const char* marker;
    float y;
  };
  // The first string does double duty, as the button's node name and as the key that selects the
  // operation and the marker field below. A fourth choice would need its own branch in both
  // places, or it would be treated as "Not Specified".
  const Choice choices[] = {{"SetMale", "Male", "maleselect", 170},
                            {"SetFeMale", "Female", "femaleselect", 10},
                            {"SetUnSpecified", "Not Specified", "unspecifyselect", -150}};
  for (const Choice& c : choices) {
    // A std::string makes the == tests compare text; two const char* would compare addresses. The
    // handler captures its own copy, so it does not depend on the loop.
    const std::string op = c.op;
    Node& b = TextButton(*w, {.name = c.op,
                              .caption = c.caption,
                              .pos = {0, c.y},
                              .size = {640, 130},
                              .tint = pal::kPanelDeep,
                              .on_click =
                                  [&nd, &gc, op] {
                                    PlaySfx(gc.context(), Sfx::Click);
                                    if (op == "SetMale")
                                      nd.SetMale();
                                    else if (op == "SetFeMale")
                                      nd.SetFeMale();
                                    else
                                      nd.SetUnSpecified();
                                  },
                              .look = {.color = pal::kText}});
    Node& marker = Picture(b, c.marker, res::kIconTick, {260, 0}, {80, 80}, pal::kGold);
    // All three ticks start hidden; NameandDp holds the pointers it needs to show the chosen one.
    marker.set_active(false);
    if (op == "SetMale")
      nd.maleselect = &marker;
    else if (op == "SetFeMale")
      nd.femaleselect = &marker;
    else
      nd.unspecifyselect = &marker;
  }
  CloseButton(*w, "OnClickEditGederPanelClose", {400, 360}, [&gc] { gc.OnClickEditGederPanelClose(); });
}

// Assembles the profile from the small builders above, gathers the labels they return and gives
// them to one NameandDp component, which the avatar and gender editors then use as well.
void build_profile(Context& ctx, Node& root, GameController& gc, Node* home_dp) {
  Node& p = Screen(root, "ProfilePanel", Color::hex(0x15132c));  // a page of its own: nothing shows through
  // Stays hidden until OnClickProfileBtn() shows it and hides the home page in exchange.
  p.set_active(false);
  gc.ProfilePanel = &p;
  Banner(p, "Banner", "Profile", {0, 800});
  CloseButton(p, "OnClickProfileCloseBtn", {450, 850}, [&gc] { gc.OnClickProfileCloseBtn(); });
  Node& profile_dp = build_profile_picture(p, gc);
  Node& gender = build_identity_card(p, gc);
  build_profile_wallet(p, gc);
  const std::array<Node*, 4> stat_labels = build_statistics(p);
  Node& version = Label(p, {.name = "Version", .pos = {0, -860}, .size = 32, .color = pal::kTextSoft});
  build_profile_pages(ctx, root, p, gc);

  // Must sit on this very node, because GameController::start() finds "ProfilePanel" and asks it
  // for its NameandDp. The panel is still inactive here, and the fields below are filled before it
  // can be shown.
  NameandDp& nd = p.add_component<NameandDp>(ctx);
  nd.HomeDP = home_dp;
  nd.ProfileDP = &profile_dp;
  // The positions follow the rows in build_statistics().
  nd.TotalGames = stat_labels[0];
  nd.WinGames = stat_labels[1];
  nd.StairsUp = stat_labels[2];
  nd.SnakeBites = stat_labels[3];
  nd.Version = &version;
  nd.Gender = &gender;

  // Edit panels lie over the profile panel, as siblings drawn after it.
  build_avatar_editor(root, gc, nd);
  build_text_editors(root, gc);
  build_gender_editor(root, gc, nd);
}

}  // namespace

// Runs once per menu scene and leaves the controller ready for start(). The order of the calls is
// deliberate: pages first, then the two bars, then the pop-ups and the profile, and the other
// subsystems' panels last.
void BuildMenuScene(Context& ctx, Scene& scene) {
  Node& root = scene.root();
  const int theme = ctx.prefs().get_int(keys::kCurrentTheme);
  Node& bg = Group(root, "Background", {0, 0}, {1080, 1920});
  // A stored theme outside 0 to kThemeCount - 1 falls back to theme 0, so an odd preference such
  // as -1 cannot select a picture that does not exist.
  bg.add_image(res::theme(theme >= 0 && theme < res::kThemeCount ? theme : 0));

  Node& controller = Group(root, "GameController", {0, 0});
  // Created before the other builders run, because they fill its fields and their button handlers
  // keep a reference to it.
  GameController& gc = controller.add_component<GameController>(ctx);

  // Carries the home page's avatar picture from build_home() to build_profile(), where NameandDp
  // takes it over.
  Node* home_dp = nullptr;
  build_home(ctx, root, gc, home_dp);
  {
    Node& reward = page(root, "RewardPanel", "Rewards", false);
    // The field is set whether or not a hook fills the page, since the controller's start-up check
    // requires all five pages.
    gc.RewardPanel = &reward;
    fill(ctx, ctx.menu.build_reward_page, reward);
    Node& rank = page(root, "RankPanel", "Leaderboard", false);
    gc.RankPanel = &rank;
    fill(ctx, ctx.menu.build_rank_page, rank);
  }
  build_store(ctx, root, gc);
  {
    Node& season = page(root, "SeasonPanel", "Season", false);
    gc.SeasonPanel = &season;
    fill(ctx, ctx.menu.build_season_page, season);
  }
  // The bars come after the pages and before the pop-ups, so they are drawn over the former and
  // covered by the latter.
  build_top_bar(root, gc);
  build_bottom_bar(ctx, root, gc);
  build_hooked_popup(
      ctx, root, "DailyRewardPanel", "Daily Reward", ctx.menu.build_daily_reward_panel,
      [&gc] { gc.OnClickSocialPanelClose(); }, "OnClickSocialPanelClose", gc.DailyRewardPanel);
  build_hooked_popup(
      ctx, root, "SpinWheelPanel", "Spin Wheel", ctx.menu.build_spin_wheel_panel,
      [&gc] { gc.OnClickSpinWheelPanelClose(); }, "OnClickSpinWheelPanelClose", gc.SpinWheelPanel);
  build_settings(ctx, root, gc);
  // Comes after build_home(), which has to have set home_dp by now.
  build_profile(ctx, root, gc, home_dp);
  // Built after the profile and its editors so that the exit question is drawn above them; the
  // back key can raise it while they are open.
  build_exit(root, gc);

  // Last, so that the panels of other subsystems lie above the shell's nodes and their steps can
  // already find those nodes under the root.
  RunMenuSteps(ctx.menu.build_menu_panels, ctx, root);
}

}  // namespace qv
