/*
 * Walks the engine's node tree once per frame and records fills, picture copies, meshes and labels
 * in a list, which is then either replayed whole or handed to a composer that updates what
 * changed. record() first sets the frame's shared state (letterbox, time, shake, pressed and
 * focused nodes), because the drawing methods below it read that from members rather than
 * parameters. Transforms accumulate from parent to child in y-up design units, and to_window()
 * turns them into window pixels at the end. Later entries cover earlier ones, so the order is
 * active scene, persistent scene, toast.
 */
#include "platform/sdl/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/rich_text.h"
#include "platform/log.h"
#include "platform/sdl/screen_notices.h"

namespace qv {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Counter-clockwise with y up: 90 degrees takes (1, 0) to (0, 1). Zero returns the input
// untouched, so unrotated nodes pick up no rounding error.
Vec2 rotate(Vec2 v, float deg) {
  if (deg == 0) return v;
  const float c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// True within 0.01 degrees of any whole number of turns: 359.995 and -720 count as upright, 180
// does not. The tolerance absorbs the error of angles summed down the tree.
bool is_upright(float deg) { return std::abs(deg - 360.0f * std::round(deg / 360.0f)) < 0.01f; }

Uint8 to_byte(float v01) { return static_cast<Uint8>(std::lround(std::clamp(v01, 0.0f, 1.0f) * 255.0f)); }
SDL_Color to_sdl(Color c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }

Color times(Color c, float rgb, float alpha) { return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * alpha}; }

/// An upright rect with its edges on whole pixels. The pieces of a sliced or
/// tiled picture share their edges, and a shared edge rounds to the same pixel
/// on both sides, so neighbours meet without a gap or an overlap at any scale.
/// Left as floats, a software renderer cuts each rect's corner and size to
/// whole pixels apart and loses a column or row of pixels between neighbours
/// (a dark seam through a button); a GPU covers the pixels whose centres lie
/// inside, which is what rounding the edges gives. A rect thinner than a pixel
/// still takes one, as a fill does, so a hairline does not vanish.
SDL_FRect snapped_to_pixels(float left, float top, float right, float bottom) {
  // A piece from 10.4 to 20.6 becomes 10 to 21, and its neighbour starting at 20.6 starts at 21
  // too. A sliver from 10.1 to 10.3 rounds to nothing, so the next line gives it the pixel around
  // its middle, 10 to 11.
  float x0 = std::round(left), x1 = std::round(right);
  float y0 = std::round(top), y1 = std::round(bottom);
  if (x1 <= x0) x0 = std::floor((left + right) / 2), x1 = x0 + 1;
  if (y1 <= y0) y0 = std::floor((top + bottom) / 2), y1 = y0 + 1;
  return {x0, y0, x1 - x0, y1 - y0};
}

// The look Unity gives buttons by default: pressed a little darker, disabled
// greyed and half transparent.
constexpr float kPressedShade = 0.78f;
constexpr float kDisabledShade = 0.78f;
constexpr float kDisabledAlpha = 0.5f;

// Slider and toast geometry (design units).
constexpr float kSliderBarFraction = 0.45f;  // bar height as a fraction of the slider's rect
constexpr float kSliderSliceBorder = 24;
constexpr float kToastTextSize = 40;
// Leaves 110 units free on each side of the 1080 wide design space; the panel behind the text
// takes 44 of them.
constexpr float kToastWrapWidth = 860;
// Low on the screen as a phone shows it, yet clear of the raised tab of the menu's bottom bar.
constexpr float kToastCentreY = -kDesignHeight / 2 + 300;
constexpr Color kToastBack = Color::hex(0x1e1e24, 0.88f);

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, std::filesystem::path resources_dir, Log& log, bool smooth)
    : sdl_(sdl), log_(log), textures_(sdl, resources_dir, log, smooth), texts_(sdl, kSystemFontsDir, log) {}

Renderer::~Renderer() = default;

// Asks for the output size anew, so it is right even after a resize. The member box_ holds the
// mapping of the last recorded frame instead.
Letterbox Renderer::letterbox() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  return Letterbox::fit(w, h);
}

void Renderer::draw(Engine& engine, ScreenNotices* notices) {
  record(engine, notices);
  submit_recorded();
}

// Records the frame without showing it. The list stays in place, so a caller can compare the
// digest with an earlier one and then submit this same frame without recording it again.
std::uint64_t Renderer::frame_signature(Engine& engine, ScreenNotices* notices) {
  record(engine, notices);
  return list_.digest();
}

void Renderer::submit_recorded() { list_.replay(sdl_); }

// Expects a list already filled by record(). The composer is made on first use; once it fails, the
// flag stays set, so the warning is logged once and later frames go straight to a full replay.
void Renderer::submit_changes() {
  if (!compose_failed_) {
    if (!composer_) composer_ = std::make_unique<FrameComposer>(sdl_);
    if (composer_->compose(list_)) return;
    compose_failed_ = true;
    log_.warn(std::string("the renderer has no render targets (") + SDL_GetError() + "): every frame is drawn whole");
  }
  submit_recorded();
}

