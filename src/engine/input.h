// Input: taps hit-tested front to back over what takes taps (buttons, sliders,
// text fields, raycast images such as blocking panels), slider drags, text
// typing into the focused field, the back key, and where the pointer went down.
//
// The front end queues pointer events in design coordinates (origin at the
// screen centre, y up); they are applied at the start of the next frame. A
// button clicks when the pointer is released over the node it went down on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/vec2.h"

namespace qv {

class Engine;
class Node;

enum class TapResult { Ok, Hidden, Covered, NotInteractable, NotTappable };

/// Human-readable reason for a refused tap ("hidden", "covered by ...").
std::string_view to_string(TapResult result);

class Input {
 public:
  explicit Input(Engine& engine) : engine_(engine) {}

  void pointer_down(Vec2 design_point);
  void pointer_move(Vec2 design_point);
  void pointer_up(Vec2 design_point);
  /// Whether the back key (Escape) is held; the menu checks it every frame.
  void set_back_key(bool held) { back_held_ = held; }
  bool back_key_held() const { return back_held_; }
  /// True in the frame in which the primary pointer went down.
  bool pointer_went_down() const { return went_down_; }
  Vec2 pointer_down_position() const { return down_position_; }

  /// The topmost active node at `point` that takes taps, or nullptr.
  Node* hit_test(Vec2 point) const;
  /// Taps `node` at its centre as a player would, at once: refused if it is
  /// hidden, covered by something that takes taps, or not interactable.
  TapResult tap(Node& node, Node** covered_by = nullptr);

  // Text fields.
  Node* focused_field() const { return focused_; }
  void focus(Node* field);
  /// Types UTF-8 text into the focused field (respecting its limit and what it
  /// takes); with the whole text selected, the typing replaces it.
  void type_text(std::string_view utf8);
  /// Pastes text from the clipboard (the front end reads it) into the focused
  /// field as typing would; line breaks become spaces, as a field holds one line.
  void paste(std::string_view utf8);
  /// Removes the last character, or the whole text when it is all selected.
  void backspace();
  /// Selects the focused field's whole text (Ctrl+A): the next typing, paste
  /// or backspace replaces it. Any other change of focus or text drops it.
  void select_all();
  /// True while the focused field's whole text is selected.
  bool all_selected() const { return focused_ && all_selected_; }
  /// Ends editing of the focused field (a tap elsewhere, and Enter).
  void submit();
  /// Enter: ends editing, then tells the field it was submitted (on_submit).
  void press_enter();
  /// Sets a field's whole text as typing would, then ends editing.
  void set_field_text(Node& field, std::string_view utf8);

  /// Applies the queued events; called by the engine at the start of a frame.
  void process();
  /// Forgets per-frame state; called by the engine at the end of a frame.
  void end_frame();
  /// Drops references into a scene or node about to be destroyed.
  void forget(const Node& node);
  /// No pointer event waits for the next frame.
  bool idle() const { return queue_.empty(); }

 private:
  enum class Kind { Down, Move, Up };
  struct Event {
    Kind kind;
    Vec2 point;
  };
  void activate(Node& node, Vec2 point);
  void drag_slider(Node& node, Vec2 point);

  Engine& engine_;
  std::vector<Event> queue_;
  Node* pressed_ = nullptr;
  Node* dragging_ = nullptr;
  Node* focused_ = nullptr;
  bool all_selected_ = false;  ///< the focused field's whole text is selected
  bool back_held_ = false;
  bool went_down_ = false;
  Vec2 down_position_;
};

}  // namespace qv
