// The one set of UI builders every screen is made of, so panels, buttons and
// labels share one look and one implementation: nine-sliced "UI/Panel" cards,
// "UI/Button" buttons with a caption (and optionally an icon), round buttons,
// labels, pictures and full-screen backdrops, tinted from one palette. They
// only make nodes, in design units (1080 x 1920, origin at the screen centre,
// y up); what a button does is passed in. A text button's first child is its
// caption, which the pages rely on ("the text of the button's first child").
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/color.h"
#include "engine/node.h"
#include "engine/parts.h"
#include "engine/vec2.h"

// The shared colours.
namespace qv::ui::palette {
inline constexpr Color kPanel = Color::hex(0x2a2450);       ///< cards and pop-up windows (opaque)
inline constexpr Color kPanelDeep = Color::hex(0x1d1b3a);   ///< bars and inner wells (opaque)
inline constexpr Color kTrack = Color::hex(0x524a8f);       ///< a slider's empty part: reads on panels and bars
inline constexpr Color kDim = Color::hex(0x000000, 0.62f);  ///< behind pop-ups
inline constexpr Color kGold = Color::hex(0xffc83d);        ///< main buttons, highlights
inline constexpr Color kTeal = Color::hex(0x35c2b0);
inline constexpr Color kCoral = Color::hex(0xff6b6b);
inline constexpr Color kViolet = Color::hex(0x8a6cff);
inline constexpr Color kSky = Color::hex(0x4aa8ff);
inline constexpr Color kText = Color::hex(0xffffff);
inline constexpr Color kTextDark = Color::hex(0x1d1b3a);
inline constexpr Color kTextSoft = Color::hex(0xc9c3f0);
inline constexpr Color kCard = Color::hex(0x3b2f7a);       ///< the economy pages' cards
inline constexpr Color kCardLight = Color::hex(0x5a48b0);  ///< a card that stands out (the current one)
inline constexpr Color kGreen = Color::hex(0x3ccf6e);      ///< claim / buy buttons
inline constexpr Color kRed = Color::hex(0xe8505b);        ///< warnings, missing coins
inline constexpr Color kGrey = Color::hex(0x8a87a8);       ///< locked or already taken
}  // namespace qv::ui::palette