// Does nothing before the first composed frame, as there is no composer yet. An earlier failure
// stays remembered.
void Renderer::forget_composed() {
  if (composer_) composer_->invalidate();
}

void Renderer::record(Engine& engine, ScreenNotices* notices) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  // Must be set before anything is drawn: the clip below and each call of to_window() depend on
  // it.
  box_ = Letterbox::fit(w, h);
  list_.begin(w, h);
  // The time is read once, so animations, particles, caret and toast in one frame all show the
  // same moment.
  now_s_ = engine.clock().now_s(TimeKind::Real);
  shake_ = notices ? notices->shake_offset(now_s_) : Vec2{};

  // Whatever lies outside the design space (panels parked off screen) stays hidden in the bars.
  const SDL_Rect design_area{static_cast<int>(std::lround(box_.offset_x)), static_cast<int>(std::lround(box_.offset_y)),
                             static_cast<int>(std::lround(kDesignWidth * box_.scale)),
                             static_cast<int>(std::lround(kDesignHeight * box_.scale))};
  list_.set_clip(&design_area);

  // Looked up from the point in each frame, so the pressed shade follows what lies under that
  // point now, not what lay there when the press began.
  pressed_node_ = pressed_point_ ? engine.input().hit_test(*pressed_point_) : nullptr;
  focused_node_ = engine.input().focused_field();
  field_all_selected_ = engine.input().all_selected();
  // The persistent scene is walked second and therefore covers the active one. Both start from an
  // identity transform.
  if (Scene* active = engine.scenes().active()) walk(active->root(), Xform{});
  walk(engine.scenes().persistent().root(), Xform{});

  // The shake is cleared before the toast is drawn, so its text stays still and readable while the
  // scenes shake.
  shake_ = {};
  if (notices) draw_toast(*notices);
  // Blocks drawn in this frame are not evicted here: the list still points at their textures.
  texts_.end_frame();
}

// The child's position is scaled, then rotated, then added. With a parent at (100, 0), scale 2,
// turned 90 degrees, a child at (10, 0) becomes (20, 0), then (0, 20), and lands at (100, 20).
// Scales multiply per axis whatever the rotation, so a turned child of an unevenly stretched
// parent stays a rectangle and is not skewed.
Renderer::Xform Renderer::child_xform(const Node& node, const Xform& parent) {
  Xform x;
  const Vec2 lp = node.local_position();
  x.pos = parent.pos + rotate({lp.x * parent.scale.x, lp.y * parent.scale.y}, parent.rot_deg);
  x.scale = {parent.scale.x * node.scale().x, parent.scale.y * node.scale().y};
  x.rot_deg = parent.rot_deg + node.rotation();
  return x;
}

// A parent is drawn before its children and siblings in list order, so children cover their parent
// and later siblings cover earlier ones. An inactive node hides its whole subtree.
void Renderer::walk(Node& node, const Xform& parent) {
  if (!node.active_in_hierarchy()) return;
  const Xform x = child_xform(node, parent);
  draw_node(node, x);
  // Index loop: drawing never changes the tree, but the vector may be large.
  const auto& kids = node.children();
  for (std::size_t i = 0; i < kids.size(); ++i) walk(*kids[i], x);
}

// One node may carry several parts; they stack as picture, slider, text field, text, particles.
// The button shades apply to this node's own picture and are not passed down to children. Disabled
// wins over pressed.
void Renderer::draw_node(Node& node, const Xform& x) {
  const Image* image = node.image();
  Color tint = image ? image->color : Color::white();
  if (const Button* b = node.button()) {
    if (!b->interactable)
      tint = times(tint, kDisabledShade, kDisabledAlpha);
    else if (&node == pressed_node_ && b->tint_on_press)
      tint = times(tint, kPressedShade, 1);
  }
  const FrameAnimation* anim = node.animation();
  if (anim && anim->enabled && !anim->frames.empty()) {
    const auto n = static_cast<long long>(anim->frames.size());
    // The scene's running time: the rolling die stands still under the pause panel.
    const double shown_s = node.scene().running_real_s(now_s_);
    // At 10 frames per second, 0.75 s gives frame 7, and with 4 frames that shows index 3. A
    // negative rate counts as 0 and holds the first frame.
    const long long frame = static_cast<long long>(std::floor(shown_s * std::max(anim->fps, 0.0f)));
    // An animated node without an Image still needs drawing rules, so it gets the defaults.
    const Image plain;
    // The double remainder keeps the index in range for a negative frame number too: -1 of 4 gives
    // 3.
    draw_image(node, x, image ? *image : plain, anim->frames[static_cast<std::size_t>(((frame % n) + n) % n)], tint);
  } else if (image && image->enabled && !image->path.empty()) {
    draw_image(node, x, *image, image->path, tint);
  }
  if (const Slider* s = node.slider()) draw_slider(x, node.size(), *s);
  if (const TextField* f = node.text_field()) draw_text_field(node, x, *f);
  if (const Text* t = node.text(); t && t->enabled) draw_text(x, node.size(), *t);
  if (const Particles* p = node.particles()) draw_particles(x, *p);
}

// --- geometry ------------------------------------------------------------------

