/*
 * Builds the labels, buttons, panels and pop-ups of the screens as small subtrees of nodes. Group
 * makes a placed and sized child; Sprite gives it an image, and the panels, buttons, banner and
 * text field start from Sprite, then adjust the image or add a part. The node made is returned by
 * reference so that the caller can hang more under it, while pop-ups come back as pointers to
 * screen and card. Pop-ups start inactive and are brought up with ShowOnTop. No state is kept here
 * between calls.
 */
#include "common/ui_kit.h"

#include <algorithm>

#include "common/resources.h"

namespace qv::ui {

Node& Group(Node& parent, std::string name, Vec2 pos, Vec2 size) {
  Node& n = parent.add_child(std::move(name));
  n.set_local_position(pos);
  n.set_size(size);
  return n;
}

Node& Sprite(Node& parent, std::string name, std::string_view path, Vec2 pos, Vec2 size, Color tint) {
  Node& n = Group(parent, std::move(name), pos, size);
  Image& img = n.add_image(std::string(path));
  img.color = tint;
  return n;
}

Node& Picture(Node& parent, std::string name, std::string_view path, Vec2 pos, Vec2 size, Color tint) {
  Node& n = Sprite(parent, std::move(name), path, pos, size, tint);
  n.image()->preserve_aspect = true;
  return n;
}

Node& Panel(Node& parent, std::string name, Vec2 pos, Vec2 size, Color tint, bool blocks) {
  Node& n = Sprite(parent, std::move(name), res::kPanel, pos, size, tint);
  n.image()->slice_border_px = 64;
  n.image()->raycast_target = blocks;
  return n;
}

Node& Screen(Node& parent, std::string name, Color backdrop) {
  Node& n = Sprite(parent, std::move(name), res::kWhite, {0, 0}, {1080, 1920}, backdrop);
  // Takes the taps that miss its children, so that nodes beneath the screen do not get them.
  n.image()->raycast_target = true;
  return n;
}

Node& Label(Node& parent, LabelDef def) {
  Node& n = Group(parent, std::move(def.name), def.pos, def.rect);
  Text& t = n.add_text(std::move(def.text));
  t.size = def.size;
  t.color = def.color;
  t.bold = def.bold;
  t.align = def.align;
  t.shadow = true;
  return n;
}

// With `min_size` zero or less the floor is 60% of the text's size but at least 22: size 56 gives
// 33.6, size 30 gives 22 rather than 18. Set the text's size first, since the floor is not worked
// out again. A node without text is left alone.
Node& FitToBox(Node& label, float min_size) {
  if (Text* t = label.text()) t->min_size = min_size > 0 ? min_size : std::max(22.0f, t->size * 0.6f);
  return label;
}

Node& TextBox(Node& parent, LabelDef def) {
  Node& n = Label(parent, std::move(def));
  n.text()->wrap = true;
  return n;
}

namespace {
/// A "UI/Button" face that runs `on_click`.
Node& ButtonFace(Node& parent, std::string name, Vec2 pos, Vec2 size, Color tint, std::function<void()> on_click) {
  Node& n = Sprite(parent, std::move(name), res::kButton, pos, size, tint);
  n.image()->slice_border_px = 48;
  n.add_button().on_click = std::move(on_click);
  return n;
}
}  // namespace

Node& TextButton(Node& parent, TextButtonDef def) {
  const Vec2 size = def.size;
  const CaptionLook& look = def.look;
  Node& n = ButtonFace(parent, std::move(def.name), def.pos, size, def.tint, std::move(def.on_click));
  // A size in the look wins; otherwise the font is 42% of the button's height, capped at 52: a
  // height of 100 gives 42, a height of 136 gives 52 instead of 57.
  const float font = look.size > 0 ? look.size : (size.y * 0.42f > 52 ? 52 : size.y * 0.42f);
  // Must stay the first child added, because Caption looks for the text in child 0.
  Node& l = Label(n, {.name = "Label",
                      .text = std::move(def.caption),
                      .pos = look.offset,
                      .size = font,
                      .color = look.color,
                      .bold = true,
                      .rect = {size.x - look.inset.x, size.y - look.inset.y}});
  l.text()->shadow = look.shadow;
  l.text()->wrap = look.wrap;
  return n;
}

namespace {
/// The caption under an icon button of `side` across, if it has one.
void IconCaption(Node& button, std::string caption, float side) {
  // Without a caption no child is made. Otherwise its centre lies 26 below the button's lower
  // edge: a side of 120 puts it at -86.
  if (caption.empty()) return;
  Label(button, {.name = "Caption",
                 .text = std::move(caption),
                 .pos = {0, -side * 0.5f - 26},
                 .size = 30,
                 .bold = true,
                 .rect = {side + 60, 44}});
}
}  // namespace

Node& IconButton(Node& parent, IconButtonDef def) {
  const float side = def.side;
  Node& n = ButtonFace(parent, std::move(def.name), def.pos, {side, side}, def.tint, std::move(def.on_click));
  Picture(n, "Icon", def.icon, {0, 0}, {side * 0.62f, side * 0.62f});
  IconCaption(n, std::move(def.caption), side);
  return n;
}

Node& RoundButton(Node& parent, IconButtonDef def) {
  const float side = def.side;
  Node& n = Sprite(parent, std::move(def.name), res::kCircle, def.pos, {side, side}, def.tint);
  n.add_button().on_click = std::move(def.on_click);
  Picture(n, "Icon", def.icon, {0, 0}, {side * 0.56f, side * 0.56f});
  IconCaption(n, std::move(def.caption), side);
  return n;
}

Node& CloseButton(Node& parent, std::string name, Vec2 pos, std::function<void()> on_click) {
  Node& n = Sprite(parent, std::move(name), res::kCircle, pos, {104, 104}, palette::kCoral);
  n.add_button().on_click = std::move(on_click);
  Node& x = Label(n, {.name = "Cross",
                      .text = "X",
                      .pos = {0, 2},
                      .size = 52,
                      .color = palette::kText,
                      .bold = true,
                      .rect = {104, 104}});
  x.text()->shadow = false;
  return n;
}

Node& LabeledSlider(Node& parent, std::string name, std::string caption, Vec2 pos, float width) {
  // The caption is a sibling of the slider, not its child, so hiding or moving the returned node
  // leaves it behind. For a width of 500 at x 0 it is centred at -380 and ends 10 short of the
  // bar. `name` is read here before it is moved into the group below.
  Label(parent, {.name = name + "Caption",
                 .text = std::move(caption),
                 .pos = {pos.x - width * 0.5f - 130, pos.y},
                 .size = 42,
                 .color = palette::kText,
                 .bold = true,
                 .rect = {240, 60}});
  Node& n = Group(parent, std::move(name), pos, {width, 64});
  Slider& s = SliderPart(n);
  s.min_value = 0;
  s.max_value = 1;
  return n;
}

Node& Banner(Node& parent, std::string name, std::string title, Vec2 pos, float width) {
  Node& n = Sprite(parent, std::move(name), res::kBanner, pos, {width, width * 0.25f}, palette::kGold);
  Node& l = Label(n, {.name = "Title",
                      .text = std::move(title),
                      .pos = {0, 10},
                      .size = 56,
                      .color = palette::kTextDark,
                      .bold = true,
                      .rect = {width * 0.68f, 90}});
  l.text()->shadow = false;
  // The ribbon's front face is about 0.8 of its width; a long title shrinks to stay on it.
  FitToBox(l, 36);
  return n;
}

PopUpNodes PopUp(Node& parent, std::string name, std::string title, Vec2 card_size, Vec2 card_pos,
                 std::string card_name) {
  PopUpNodes p;
  p.screen = &Screen(parent, std::move(name), palette::kDim);
  p.card = &Panel(*p.screen, std::move(card_name), card_pos, card_size, palette::kPanel, true);
  if (!title.empty()) {
    // The ribbon spans 80% of the card up to 700: a card 800 wide gets 640, one 1000 wide gets
    // 700.
    const float width = std::min(700.0f, card_size.x * 0.8f);
    // Centred 10 below the card's top edge, so the ribbon straddles that edge.
    Banner(*p.card, "Banner", std::move(title), {0, card_size.y * 0.5f - 10}, width);
  }
  p.screen->set_active(false);
  return p;
}

Node& PopUpButton(Node& parent, PopUpButtonDef def) {
  constexpr Vec2 kSize{480, 136};
  // The caption is shifted 34 to the right to make room for the icon, which is centred at x -170.
  const CaptionLook look{.size = 52, .color = palette::kText, .shadow = true, .offset = {34, 0}};
  // Built before `def.name` is moved into the button.
  const std::string icon_name = def.name + "Icon";
  Node& b = TextButton(parent, {.name = std::move(def.name),
                                .caption = std::move(def.caption),
                                .pos = def.pos,
                                .size = kSize,
                                .tint = def.tint,
                                .on_click = std::move(def.on_click),
                                .look = look});
  Picture(b, icon_name, def.icon, {-kSize.x / 2 + 70, 0}, {68, 68});
  return b;
}

PopUpNodes PausePopUp(Node& parent, Vec2 card_size, PauseButtons buttons) {
  PopUpNodes p = PopUp(parent, "PausePanel", "Paused", card_size);
  // Buttons are placed up from the card's lower edge. On a card 800 high that edge is -400, Resume
  // sits at -130 and Home at -290, which leaves 24 between the two.
  const float foot = -card_size.y * 0.5f;
  PopUpButton(*p.card, {.name = std::move(buttons.resume_name),
                        .caption = "Resume",
                        .icon = res::kIconPlay,
                        .pos = {0, foot + 270},
                        .tint = palette::kTeal,
                        .on_click = std::move(buttons.on_resume)});
  PopUpButton(*p.card, {.name = std::move(buttons.home_name),
                        .caption = "Home",
                        .icon = res::kIconHome,
                        .pos = {0, foot + 110},
                        .tint = palette::kCoral,
                        .on_click = std::move(buttons.on_home)});
  return p;
}

void ShowOnTop(Node* popup) {
  if (!popup) return;
  popup->set_active(true);
  // Raising the pop-up alone would only put it above its own siblings, so each ancestor below the
  // root is raised among its siblings too. Ancestors are not activated.
  for (Node* n = popup; n && n->parent(); n = n->parent()) n->set_as_last_sibling();
}

Node& Field(Node& parent, std::string name, std::string placeholder, Vec2 pos, Vec2 size, int char_limit) {
  Node& n = Sprite(parent, std::move(name), res::kPanel, pos, size, Color::hex(0xf4f1ff));
  n.image()->slice_border_px = 40;
  TextField& f = n.add_text_field();
  f.placeholder = std::move(placeholder);
  f.char_limit = char_limit;
  return n;
}

// Holds for TextButton, whose label is child 0. In IconButton and RoundButton child 0 is the icon,
// so their caption is not found this way.
Text* Caption(Node& button) { return button.child_count() > 0 ? button.child(0).text() : nullptr; }

Slider& SliderPart(Node& node) {
  Slider& s = node.add_slider();
  s.bar_picture = std::string(res::kSliderFill);
  s.knob_picture = std::string(res::kSliderKnob);
  s.track_color = palette::kTrack;
  return s;
}

std::string_view DefaultParticlePicture(ParticleStyle style) {
  switch (style) {
    case ParticleStyle::Confetti:
      return res::kConfetti;
    case ParticleStyle::Sparkle:
      return res::kStar;
    default:
      return res::kSpark;
  }
}

Particles& Effect(Node& node, const Particles& look) {
  Particles& p = node.add_particles();
  // The assignment below overwrites the whole component, so its running state is read first and
  // put back afterwards. It goes on playing only if it already was and the look has
  // `play_on_enable`; the start time is the node's own, never the one in `look`.
  const bool playing = p.playing && look.play_on_enable;
  const double started = p.started_real_s;
  p = look;
  if (p.picture.empty()) p.picture = std::string(DefaultParticlePicture(p.style));
  p.playing = playing;
  p.started_real_s = started;
  return p;
}

// A null node or one without text is ignored. The text is copied, so the view need only last for
// the call.
void SetText(Node* node, std::string_view text) {
  if (node && node->text()) node->text()->text = std::string(text);
}

}  // namespace qv::ui
