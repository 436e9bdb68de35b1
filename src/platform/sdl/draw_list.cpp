/*
 * Records a frame as an ordered list of commands, then hashes it or submits all or part of it to
 * SDL. Vertices, indices and label text go into shared buffers, and commands refer to them by
 * offset, since the buffers may move as they grow; begin() therefore empties buffers and commands
 * together. Order carries meaning: a clip governs the commands after it, and a label the copies
 * after it. The footprint pass follows both to give each command a hash and pixel bounds, from
 * which a caller can choose the commands to replay singly or as a range.
 */
#include "platform/sdl/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// The 128-bit type is a GCC and Clang extension; the keyword keeps pedantic builds from warning
// about it.
__extension__ typedef unsigned __int128 Wide;

/// A hash in the manner of wyhash: sixteen bytes folded by one 64 x 64 -> 128
/// bit multiply, in two independent chains. A busy frame is tens of kilobytes
/// of commands, hashed every frame the window loop runs.
class ByteHash {
 public:
  // Blocks of 32 bytes feed both chains; the remaining words and the tail feed only the first. For
  // example, 45 bytes are one block, one 8-byte word and a 5-byte tail. Words are loaded with
  // memcpy because the data, such as label text, may start at any address.
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 32; p += 32, n -= 32) {
      std::uint64_t w[4];
      std::memcpy(w, p, 32);
      a_ = fold(w[0] ^ kSecret0, w[1] ^ a_);
      b_ = fold(w[2] ^ kSecret1, w[3] ^ b_);
    }
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      mix(w);
    }
    if (n > 0) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, n);
      // The tail is at most 7 bytes, so on a little-endian machine the top byte is free for its
      // length. Without it, tails of two and three zero bytes would hash alike.
      mix(w ^ (static_cast<std::uint64_t>(n) << 56));
    }
  }
  template <class T>
  void add_all(const std::vector<T>& items) {
    // The count goes in first, so that bytes moving from one array to the next still change the
    // hash.
    mix(items.size());
    add(items.data(), items.size() * sizeof(T));
  }
  void mix(std::uint64_t w) { a_ = fold(w ^ kSecret2, a_ ^ kSecret0); }
  std::uint64_t value() const { return fold(a_ ^ kSecret1, b_ ^ kSecret2); }

 private:
  static constexpr std::uint64_t kSecret0 = 0xa0761d6478bd642full;
  static constexpr std::uint64_t kSecret1 = 0xe7037ed1a0b428dbull;
  static constexpr std::uint64_t kSecret2 = 0x8ebc6af09c88c6e3ull;
  // Folding the high half back in keeps bits a 64-bit product would drop: 2^63 times 4 is 2^65,
  // whose low half is 0 and high half 2, giving 2.
  static std::uint64_t fold(std::uint64_t x, std::uint64_t y) {
    const Wide r = static_cast<Wide>(x) * y;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
  }
  std::uint64_t a_ = 0x243f6a8885a308d3ull;
  std::uint64_t b_ = 0x13198a2e03707344ull;
};

}  // namespace

void DrawList::begin(int width_px, int height_px) {
  width_px_ = width_px;
  height_px_ = height_px;
  has_clip_ = false;
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  text_.clear();
}

void DrawList::set_clip(const SDL_Rect* rect) {
  DrawCommand& c = add(DrawCommand::Op::Clip);
  // Only the flag is cleared on a reset; clip_ keeps its old rect, which clip() does not expose
  // while the flag is false.
  has_clip_ = rect != nullptr;
  if (rect) {
    clip_ = *rect;
    c.rect = *rect;
    c.count = 1;
  }
}

void DrawList::fill(const SDL_FRect& area, SDL_Color color, SDL_BlendMode blend) {
  DrawCommand& c = add(DrawCommand::Op::Fill);
  c.area = area;
  c.color = color;
  c.blend = static_cast<std::uint32_t>(blend);
}

