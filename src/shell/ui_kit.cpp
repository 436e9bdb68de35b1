/*
 * Builds the nodes of the menu-side screens from a few shared steps. Each builder goes through
 * Group, which adds a named child and sets its position and size, then puts an image, text,
 * button, slider or text field on that node and returns it for further changes. Composite builders
 * nest others: the buttons and the banner add their wording through Label. SetText is the
 * exception, as it creates nothing and only changes a label that already exists.
 */
#include "shell/ui_kit.h"

#include "core/resources.h"

namespace qv::shell_ui {

Node& Group(Node& parent, std::string name, Vec2 pos, Vec2 size) {
  Node& n = parent.add_child(std::move(name));
  n.set_local_position(pos);
  n.set_size(size);
  return n;
}

Node& Panel(Node& parent, std::string name, Vec2 pos, Vec2 size, Color tint, bool blocks) {
  Node& n = Group(parent, std::move(name), pos, size);
  Image& img = n.add_image(std::string(res::kPanel));
  img.color = tint;
  img.slice_border_px = 64;
  img.raycast_target = blocks;
  return n;
}

Node& Screen(Node& parent, std::string name, Color backdrop) {
  // The backdrop has a fixed size of 1080 by 1920, whatever the size of the parent.
  Node& n = Group(parent, std::move(name), {0, 0}, {1080, 1920});
  Image& img = n.add_image(std::string(res::kWhite));
  img.color = backdrop;
  img.raycast_target = true;
  return n;
}

Node& Label(Node& parent, std::string name, std::string text, Vec2 pos, float size, Color color, bool bold,
            Vec2 rect) {
  Node& n = Group(parent, std::move(name), pos, rect);
  Text& t = n.add_text(std::move(text));
  t.size = size;
  t.color = color;
  t.bold = bold;
  // Labels start with a shadow; builders that place text on a coloured face switch it off again on
  // the returned node.
  t.shadow = true;
  return n;
}

Node& Picture(Node& parent, std::string name, std::string_view path, Vec2 pos, Vec2 size, Color tint) {
  Node& n = Group(parent, std::move(name), pos, size);
  Image& img = n.add_image(std::string(path));
  img.color = tint;
  img.preserve_aspect = true;
  return n;
}

Node& TextButton(Node& parent, std::string name, std::string label, Vec2 pos, Vec2 size, Color tint,
                 std::function<void()> on_click, Color label_color) {
  Node& n = Group(parent, std::move(name), pos, size);
  Image& img = n.add_image(std::string(res::kButton));
  img.color = tint;
  img.slice_border_px = 48;
  n.add_button().on_click = std::move(on_click);
  // The text size is 42% of the button height, capped at 52: a height of 100 gives 42, while 140
  // would give 58.8 and so gets 52.
  Node& l = Label(n, "Label", std::move(label), {0, 0}, size.y * 0.42f > 52 ? 52 : size.y * 0.42f, label_color,
                  true, {size.x - 24, size.y});
  l.text()->shadow = false;
  return n;
}

Node& IconButton(Node& parent, std::string name, std::string_view icon, Vec2 pos, float side, Color tint,
                 std::function<void()> on_click, std::string caption) {
  Node& n = Group(parent, std::move(name), pos, {side, side});
  Image& img = n.add_image(std::string(res::kButton));
  img.color = tint;
  img.slice_border_px = 48;
  n.add_button().on_click = std::move(on_click);
  Picture(n, "Icon", icon, {0, 0}, {side * 0.62f, side * 0.62f});
  // The caption is a child of the button, centred 26 below its lower edge: with a side of 200 it
  // sits at y = -126 in a rect 260 wide. An empty caption adds no node.
  if (!caption.empty()) Label(n, "Caption", std::move(caption), {0, -side * 0.5f - 26}, 30, palette::kText, true,
                              {side + 60, 44});
  return n;
}

Node& CloseButton(Node& parent, std::string name, Vec2 pos, std::function<void()> on_click) {
  Node& n = Group(parent, std::move(name), pos, {104, 104});
  Image& img = n.add_image(std::string(res::kCircle));
  img.color = palette::kCoral;
  n.add_button().on_click = std::move(on_click);
  Node& x = Label(n, "Cross", "X", {0, 2}, 52, palette::kText, true, {104, 104});
  x.text()->shadow = false;
  return n;
}

Node& LabeledSlider(Node& parent, std::string name, std::string caption, Vec2 pos, float width) {
  // The caption is a sibling of the slider, so hiding the returned node leaves it on screen. It
  // has to be built first, because `name` is moved away when the slider node is made. Its centre
  // lies 130 left of the slider's left edge; half of its 240 width is 120, which leaves a gap of
  // 10.
  Label(parent, name + "Caption", std::move(caption), {pos.x - width * 0.5f - 130, pos.y}, 42, palette::kText, true,
        {240, 60});
  Node& n = Group(parent, std::move(name), pos, {width, 64});
  Slider& s = n.add_slider();
  s.min_value = 0;
  s.max_value = 1;
  return n;
}

Node& Banner(Node& parent, std::string name, std::string title, Vec2 pos, float width) {
  // The ribbon is a quarter as high as it is wide: 700 gives 175, with a title rect 560 wide.
  Node& n = Group(parent, std::move(name), pos, {width, width * 0.25f});
  Image& img = n.add_image(std::string(res::kBanner));
  img.color = palette::kGold;
  Node& l = Label(n, "Title", std::move(title), {0, 10}, 56, palette::kTextDark, true, {width * 0.8f, 90});
  l.text()->shadow = false;
  return n;
}

Node& Field(Node& parent, std::string name, std::string placeholder, Vec2 pos, Vec2 size, int char_limit) {
  Node& n = Group(parent, std::move(name), pos, size);
  Image& img = n.add_image(std::string(res::kPanel));
  img.color = Color::hex(0xf4f1ff);
  img.slice_border_px = 40;
  TextField& f = n.add_text_field();
  f.placeholder = std::move(placeholder);
  f.char_limit = char_limit;
  return n;
}

void SetText(Node* node, std::string_view text) {
  if (node && node->text()) node->text()->text = std::string(text);
}

}  // namespace qv::shell_ui
