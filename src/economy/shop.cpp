/*
 * Builds the store's board and theme sections and runs the buying and applying of skins. The
 * builders at the end lay out cards, one detail pop-up per section and the tabs, then hand the
 * widget pointers to the section's SkinShop. From there a card press goes to Selected(), which
 * fixes the open skin and its price; buying and applying both act on that stored choice. Ownership
 * and the applied skin live in the preference store and are read again at each step, so a picture
 * refresh has to come after the store is written.
 */
#include "economy/shop.h"

#include <charconv>

#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "economy/menu_link.h"
#include "economy/payout.h"
#include "engine/engine.h"
#include "record/player_data.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "common/ranged_read.h"

namespace qv {

namespace pal = ui::palette;

// SkinShop keeps a reference to its SkinKind, so both tables live at namespace scope and outlast
// every section. A count may not exceed what SkinPrice() has prices for: nine boards (five fixed,
// four configurable) and eight themes.
const SkinKind kBoardSkins{
    .stem = "Board",
    .current_key = keys::kCurrentBoard,
    .count = 9,
    .tag = "Board",
    .low_gems_length = ToastLength::Long,
    .applied_toast = "Board Applied Succefully",
    .applied_length = ToastLength::Short,
    .default_toast = "Default Board Applied",
    .purchased_log = "Board Purchased",
    .is_theme = false,
};
const SkinKind kThemeSkins{
    .stem = "Theme",
    .current_key = keys::kCurrentTheme,
    .count = 8,
    .tag = "ThemePanel",
    .low_gems_length = ToastLength::Short,
    .applied_toast = "Theme Applied Succefully",
    .applied_length = ToastLength::Long,
    .default_toast = "Default Theme Applied",
    .purchased_log = "Theme Purchased",
    .is_theme = true,
};

// Picks the price by kind and number. Board 7, for instance, looks up "shop.board7_price" with
// kBoardDefaults[1], 4000, as the fallback, while board 3 is a fixed 2000. The range check comes
// first because n indexes the arrays directly; a number outside 1..count gives 0.
int SkinPrice(Context& ctx, const SkinKind& kind, int n) {
  static constexpr int kBoardPrices[] = {1000, 1500, 2000, 2500, 3000};
  static constexpr int kBoardDefaults[] = {3500, 4000, 4500, 5000};
  static constexpr int kThemePrices[] = {3299, 6299, 9999, 12299, 15299, 99999, 99999, 99999};
  if (n < 1 || n > kind.count) return 0;
  if (kind.is_theme) return kThemePrices[n - 1];
  if (n <= 5) return kBoardPrices[n - 1];
  return ctx.config.get_int("shop.board" + std::to_string(n) + "_price", kBoardDefaults[n - 6]);
}

void SkinShop::awake() {
  Preferences& prefs = ctx_.prefs();
  // Only missing keys are written, so skins unlocked in an earlier run stay unlocked.
  for (int n = 1; n <= kind_.count; ++n)
    if (!prefs.has_key(Key(n))) prefs.set_string(Key(n), keys::kLock);
  if (!prefs.has_key(kind_.current_key)) prefs.set_int(kind_.current_key, 0);
}

void SkinShop::start() {
  if (respawns.empty()) {
    ctx_.engine.for_each_node(
        [this](Node& n) {
          if (n.tag() == kind_.tag) respawns.push_back(&n);
        },
        true);
  }
  RefreshTaggedPictures();
  RefreshLockBadges();
}

// Takes the picture from the stored current skin, so a caller that changes the skin must store it
// first. With 3 as the current board, the tagged images get "Boards/Board3"; 0 gives the default
// "Boards/Board0". It walks the nodes anew rather than using respawns.
void SkinShop::RefreshTaggedPictures() {
  const std::string picture = Picture(ReadInRange(ctx_.prefs(), ctx_.log(), kind_.current_key));
  // Every picture with the tag, shown or hidden (a hidden one is seen later).
  ctx_.engine.for_each_node(
      [&](Node& n) {
        if (n.tag() == kind_.tag && n.image()) n.image()->path = picture;
      },
      false);
}

// The padlock shows for every state other than "unlock". The size check covers a badge list
// shorter than count, and badge n - 1 belongs to skin n.
void SkinShop::RefreshLockBadges() {
  for (int n = 1; n <= kind_.count; ++n)
    if (static_cast<std::size_t>(n - 1) < lockBadges.size())
      ui::SetActive(lockBadges[static_cast<std::size_t>(n - 1)], ctx_.prefs().get_string(Key(n)) != keys::kUnlock);
}

// Without a toast service the message is dropped and the caller carries on.
void SkinShop::ShopToast(std::string_view text, ToastLength length) {
  if (ctx_.services.toast) ctx_.services.toast->show(text, length);
}

void SkinShop::Selected(int n) {
  PlaySfx(ctx_, Sfx::Click);
  if (n < 1 || n > kind_.count) return;
  // Apply and Purchase occupy the same spot in the pop-up, so both are hidden first and the stored
  // state then shows at most one of them.
  ui::SetActive(ApplyBtn, false);
  ui::SetActive(PurchaseBtn, false);
  ui::ShowOnTop(singlepanel);  // over the menu's bars too, as every pop-up
  if (singlepanel && singlepanel->child_count() > 1 && singlepanel->child(1).image())
    singlepanel->child(1).image()->path = Picture(n);
  currentopen = n;
  const std::string state = ctx_.prefs().get_string(Key(n));
  if (state == keys::kUnlock)
    ui::SetActive(ApplyBtn, true);
  else if (state == keys::kLock)
    ui::SetActive(PurchaseBtn, true);
  Text* label = PurchaseBtn && PurchaseBtn->child_count() > 0 ? PurchaseBtn->child(0).text() : nullptr;
  if (label) label->text = std::to_string(SkinPrice(ctx_, kind_, n));
  // The amount to charge is parsed back from the label, so it is the price the player sees: board
  // 3 writes "2000" and yields 2000. The parse counts only if it consumes the whole text.
  PurchasingGems = 0;
  if (label) {
    const std::string& t = label->text;
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc() && p == t.data() + t.size()) PurchasingGems = v;
  }
  // Independent of the two buttons above: an applied skin is also an owned one, so its pop-up
  // shows both the applied mark and Apply.
  ui::SetActive(AppliedButton, ReadInRange(ctx_.prefs(), ctx_.log(), kind_.current_key) == n);
}

