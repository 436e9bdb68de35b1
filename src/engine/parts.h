// The optional parts a node may carry: what it shows (image, text, particles,
// frame animation) and how it takes input (button, slider, text field) or
// contact (trigger area). Plain data: the engine and the renderer read them,
// game code sets them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/vec2.h"

namespace qv {

class Node;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct Image {
  std::string path;       ///< resource path ("Boards/Board0"); empty draws nothing
  Color color;            ///< tint and opacity (alpha)
  float fill_amount = 1;  ///< 0..1 of the picture shown, by `fill_method`
  FillMethod fill_method = FillMethod::None;
  bool fill_clockwise = true;    ///< radial fill: from the top, clockwise
  float slice_border_px = 0;     ///< > 0: drawn nine-sliced, corners of this size kept
  bool preserve_aspect = false;  ///< fit the picture in the node's rect without stretching
  bool raycast_target = false;   ///< takes taps: a panel with this blocks what lies under it
  bool enabled = true;
  float uv_offset_x = 0;  ///< texture offset in picture widths (scrolling tiles)
  float tile_px = 0;      ///< > 0: the picture repeats every tile_px design units
};

enum class TextAlign { Center, Left, Right };

struct Text {
  std::string text;  ///< may hold "<color=#rrggbb>..</color>" runs
  float size = 48;   ///< font size in design units
  Color color;
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool wrap = false;    ///< wrap at the node's width
  bool shadow = false;  ///< soft drop shadow, for legibility over pictures
  bool enabled = true;
  /// > 0: the label fits its box (one line, the node's width): the renderer
  /// shrinks the text down to this size, then cuts its words with an
  /// ellipsis. Names of players carry it, as their length is the player's choice.
  /// A wrapped text with it shrinks down to this size until its lines fit the
  /// box's height (a chat bubble holds any message up to the longest).
  float min_size = 0;
};

struct Button {
  bool interactable = true;
  std::function<void()> on_click;
  bool tint_on_press = true;  ///< the renderer darkens a pressed button
};

struct Slider {
  float value = 0;
  float min_value = 0;
  float max_value = 1;
  bool interactable = true;
  /// Runs whenever the value changes (dragging, or a set through `set_value`).
  std::function<void(float)> on_value_changed;
  Color track_color = Color::hex(0x2a2450);
  Color fill_color = Color::hex(0xffc83d);
  bool show_knob = true;
  std::string bar_picture;   ///< nine-sliced picture of the track and the fill ("" draws none)
  std::string knob_picture;  ///< picture of the knob ("" draws none)

  /// Sets the value (clamped) and reports a change.
  void set_value(float v) {
    v = v < min_value ? min_value : (v > max_value ? max_value : v);
    if (v == value) return;
    value = v;
    if (on_value_changed) on_value_changed(value);
  }
  /// Sets the value without reporting it (what a screen refresh does).
  void set_value_silently(float v) { value = v < min_value ? min_value : (v > max_value ? max_value : v); }
};

struct TextField {
  std::string text;
  std::string placeholder;
  int char_limit = 0;  ///< 0: no limit (counted in UTF-8 code points)
  /// Takes only the digits 0..9 of what is typed or pasted (a code field, the
  /// phone's number pad): a pasted invitation leaves its code.
  bool digits_only = false;
  bool interactable = true;
  float font_size = 44;
  Color text_color = Color::hex(0x1d1b3a);
  std::function<void(const std::string&)> on_value_changed;
  /// Editing ended: Enter, or a tap elsewhere.
  std::function<void(const std::string&)> on_end_edit;
  /// Enter was pressed in the field (after on_end_edit): the field's form is sent.
  std::function<void(const std::string&)> on_submit;
};

/// A contact area, stepped at a fixed 50 Hz of game time. Pairs are made of one
/// moving `body` area and one non-body area; each side's handlers are told.
struct TriggerArea {
  Vec2 half_extents{50, 50};  ///< half width and height, scaled by the node's world scale
  bool body = false;          ///< a moving collider (a token); areas without it are markers
  bool is_static = true;      ///< non-body areas only: position fixed once the scene is built
  std::function<void(Node& other)> on_enter;
  std::function<void(Node& other)> on_stay;
  std::function<void(Node& other)> on_exit;
  /// Whether on_stay with that other node would change nothing now. With it a
  /// headless run may jump over trigger steps that would only repeat such
  /// stays; without it (and with an on_stay) a stay counts as a change.
  std::function<bool(const Node& other)> stay_changes_nothing;
};

enum class ParticleStyle { Burst, Confetti, Sparkle, Ring, Smoke };

/// A particle effect drawn procedurally from the time since it was played.
struct Particles {
  ParticleStyle style = ParticleStyle::Burst;
  std::string picture;  ///< particle picture (white, tinted)
  Color color;
  int count = 24;
  float duration_s = 1;  ///< one emission's life
  float radius = 200;    ///< how far particles travel, in design units
  bool loop = false;
  bool play_on_enable = true;  ///< restarts each time the node becomes active
  bool playing = false;
  double started_real_s = 0;  ///< real time of the last play
  unsigned seed = 1;
};

/// A frame-by-frame picture animation (the die's rolling look), in real time
/// while its scene runs (it stands still while the scene is paused).
struct FrameAnimation {
  std::vector<std::string> frames;  ///< resource paths
  float fps = 12;
  bool enabled = false;
};

}  // namespace qv
