// Puts a recorded frame on screen redrawing only what changed since the last
// one, with the very pixels a full redraw would give.
//
// Two render targets at the output's size hold the work between frames:
//  - the layer: the opening commands of the frame that have not changed for a
//    while (backgrounds, the board, whatever is drawn before the first thing
//    that moves), drawn once and kept;
//  - the frame: the whole last picture.
// A new frame whose opening commands match the layer's compares the rest of
// its commands with the last frame's, one by one. The pixels of the commands
// that differ (where they were and where they are) make the dirty area, which
// grows by the whole bounds of every later command touching it until no
// command crosses its edge. Inside it the layer is copied back (an opaque,
// one-to-one copy: exact) and the touching commands are submitted as they are,
// unclipped beyond their own clip; outside it nothing changed, command for
// command, so the last frame's pixels stand. No command is ever drawn cut by a
// clip of the composer's own, which a scaled copy would not survive pixel for
// pixel.
//
// When the layer's own commands change, the layer is drawn again up to the
// first changed one; after a quiet while it grows again up to the first
// command that still changes.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/draw_list.h"

namespace qv {

class FrameComposer {
 public:
  /// `sdl` must outlive the composer and support render targets.
  explicit FrameComposer(SDL_Renderer* sdl);
  ~FrameComposer();
  FrameComposer(const FrameComposer&) = delete;
  FrameComposer& operator=(const FrameComposer&) = delete;

  /// Draws `list` (recorded for the renderer's output size) into the output,
  /// whose target must be the default one. False when the targets cannot be
  /// made: the caller then replays the list in full.
  bool compose(const DrawList& list);
  /// The next frame is drawn in full (the layer too).
  void invalidate() { valid_ = false; }

  /// What the last compose() did, for benchmarks and tests.
  struct Stats {
    std::size_t commands_submitted = 0;  ///< into the frame (the layer's not counted)
    std::int64_t pixels_restored = 0;    ///< area copied back from the layer
    bool layer_redrawn = false;
  };
  const Stats& last() const { return stats_; }

 private:
  bool make_targets(int w, int h);
  void redraw_layer(const DrawList& list, std::size_t length);
  /// Grows `dirty_` over the frame's commands after the layer, then restores and redraws it.
  void redraw_dirty(const DrawList& list);
  void add_dirty(const SDL_Rect& r);

  SDL_Renderer* sdl_;
  SDL_Texture* layer_ = nullptr;
  SDL_Texture* frame_ = nullptr;
  int width_ = 0, height_ = 0;
  bool valid_ = false;
  std::size_t layer_length_ = 0;
  /// Frames since the layer was drawn, and the earliest command that changed in them.
  int quiet_frames_ = 0;
  std::size_t earliest_change_ = 0;

  std::vector<DrawList::Footprint> previous_;  ///< the last frame's
  std::vector<DrawList::Footprint> current_;
  std::vector<SDL_Rect> dirty_;
  std::vector<unsigned char> touched_;  ///< per command after the layer: drawn again
  Stats stats_;
};

}  // namespace qv