void SkinShop::Purchase_With_GemBtn_Method() {
  PlaySfx(ctx_, Sfx::Click);
  Preferences& prefs = ctx_.prefs();
  // The key must still read "lock". After a purchase it reads "unlock", so a second press returns
  // here and is not charged again.
  if (currentopen < 1 || prefs.get_string(Key(currentopen)) != keys::kLock) return;
  PlayerData* d = Record(ctx_);
  // A missing player record takes the same path as too few gems. The comparison is strict, so a
  // balance equal to the price is enough.
  if (!d || d->gems < PurchasingGems) {
    ctx_.log().debug("Low Gems");
    ShopToast("No Enough Gems", kind_.low_gems_length);
    return;
  }
  // Copied now because d points at the record itself, and the second log line reads d->gems again
  // after the payment.
  const int before = d->gems;
  // A purchase is a negative payout; the price is widened to 64 bits before it is negated.
  PayGems(ctx_, -static_cast<std::int64_t>(PurchasingGems));
  RefreshMenuGems(ctx_);
  ctx_.log().debug("Gems before: " + std::to_string(before));
  ctx_.log().debug("Gems after: " + std::to_string(d->gems));
  ctx_.log().debug(std::string(kind_.purchased_log));
  prefs.set_string(Key(currentopen), keys::kUnlock);
  // Buying doesn't apply the skin. The pop-up stays open with Purchase swapped for Apply, and the
  // current skin changes only in ApplyButtonMethod().
  ui::SetActive(ApplyBtn, true);
  ui::SetActive(PurchaseBtn, false);
  RefreshLockBadges();
}

