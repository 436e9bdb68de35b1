// The store's two sections: board skins (ShopBoards) and theme skins
// (ShopThemes), bought with gems, owned for good, one of each applied at a time.
// Both are one implementation (SkinShop) over a small table of what differs:
// key stem and count, the current-skin key, prices, the tag of the pictures
// that show the applied skin, and the toasts' texts and lengths.
//
// State in the preference store: "Board1".."Board9" / "Theme1".."Theme8"
// ("lock" or "unlock") and "Current_Board" / "Current_Theme" (0 = default).
#pragma once

#include "common/pref_keys.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "platform/toast.h"

namespace qv {

class Context;
class Node;

/// What differs between the board and the theme section.
struct SkinKind {
  std::string_view stem;     ///< "Board" / "Theme": key and picture stem
  keys::IntKey current_key;  ///< "Current_Board" / "Current_Theme", with its range
  int count = 0;             ///< skins 1..count besides the default 0
  std::string_view tag;      ///< "Board" / "ThemePanel"
  ToastLength low_gems_length = ToastLength::Long;
  std::string_view applied_toast;  ///< "Board Applied Succefully"
  ToastLength applied_length = ToastLength::Short;
  std::string_view default_toast;  ///< "Default Board Applied"
  std::string_view purchased_log;  ///< "Board Purchased"
  bool is_theme = false;
};
extern const SkinKind kBoardSkins;
extern const SkinKind kThemeSkins;

/// Gem price of skin n (1..count); boards 6..9 from "shop.board6_price" .. "shop.board9_price".
int SkinPrice(Context& ctx, const SkinKind& kind, int n);

class SkinShop : public Component {
 public:
  SkinShop(Context& ctx, const SkinKind& kind) : ctx_(ctx), kind_(kind) {}

  void awake() override;
  void start() override;

  /// Opens the detail pop-up for skin n.
  void Selected(int n);
  /// Buys the skin shown in the pop-up.
  void Purchase_With_GemBtn_Method();
  /// Applies the skin shown in the pop-up (only an owned one).
  void ApplyButtonMethod();
  /// Applies the default skin 0.
  void Default();
  /// Closes the pop-up.
  void CrossButton();

  /// Gives every picture carrying the section's tag the applied skin's picture.
  void RefreshTaggedPictures();
  /// The key of skin n ("Board3").
  std::string Key(int n) const { return std::string(kind_.stem) + std::to_string(n); }
  const SkinKind& kind() const { return kind_; }

  // Screen references (set by the builder; names of the board section, the
  // theme section's in brackets).
  Node* singlepanel = nullptr;  ///< singlepanelBoard (singlepanel): child 1 is the skin picture
  int currentopen = 0;          ///< currentopenBoard (currentopentheme)
  std::vector<Node*> respawns;  ///< pictures tagged "Board" ("ThemePanel")
  Node* ApplyBtn = nullptr;     ///< ApplyBtnBoard (ApplyBtn)
  Node* PurchaseBtn = nullptr;  ///< PurchasewithcoinsBtnBoard (PurchasewithGemsBtn): child 0 the price label
  Node* AppliedButton = nullptr;
  std::vector<Node*> lockBadges;  ///< per skin 1..count, the padlock on its card (index n - 1)
  int PurchasingGems = 0;

 private:
  void RefreshLockBadges();
  std::string Picture(int n) const {
    return std::string(kind_.is_theme ? "Themes/Theme" : "Boards/Board") + std::to_string(n);
  }
  void ShopToast(std::string_view text, ToastLength length);
  Context& ctx_;
  const SkinKind& kind_;
};

class ShopBoards : public SkinShop {
 public:
  explicit ShopBoards(Context& ctx) : SkinShop(ctx, kBoardSkins) {}
  void SelectedBoard(int Board_number) { Selected(Board_number); }
  /// The design's name for "USE DEFAULT"; no caller, as the store binds that button to Default() itself.
  void DefaultBoard() { Default(); }
};

class ShopThemes : public SkinShop {
 public:
  explicit ShopThemes(Context& ctx) : SkinShop(ctx, kThemeSkins) {}
  void SelectedTheme(int theme_number) { Selected(theme_number); }
  /// The design's name for "USE DEFAULT"; no caller, as the store binds that button to Default() itself.
  void DefaultTheme() { Default(); }
};

/// Fills the "StorePanel" page: the section tabs with "BoardBtnBase" /
/// "ThemeBtnBase", and the sections "Boards" and "Themes" with their pop-ups.
void BuildStorePage(Context& ctx, Node& parent);

}  // namespace qv