void DrawList::copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& area, SDL_Color color,
                    SDL_BlendMode blend, float angle_deg, SDL_FPoint centre, SDL_RendererFlip flip) {
  DrawCommand& c = add(DrawCommand::Op::Copy);
  c.texture = texture;
  if (src) c.rect = *src;
  c.area = area;
  c.color = color;
  c.blend = static_cast<std::uint32_t>(blend);
  c.angle_deg = angle_deg;
  c.centre = centre;
  c.flip = static_cast<std::uint32_t>(flip);
}

void DrawList::mesh(SDL_Texture* texture, const SDL_Vertex* vertices, int vertex_count, const int* indices,
                    int index_count) {
  DrawCommand& c = add(DrawCommand::Op::Mesh);
  c.texture = texture;
  // Offsets are taken before the data is appended. With 4 vertices already stored, a mesh of 3
  // gets first 4 and count 3. Its indices are stored unshifted, so index 0 still means the mesh's
  // own first vertex, here number 4 in the buffer.
  c.first = static_cast<std::uint32_t>(vertices_.size());
  c.count = static_cast<std::uint32_t>(vertex_count);
  c.first_index = static_cast<std::uint32_t>(indices_.size());
  c.index_count = static_cast<std::uint32_t>(index_count);
  vertices_.insert(vertices_.end(), vertices, vertices + vertex_count);
  indices_.insert(indices_.end(), indices, indices + index_count);
}

void DrawList::label(std::string_view text, int px, bool bold, int wrap_px) {
  DrawCommand& c = add(DrawCommand::Op::Label);
  c.first = static_cast<std::uint32_t>(text_.size());
  c.count = static_cast<std::uint32_t>(text.size());
  c.px = px;
  c.wrap_px = wrap_px;
  c.bold = bold ? 1 : 0;
  text_.append(text);
}

std::uint64_t DrawList::digest() const {
  ByteHash h;
  // The width fills the upper 32 bits and the height the lower, so 1280 x 720 and 720 x 1280
  // differ. Going through 32 bits first keeps a negative height from sign-extending over the
  // width.
  h.mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(width_px_)) << 32 |
        static_cast<std::uint32_t>(height_px_));
  h.add_all(commands_);
  h.add_all(vertices_);
  h.add_all(indices_);
  h.mix(text_.size());
  h.add(text_.data(), text_.size());
  return h.value();
}

void DrawList::replay(SDL_Renderer* sdl) const {
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(sdl, nullptr);
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  SDL_RenderClear(sdl);
  for (const DrawCommand& c : commands_) submit(sdl, c);
  // The last recorded clip would otherwise stay in force for whatever is drawn next.
  SDL_RenderSetClipRect(sdl, nullptr);
}

void DrawList::replay_range(SDL_Renderer* sdl, std::size_t first, std::size_t last) const {
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  std::int32_t clip = -1;
  // Searches backwards for the nearest clip before `first`: with clips at 2 and 7, a range from 5
  // starts under 2, and one from 0 under none. The test comes before the decrement, so the
  // unsigned index stops at 0. `first` must not exceed the number of commands.
  for (std::size_t i = first; i-- > 0;)
    if (commands_[i].op == DrawCommand::Op::Clip) {
      clip = static_cast<std::int32_t>(i);
      break;
    }
  apply_clip(sdl, clip);
  for (std::size_t i = first; i < last && i < commands_.size(); ++i) submit(sdl, commands_[i]);
  SDL_RenderSetClipRect(sdl, nullptr);
}

// Leaves its clip set on the renderer, so the caller resets it after the last command.
void DrawList::replay_command(SDL_Renderer* sdl, std::size_t i, std::int32_t clip) const {
  if (commands_[i].op == DrawCommand::Op::Clip) return;
  apply_clip(sdl, clip);
  submit(sdl, commands_[i]);
}