Vec2 Renderer::to_window(const Xform& x, Vec2 local) const {
  // The shake is added in design units, before the mapping, so it moves the picture by the same
  // share of the screen at any window size.
  const Vec2 world = x.pos + rotate({local.x * x.scale.x, local.y * x.scale.y}, x.rot_deg);
  return box_.to_window(world + shake_);
}

// Cuts a quad to a rect in local units and moves the texture coordinates in proportion, so the
// picture is cropped and not squeezed. A quad from 0 to 100 with u 0 to 1, cut at 25, keeps u 0 to
// 0.25. Returns false, leaving the quad untouched, when nothing is left.
bool Renderer::clip_quad(Quad& q, float cx0, float cy0, float cx1, float cy1) {
  const float nx0 = std::max(q.x0, cx0), nx1 = std::min(q.x1, cx1);
  const float ny0 = std::max(q.y0, cy0), ny1 = std::min(q.y1, cy1);
  if (nx1 <= nx0 || ny1 <= ny0) return false;
  // The overlap test above has already ruled out a quad of zero width or height, so these
  // divisions are sound. y grows upward while v grows downward, so dv is negative for a picture
  // the right way up.
  const float du = (q.u1 - q.u0) / (q.x1 - q.x0);
  const float dv = (q.v_top - q.v_bottom) / (q.y1 - q.y0);
  Quad out = q;
  out.u0 = q.u0 + (nx0 - q.x0) * du;
  out.u1 = q.u0 + (nx1 - q.x0) * du;
  out.v_bottom = q.v_bottom + (ny0 - q.y0) * dv;
  out.v_top = q.v_bottom + (ny1 - q.y0) * dv;
  out.x0 = nx0, out.x1 = nx1, out.y0 = ny0, out.y1 = ny1;
  q = out;
  return true;
}

