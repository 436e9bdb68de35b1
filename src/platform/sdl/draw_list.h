// One frame's drawing, recorded as the exact SDL calls it is made of before any
// of them reaches the renderer.
//
// The renderer walks the node tree once and records here every fill, texture
// copy, triangle mesh and clip change with all its arguments, plus the layout
// inputs of each label. The list is then replayed onto an SDL_Renderer as is,
// and its digest is a hash of the recorded bytes: whatever changes the picture
// changes the list, so two frames with equal digests submit the very same
// calls with the very same textures, and a window may keep the last one on
// screen. Nothing in the renderer has to list what it draws a second time.
//
// The buffers keep their capacity from frame to frame: recording a frame no
// bigger than an earlier one allocates nothing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qv {

/// One recorded call. Which fields count depends on `op`; the others stay zero
/// (a command is zeroed, padding included, before it is filled) so the digest
/// can hash commands as plain bytes.
struct DrawCommand {
  enum class Op : std::uint32_t {
    Clip,   ///< `rect` becomes the clip rect; `count` 0: no clip
    Fill,   ///< `area` filled with `color`, blended by `blend`
    Copy,   ///< `texture`'s `rect` (w 0: all of it) onto `area`, tinted by `color`
    Mesh,   ///< `texture` over the triangles of `first`/`count` vertices, `first_index`/`index_count` indices
    Label,  ///< draws nothing: the layout inputs of the text copies that follow (`first`/`count` text bytes)
  };
  Op op;
  SDL_Color color;      ///< fill colour, or the texture's colour and alpha modulation
  std::uint32_t blend;  ///< SDL_BlendMode of the fill or of the texture
  std::uint32_t flip;   ///< SDL_RendererFlip of a copy
  SDL_Texture* texture;
  SDL_Rect rect;      ///< clip rect, or a copy's source pixels
  SDL_FRect area;     ///< where a fill or a copy lands, window pixels
  float angle_deg;    ///< a copy's rotation, clockwise on screen, about `centre`
  SDL_FPoint centre;  ///< relative to `area`'s top left
  std::uint32_t first;
  std::uint32_t count;
  std::uint32_t first_index;
  std::uint32_t index_count;
  std::int32_t px;       ///< label: font pixel size
  std::int32_t wrap_px;  ///< label: wrap width (0: none)
  std::uint32_t bold;    ///< label: 1 for the bold face
};
static_assert(std::is_trivially_copyable_v<DrawCommand>, "commands are hashed and moved as bytes");

class DrawList {
 public:
  /// Forgets the recorded frame (keeping the buffers) and starts a new one over
  /// an output of `width_px` x `height_px`, cleared to black without a clip.
  void begin(int width_px, int height_px);

  /// Records a clip rect change (nullptr: no clip).
  void set_clip(const SDL_Rect* rect);
  /// The clip rect in force at this point of the recording (nullptr: none).
  const SDL_Rect* clip() const { return has_clip_ ? &clip_ : nullptr; }

  void fill(const SDL_FRect& area, SDL_Color color, SDL_BlendMode blend);
  /// `src` nullptr: the whole texture. `angle_deg` is SDL's (clockwise) about `centre`.
  void copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& area, SDL_Color color, SDL_BlendMode blend,
            float angle_deg = 0, SDL_FPoint centre = {0, 0}, SDL_RendererFlip flip = SDL_FLIP_NONE);
  /// Triangles coloured by their vertices over `texture`.
  void mesh(SDL_Texture* texture, const SDL_Vertex* vertices, int vertex_count, const int* indices, int index_count);
  /// Notes a label's layout inputs: its text textures are per layout, and a
  /// freed texture's address may come back holding other words.
  void label(std::string_view text, int px, bool bold, int wrap_px);

  /// A hash of the whole recorded frame, output size included.
  std::uint64_t digest() const;
  /// Submits the recorded frame to `sdl` (which must own every texture in it). Does not present.
  void replay(SDL_Renderer* sdl) const;

  /// Commands recorded since begin().
  const std::vector<DrawCommand>& commands() const { return commands_; }
  int width_px() const { return width_px_; }
  int height_px() const { return height_px_; }

  /// What one command does to the picture, for redrawing part of a frame.
  struct Footprint {
    /// Hash of the command with everything it draws from (its vertices and
    /// indices, the label whose pieces it copies, the clip in force): equal
    /// hashes at one place of two frames put the same pixels there.
    std::uint64_t hash = 0;
    /// Window pixels the command may touch, clip included (empty: none).
    SDL_Rect bounds{0, 0, 0, 0};
    /// Index of the clip command in force (-1: no clip).
    std::int32_t clip = -1;
  };
  /// The footprint of every command, in order.
  void footprints(std::vector<Footprint>& out) const;
  /// Submits commands [first, last) with the clip in force at `first`. Does not clear.
  void replay_range(SDL_Renderer* sdl, std::size_t first, std::size_t last) const;
  /// Submits the one command `i` under `clip` (a footprint's). Clip commands are not submitted.
  void replay_command(SDL_Renderer* sdl, std::size_t i, std::int32_t clip) const;
  /// Whether command `i` puts the same pixels inside any clip rect as without
  /// it, so that part of it can be drawn alone: a fill does; a scaled copy or
  /// a mesh, whose sampling SDL fits to the clipped part, does not.
  bool exact_under_clip(std::size_t i) const { return commands_[i].op == DrawCommand::Op::Fill; }
  /// Submits command `i` cut to `within` as well as to `clip`.
  void replay_command_within(SDL_Renderer* sdl, std::size_t i, std::int32_t clip, const SDL_Rect& within) const;

 private:
  void submit(SDL_Renderer* sdl, const DrawCommand& c) const;
  void apply_clip(SDL_Renderer* sdl, std::int32_t clip) const;

  DrawCommand& add(DrawCommand::Op op) {
    DrawCommand& c = commands_.emplace_back();
    // Zeroed as bytes, padding too: the digest reads commands as plain memory.
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    c.op = op;
    return c;
  }

  int width_px_ = 0;
  int height_px_ = 0;
  bool has_clip_ = false;
  SDL_Rect clip_{};
  std::vector<DrawCommand> commands_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::string text_;
};

}  // namespace qv