void DrawList::replay_command_within(SDL_Renderer* sdl, std::size_t i, std::int32_t clip,
                                     const SDL_Rect& within) const {
  if (commands_[i].op == DrawCommand::Op::Clip) return;
  SDL_Rect cut = within;
  const DrawCommand* c = clip >= 0 ? &commands_[static_cast<std::size_t>(clip)] : nullptr;
  // A clip command with count 0 sets no limit, so `cut` stays `within`. Otherwise the two are
  // intersected, and nothing is drawn if they do not meet: 0..100 with a clip of 50..150 on both
  // axes leaves 50..100.
  if (c && c->count && !SDL_IntersectRect(&within, &c->rect, &cut)) return;
  SDL_RenderSetClipRect(sdl, &cut);
  submit(sdl, commands_[i]);
}

void DrawList::apply_clip(SDL_Renderer* sdl, std::int32_t clip) const {
  const DrawCommand* c = clip >= 0 ? &commands_[static_cast<std::size_t>(clip)] : nullptr;
  // No clip command at all and one that switched clipping off come to the same thing here.
  SDL_RenderSetClipRect(sdl, c && c->count ? &c->rect : nullptr);
}

namespace {

/// Grows `box` (x0, y0, x1, y1) to hold the point.
void take(float box[4], float x, float y) {
  box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
}

/// Whole pixels around a box, with a margin for the rasteriser's rounding of
/// float corners (and a wider one for rotated copies, whose bounds SDL
/// computes again after rotating).
SDL_Rect pixels_around(const float box[4], int margin) {
  // Catches boxes that never took a point, which are still inverted. The negated form also sends a
  // NaN edge here, because comparisons with NaN are false.
  if (!(box[0] <= box[2] && box[1] <= box[3])) return {0, 0, 0, 0};
  // Far outside any output: clamped so the integers cannot overflow.
  auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
  // Rounds outwards, then adds the margin: 10.2 to 20.5 with margin 2 becomes 8 to 23, a width of
  // 15.
  const int x0 = whole(std::floor(box[0])) - margin, y0 = whole(std::floor(box[1])) - margin;
  const int x1 = whole(std::ceil(box[2])) + margin, y1 = whole(std::ceil(box[3])) + margin;
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void DrawList::footprints(std::vector<Footprint>& out) const {
  out.clear();
  out.reserve(commands_.size());
  const SDL_Rect output{0, 0, width_px_, height_px_};
  std::int32_t clip = -1;
  SDL_Rect clip_rect = output;
  std::uint64_t label = 0;  // the label whose pieces the next copies draw
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    const DrawCommand& c = commands_[i];
    Footprint f;
    // Taken before the switch below, so a clip command's own footprint names the clip that was in
    // force before it.
    f.clip = clip;
    ByteHash h;
    // Where its vertices or text sit in the shared buffers is no part of what
    // a command draws: a longer label earlier must not make every later one new.
    DrawCommand plain = c;
    if (c.op == DrawCommand::Op::Mesh || c.op == DrawCommand::Op::Label) plain.first = plain.first_index = 0;
    h.add(&plain, sizeof plain);
    // Hashes the effective rect, not the clip's index: a changed clip alters the hash of the
    // commands under it, while an extra command earlier in the list does not.
    h.add(&clip_rect, sizeof clip_rect);
    // Starts inverted, so commands that draw nothing themselves, clips and labels, end with empty
    // bounds.
    float box[4] = {1, 1, 0, 0};
    switch (c.op) {
      case DrawCommand::Op::Clip:
        clip = static_cast<std::int32_t>(i);
        clip_rect = output;
        // A clip wholly outside the output becomes an empty rect, which empties the bounds of the
        // commands under it.
        if (c.count && !SDL_IntersectRect(&c.rect, &output, &clip_rect)) clip_rect = {0, 0, 0, 0};
        break;
      case DrawCommand::Op::Label: {
        ByteHash t;
        t.add(text_.data() + c.first, c.count);
        label = t.value();
        h.mix(label);
        break;
      }
      case DrawCommand::Op::Fill:
        box[0] = c.area.x, box[1] = c.area.y, box[2] = c.area.x + c.area.w, box[3] = c.area.y + c.area.h;
        break;
      case DrawCommand::Op::Copy: {
        // Takes in the latest label's text hash, because the texture address alone cannot show
        // that the words changed. This applies to any copy up to the next label, whether or not it
        // draws text; before the first label the value is 0.
        h.mix(label);
        box[0] = box[1] = 1e30f, box[2] = box[3] = -1e30f;
        const float rad = c.angle_deg * 3.14159265358979f / 180.0f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        const float cx = c.area.x + c.centre.x, cy = c.area.y + c.centre.y;
        // Both senses of the turn: the bounds need only hold the picture, not be tight.
        for (const float dx : {0.0f, c.area.w})
          for (const float dy : {0.0f, c.area.h}) {
            // The corner relative to the turning centre. For a 100 x 20 area at 0,0 turned 90
            // degrees about its middle, the top left corner is -50,-10 and lands at 60,-40 or
            // 40,60, and the four corners together span x 40 to 60 and y -40 to 60.
            const float px = c.area.x + dx - cx, py = c.area.y + dy - cy;
            take(box, cx + px * cs - py * sn, cy + px * sn + py * cs);
            take(box, cx + px * cs + py * sn, cy - px * sn + py * cs);
          }
        break;
      }
      case DrawCommand::Op::Mesh:
        box[0] = box[1] = 1e30f, box[2] = box[3] = -1e30f;
        h.add(vertices_.data() + c.first, c.count * sizeof(SDL_Vertex));
        // Indices count from the mesh's own first vertex, so this hash does not depend on where
        // the mesh sits in the buffers.
        h.add(indices_.data() + c.first_index, c.index_count * sizeof(int));
        for (std::uint32_t v = 0; v < c.count; ++v)
          take(box, vertices_[c.first + v].position.x, vertices_[c.first + v].position.y);
        break;
    }
    const bool turned = c.op == DrawCommand::Op::Copy && (c.angle_deg != 0 || c.flip != SDL_FLIP_NONE);
    const SDL_Rect around = pixels_around(box, turned ? 4 : 2);
    if (!SDL_IntersectRect(&around, &clip_rect, &f.bounds)) f.bounds = {0, 0, 0, 0};
    f.hash = h.value();
    out.push_back(f);
  }
}

void DrawList::submit(SDL_Renderer* sdl, const DrawCommand& c) const {
  switch (c.op) {
    case DrawCommand::Op::Clip:
      SDL_RenderSetClipRect(sdl, c.count ? &c.rect : nullptr);
      break;
    case DrawCommand::Op::Fill:
      SDL_SetRenderDrawBlendMode(sdl, static_cast<SDL_BlendMode>(c.blend));
      SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
      SDL_RenderFillRectF(sdl, &c.area);
      // Restores the mode the replay functions start with, so it does not depend on which fill
      // came last.
      SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
      break;
    case DrawCommand::Op::Copy: {
      // Tint, alpha and blend mode persist on the texture, so each copy sets all three, or it
      // would inherit those of an earlier draw.
      SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(c.texture, c.color.a);
      SDL_SetTextureBlendMode(c.texture, static_cast<SDL_BlendMode>(c.blend));
      const SDL_Rect* src = c.rect.w > 0 ? &c.rect : nullptr;
      // The plain copy: the "Ex" call goes through rotation buffers in the software renderer.
      if (c.angle_deg == 0 && c.flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(sdl, c.texture, src, &c.area);
      else
        SDL_RenderCopyExF(sdl, c.texture, src, &c.area, c.angle_deg, &c.centre, static_cast<SDL_RendererFlip>(c.flip));
      break;
    }
    case DrawCommand::Op::Mesh:
      // Untinted, so the mesh's look depends on its own vertices and not on
      // whichever copy last tinted the same texture.
      SDL_SetTextureColorMod(c.texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(c.texture, 255);
      SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      // Starting at the mesh's first vertex makes its unshifted indices valid.
      SDL_RenderGeometry(sdl, c.texture, vertices_.data() + c.first, static_cast<int>(c.count),
                         indices_.data() + c.first_index, static_cast<int>(c.index_count));
      break;
    case DrawCommand::Op::Label:
      break;
  }
}

}  // namespace qv
