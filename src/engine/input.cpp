/*
 * Turns pointer events and typed text into button clicks, slider values and text field edits.
 * Pointer calls only queue; Engine::update has the queue replayed after the trigger steps and
 * before component updates, so hits are tested against the tree as it stands then. A direct tap or
 * text call skips the queue and acts at once, through the same hit test, activation and focus.
 * Focus is shared by both paths, and moving it ends the edit under way first. The engine must drop
 * dying nodes from here before freeing them, since the press, the drag and the focus are held as
 * raw pointers.
 */
#include "engine/input.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/node.h"
#include "text/utf8.h"

namespace qv {

std::string_view to_string(TapResult result) {
  switch (result) {
    case TapResult::Ok:
      return "ok";
    case TapResult::Hidden:
      return "hidden (not active in hierarchy)";
    case TapResult::Covered:
      return "covered by another node that takes taps";
    case TapResult::NotInteractable:
      return "not interactable";
    case TapResult::NotTappable:
      return "takes no taps (no button, slider or text field)";
  }
  return "?";
}

void Input::pointer_down(Vec2 p) { queue_.push_back({Kind::Down, p}); }
void Input::pointer_move(Vec2 p) { queue_.push_back({Kind::Move, p}); }
void Input::pointer_up(Vec2 p) { queue_.push_back({Kind::Up, p}); }

namespace {
// Searches in reverse draw order, so the first hit is the front-most. A child is tried even where
// the point lies outside its parent, and a node that takes no taps lets the point through to what
// is behind it.
Node* hit_in(Node& node, Vec2 point) {
  if (!node.active_in_hierarchy()) return nullptr;
  // Children are drawn above their parent, the last child on top.
  for (std::size_t i = node.child_count(); i-- > 0;)
    if (Node* hit = hit_in(node.child(i), point)) return hit;
  if (node.takes_taps() && node.contains(point)) return &node;
  return nullptr;
}
// A node counts as inside itself; a null node is inside nothing.
bool is_inside(const Node* node, const Node* ancestor) {
  for (const Node* p = node; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}
}  // namespace

// The persistent scene is drawn after the active one, so it is asked first.
Node* Input::hit_test(Vec2 point) const {
  SceneManager& scenes = engine_.scenes();
  if (Node* hit = hit_in(scenes.persistent().root(), point)) return hit;
  if (Scene* s = scenes.active()) return hit_in(s->root(), point);
  return nullptr;
}

void Input::activate(Node& node, Vec2 point) {
  if (Button* b = node.button(); b && b->interactable && b->on_click) {
    auto click = b->on_click;  // the handler may rebuild the button
    click();
    return;
  }
  if (node.slider()) {
    drag_slider(node, point);
    return;
  }
  if (node.text_field() && node.text_field()->interactable) focus(&node);
}

// Maps the point across the node's width to the slider's range: with centre 100, half width 50 and
// range 0 to 10, x = 125 gives t = 0.75 and value 7.5. Points past either end clamp to it.
void Input::drag_slider(Node& node, Vec2 point) {
  Slider* s = node.slider();
  if (!s || !s->interactable) return;
  const Vec2 c = node.world_position();
  const float half = node.world_half_extents().x;
  if (half <= 0) return;
  const float t = std::clamp((point.x - (c.x - half)) / (2 * half), 0.0f, 1.0f);
  s->set_value(s->min_value + t * (s->max_value - s->min_value));
}

TapResult Input::tap(Node& node, Node** covered_by) {
  if (!node.active_in_hierarchy() || node.destroy_pending()) return TapResult::Hidden;
  if (!node.takes_taps()) return TapResult::NotTappable;
  const Vec2 centre = node.world_position();
  Node* hit = hit_test(centre);
  // A hit on a descendant still counts as this node. If nothing at all is hit, the result is
  // Covered with a null `covered_by`.
  if (hit != &node && !is_inside(hit, &node)) {
    if (covered_by) *covered_by = hit;
    return TapResult::Covered;
  }
  if (Button* b = node.button(); b && !b->interactable) return TapResult::NotInteractable;
  if (TextField* f = node.text_field(); f && !f->interactable) return TapResult::NotInteractable;
  if (Slider* s = node.slider(); s && !s->interactable) return TapResult::NotInteractable;
  // Leaves the same traces as a queued press, for code that asks whether the pointer went down.
  went_down_ = true;
  down_position_ = centre;
  if (focused_ && focused_ != &node) submit();
  activate(node, centre);
  return TapResult::Ok;
}

void Input::focus(Node* field) {
  if (focused_ == field) return;
  if (focused_) submit();
  focused_ = field;
  all_selected_ = false;
}

namespace {
std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += !IsUtf8Continuation(c);
  return n;
}
}  // namespace

// Replaces the selection if there is one, else appends. The change handler runs once after the
// whole text, even when no character was accepted.
void Input::type_text(std::string_view utf8) {
  if (!focused_ || !focused_->text_field()) return;
  TextField& f = *focused_->text_field();
  if (all_selected_) {
    all_selected_ = false;
    f.text.clear();
  }
  for (std::size_t i = 0; i < utf8.size();) {
    const auto [len, c] = DecodeUtf8(utf8, i);
    // A byte that is no character (a pasted text may hold any) is dropped: a field holds
    // only valid UTF-8. What the field does not take is skipped too, so it costs no room
    // under the limit.
    if (len == 0) {
      ++i;
      continue;
    }
    if (f.digits_only && (c < U'0' || c > U'9')) {
      i += len;
      continue;
    }
    // Counted in characters, not bytes; zero or less means no limit. With limit 3 and "ab" in the
    // field, typing "cde" adds "c" and stops.
    if (f.char_limit > 0 && code_points(f.text) >= static_cast<std::size_t>(f.char_limit)) break;
    f.text.append(utf8.substr(i, len));
    i += len;
  }
  if (f.on_value_changed) f.on_value_changed(f.text);
}

void Input::paste(std::string_view utf8) {
  if (!focused_ || !focused_->text_field()) return;
  // A field holds one line: each break (or tab) is one space; "\r\n" is one break.
  std::string one_line;
  one_line.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    // Skipping this "\r" leaves the "\n" after it to make the single space.
    if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    one_line += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  }
  type_text(one_line);
}

