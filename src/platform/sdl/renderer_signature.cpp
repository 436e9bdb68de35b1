// The renderer's frame digest: a walk like draw()'s that hashes instead of
// drawing. It lets the window loop sleep through still screens (a menu waiting
// for a tap) without rasterising the same picture sixty times a second.
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/engine.h"
#include "engine/node.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/screen_notices.h"

namespace qv {

/// FNV-1a over the bytes of what is fed in.
struct FrameHasher {
  std::uint64_t value = 1469598103934665603ull;
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
  // Hashes the object's raw bytes, so it suits numbers, bools and enums, which have no padding; a
  // pointer counts by its address, not by what it points to.
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
  // differs from "a" then "bc".
  void add(std::string_view s) {
    add(s.size());
    bytes(s.data(), s.size());
  }
  // Without this overload a std::string would match the template, which would hash the string
  // object itself, internal pointer included, instead of its characters.
  void add(const std::string& s) { add(std::string_view(s)); }
  void add(Color c) {
    add(c.r), add(c.g), add(c.b), add(c.a);
  }
  void add(Vec2 v) {
    add(v.x), add(v.y);
  }
};

std::uint64_t Renderer::frame_signature(Engine& engine, ScreenNotices* notices) {
  FrameHasher h;
  int w = 0, h_px = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h_px);
  h.add(w), h.add(h_px);
  now_s_ = engine.clock().now_s(TimeKind::Real);
  Node* pressed = pressed_point_ ? engine.input().hit_test(*pressed_point_) : nullptr;
  Node* focused = engine.input().focused_field();
  h.add(pressed), h.add(focused);
  if (focused) {
    h.add(composition_);
    h.add(now_s_ - std::floor(now_s_) < 0.5);  // the caret's blink phase
  }
  if (Scene* active = engine.scenes().active()) sign(active->root(), Xform{}, h);
  sign(engine.scenes().persistent().root(), Xform{}, h);
  if (notices) {
    // These two calls are not plain reads: a requested shake starts its clock here, and toast_at()
    // starts the front toast and drops finished ones.
    h.add(notices->shake_offset(now_s_));
    if (auto toast = notices->toast_at(now_s_)) {
      h.add(toast->text);
      // Opacity is hashed in whole steps of 255, so 0.5 counts as 127 and smaller changes leave
      // the digest alone.
      h.add(static_cast<int>(toast->opacity * 255));
    }
  }
  return h.value;
}

// Hashes a node before its children, passing the accumulated transform down, so moving a parent
// changes what every visible descendant contributes. A hidden node adds nothing, nor does its
// subtree.
void Renderer::sign(const Node& node, const Xform& parent, FrameHasher& h) const {
  if (!node.active_in_hierarchy()) return;
  const Xform x = child_xform(node, parent);
  h.add(&node);
  h.add(x.pos), h.add(x.scale), h.add(x.rot_deg), h.add(node.size());
  if (const Image* im = node.image()) {
    h.add(im->path), h.add(im->color), h.add(im->fill_amount), h.add(im->fill_method), h.add(im->fill_clockwise);
    h.add(im->slice_border_px), h.add(im->preserve_aspect), h.add(im->enabled), h.add(im->uv_offset_x);
    h.add(im->tile_px);
  }
  if (const Button* b = node.button()) h.add(b->interactable), h.add(b->tint_on_press);
  if (const Text* t = node.text()) {
    h.add(t->text), h.add(t->size), h.add(t->color), h.add(t->align), h.add(t->bold), h.add(t->wrap);
    h.add(t->shadow), h.add(t->enabled);
  }
  if (const Slider* s = node.slider()) {
    h.add(s->value), h.add(s->min_value), h.add(s->max_value), h.add(s->interactable);
    h.add(s->track_color), h.add(s->fill_color), h.add(s->show_knob);
  }
  if (const TextField* f = node.text_field()) {
    h.add(f->text), h.add(f->placeholder), h.add(f->font_size), h.add(f->text_color);
  }
  if (const Particles* p = node.particles()) {
    const double t = now_s_ - p->started_real_s;
    const bool live = p->playing && p->count > 0 && t >= 0 && (p->loop || t < p->duration_s);
    h.add(live);
    // The time is mixed in only while particles are live; once a one-shot burst passes its
    // duration, the digest can settle again.
    if (live) h.add(now_s_), h.add(p->seed), h.add(p->style), h.add(p->color), h.add(p->radius), h.add(p->count);
  }
  if (const FrameAnimation* a = node.animation(); a && a->enabled && !a->frames.empty()) {
    const auto n = static_cast<long long>(a->frames.size());
    // Hashing the current frame rather than the time changes the digest only when the animation
    // steps. At 10 fps and 0.35 s the index is 3, which wraps to 0 with three frames; the double
    // modulo keeps a negative index in range.
    const long long frame = static_cast<long long>(std::floor(now_s_ * std::max(a->fps, 0.0f)));
    h.add(a->frames[static_cast<std::size_t>(((frame % n) + n) % n)]);
  }
  const auto& kids = node.children();
  for (std::size_t i = 0; i < kids.size(); ++i) sign(*kids[i], x, h);
}

}  // namespace qv
