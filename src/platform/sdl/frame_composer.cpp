#include "platform/sdl/frame_composer.h"

#include <algorithm>

namespace qv {

namespace {

/// Frames without a change in the layer's part before the layer may grow again.
constexpr int kQuietFramesToGrow = 120;
/// A dirty area over this share of the output is redrawn as one piece.
constexpr double kWholeShare = 0.6;

/// How a command after the layer is drawn again: not, whole, or cut to the dirty rects.
constexpr unsigned char kWhole = 1;
constexpr unsigned char kCut = 2;

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

void copy_opaque(SDL_Renderer* sdl, SDL_Texture* from, const SDL_Rect* area) {
  SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(from, 255, 255, 255);
  SDL_SetTextureAlphaMod(from, 255);
  SDL_RenderSetClipRect(sdl, nullptr);
  SDL_RenderCopy(sdl, from, area, area);
}

}  // namespace

FrameComposer::FrameComposer(SDL_Renderer* sdl) : sdl_(sdl) {}

FrameComposer::~FrameComposer() {
  if (layer_) SDL_DestroyTexture(layer_);
  if (frame_) SDL_DestroyTexture(frame_);
}

bool FrameComposer::make_targets(int w, int h) {
  if (layer_ && frame_ && w == width_ && h == height_) return true;
  if (layer_) SDL_DestroyTexture(layer_);
  if (frame_) SDL_DestroyTexture(frame_);
  layer_ = frame_ = nullptr;
  valid_ = false;
  previous_.clear();
  if (w <= 0 || h <= 0 || !SDL_RenderTargetSupported(sdl_)) return false;
  layer_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  frame_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!layer_ || !frame_) {
    if (layer_) SDL_DestroyTexture(layer_);
    if (frame_) SDL_DestroyTexture(frame_);
    layer_ = frame_ = nullptr;
    return false;
  }
  // One texel to one pixel, whatever the renderer's filtering.
  SDL_SetTextureScaleMode(layer_, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  width_ = w, height_ = h;
  return true;
}

bool FrameComposer::compose(const DrawList& list) {
  stats_ = {};
  if (!make_targets(list.width_px(), list.height_px())) return false;
  list.footprints(current_);
  const std::size_t n = current_.size();
  const std::size_t shared = std::min(n, previous_.size());
  std::size_t first_change = 0;
  while (first_change < shared && current_[first_change].hash == previous_[first_change].hash) ++first_change;
  const bool unchanged = first_change == shared && n == previous_.size();
  if (unchanged) first_change = n;

  std::size_t length = layer_length_;
  bool redraw = false;
  if (!valid_) {
    redraw = true, length = n;  // no history yet: all of it, until something shows it moves
  } else if (first_change < layer_length_) {
    redraw = true, length = first_change;
  } else {
    earliest_change_ = std::min(earliest_change_, first_change);
    if (++quiet_frames_ >= kQuietFramesToGrow && earliest_change_ > layer_length_) {
      redraw = true, length = std::min(earliest_change_, n);
    }
  }

  if (redraw) {
    redraw_layer(list, length);
    SDL_SetRenderTarget(sdl_, frame_);
    copy_opaque(sdl_, layer_, nullptr);
    list.replay_range(sdl_, length, n);
    stats_.commands_submitted = n - length;
    stats_.layer_redrawn = true;
  } else if (!unchanged) {
    SDL_SetRenderTarget(sdl_, frame_);
    redraw_dirty(list);
  }

  SDL_SetRenderTarget(sdl_, nullptr);
  copy_opaque(sdl_, frame_, nullptr);
  std::swap(previous_, current_);
  valid_ = true;
  return true;
}

void FrameComposer::redraw_layer(const DrawList& list, std::size_t length) {
  SDL_SetRenderTarget(sdl_, layer_);
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_);
  list.replay_range(sdl_, 0, length);
  layer_length_ = length;
  quiet_frames_ = 0;
  earliest_change_ = list.commands().size();
}

void FrameComposer::add_dirty(const SDL_Rect& rect) {
  if (empty(rect)) return;
  SDL_Rect r = rect;
  // Kept disjoint: a rect that meets another becomes their common bounds.
  for (std::size_t i = 0; i < dirty_.size();) {
    if (SDL_HasIntersection(&dirty_[i], &r)) {
      SDL_Rect both;
      SDL_UnionRect(&dirty_[i], &r, &both);
      r = both;
      dirty_[i] = dirty_.back();
      dirty_.pop_back();
      i = 0;
    } else {
      ++i;
    }
  }
  dirty_.push_back(r);
}

void FrameComposer::redraw_dirty(const DrawList& list) {
  const std::size_t from = layer_length_, n = current_.size(), np = previous_.size();
  dirty_.clear();
  for (std::size_t j = from; j < std::max(n, np); ++j) {
    if (j < n && j < np && current_[j].hash == previous_[j].hash) continue;
    if (j < np) add_dirty(previous_[j].bounds);
    if (j < n) add_dirty(current_[j].bounds);
  }
  // Every command that reaches into the dirty area is drawn again whole, so
  // the area grows by its bounds, until no command crosses the area's edge.
  // A fill is the exception: cut to the area it gives the same pixels there,
  // so a veil over the screen does not make all of it dirty.
  touched_.assign(n - std::min(from, n), 0);
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t j = from; j < n; ++j) {
      if (touched_[j - from] || empty(current_[j].bounds)) continue;
      for (const SDL_Rect& d : dirty_)
        if (SDL_HasIntersection(&d, &current_[j].bounds)) {
          if (list.exact_under_clip(j)) {
            touched_[j - from] = kCut;
            break;  // the area may still grow under it: asked again below
          }
          touched_[j - from] = kWhole;
          add_dirty(current_[j].bounds);
          grew = true;
          break;
        }
    }
  }
  std::int64_t area = 0;
  for (const SDL_Rect& d : dirty_) area += static_cast<std::int64_t>(d.w) * d.h;
  if (area > kWholeShare * width_ * height_) {
    copy_opaque(sdl_, layer_, nullptr);
    list.replay_range(sdl_, from, n);
    stats_.pixels_restored = static_cast<std::int64_t>(width_) * height_;
    stats_.commands_submitted = n - from;
    return;
  }
  for (const SDL_Rect& d : dirty_) copy_opaque(sdl_, layer_, &d);
  stats_.pixels_restored = area;
  for (std::size_t j = from; j < n; ++j) {
    if (touched_[j - from] == kWhole) {
      list.replay_command(sdl_, j, current_[j].clip);
      ++stats_.commands_submitted;
    } else if (touched_[j - from] == kCut) {
      // The dirty rects are disjoint: each pixel is filled once, as in a full redraw.
      for (const SDL_Rect& d : dirty_)
        if (SDL_HasIntersection(&d, &current_[j].bounds)) list.replay_command_within(sdl_, j, current_[j].clip, d);
      ++stats_.commands_submitted;
    }
  }
  SDL_RenderSetClipRect(sdl_, nullptr);
}

}  // namespace qv