void SkinShop::ApplyButtonMethod() {
  PlaySfx(ctx_, Sfx::Click);
  Preferences& prefs = ctx_.prefs();
  // Checked before the skin is stored as current, so that a skin not owned
  // can never become the applied one.
  if (currentopen < 1 || prefs.get_string(Key(currentopen)) != keys::kUnlock) return;
  // Stored before the refresh in either branch below, since RefreshTaggedPictures() reads this key
  // back. Both branches end in the same state and differ only in the order of their steps.
  prefs.set_int(kind_.current_key, currentopen);
  ShopToast(kind_.applied_toast, kind_.applied_length);
  if (!kind_.is_theme) {
    ctx_.log().debug("Board Applied ");
    ui::SetActive(AppliedButton, true);
    ui::SetActive(singlepanel, false);
    RefreshTaggedPictures();
  } else {
    RefreshTaggedPictures();
    ui::SetActive(singlepanel, false);
    ui::SetActive(AppliedButton, true);
    ctx_.log().debug("Theme Applied");
  }
}

// Needs no ownership check, as skin 0 has no lock key. Resetting currentopen makes the buy and
// apply handlers return early until Selected() opens another skin.
void SkinShop::Default() {
  PlaySfx(ctx_, Sfx::Click);
  ui::SetActive(AppliedButton, false);
  currentopen = 0;
  ctx_.prefs().set_int(kind_.current_key, 0);
  if (kind_.is_theme) ctx_.log().debug("DefaultThemeCalled");
  ShopToast(kind_.default_toast, ToastLength::Short);
  RefreshTaggedPictures();
}

void SkinShop::CrossButton() {
  PlaySfx(ctx_, Sfx::Click);
  ui::SetActive(singlepanel, false);
}

namespace {

// Returns the section hidden, with its shop wired up; the caller decides which section to show.
// The button callbacks hold a reference to the shop component, which sits on the section node
// above them, so it must live as long as those buttons.
template <class Shop>
Shop& BuildSection(Context& ctx, Node& store, const SkinKind& kind, const char* section_name) {
  Node& section = store.add_child(section_name);
  section.set_size({1080, 1500});
  section.set_active(false);
  Shop& shop = section.add_component<Shop>(ctx);
  const bool theme = kind.is_theme;
  const std::string noun = theme ? "Theme" : "Board";

  Node& preview = ui::Picture(section, "Current" + noun + "Preview", theme ? res::theme(0) : res::board(0), {-250, 250},
                              {260, 220});
  // The tag is what lets RefreshTaggedPictures() find this preview; until then it shows the
  // default skin.
  preview.set_tag(std::string(kind.tag));
  ui::TextBox(section, {.name = "Current" + noun + "Caption",
                        .text = "Applied " + noun,
                        .pos = {180, 300},
                        .size = 48,
                        .color = pal::kText,
                        .bold = true,
                        .rect = {520, 80}});
  ui::TextButton(section, {.name = theme ? "DefaultTheme" : "DefaultBoard",
                           .caption = "USE DEFAULT",
                           .pos = {180, 200},
                           .size = {440, 120},
                           .tint = pal::kCardLight,
                           .on_click = [&shop] { shop.Default(); },
                           .look = ui::LightCaption(44)});

  for (int n = 1; n <= kind.count; ++n) {
    const int i = n - 1;
    // Three cards to a row, filled left to right and then downwards. Skin 5 has i = 4, so column 1
    // and row 1, which puts it at (0, -240).
    const Vec2 pos{-320.0f + 320.0f * static_cast<float>(i % 3), 10.0f - 250.0f * static_cast<float>(i / 3)};
    Node& card = section.add_child((theme ? "SelectedTheme" : "SelectedBoard") + std::to_string(n));
    card.set_local_position(pos);
    card.set_size({290, 235});
    Image& bg = card.add_image(std::string(res::kPanel));
    bg.color = pal::kCardLight;
    bg.slice_border_px = 64;
    // n is captured by value because the loop variable is gone by the time the card is pressed.
    card.add_button().on_click = [&shop, n] { shop.Selected(n); };
    ui::Picture(card, "Skin", theme ? res::theme(n) : res::board(n), {0, 20}, {220, 160});
    ui::Picture(card, "PriceGem", res::kGem, {-80, -90}, {44, 44});
    ui::TextBox(card, {.name = "Price",
                       .text = std::to_string(SkinPrice(ctx, kind, n)),
                       .pos = {30, -90},
                       .size = 38,
                       .color = pal::kGold,
                       .bold = true,
                       .rect = {180, 50}});
    Node& badge = ui::Picture(card, "Lock", res::kIconLock, {110, 85}, {56, 56});
    // Pushed in skin order, which gives RefreshLockBadges() its index n - 1.
    shop.lockBadges.push_back(&badge);
  }

  Node& popup = *ui::PopUp(section, theme ? "singlepanel" : "singlepanelBoard", "", {860, 1100}).screen;
  // Selected() replaces the image of the pop-up's child 1, so this picture has to keep that
  // position; adding another child before it would break the swap.
  ui::Picture(popup, "Skin", theme ? res::theme(1) : res::board(1), {0, 150}, {640, 640});
  Node& apply = ui::TextButton(popup, {.name = theme ? "ApplyBtn" : "ApplyBtnBoard",
                                       .caption = "APPLY",
                                       .pos = {0, -340},
                                       .size = {420, 130},
                                       .tint = pal::kGreen,
                                       .on_click = [&shop] { shop.ApplyButtonMethod(); },
                                       .look = ui::LightCaption(56)});
  Node& buy = ui::TextButton(popup, {.name = theme ? "PurchasewithGemsBtn" : "PurchasewithcoinsBtnBoard",
                                     .caption = "0",
                                     .pos = {0, -340},
                                     .size = {420, 130},
                                     .tint = pal::kGold,
                                     .on_click = [&shop] { shop.Purchase_With_GemBtn_Method(); },
                                     .look = ui::LightCaption(56)});
  // Child 0 is the price label that Selected() rewrites. It moves right to make room for the gem
  // icon, which is added afterwards so that the label keeps its index.
  buy.child(0).set_local_x(30);
  ui::Picture(buy, "Gem", res::kGem, {-130, 0}, {70, 70});
  Node& applied = ui::TextBox(popup, {.name = "AppliedButton",
                                      .text = "APPLIED",
                                      .pos = {0, 400},
                                      .size = 56,
                                      .color = pal::kGreen,
                                      .bold = true,
                                      .rect = {400, 90}});
  ui::TextButton(popup, {.name = "CrossButton",
                         .caption = "X",
                         .pos = {380, 500},
                         .size = {110, 110},
                         .tint = pal::kRed,
                         .on_click = [&shop] { shop.CrossButton(); },
                         .look = ui::LightCaption(56)});
  apply.set_active(false);
  buy.set_active(false);
  applied.set_active(false);
  popup.set_active(false);

  shop.singlepanel = &popup;
  shop.ApplyBtn = &apply;
  shop.PurchaseBtn = &buy;
  shop.AppliedButton = &applied;
  return shop;
}

}  // namespace

