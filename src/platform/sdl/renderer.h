// Draws the engine's node tree with one SDL_Renderer: the window's and the
// offscreen screenshot's (a software renderer over a surface) are the same
// code, so what a screenshot shows is what the player sees.
//
// A frame is made in two passes: the walk records every SDL call it needs into
// a draw list, which is then replayed onto the renderer. The frame's digest is
// taken from that list, so a still screen can be recognised without a second,
// hand-kept description of what each part draws.
//
// Draw order: the active scene's tree, then the persistent scene's on top; a
// node before its children, children in their order; a node hidden in the
// hierarchy is skipped with its subtree. Per node: image (or the current frame
// of its frame animation), slider, text field, text, particles. Toasts come
// last, over everything. Everything is clipped to the letterboxed design area.
//
// Design coordinates: origin at the screen centre, y up, one unit per design
// pixel; rotations counter-clockwise in degrees. A node's rect is its size()
// centred on its position, scaled and rotated with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/color.h"
#include "engine/parts.h"
#include "engine/vec2.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/text_fit.h"
#include "platform/sdl/frame_composer.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/particle_motion.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/texture_cache.h"

namespace qv {

class Engine;
class Log;
class Node;
class ScreenNotices;

class Renderer {
 public:
  /// `sdl` and `log` must outlive the renderer; textures are made on `sdl`.
  /// `smooth`: scaled pictures filtered (linear) rather than nearest pixel,
  /// which a software renderer draws much faster.
  Renderer(SDL_Renderer* sdl, std::filesystem::path resources_dir, Log& log, bool smooth = true);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Draws one frame of `engine` over the renderer's whole output, then the
  /// toasts and shake of `notices` (may be null). Does not present.
  void draw(Engine& engine, ScreenNotices* notices = nullptr);

  /// Records the frame draw() would make now (tree, parts, time where something
  /// animates, toasts, shake, pressed button, caret) without submitting it, and
  /// returns the digest of the recorded calls. Equal digests mean an identical
  /// picture, so a window can skip redrawing a still screen.
  std::uint64_t frame_signature(Engine& engine, ScreenNotices* notices);
  /// Submits the frame last recorded (by frame_signature or draw) again, without
  /// walking the tree. Does not present.
  void submit_recorded();
  /// Puts the frame last recorded on the output redrawing only what changed
  /// since the last call (see FrameComposer): the same pixels as
  /// submit_recorded(), at a fraction of the cost when little moves. Falls
  /// back to submit_recorded() where the renderer has no render targets.
  void submit_changes();
  /// The next submit_changes() draws everything (after the output was lost).
  void forget_composed();
  /// What the last submit_changes() redrew (null before the first).
  const FrameComposer* composer() const { return composer_.get(); }
  /// The calls of the frame last recorded.
  const DrawList& recorded() const { return list_; }

  /// The fit of the design space into the current output size.
  Letterbox letterbox() const;

  /// Where the pointer is held (design units): the button under it is drawn
  /// pressed. nullopt when the pointer is up.
  void set_pressed_point(std::optional<Vec2> design_point) { pressed_point_ = design_point; }
  /// Text being composed by an input method, shown after the focused field's text.
  void set_composition(std::string utf8) { composition_ = std::move(utf8); }

  /// What a label shows once fitted to its box (see Text::min_size), measured
  /// in design units: its own text and size when it has no fitting rule.
  FittedText fitted(const Node& node);

  /// The nine-sliced picture behind a toast's text ("" draws the text alone).
  void set_toast_panel(std::string picture) { toast_panel_ = std::move(picture); }

  TextCache& texts() { return texts_; }
  TextureCache& textures() { return textures_; }

 private:
  struct Xform {
    Vec2 pos;           ///< world position, design units
    Vec2 scale{1, 1};   ///< world scale
    float rot_deg = 0;  ///< world rotation, counter-clockwise
  };
  /// An axis-aligned rect in a node's local space (y up) with its texture coordinates.
  struct Quad {
    float x0, y0, x1, y1;   ///< left, bottom, right, top
    float u0, u1;           ///< at x0, x1
    float v_top, v_bottom;  ///< at y1, y0 (texture v grows downwards)
  };

  static Xform child_xform(const Node& node, const Xform& parent);
  /// The recording pass: fills list_ with the frame's calls.
  void record(Engine& engine, ScreenNotices* notices);
  void walk(Node& node, const Xform& parent);
  void draw_node(Node& node, const Xform& x);
  void draw_image(const Node& node, const Xform& x, const Image& image, std::string_view path, Color tint);
  void draw_radial(const Picture& pic, const Xform& x, float x0, float y0, float x1, float y1, float fill,
                   bool clockwise, Color tint);
  /// Queues the nine pieces of a sliced picture over the local rect into quads_.
  void add_nine_slice(const Picture& pic, float x0, float y0, float x1, float y1, float border_px);
  void emit_quads(const Picture& pic, const Xform& x, Color tint);
  void draw_text(const Xform& x, Vec2 size, const Text& text, float alpha = 1);
  void draw_slider(const Xform& x, Vec2 size, const Slider& slider);
  void draw_text_field(const Node& node, const Xform& x, const TextField& field);
  void draw_particles(const Xform& x, const Particles& particles);
  void draw_toast(ScreenNotices& notices);

  /// Records one textured quad with a tint; fast path when the node is not rotated.
  void emit_quad(const Picture& pic, const Xform& x, const Quad& q, Color tint);
  /// Records a text piece (or any texture) at window pixels, rotated about `pivot_px`.
  void emit_window_rect(SDL_Texture* texture, float left_px, float top_px, float w_px, float h_px, float rot_deg,
                        Vec2 pivot_px, Color tint);
  Vec2 to_window(const Xform& x, Vec2 local) const;
  static bool clip_quad(Quad& q, float cx0, float cy0, float cx1, float cy1);

  SDL_Renderer* sdl_;
  Log& log_;
  TextureCache textures_;
  TextCache texts_;

  // Per-frame state.
  Letterbox box_;
  Vec2 shake_;
  double now_s_ = 0;
  Node* pressed_node_ = nullptr;
  Node* focused_node_ = nullptr;
  bool field_all_selected_ = false;  ///< the focused field's text is selected (Ctrl+A)
  std::optional<Vec2> pressed_point_;
  std::string composition_;
  std::string toast_panel_;
  DrawList list_;                            ///< the frame being recorded, or the last one
  std::unique_ptr<FrameComposer> composer_;  ///< made at the first submit_changes()
  bool compose_failed_ = false;
  std::vector<Quad> quads_;                ///< scratch, reused each node
  std::vector<ParticleSprite> particles_;  ///< scratch
  std::string shown_;                      ///< scratch: a text field's text and composition
  Text field_label_;                       ///< scratch: how a text field's text is drawn
  Text toast_label_;                       ///< scratch
  Text fitted_label_;                      ///< scratch: a label drawn in its fitted form
  /// Fitted forms by text, size, rule, box and scale: a name is measured once, not every frame.
  std::unordered_map<std::string, FittedText> fits_;
  std::string fit_key_;  ///< scratch
  const FittedText& fit(const Text& t, float box_w, float px_per_unit);
};

}  // namespace qv
