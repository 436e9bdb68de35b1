#include "platform/sdl/draw_list.h"

#include <cstring>

namespace qv {

namespace {

__extension__ typedef unsigned __int128 Wide;

/// A hash in the manner of wyhash: sixteen bytes folded by one 64 x 64 -> 128
/// bit multiply, in two independent chains. A busy frame is tens of kilobytes
/// of commands, hashed every frame the window loop runs.
class ByteHash {
 public:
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
      mix(w ^ (static_cast<std::uint64_t>(n) << 56));
    }
  }
  template <class T>
  void add_all(const std::vector<T>& items) {
    mix(items.size());
    add(items.data(), items.size() * sizeof(T));
  }
  void mix(std::uint64_t w) { a_ = fold(w ^ kSecret2, a_ ^ kSecret0); }
  std::uint64_t value() const { return fold(a_ ^ kSecret1, b_ ^ kSecret2); }

 private:
  static constexpr std::uint64_t kSecret0 = 0xa0761d6478bd642full;
  static constexpr std::uint64_t kSecret1 = 0xe7037ed1a0b428dbull;
  static constexpr std::uint64_t kSecret2 = 0x8ebc6af09c88c6e3ull;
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
  for (const DrawCommand& c : commands_) {
    switch (c.op) {
      case DrawCommand::Op::Clip:
        SDL_RenderSetClipRect(sdl, c.count ? &c.rect : nullptr);
        break;
      case DrawCommand::Op::Fill:
        SDL_SetRenderDrawBlendMode(sdl, static_cast<SDL_BlendMode>(c.blend));
        SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(sdl, &c.area);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        break;
      case DrawCommand::Op::Copy: {
        SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.texture, c.color.a);
        SDL_SetTextureBlendMode(c.texture, static_cast<SDL_BlendMode>(c.blend));
        const SDL_Rect* src = c.rect.w > 0 ? &c.rect : nullptr;
        // The plain copy: the "Ex" call goes through rotation buffers in the software renderer.
        if (c.angle_deg == 0 && c.flip == SDL_FLIP_NONE)
          SDL_RenderCopyF(sdl, c.texture, src, &c.area);
        else
          SDL_RenderCopyExF(sdl, c.texture, src, &c.area, c.angle_deg, &c.centre,
                            static_cast<SDL_RendererFlip>(c.flip));
        break;
      }
      case DrawCommand::Op::Mesh:
        // Untinted, so the mesh's look depends on its own vertices and not on
        // whichever copy last tinted the same texture.
        SDL_SetTextureColorMod(c.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(c.texture, 255);
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(sdl, c.texture, vertices_.data() + c.first, static_cast<int>(c.count),
                           indices_.data() + c.first_index, static_cast<int>(c.index_count));
        break;
      case DrawCommand::Op::Label:
        break;
    }
  }
  SDL_RenderSetClipRect(sdl, nullptr);
}

}  // namespace qv