void BuildStorePage(Context& ctx, Node& parent) {
  Node& store = parent;
  // The gold base is 40 wider and 20 higher than its tab button, leaving a rim of 20 at the sides
  // and 10 above and below that marks the open section.
  Node& board_base = ui::Panel(parent, "BoardBtnBase", {-250, 430}, {440, 130}, pal::kGold, false);
  ui::TextButton(parent, {.name = "BoardsClickinShop",
                          .caption = "BOARDS",
                          .pos = {-250, 430},
                          .size = {400, 110},
                          .tint = pal::kCardLight,
                          .on_click = [&ctx, &store] { ShowStoreSection(ctx, store, false); },
                          .look = ui::LightCaption(50)});
  Node& theme_base = ui::Panel(parent, "ThemeBtnBase", {250, 430}, {440, 130}, pal::kGold, false);
  ui::TextButton(parent, {.name = "ThemesClickinShop",
                          .caption = "THEMES",
                          .pos = {250, 430},
                          .size = {400, 110},
                          .tint = pal::kCardLight,
                          .on_click = [&ctx, &store] { ShowStoreSection(ctx, store, true); },
                          .look = ui::LightCaption(50)});

  // Kept past the block because BuildSection() leaves both sections hidden, and the boards are
  // switched on only once both exist.
  Node* boards_node = nullptr;
  {
    ShopBoards& boards = BuildSection<ShopBoards>(ctx, parent, kBoardSkins, "Boards");
    boards_node = &boards.node();
  }
  BuildSection<ShopThemes>(ctx, parent, kThemeSkins, "Themes");
  // Boards first; the tabs switch.
  boards_node->set_active(true);
  // The marked tab has to agree with the section shown at first, here the boards.
  board_base.set_active(true);
  theme_base.set_active(false);
}

}  // namespace qv
