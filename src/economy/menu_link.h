// The store's section tabs belong to the menu controller (`ThemesClickinShop`,
// `BoardsClickinShop`). When no menu controller is loaded (a test that builds
// the store alone), the same visible change is made here so the page works.
#pragma once

namespace qv {

class Context;
class Node;

/// `ThemesClickinShop` / `BoardsClickinShop`: shows one store section of `store` and its tab highlight.
void ShowStoreSection(Context& ctx, Node& store, bool themes);

}  // namespace qv
