// Small builders for the economy pages' layout: panels, pictures, labels and
// buttons made of the shared UI shapes, in design units (1080 x 1920, origin at
// the screen centre, y up). A button's first child is its caption, as the pages
// rely on ("the text of the button's first child").
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/color.h"
#include "engine/node.h"
#include "engine/vec2.h"
#include "core/ui_kit.h"

namespace qv::ui {

inline constexpr Color kInk = Color::hex(0xffffff);
inline constexpr Color kDark = Color::hex(0x1d1b3a);
inline constexpr Color kCard = Color::hex(0x3b2f7a);
inline constexpr Color kCardLight = Color::hex(0x5a48b0);
inline constexpr Color kGold = Color::hex(0xffc83d);
inline constexpr Color kGreen = Color::hex(0x3ccf6e);
inline constexpr Color kRed = Color::hex(0xe8505b);
inline constexpr Color kGrey = Color::hex(0x8a87a8);
inline constexpr Color kDim = Color::hex(0x000000, 0.6f);

/// A full-screen dim that blocks taps: the back of a pop-up.
Node& Blocker(Node& parent, std::string name, Color color = kDim);
/// A text label.
Node& Label(Node& parent, std::string name, std::string text, Vec2 pos, Vec2 size, float font_size = 48,
            Color color = kInk, bool bold = false);
/// A button with a caption as its first child.
Node& MakeButton(Node& parent, std::string name, std::string caption, Vec2 pos, Vec2 size, Color color,
                 std::function<void()> on_click, float font_size = 48);
}  // namespace qv::ui