void Input::backspace() {
  if (!focused_ || !focused_->text_field()) return;
  TextField& f = *focused_->text_field();
  if (all_selected_) {
    all_selected_ = false;
    f.text.clear();
    if (f.on_value_changed) f.on_value_changed(f.text);
    return;
  }
  if (f.text.empty()) return;
  // Steps back to the character's first byte: "aé" is three bytes, so i goes from 2 to 1 and "a"
  // remains.
  std::size_t i = f.text.size() - 1;
  while (i > 0 && IsUtf8Continuation(static_cast<unsigned char>(f.text[i]))) --i;
  f.text.erase(i);
  if (f.on_value_changed) f.on_value_changed(f.text);
}

void Input::select_all() {
  if (!focused_ || !focused_->text_field()) return;
  all_selected_ = !focused_->text_field()->text.empty();
}

// Focus is cleared before the handler runs, so the handler can focus another field without ending
// this edit twice.
void Input::submit() {
  Node* field = focused_;
  focused_ = nullptr;
  all_selected_ = false;
  if (field && field->text_field() && field->text_field()->on_end_edit) {
    auto done = field->text_field()->on_end_edit;
    done(field->text_field()->text);
  }
}

void Input::press_enter() {
  Node* field = focused_;
  if (!field || !field->text_field()) return;
  submit();
  // The handler may change screens: it gets a copy of what it runs.
  if (auto send = field->text_field()->on_submit) send(field->text_field()->text);
}

// Goes through focus and typing, so the digit filter, the limit and the handlers apply;
// on_end_edit runs at the end, on_submit does not.
void Input::set_field_text(Node& field, std::string_view utf8) {
  if (!field.text_field()) return;
  focus(&field);
  field.text_field()->text.clear();
  type_text(utf8);
  submit();
}

void Input::process() {
  // By index and with a copy of the event: a handler may queue more, which grows the vector, and
  // those are handled in this same pass.
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    const Event e = queue_[i];
    switch (e.kind) {
      case Kind::Down: {
        went_down_ = true;
        down_position_ = e.point;
        pressed_ = hit_test(e.point);
        // A press anywhere else, even on nothing, ends the edit.
        if (focused_ && pressed_ != focused_) submit();
        if (pressed_ && pressed_->slider()) {
          dragging_ = pressed_;
          drag_slider(*pressed_, e.point);
        } else if (pressed_ && pressed_->text_field() && pressed_->text_field()->interactable) {
          focus(pressed_);
        }
        break;
      }
      case Kind::Move:
        if (dragging_) drag_slider(*dragging_, e.point);
        break;
      case Kind::Up: {
        Node* released = hit_test(e.point);
        // A click needs press and release on the same button or its descendants; sliding off
        // before release cancels it.
        if (pressed_ && !dragging_ && pressed_->button() && (released == pressed_ || is_inside(released, pressed_)))
          activate(*pressed_, e.point);
        pressed_ = nullptr;
        dragging_ = nullptr;
        break;
      }
    }
  }
  queue_.clear();
}

void Input::end_frame() { went_down_ = false; }

// Focus is dropped without submitting, so a dying field gets no on_end_edit from here.
void Input::forget(const Node& node) {
  if (pressed_ == &node) pressed_ = nullptr;
  if (dragging_ == &node) dragging_ = nullptr;
  if (focused_ == &node) {
    focused_ = nullptr;
    all_selected_ = false;
  }
}

}  // namespace qv