namespace qv::ui {

/// How a text button's caption is drawn.
struct CaptionLook {
  float size = 0;                    ///< font size; 0 picks 42% of the button's height, at most 52
  Color color = palette::kTextDark;  ///< caption colour
  bool shadow = false;               ///< soft drop shadow under the glyphs
  bool wrap = false;                 ///< break long captions onto more lines
  Vec2 offset{0, 0};                 ///< caption centre from the button centre
  Vec2 inset{24, 0};                 ///< how much narrower (x) and shorter (y) the caption's rect is
};

/// A white, shadowed caption that fills the whole button and wraps (the economy pages' buttons).
constexpr CaptionLook LightCaption(float size = 48) {
  return {.size = size, .color = palette::kText, .shadow = true, .wrap = true, .inset = {0, 0}};
}

/// A plain node at `pos` with a rect of `size` (a container).
Node& Group(Node& parent, std::string name, Vec2 pos, Vec2 size = {0, 0});
/// A picture stretched over its rect of `size`.
Node& Sprite(Node& parent, std::string name, std::string_view path, Vec2 pos, Vec2 size, Color tint = Color::white());
/// A picture fitted into `size` (aspect kept).
Node& Picture(Node& parent, std::string name, std::string_view path, Vec2 pos, Vec2 size, Color tint = Color::white());
/// A nine-sliced rounded card; `blocks` makes it take taps so what lies under it cannot be hit.
Node& Panel(Node& parent, std::string name, Vec2 pos, Vec2 size, Color tint = palette::kPanel, bool blocks = true);
/// A full-screen page or pop-up holder: a dim (or clear) backdrop that blocks taps.
Node& Screen(Node& parent, std::string name, Color backdrop = palette::kDim);
/// What a label shows and where: written with designated initialisers
/// (`{.name = "Title", .text = "Paused", .pos = {0, 40}, .bold = true}`), the
/// fields left out keep these defaults.
struct LabelDef {
  std::string name;
  std::string text;
  Vec2 pos{0, 0};
  float size = 48;  ///< font size
  Color color = palette::kText;
  bool bold = false;
  Vec2 rect{900, 80};  ///< the box the text is laid out in
  TextAlign align = TextAlign::Center;
};
/// A one-line text label centred (or aligned) in its box.
Node& Label(Node& parent, LabelDef def);
/// Makes a one-line label fit its box: the renderer shrinks a text too wide
/// for it down to `min_size` (0: 60% of its size, at least 22), then cuts it
/// with an ellipsis. Every label showing a player's name carries it.
Node& FitToBox(Node& label, float min_size = 0);
/// A label whose text wraps at the width of its box.
Node& TextBox(Node& parent, LabelDef def);

/// A button with a caption: named after the operation it runs (`on_click`).
struct TextButtonDef {
  std::string name;
  std::string caption;
  Vec2 pos{0, 0};
  Vec2 size{0, 0};
  Color tint = palette::kGold;
  std::function<void()> on_click;
  CaptionLook look = {};
};
/// A "UI/Button" with the caption as its first child.
Node& TextButton(Node& parent, TextButtonDef def);

/// A button showing an icon, square or round, of `side` across; named after
/// the operation it runs. The def is used at once: `icon` need only live as long as the call.
struct IconButtonDef {
  std::string name;
  std::string_view icon;
  Vec2 pos{0, 0};
  float side = 0;
  Color tint = palette::kGold;
  std::function<void()> on_click;
  std::string caption;  ///< under the icon; empty shows none
};
/// An icon on a "UI/Button" face.
Node& IconButton(Node& parent, IconButtonDef def);
/// A round button: an icon on a tinted disc of diameter `side`.
Node& RoundButton(Node& parent, IconButtonDef def);
/// A round close button (a cross) for pop-up windows.
Node& CloseButton(Node& parent, std::string name, Vec2 pos, std::function<void()> on_click);
/// A horizontal slider 0..1 with a caption to its left.
Node& LabeledSlider(Node& parent, std::string name, std::string caption, Vec2 pos, float width);
/// Gives `node` a slider drawn with the kit's track and knob pictures.
Slider& SliderPart(Node& node);
/// A ribbon title banner.
Node& Banner(Node& parent, std::string name, std::string title, Vec2 pos, float width = 700);

/// What PopUp made: the full-screen holder (what is shown and hidden) and its card.
struct PopUpNodes {
  Node* screen = nullptr;
  Node* card = nullptr;
};
/// The one pop-up look of every screen: a full-screen backdrop that dims
/// everything behind it and takes every tap, an opaque card of `card_size`
/// at `card_pos` (named `card_name`), and, with a title, the ribbon
/// ("Banner") across the card's top edge. Built hidden; put the pop-up's
/// content and buttons (TextButton, CloseButton) on the card.
PopUpNodes PopUp(Node& parent, std::string name, std::string title, Vec2 card_size, Vec2 card_pos = {0, 0},
                 std::string card_name = "Card");
/// A pop-up's wide button: an icon at its left and a white caption, the same
/// on every pop-up (Resume, Home, ...); named after the operation it runs.
struct PopUpButtonDef {
  std::string name;
  std::string caption;
  std::string_view icon;  ///< used at once, like IconButtonDef's
  Vec2 pos{0, 0};
  Color tint = palette::kTeal;
  std::function<void()> on_click;
};
Node& PopUpButton(Node& parent, PopUpButtonDef def);
/// The pause pop-up of every match (one look for all of them): "Paused" on the
/// ribbon, and at the foot of the card a Resume button (play icon) above a
/// Home button (home icon), named after the operations they run. The match
/// adds what else it shows to the card.
struct PauseButtons {
  std::string resume_name;
  std::function<void()> on_resume;
  std::string home_name;
  std::function<void()> on_home;
};
PopUpNodes PausePopUp(Node& parent, Vec2 card_size, PauseButtons buttons);
/// Shows a pop-up above everything else of its scene (the menu's bars
/// included, for a pop-up built inside a page): it and each of its parents
/// move to the end of their siblings.
void ShowOnTop(Node* popup);
/// A text field on a white well.
Node& Field(Node& parent, std::string name, std::string placeholder, Vec2 pos, Vec2 size, int char_limit);

/// The caption (first child's text) of a button made by TextButton, or nullptr.
Text* Caption(Node& button);
/// The picture a particle style is drawn with when the look names none.
std::string_view DefaultParticlePicture(ParticleStyle style);
/// Gives `node` a particle effect of the given look (style, picture, colour,
/// count, life, reach, loop, play-on-enable); whether it plays stays as it was.
/// A look without a picture takes its style's default picture.
Particles& Effect(Node& node, const Particles& look);
/// Sets a label's text, if the node is there and has a label.
void SetText(Node* node, std::string_view text);
/// Shows or hides a node that may be absent from the layout.
inline void SetActive(Node* node, bool active) {
  if (node) node->set_active(active);
}

}  // namespace qv::ui
