#include "match/bet_menu.h"

#include <string>

#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "economy/payout.h"
#include "economy/wallet.h"
#include "engine/assert.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/bet_levels.h"
#include "match/opponent_search.h"
#include "record/data_manager.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "common/scenes.h"

namespace qv {

namespace {
namespace pal = ui::palette;

constexpr const char* kNoConnectionLog = "Error. Check internet connection!";
constexpr const char* kNoConnectionToast = "Check internet connection!";
constexpr const char* kNoEnoughCoins = "No enough coins!";

// Each hook looks the menu up from the root it is given, so no hook keeps a pointer to a menu.
// With no such node the result is null and the hook does nothing.
BetMenu* FindBetMenu(Node& menu_root) {
  Node* n = menu_root.find("BetMenu");
  return n ? n->get_component<BetMenu>() : nullptr;
}
}  // namespace

bool BetMenu::references_set() const {
  // The builder sets them (the menu's home page and coin label among them);
  // the operations then use them unchecked.
  return all_held({QV_ASSERT(HomePanel, "the menu's home page"), QV_ASSERT(BetPanel), QV_ASSERT(BetBase),
                   QV_ASSERT(Bettext && Bettext->text()), QV_ASSERT(Bettext1 && Bettext1->text()),
                   QV_ASSERT(Wintext && Wintext->text()), QV_ASSERT(Wintext1 && Wintext1->text()),
                   QV_ASSERT(Cointext && Cointext->text(), "the menu's coin label"), QV_ASSERT(search)});
}

// --- panel ------------------------------------------------------------------------------

void BetMenu::OnClickOnlineBtntoBet() {
  PlaySfx(ctx_, Sfx::Click);
  BetPanel->set_active(true);
  HomePanel->set_active(false);
}

void BetMenu::OnClickOnlineBtntoBetClose() {
  PlaySfx(ctx_, Sfx::Click);
  BetPanel->set_active(false);
  HomePanel->set_active(true);
}

// The arrows pass the neighbouring level unchecked and the clamp holds it in range: up from 6 asks
// for 7 and stores 6, down from 1 asks for 0 and stores 1. The labels are refreshed after the
// store because SetBetTexts reads the preference, not the argument.
void BetMenu::StoreLevel(int level) {
  ctx_.prefs().set_int(keys::kBet, ClampBetLevel(level));
  SetBetTexts();
}

// A missing "Bet" reads as 0, as every unset number does; the clamp then keeps the level at 1.
void BetMenu::BetNafi() { StoreLevel(ctx_.prefs().get_int(keys::kBet, 0) - 1); }

void BetMenu::BetJamah() {
  PlaySfx(ctx_, Sfx::Click);
  StoreLevel(ctx_.prefs().get_int(keys::kBet, 0) + 1);
}

void BetMenu::SetBetTexts() {
  const auto bet = FindBetLevel(ctx_.prefs().get_int(keys::kBet, 0));
  if (!bet) return;
  const std::string stake = std::to_string(bet->stake_shown);
  const std::string prize = std::to_string(bet->prize);
  for (Node* label : {Bettext, Bettext1}) label->text()->text = stake;
  for (Node* label : {Wintext, Wintext1}) label->text()->text = prize;
}

// --- play -------------------------------------------------------------------------------

bool BetMenu::ConnectedOrToast() {
  if (ctx_.online()) return true;
  ctx_.log().info(kNoConnectionLog);
  ctx_.data_manager().ShowToast(kNoConnectionToast);
  return false;
}

void BetMenu::PlayGame() {
  PlaySfx(ctx_, Sfx::Click);
  const auto bet = FindBetLevel(ctx_.prefs().get_int(keys::kBet, 0));
  if (!bet) return;
  PlayerData& d = ctx_.data_manager().playerData;
  if (d.coins < bet->charge) {
    ctx_.log().info(std::string(bet->need_message));
    // Said on screen as well, in the words the room flow uses for the same case.
    ctx_.data_manager().ShowToast(kNoEnoughCoins);
    return;
  }
  if (search->searching()) return;  // one stake per search
  if (!ConnectedOrToast()) return;  // nothing is charged for a search that cannot start
  AddCoins(d, -static_cast<std::int64_t>(bet->charge));
  // The stake is kept at once: a game killed during the search or the match
  // must not give it back.
  ctx_.data_manager().RecordChanged();
  Cointext->text()->text = std::to_string(d.coins);
  RefreshMenuCoins(ctx_);  // the store's and profile's balances too, not only the top bar's
  StartBetSearch();
}

// Takes no stake and does not look at the level or the coins; PlayGame is the path that charges.
void BetMenu::OnClickOnlineBtn() {
  if (!ConnectedOrToast()) return;
  StartBetSearch();
}

void BetMenu::StartBetSearch() {
  BetBase->set_active(true);
  search->StartOnlineScene(scene::kOnlineMatch);
}

void BetMenu::StartTicTacSearch() { search->StartOnlineScene(scene::kTicTac); }

// --- screen -------------------------------------------------------------------------------

BetMenu& BuildBetMenu(Context& ctx, Node& menu_root) {
  Node& holder = ui::Group(menu_root, "BetMenu", {0, 0});
  BetMenu& menu = holder.add_component<BetMenu>(ctx);

  Node& panel = ui::Screen(holder, "BetPanel");
  Node& card = ui::Panel(panel, "Card", {0, 20}, {900, 1120});
  ui::Banner(card, "Banner", "Bet Match", {0, 545}, 660);
  ui::CloseButton(card, "OnClickOnlineBtntoBetClose", {400, 520}, [&menu] { menu.OnClickOnlineBtntoBetClose(); });

  ui::Label(card, {.name = "EntryCaption",
                   .text = "Entry",
                   .pos = {0, 330},
                   .size = 48,
                   .color = pal::kTextSoft,
                   .bold = true,
                   .rect = {400, 64}});
  Node& stake = ui::Panel(card, "StakeWell", {0, 200}, {440, 150}, pal::kPanelDeep, false);
  // The amount keeps clear of the coin: its box starts past the icon and the largest stakes shrink to fit it.
  ui::Picture(stake, "Coin", res::kCoin, {-160, 0}, {90, 90});
  menu.Bettext = &ui::FitToBox(ui::Label(stake, {.name = "Bettext",
                                                 .text = "500",
                                                 .pos = {55, 0},
                                                 .size = 68,
                                                 .color = pal::kText,
                                                 .bold = true,
                                                 .rect = {290, 100}}));
  ui::RoundButton(card, {.name = "BetNafi",
                         .icon = res::kIconBack,
                         .pos = {-330, 200},
                         .side = 130,
                         .tint = pal::kViolet,
                         .on_click = [&menu] { menu.BetNafi(); }});
  Node& up = ui::RoundButton(card, {.name = "BetJamah",
                                    .icon = res::kIconBack,
                                    .pos = {330, 200},
                                    .side = 130,
                                    .tint = pal::kViolet,
                                    .on_click = [&menu] { menu.BetJamah(); }});
  if (Node* icon = up.find_child("Icon")) icon->set_rotation(180);  // the same arrow, pointing right

  ui::Label(card, {.name = "WinCaption",
                   .text = "Win",
                   .pos = {0, 20},
                   .size = 48,
                   .color = pal::kTextSoft,
                   .bold = true,
                   .rect = {400, 64}});
  Node& prize = ui::Panel(card, "PrizeWell", {0, -110}, {440, 150}, pal::kPanelDeep, false);
  ui::Picture(prize, "Coin", res::kCoin, {-160, 0}, {90, 90});
  menu.Wintext = &ui::FitToBox(ui::Label(prize, {.name = "Wintext",
                                                 .text = "1000",
                                                 .pos = {55, 0},
                                                 .size = 68,
                                                 .color = pal::kGold,
                                                 .bold = true,
                                                 .rect = {290, 100}}));

  ui::TextButton(card, {.name = "PlayGame",
                        .caption = "PLAY",
                        .pos = {0, -380},
                        .size = {520, 170},
                        .tint = pal::kGold,
                        .on_click = [&menu] { menu.PlayGame(); },
                        .look = {.size = 72, .color = pal::kTextDark}});
  panel.set_active(false);
  menu.BetPanel = &panel;

  // The connecting panel lies above the bet panel, so nothing under it takes a tap during a search.
  OpponentSearch& search = BuildOpponentSearch(ctx, menu_root);
  menu.search = &search;
  // The menu's own parts, built before its panels: set here, so that a tap in
  // the menu's first frame (before any start) finds them.
  menu.HomePanel = menu_root.find("HomePanel");
  menu.Cointext = menu_root.find("Cointext");
  menu.BetBase = search.Connectingpanel->find("BetBase");
  menu.Bettext1 = search.Connectingpanel->find("Bettext1");
  menu.Wintext1 = search.Connectingpanel->find("Wintext1");
  return menu;
}

// --- hooks --------------------------------------------------------------------------------

void InstallBetMenu(Context& ctx) {
  MenuExtensions& menu = ctx.menu;
  menu.build_menu_panels.push_back([](Context& c, Node& root) { BuildBetMenu(c, root); });
  menu.on_menu_start.push_back([](Context&, Node& root) {
    if (BetMenu* bets = FindBetMenu(root)) {
      // Checked once, as the menu starts.
      if (!bets->references_set()) {
        bets->node().set_active(false);  // a menu built without the bets' parts: logged above, the rest goes on
        return;
      }
      bets->SetBetTexts();
    }
  });
  // A bet menu switched off by its failed check takes no more calls.
  menu.entering_match.push_back([](Context&, Node& root) {
    const BetMenu* bets = FindBetMenu(root);
    return bets && bets->node().active_self() && bets->search->searching();
  });
  menu.open_bet_panel = [](Context&, Node& root) {
    if (BetMenu* bets = FindBetMenu(root); bets && bets->node().active_self()) bets->OnClickOnlineBtntoBet();
  };
  menu.start_tictac_presentation = [](Context&, Node& root) {
    if (BetMenu* bets = FindBetMenu(root); bets && bets->node().active_self()) bets->StartTicTacSearch();
  };
}

}  // namespace qv
