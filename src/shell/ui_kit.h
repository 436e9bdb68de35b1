// Small builders for the menu-side screens, so every panel, button and label
// shares one look: nine-sliced "UI/Panel" cards, "UI/Button" buttons with a
// label (and optionally an icon), tinted from one palette. They only make
// nodes; what a button does is passed in. (The builders live in shell_ui so
// they never clash with another subsystem's builders of the same name.)
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/color.h"
#include "engine/node.h"
#include "engine/vec2.h"

// The menu-side colours, shared with other screens that want the same look.
namespace qv::ui::palette {
inline constexpr Color kPanel = Color::hex(0x2a2450, 0.94f);     ///< cards and pop-up windows
inline constexpr Color kPanelDeep = Color::hex(0x1d1b3a, 0.96f); ///< bars and inner wells
inline constexpr Color kDim = Color::hex(0x000000, 0.6f);        ///< behind pop-ups
inline constexpr Color kGold = Color::hex(0xffc83d);             ///< main buttons, highlights
inline constexpr Color kTeal = Color::hex(0x35c2b0);
inline constexpr Color kCoral = Color::hex(0xff6b6b);
inline constexpr Color kViolet = Color::hex(0x8a6cff);
inline constexpr Color kSky = Color::hex(0x4aa8ff);
inline constexpr Color kText = Color::hex(0xffffff);
inline constexpr Color kTextDark = Color::hex(0x1d1b3a);
inline constexpr Color kTextSoft = Color::hex(0xc9c3f0);
}  // namespace qv::ui::palette

namespace qv::shell_ui {

namespace palette = ::qv::ui::palette;

/// A plain node at `pos` with a rect of `size` (a container).
Node& Group(Node& parent, std::string name, Vec2 pos, Vec2 size = {0, 0});
/// A nine-sliced rounded card; `blocks` makes it take taps so what lies under it cannot be hit.
Node& Panel(Node& parent, std::string name, Vec2 pos, Vec2 size, Color tint = palette::kPanel, bool blocks = true);
/// A full-screen page or pop-up holder: a dim (or clear) backdrop that blocks taps.
Node& Screen(Node& parent, std::string name, Color backdrop = palette::kDim);
/// A text label.
Node& Label(Node& parent, std::string name, std::string text, Vec2 pos, float size = 48,
            Color color = palette::kText, bool bold = false, Vec2 rect = {900, 80});
/// A picture shown at `size` (aspect kept).
Node& Picture(Node& parent, std::string name, std::string_view path, Vec2 pos, Vec2 size,
              Color tint = Color::white());
/// A labelled "UI/Button"; the node is named after the operation it runs.
Node& TextButton(Node& parent, std::string name, std::string label, Vec2 pos, Vec2 size, Color tint,
                 std::function<void()> on_click, Color label_color = palette::kTextDark);
/// A button showing an icon on a button face, with an optional caption under it.
Node& IconButton(Node& parent, std::string name, std::string_view icon, Vec2 pos, float side, Color tint,
                 std::function<void()> on_click, std::string caption = {});
/// A round close button (a cross drawn from the "Back" icon) for pop-up windows.
Node& CloseButton(Node& parent, std::string name, Vec2 pos, std::function<void()> on_click);
/// A horizontal slider 0..1 with a caption to its left.
Node& LabeledSlider(Node& parent, std::string name, std::string caption, Vec2 pos, float width);
/// A ribbon title banner.
Node& Banner(Node& parent, std::string name, std::string title, Vec2 pos, float width = 700);
/// A text field on a white well.
Node& Field(Node& parent, std::string name, std::string placeholder, Vec2 pos, Vec2 size, int char_limit);

/// Sets a label's text, if the node has a label.
void SetText(Node* node, std::string_view text);

}  // namespace qv::shell_ui
