// The economy pages' few calls into the menu controller: closing the two
// pop-ups and switching the store's section tabs are the menu's operations.
// When the menu controller is not loaded (a test that builds a page alone),
// the same visible change is made here so the page still works.
#pragma once

namespace qv {

class Context;
class Node;

/// `OnClickSocialPanelClose`: hides the daily reward pop-up `panel`.
void CloseDailyRewardPanel(Context& ctx, Node& panel);
/// `OnClickSpinWheelPanelClose`: hides the spin wheel pop-up `panel`.
void CloseSpinWheelPanel(Context& ctx, Node& panel);
/// `ThemesClickinShop` / `BoardsClickinShop`: shows one store section of `store` and its tab highlight.
void ShowStoreSection(Context& ctx, Node& store, bool themes);

}  // namespace qv