// Draws one quad by the cheapest means that fits: a fill for plain white pictures, a copy for
// other upright ones, and two triangles for anything rotated.
void Renderer::emit_quad(const Picture& pic, const Xform& x, const Quad& q, Color tint) {
  const SDL_Color c = to_sdl(tint);
  if (c.a == 0) return;
  if (is_upright(x.rot_deg)) {
    const Vec2 a = to_window(x, {q.x0, q.y1});  // top-left when the scale is positive
    const Vec2 b = to_window(x, {q.x1, q.y0});
    // A quad squashed to nothing must stop here, because snapped_to_pixels() would widen it to a
    // full pixel and a node scaled to zero would show as a line.
    if (std::abs(b.x - a.x) < 0.01f || std::abs(b.y - a.y) < 0.01f) return;
    const SDL_FRect dst =
        snapped_to_pixels(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    if (pic.solid_white) {
      // Bars, dims and backgrounds: a plain fill is far cheaper than a scaled copy.
      list_.fill(dst, c, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      return;
    }
    // A negative scale swaps the window corners. The rect itself is kept positive with min and
    // max, so the mirroring has to be passed as a flip.
    int flip = SDL_FLIP_NONE;
    if (b.x < a.x) flip |= SDL_FLIP_HORIZONTAL;
    if (b.y < a.y) flip |= SDL_FLIP_VERTICAL;
    // Texture coordinates become whole picture pixels: u 0.25 of a 64 pixel wide picture is column
    // 16. The size is the difference of two rounded edges, so neighbouring slices share their
    // source edge, and it is at least one pixel.
    const float sx0 = q.u0 * pic.width_px, sx1 = q.u1 * pic.width_px;
    const float sy0 = q.v_top * pic.height_px, sy1 = q.v_bottom * pic.height_px;
    SDL_Rect src{static_cast<int>(std::lround(std::min(sx0, sx1))), static_cast<int>(std::lround(std::min(sy0, sy1))),
                 0, 0};
    src.w = std::max(1, static_cast<int>(std::lround(std::max(sx0, sx1))) - src.x);
    src.h = std::max(1, static_cast<int>(std::lround(std::max(sy0, sy1))) - src.y);
    // Reversed texture coordinates mirror once more, hence the exclusive or: together with a
    // negative scale the two cancel out.
    if (sx1 < sx0) flip ^= SDL_FLIP_HORIZONTAL;
    if (sy1 < sy0) flip ^= SDL_FLIP_VERTICAL;
    // Blending is left out when both picture and tint are fully opaque, as the result is the same
    // and costs less.
    list_.copy(pic.texture, &src, dst, c, pic.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, 0,
               {dst.w / 2, dst.h / 2}, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  // Corners run top-left, top-right, bottom-right, bottom-left, and the two triangles share the
  // diagonal from the first to the third. u and v below must keep this order.
  const Vec2 p[4] = {to_window(x, {q.x0, q.y1}), to_window(x, {q.x1, q.y1}), to_window(x, {q.x1, q.y0}),
                     to_window(x, {q.x0, q.y0})};
  const float u[4] = {q.u0, q.u1, q.u1, q.u0};
  const float v[4] = {q.v_top, q.v_top, q.v_bottom, q.v_bottom};
  SDL_Vertex verts[4];
  for (int i = 0; i < 4; ++i) verts[i] = SDL_Vertex{{p[i].x, p[i].y}, c, {u[i], v[i]}};
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  list_.mesh(pic.texture, verts, 4, kIndices, 6);
}

void Renderer::emit_window_rect(SDL_Texture* texture, float left_px, float top_px, float w_px, float h_px,
                                float rot_deg, Vec2 pivot_px, Color tint) {
  // Takes window pixels, not design units. SDL wants the pivot relative to the rect's corner. The
  // pieces of a label all pass the label's centre, so a rotated text turns as one body instead of
  // piece by piece.
  if (!texture) return;
  const SDL_Color c = to_sdl(tint);
  if (c.a == 0) return;
  const SDL_FRect dst{left_px, top_px, w_px, h_px};
  // SDL turns clockwise on a y-down screen; ours is counter-clockwise, y up.
  const SDL_FPoint centre{pivot_px.x - left_px, pivot_px.y - top_px};
  list_.copy(texture, nullptr, dst, c, SDL_BLENDMODE_BLEND, is_upright(rot_deg) ? 0 : -rot_deg, centre);
}

// --- images ----------------------------------------------------------------------

void Renderer::draw_image(const Node& node, const Xform& x, const Image& image, std::string_view path, Color tint) {
  const Picture& pic = textures_.get(path);
  if (!pic.texture || tint.a <= 0) return;
  const Vec2 size = node.size();
  float x0 = -size.x / 2, x1 = size.x / 2, y0 = -size.y / 2, y1 = size.y / 2;
  const bool sliced = image.slice_border_px > 0;
  // A texture offset alone also counts as tiling: the tile is then as large as the rect, and what
  // slides out on one side comes back in on the other.
  const bool tiled = image.tile_px > 0 || image.uv_offset_x != 0;
  const float fill = std::clamp(image.fill_amount, 0.0f, 1.0f);
  // The fill amount matters only with a fill method; without one, a zero amount still draws the
  // whole picture.
  if (image.fill_method != FillMethod::None && fill <= 0) return;

  // Shrinks the rect around its centre to the picture's shape. A 200 x 100 picture in a 300 x 100
  // rect has aspect 2 against 3, so it is drawn 200 wide, from -100 to 100. Sliced and tiled
  // pictures cover the full rect by design and skip this.
  if (image.preserve_aspect && !sliced && !tiled && pic.width_px > 0 && pic.height_px > 0 && size.y > 0) {
    const float pic_aspect = static_cast<float>(pic.width_px) / pic.height_px;
    if (size.x / size.y > pic_aspect) {
      x1 = size.y * pic_aspect / 2, x0 = -x1;
    } else {
      y1 = size.x / pic_aspect / 2, y0 = -y1;
    }
  }
  // The radial fill maps the picture once over the rect, so slicing and tiling play no part in it.
  if (image.fill_method == FillMethod::Radial360) {
    draw_radial(pic, x, x0, y0, x1, y1, fill, image.fill_clockwise, tint);
    return;
  }

  quads_.clear();
  if (sliced) {
    add_nine_slice(pic, x0, y0, x1, y1, image.slice_border_px);
  } else if (tiled) {
    const float w = x1 - x0, h = y1 - y0;
    // The tile size in the image is a width; the height follows the picture's shape, so a 50 x 25
    // picture with tile 100 gives tiles of 100 x 50.
    const float tile_w = image.tile_px > 0 ? image.tile_px : w;
    const float tile_h = image.tile_px > 0 ? image.tile_px * pic.height_px / std::max(1, pic.width_px) : h;
    // Bounds the quads one picture may produce. A 1000 x 1000 rect with 100 unit tiles estimates
    // 12 x 12 = 144; past the limit no quads are made.
    if (tile_w >= 1 && tile_h >= 1 && (w / tile_w + 2) * (h / tile_h + 2) < 4096) {
      // Keeps the fractional part, also for negative offsets: -0.25 becomes 0.75. The first column
      // starts that share of a tile left of the rect, rows start at the top edge, and clip_quad()
      // trims whatever sticks out.
      const float shift = image.uv_offset_x - std::floor(image.uv_offset_x);
      for (float tx = x0 - shift * tile_w; tx < x1; tx += tile_w) {
        for (float ty = y1; ty > y0; ty -= tile_h) {
          Quad q{tx, ty - tile_h, tx + tile_w, ty, 0, 1, 0, 1};
          if (clip_quad(q, x0, y0, x1, y1)) quads_.push_back(q);
        }
      }
    }
  } else {
    quads_.push_back(Quad{x0, y0, x1, y1, 0, 1, 0, 1});
  }

  // A partial fill cuts the finished quads instead of resizing them, so a half filled bar keeps
  // its left corners at full size. The loop copies each quad because clip_quad() changes its
  // argument.
  float cx1 = x1, cy1 = y1;
  if (image.fill_method == FillMethod::Horizontal) cx1 = x0 + (x1 - x0) * fill;  // from the left
  if (image.fill_method == FillMethod::Vertical) cy1 = y0 + (y1 - y0) * fill;    // from the bottom
  for (Quad q : quads_)
    if (clip_quad(q, x0, y0, cx1, cy1)) emit_quad(pic, x, q, tint);
}

// Appends up to nine quads to quads_, which the caller must have cleared.
void Renderer::add_nine_slice(const Picture& pic, float x0, float y0, float x1, float y1, float border_px) {
  const float w = x1 - x0, h = y1 - y0;
  // Capped at half the picture, or the left and right borders would overlap in the source.
  const float b_src = std::min({border_px, pic.width_px / 2.0f, pic.height_px / 2.0f});
  if (b_src <= 0 || w <= 0 || h <= 0) return;
  // Corners keep their size (one picture pixel per design unit) unless the rect is too small for two.
  const float b = b_src * std::min({1.0f, w / (2 * b_src), h / (2 * b_src)});
  // In a rect 30 wide with a border of 24, the corners shrink to 24 * 30 / 48 = 15. The columns
  // are then 0, 15, 15, 30, and the empty middle one is skipped below. The texture side still uses
  // the full 24, so a corner is scaled down, not cropped.
  const float xs[4] = {x0, x0 + b, x1 - b, x1};
  const float us[4] = {0, b_src / pic.width_px, 1 - b_src / pic.width_px, 1};
  // Rows run from the top down, so that they pair with v, which is 0 at the picture's top.
  const float ys[4] = {y1, y1 - b, y0 + b, y0};
  const float vs[4] = {0, b_src / pic.height_px, 1 - b_src / pic.height_px, 1};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (xs[c + 1] - xs[c] >= 0.01f && ys[r] - ys[r + 1] >= 0.01f)
        quads_.push_back(Quad{xs[c], ys[r + 1], xs[c + 1], ys[r], us[c], us[c + 1], vs[r], vs[r + 1]});
}

void Renderer::emit_quads(const Picture& pic, const Xform& x, Color tint) {
  for (const Quad& q : quads_) emit_quad(pic, x, q, tint);
}

void Renderer::draw_radial(const Picture& pic, const Xform& x, float x0, float y0, float x1, float y1, float fill,
                           bool clockwise, Color tint) {
  // Builds a triangle fan around the centre. In a square rect at fill 0.5 the boundary angles are
  // 0, 45, 135 and 180, which makes three triangles.
  const float hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  if (hw <= 0 || hh <= 0 || fill <= 0) return;
  const Vec2 centre{(x0 + x1) / 2, (y0 + y1) / 2};
  const float end_deg = 360 * fill;
  // Angles clockwise from the top; the rect's corners split the boundary into
  // straight edges, so each fan triangle between consecutive points is exact.
  const float corner = std::atan2(hw, hh) / kDegToRad;
  // At most the start, four corners and the end: six points, hence seven vertices with the centre
  // and five triangles of three indices. The strict comparison below keeps a corner that equals
  // the end from being added twice.
  float angles[6];
  int n = 0;
  angles[n++] = 0;
  for (float a : {corner, 180 - corner, 180 + corner, 360 - corner})
    if (a < end_deg) angles[n++] = a;
  angles[n++] = end_deg;
  auto boundary = [&](float deg) {
    const float s = std::sin(deg * kDegToRad), c = std::cos(deg * kDegToRad);
    const float dx = clockwise ? s : -s, dy = c;
    // Distance along the ray to the nearer of the side edge and the top or bottom edge. A ray
    // parallel to an edge would divide by zero, so it gets a huge distance and the other edge
    // decides.
    const float t =
        std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e9f, std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e9f);
    return Vec2{centre.x + dx * t, centre.y + dy * t};
  };
  const SDL_Color c = to_sdl(tint);
  auto vertex = [&](Vec2 local) {
    const Vec2 p = to_window(x, local);
    // Texture coordinates come from the position in the rect, so the growing fan uncovers a
    // picture that stands still.
    return SDL_Vertex{{p.x, p.y}, c, {(local.x - x0) / (x1 - x0), (y1 - local.y) / (y1 - y0)}};
  };
  SDL_Vertex verts[7];
  verts[0] = vertex(centre);
  for (int i = 0; i < n; ++i) verts[i + 1] = vertex(boundary(angles[i]));
  int indices[15];
  int k = 0;
  for (int i = 1; i < n; ++i) {
    indices[k++] = 0;
    indices[k++] = i;
    indices[k++] = i + 1;
  }
  list_.mesh(pic.texture, verts, n + 1, indices, k);
}

// --- text ------------------------------------------------------------------------

const FittedText& Renderer::fit(const Text& t, float box_w, float px_per_unit) {
  // Asked for every fitted label every frame: the key is built in reused storage.
  char numbers[96];
  // Whatever influences the fit has to be part of the key, or a label would get a result computed
  // for another size, box or weight.
  std::snprintf(numbers, sizeof numbers, "\x1f%g %g %g %g %d", t.size, t.min_size, box_w, px_per_unit, t.bold ? 1 : 0);
  fit_key_.assign(t.text);
  fit_key_ += numbers;
  if (auto it = fits_.find(fit_key_); it != fits_.end()) return it->second;
  // The returned reference points into this map, so use it before the next call of fit(), which
  // may empty the map.
  if (fits_.size() > 512) fits_.clear();  // names come and go; a few are in use at a time
  // Text is measured at the quantised font size and corrected to the exact one. If 41 px were
  // quantised to 40 and the text measured 200 px, it would count as 205 px, then be turned back
  // into design units.
  auto measure = [&](std::string_view text, float font_size) {
    const float exact = std::max(1.0f, font_size * px_per_unit);
    const int px = TextCache::quantise_px(exact);
    return static_cast<float>(texts_.measure(text, px, t.bold)) * (exact / static_cast<float>(px)) / px_per_unit;
  };
  // Fitted on its words: a tagged text (a peer's name is a literal run) keeps
  // its tags when only shrunk; cut, it is shown as the literal words it keeps.
  const bool tagged = t.text.find('<') != std::string::npos;
  const std::string plain = tagged ? strip_rich_text(t.text) : std::string();
  const std::string_view words = tagged ? std::string_view(plain) : std::string_view(t.text);
  FittedText f = fit_text(words, t.size, t.min_size, box_w, measure);
  if (f.text == words) {
    f.text = t.text;
  } else if (tagged) {
    f.text = literal_rich_text(f.text);
  }
  return fits_.emplace(fit_key_, std::move(f)).first->second;
}

// The fitted form at one pixel per unit, independent of the window and of the node's scale. It is
// a copy, so it outlives the cache; texts without a fitting rule, and wrapped ones, come back as
// they are.
FittedText Renderer::fitted(const Node& node) {
  const Text* t = node.text();
  if (!t) return {};
  if (t->min_size <= 0 || t->wrap) return {t->text, t->size};
  return fit(*t, node.size().x, 1.0f);
}

void Renderer::draw_text(const Xform& x, Vec2 size, const Text& t, float alpha) {
  if (t.text.empty()) return;
  // Font size follows the vertical scale and box width the horizontal one. Signs are dropped, so a
  // mirrored node keeps readable text.
  const float sx = std::abs(x.scale.x), sy = std::abs(x.scale.y);
  // A label with a fitting rule is drawn in its fitted form.
  if (t.min_size > 0 && !t.wrap && &t != &fitted_label_ && sx > 0) {
    // The box is expressed in units of the font's own scale: 300 wide at scale 2 x 1 counts as
    // 600.
    const FittedText& f = fit(t, size.x * sx / std::max(sy, 1e-6f), sy * box_.scale);
    if (f.size != t.size || f.text != t.text) {
      // Draws again with the scratch label. The address checks on fitted_label_ recognise it, so
      // it is not fitted a second time and the recursion ends after one step.
      fitted_label_ = t;
      fitted_label_.text = f.text;
      fitted_label_.size = f.size;
      draw_text(x, size, fitted_label_, alpha);
      return;
    }
  }
  const float rect_w_px = size.x * sx * box_.scale;
  // A wrapped text with a fitting rule shrinks until its lines fit the box's height.
  float font_size = t.size;
  if (t.wrap && t.min_size > 0 && t.min_size < t.size && &t != &fitted_label_) {
    const float rect_h_px = size.y * sy * box_.scale;
    // Each round takes a tenth off, as in 40, 36, 32.4, and lays the text out again, because a
    // smaller font also breaks lines elsewhere. It stops at the minimum size even if the text is
    // still too high.
    while (font_size > t.min_size) {
      const float e = font_size * sy * box_.scale;
      if (e < 2) break;
      const int p = TextCache::quantise_px(e);
      const float kk = e / static_cast<float>(p);
      const TextBlock* b = texts_.layout(t.text, p, t.bold, std::max(1, static_cast<int>(rect_w_px / kk)));
      if (!b || static_cast<float>(b->height_px) * kk <= rect_h_px) break;
      font_size = std::max(t.min_size, font_size * 0.9f);
    }
    if (font_size != t.size) {
      fitted_label_ = t;
      fitted_label_.size = font_size;
      draw_text(x, size, fitted_label_, alpha);
      return;
    }
  }
  const float exact_px = font_size * sy * box_.scale;
  if (exact_px < 2) return;
  const int px = TextCache::quantise_px(exact_px);
  const float k = exact_px / static_cast<float>(px);  // the rendered pieces are drawn at this scale
  // The wrap width is in pixels of the quantised font, so it is divided by k. It stays at least 1,
  // as 0 is what an unwrapped text passes.
  const int wrap = t.wrap ? std::max(1, static_cast<int>(rect_w_px / k)) : 0;
  const TextBlock* block = texts_.layout(t.text, px, t.bold, wrap);
  if (!block) return;
  list_.label(t.text, px, t.bold, wrap);
  const Vec2 centre = to_window(x, {0, 0});
  const float top = centre.y - block->height_px * k / 2;

  // Draws all lines once. A shadow pass gives one colour for everything; the text pass lets each
  // piece keep its own.
  auto pass = [&](Vec2 offset, const std::optional<Color>& only) {
    for (std::size_t i = 0; i < block->lines.size(); ++i) {
      const TextLine& line = block->lines[i];
      float left = centre.x - line.width_px * k / 2;
      if (t.align == TextAlign::Left) left = centre.x - rect_w_px / 2;
      if (t.align == TextAlign::Right) left = centre.x + rect_w_px / 2 - line.width_px * k;
      const float line_top = top + static_cast<float>(i * block->line_height_px) * k;
      for (const TextPiece& piece : line.pieces) {
        Color c = only ? *only : piece.color.value_or(t.color);
        // A piece's colour sets only red, green and blue; opacity comes from the label, so
        // coloured words fade together with the rest.
        c.a = (only ? only->a : t.color.a) * alpha;
        emit_window_rect(piece.texture, left + piece.x_px * k + offset.x, line_top + offset.y, piece.width_px * k,
                         piece.height_px * k, x.rot_deg, centre, c);
      }
    }
  };
  if (t.shadow) {
    // Two offsets at low alpha read as a soft shadow without a blur pass.
    const float d = std::max(1.0f, exact_px * 0.05f);
    pass({d * 1.6f, d * 1.6f}, Color{0, 0, 0, 0.25f * t.color.a});
    pass({d, d}, Color{0, 0, 0, 0.45f * t.color.a});
  }
  pass({0, 0}, std::nullopt);
}

// Draws the field's text, selection, composition underline and caret. Widths are measured with the
// same quantised size and k that draw_text() arrives at, so the marks line up with the glyphs.
void Renderer::draw_text_field(const Node& node, const Xform& x, const TextField& field) {
  const Vec2 size = node.size();
  const float pad = std::min(size.x * 0.05f, 30.0f);
  const bool focused = &node == focused_node_;
  // Scratch members, assigned field by field so their strings keep their capacity.
  std::string& shown = shown_;
  shown = field.text;
  // Text still being composed is shown at the end of the field's text but is not part of it.
  if (focused) shown += composition_;
  Text& t = field_label_;
  t.size = field.font_size;
  t.align = TextAlign::Left;
  t.color = field.text_color;
  t.bold = t.wrap = t.shadow = false;
  t.enabled = true;
  if (shown.empty()) {
    t.text = field.placeholder;
    t.color.a *= 0.5f;
  } else {
    t.text = shown;
  }
  const float exact_px = field.font_size * std::abs(x.scale.y) * box_.scale;
  const int px = TextCache::quantise_px(std::max(exact_px, 1.0f));
  const float k = exact_px / static_cast<float>(px);
  const float inner_w_px = (size.x - 2 * pad) * std::abs(x.scale.x) * box_.scale;
  // The placeholder does not count, so the caret of an empty field stands at its left edge.
  const float text_w_px = shown.empty() ? 0 : texts_.measure(shown, px, false) * k;
  // A text longer than the field shows its end, where the caret is.
  if (text_w_px > inner_w_px) t.align = TextAlign::Right;

  const SDL_Rect* outer = list_.clip();
  // Copied, because set_clip() below replaces the clip and the old one must be restored at the
  // end.
  const SDL_Rect old_clip = outer ? *outer : SDL_Rect{0, 0, 0, 0};
  bool clipped = false;
  // A clip is an upright rect, so a rotated field draws under the outer clip alone.
  if (is_upright(x.rot_deg)) {
    const Vec2 a = to_window(x, {-size.x / 2, size.y / 2}), b = to_window(x, {size.x / 2, -size.y / 2});
    SDL_Rect field_rect{static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y)),
                        static_cast<int>(std::abs(b.x - a.x)), static_cast<int>(std::abs(b.y - a.y))};
    SDL_Rect both;
    if (SDL_IntersectRect(&field_rect, &old_clip, &both)) {
      list_.set_clip(&both);
      clipped = true;
    }
  }
  const Vec2 centre = to_window(x, {0, 0});
  const float left = centre.x - inner_w_px / 2;
  // The right end of the visible text, from which selection, underline and caret are placed. With
  // 300 px inside, a 120 px text ends at left + 120, and a 500 px text ends at left + 300.
  const float text_right = t.align == TextAlign::Right ? left + inner_w_px : left + text_w_px;
  if (focused && field_all_selected_ && !field.text.empty()) {
    // The selected text lies on the system's selection blue.
    const float h = exact_px * 1.2f;
    const float from = std::max(left, text_right - text_w_px);
    const SDL_FRect selection{from, centre.y - h / 2, text_right - from, h};
    list_.fill(selection, SDL_Color{0x4c, 0x8d, 0xf6, 0x90}, SDL_BLENDMODE_BLEND);
  }
  // The box is narrowed by the padding on both sides, so its left and right edges match those used
  // for the marks.
  draw_text(x, {size.x - 2 * pad, size.y}, t);

  if (focused && !composition_.empty()) {
    const float comp_w = texts_.measure(composition_, px, false) * k;
    const SDL_FRect underline{text_right - comp_w, centre.y + exact_px * 0.55f, comp_w,
                              std::max(1.0f, exact_px * 0.05f)};
    list_.fill(underline, to_sdl(field.text_color), SDL_BLENDMODE_BLEND);
  }
  // Caret: on for half a second, off for half a second.
  if (focused && now_s_ - std::floor(now_s_) < 0.5) {
    const float h = exact_px * 1.1f;
    const SDL_FRect caret{text_right + 1, centre.y - h / 2, std::max(1.0f, exact_px * 0.06f), h};
    list_.fill(caret, to_sdl(field.text_color), SDL_BLENDMODE_BLEND);
  }
  if (clipped) list_.set_clip(SDL_RectEmpty(&old_clip) ? nullptr : &old_clip);
}

// --- sliders, particles, toasts -----------------------------------------------------

void Renderer::draw_slider(const Xform& x, Vec2 size, const Slider& s) {
  // Without a bar picture nothing is drawn, the knob included.
  if (s.bar_picture.empty()) return;
  const Picture& bar = textures_.get(s.bar_picture);
  if (bar.texture) {
    const float w = size.x, bar_h = std::max(8.0f, size.y * kSliderBarFraction);
    const float range = s.max_value - s.min_value;
    // A value of 2.5 between 0 and 10 gives 0.25. Equal limits give 0 instead of a division by
    // zero.
    const float f = range != 0 ? std::clamp((s.value - s.min_value) / range, 0.0f, 1.0f) : 0.0f;
    auto bar_rect = [&](float right, Color tint) {
      quads_.clear();
      add_nine_slice(bar, -w / 2, -bar_h / 2, right, bar_h / 2, kSliderSliceBorder);
      emit_quads(bar, x, tint);
    };
    bar_rect(w / 2, s.track_color);
    // A small fill is kept as long as the bar is high, so its rounded ends are not squeezed flat:
    // on a 400 x 60 slider the bar is 27 high, and 2 percent draws 27 units, not 8. An empty
    // slider draws no fill.
    if (f > 0) bar_rect(std::min(w / 2, -w / 2 + std::max(bar_h, f * w)), s.fill_color);
    if (s.show_knob && !s.knob_picture.empty()) {
      const Picture& knob = textures_.get(s.knob_picture);
      if (knob.texture) {
        // The knob is as high as the slider, and its centre runs from end to end, so at either
        // limit half of it reaches past the bar.
        const float kx = -w / 2 + f * w, r = size.y / 2;
        emit_quad(knob, x, Quad{kx - r, -r, kx + r, r, 0, 1, 0, 1},
                  s.interactable ? Color::white() : Color{0.78f, 0.78f, 0.78f, 1});
      }
    }
  }
}

void Renderer::draw_particles(const Xform& x, const Particles& p) {
  // particles_at() appends, so last call's sprites must go first.
  particles_.clear();
  particles_at(p, now_s_ - p.started_real_s, particles_);
  if (particles_.empty()) return;
  if (p.picture.empty()) return;
  const Picture& pic = textures_.get(p.picture);
  if (!pic.texture) return;
  // The sprite's size is given to the picture's longer side: a 64 x 32 picture at size 10 is drawn
  // 10 x 5.
  const float longest = static_cast<float>(std::max({pic.width_px, pic.height_px, 1}));
  const float aw = pic.width_px / longest, ah = pic.height_px / longest;
  for (const ParticleSprite& s : particles_) {
    Xform sx = x;
    // The node's scale and rotation carry the offset, while the particle's own rotation turns it
    // about its own centre.
    sx.pos = x.pos + rotate({s.offset.x * x.scale.x, s.offset.y * x.scale.y}, x.rot_deg);
    sx.rot_deg = x.rot_deg + s.rotation_deg;
    const float hw = s.size * aw / 2, hh = s.size * ah / 2;
    emit_quad(pic, sx, Quad{-hw, -hh, hw, hh, 0, 1, 0, 1}, s.color);
  }
}

void Renderer::draw_toast(ScreenNotices& notices) {
  const std::optional<ScreenNotices::VisibleToast> toast = notices.toast_at(now_s_);
  if (!toast) return;
  const float exact_px = kToastTextSize * box_.scale;
  if (exact_px < 2) return;
  const int px = TextCache::quantise_px(exact_px);
  const float k = exact_px / static_cast<float>(px);
  // The same wrap width draw_text() works out below, so the block measured here has the same lines
  // and height as the one drawn.
  const TextBlock* block = texts_.layout(toast->text, px, false, static_cast<int>(kToastWrapWidth * box_.scale / k));
  if (!block) return;
  // Back to design units, because the panel is placed through a transform like any node.
  const float text_w = block->width_px * k / box_.scale, text_h = block->height_px * k / box_.scale;
  const Xform at{{0, kToastCentreY}, {1, 1}, 0};
  const float half_w = text_w / 2 + 44, half_h = text_h / 2 + 24;
  const Color back = times(kToastBack, 1, toast->opacity);
  // The panel is optional; without its picture the text appears alone.
  if (const Picture* panel = toast_panel_.empty() ? nullptr : &textures_.get(toast_panel_); panel && panel->texture) {
    quads_.clear();
    // Corners as round as the pill is high.
    add_nine_slice(*panel, -half_w, -half_h, half_w, half_h, 64);
    emit_quads(*panel, at, back);
  }
  Text& t = toast_label_;
  t.text = toast->text;
  t.size = kToastTextSize;
  t.color = Color{1, 1, 1, toast->opacity};
  t.align = TextAlign::Center;
  t.wrap = true;
  t.bold = t.shadow = false;
  t.enabled = true;
  // Text and panel share one centre, so the centred lines sit evenly inside the margins.
  draw_text(at, {kToastWrapWidth, text_h}, t);
}

}  // namespace qv
