/*
 * Adds ready-styled blockers, labels and buttons as children of a given node and returns the new
 * node, so the caller can adjust it further.
 */
#include "economy/economy_ui.h"

#include "core/resources.h"

namespace qv::ui {

Node& Blocker(Node& parent, std::string name, Color color) {
  Node& n = parent.add_child(std::move(name));
  n.set_size({1080, 1920});
  Image& img = n.add_image(std::string(res::kWhite));
  img.color = color;
  // Being a raycast target is what makes the dim catch taps meant for the page behind it.
  img.raycast_target = true;
  return n;
}

Node& Label(Node& parent, std::string name, std::string text, Vec2 pos, Vec2 size, float font_size, Color color,
            bool bold) {
  Node& n = parent.add_child(std::move(name));
  n.set_local_position(pos);
  n.set_size(size);
  Text& t = n.add_text(std::move(text));
  t.size = font_size;
  t.color = color;
  t.bold = bold;
  t.wrap = true;
  t.shadow = true;
  return n;
}

Node& MakeButton(Node& parent, std::string name, std::string caption, Vec2 pos, Vec2 size, Color color,
                 std::function<void()> on_click, float font_size) {
  Node& n = parent.add_child(std::move(name));
  n.set_local_position(pos);
  n.set_size(size);
  Image& img = n.add_image(std::string(res::kButton));
  img.color = color;
  img.slice_border_px = 48;
  n.add_button().on_click = std::move(on_click);
  // Added before the caller gets the node back, so the caption is child 0 whatever the caller adds
  // later.
  Label(n, "Text", std::move(caption), {0, 0}, size, font_size, kInk, true);
  return n;
}

}  // namespace qv::ui
