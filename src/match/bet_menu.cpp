#include "match/bet_menu.h"

#include <string>

#include "core/context.h"
#include "core/resources.h"
#include "core/ui_kit.h"
#include "economy/wallet.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/bet_levels.h"
#include "match/opponent_search.h"
#include "record/data_manager.h"
#include "record/pref_keys.h"
#include "shell/audio_manager.h"
#include "shell/game_controller.h"
#include "shell/menu_actions.h"
#include "shell/scenes.h"

namespace qv {

namespace {
namespace pal = ui::palette;

constexpr int kSfxClick = 0;
constexpr const char* kNoConnectionLog = "Error. Check internet connection!";
constexpr const char* kNoConnectionToast = "Check internet connection!";

void show(Node* n, bool on) {
  if (n) n->set_active(on);
}

BetMenu* FindBetMenu(GameController& gc) {
  Node* n = gc.node().scene().find("BetMenu");
  return n ? n->get_component<BetMenu>() : nullptr;
}

/// Marks a run whose menu hooks are already set.
struct BetMenuInstalled {
  bool done = false;
};
}  // namespace

// --- panel ------------------------------------------------------------------------------

void BetMenu::OnClickOnlineBtntoBet() {
  PlaySfx(ctx_, kSfxClick);
  show(BetPanel, true);
  show(HomePanel, false);
}

void BetMenu::OnClickOnlineBtntoBetClose() {
  PlaySfx(ctx_, kSfxClick);
  show(BetPanel, false);
  show(HomePanel, true);
}

void BetMenu::StoreLevel(int level) {
  ctx_.prefs().set_int(keys::kBet, ClampBetLevel(level));
  SetBetTexts();
}

// A missing "Bet" reads as 0, as every unset number does; the clamp then keeps the level at 1.
void BetMenu::BetNafi() { StoreLevel(ctx_.prefs().get_int(keys::kBet, 0) - 1); }

void BetMenu::BetJamah() {
  PlaySfx(ctx_, kSfxClick);
  StoreLevel(ctx_.prefs().get_int(keys::kBet, 0) + 1);
}

void BetMenu::SetBetTexts() {
  const auto bet = FindBetLevel(ctx_.prefs().get_int(keys::kBet, 0));
  if (!bet) return;
  const std::string stake = std::to_string(bet->stake_shown);
  const std::string prize = std::to_string(bet->prize);
  ui::SetText(Bettext, stake);
  ui::SetText(Bettext1, stake);
  ui::SetText(Wintext, prize);
  ui::SetText(Wintext1, prize);
}

// --- play -------------------------------------------------------------------------------

bool BetMenu::ConnectedOrToast() {
  if (ctx_.online()) return true;
  ctx_.log().info(kNoConnectionLog);
  if (ctx_.data_manager) {
    ctx_.data_manager->ShowToast(kNoConnectionToast);
  } else {
    ctx_.show_toast(kNoConnectionToast);
  }
  return false;
}

void BetMenu::PlayGame() {
  PlaySfx(ctx_, kSfxClick);
  const auto bet = FindBetLevel(ctx_.prefs().get_int(keys::kBet, 0));
  if (!bet || !ctx_.data_manager) return;
  PlayerData& d = ctx_.data_manager->playerData;
  if (d.coins < bet->charge) {
    ctx_.log().info(std::string(bet->need_message));
    return;
  }
  if (search && search->searching()) return;  // one stake per search
  if (!ConnectedOrToast()) return;            // nothing is charged for a search that cannot start
  AddCoins(d, -static_cast<std::int64_t>(bet->charge));
  ui::SetText(Cointext, std::to_string(d.coins));
  StartBetSearch();
}

void BetMenu::OnClickOnlineBtn() {
  if (!ConnectedOrToast()) return;
  StartBetSearch();
}

void BetMenu::StartBetSearch() {
  show(BetBase, true);
  if (search) search->StartOnlineScene(scene::kOnlineMatch);
}

void BetMenu::StartTicTacSearch() {
  if (search) search->StartOnlineScene(scene::kTicTac);
}

// --- screen -------------------------------------------------------------------------------

BetMenu& BuildBetMenu(Context& ctx, Node& menu_root) {
  Node& holder = ui::Group(menu_root, "BetMenu", {0, 0});
  BetMenu& menu = holder.add_component<BetMenu>(ctx);

  Node& panel = ui::Screen(holder, "BetPanel");
  Node& card = ui::Panel(panel, "Card", {0, 20}, {900, 1120});
  ui::Banner(card, "Banner", "Bet Match", {0, 545}, 660);
  ui::CloseButton(card, "OnClickOnlineBtntoBetClose", {400, 520}, [&menu] { menu.OnClickOnlineBtntoBetClose(); });

  ui::Label(card, "EntryCaption", "Entry", {0, 330}, 48, pal::kTextSoft, true, {400, 64});
  Node& stake = ui::Panel(card, "StakeWell", {0, 200}, {440, 150}, pal::kPanelDeep, false);
  ui::Picture(stake, "Coin", res::kCoin, {-150, 0}, {90, 90});
  menu.Bettext = &ui::Label(stake, "Bettext", "500", {40, 0}, 68, pal::kText, true, {300, 100});
  ui::RoundButton(card, "BetNafi", res::kIconBack, {-330, 200}, 130, pal::kViolet, [&menu] { menu.BetNafi(); });
  Node& up = ui::RoundButton(card, "BetJamah", res::kIconBack, {330, 200}, 130, pal::kViolet, [&menu] { menu.BetJamah(); });
  if (Node* icon = up.find_child("Icon")) icon->set_rotation(180);  // the same arrow, pointing right

  ui::Label(card, "WinCaption", "Win", {0, 20}, 48, pal::kTextSoft, true, {400, 64});
  Node& prize = ui::Panel(card, "PrizeWell", {0, -110}, {440, 150}, pal::kPanelDeep, false);
  ui::Picture(prize, "Coin", res::kCoin, {-150, 0}, {90, 90});
  menu.Wintext = &ui::Label(prize, "Wintext", "1000", {40, 0}, 68, pal::kGold, true, {300, 100});

  ui::TextButton(card, "PlayGame", "PLAY", {0, -380}, {520, 170}, pal::kGold, [&menu] { menu.PlayGame(); },
                 {.size = 72, .color = pal::kTextDark});
  panel.set_active(false);
  menu.BetPanel = &panel;

  // The connecting panel lies above the bet panel, so nothing under it takes a tap during a search.
  OpponentSearch& search = BuildOpponentSearch(ctx, menu_root);
  menu.search = &search;
  if (search.Connectingpanel) {
    menu.BetBase = search.Connectingpanel->find("BetBase");
    menu.Bettext1 = search.Connectingpanel->find("Bettext1");
    menu.Wintext1 = search.Connectingpanel->find("Wintext1");
  }
  return menu;
}

// --- hooks --------------------------------------------------------------------------------

void InstallBetMenu(Context& ctx) {
  BetMenuInstalled& installed = ctx.run_scoped<BetMenuInstalled>();
  if (installed.done) return;
  installed.done = true;

  MenuActions& hooks = GetMenuActions(ctx);
  hooks.build_menu_panels = [earlier = hooks.build_menu_panels](Context& c, Node& root) {
    if (earlier) earlier(c, root);
    BuildBetMenu(c, root);
  };
  hooks.on_menu_start = [earlier = hooks.on_menu_start](Context& c, GameController& gc) {
    if (earlier) earlier(c, gc);
    if (BetMenu* menu = FindBetMenu(gc)) {
      menu->HomePanel = gc.HomePanel;
      menu->Cointext = gc.Cointext;
      menu->SetBetTexts();
    }
  };
  hooks.open_bet_panel = [earlier = hooks.open_bet_panel](Context& c, GameController& gc) {
    if (BetMenu* menu = FindBetMenu(gc)) {
      menu->OnClickOnlineBtntoBet();
    } else if (earlier) {
      earlier(c, gc);
    }
  };
  hooks.start_tictac_presentation = [earlier = hooks.start_tictac_presentation](Context& c, GameController& gc) {
    if (BetMenu* menu = FindBetMenu(gc)) {
      menu->StartTicTacSearch();
    } else if (earlier) {
      earlier(c, gc);
    }
  };
}

}  // namespace qv
