/*
 * Turns rich text into blocks of positioned textures and keeps them, so an unchanged label costs
 * one map lookup a frame. layout() builds a key and, on a miss, has build() split the text into
 * paragraphs, words and lines, measure them with a font from font(), and render one texture per
 * stretch of one colour. The frame counter ties the two ends together: layout() stamps a block
 * with it, and end_frame() advances it and frees blocks whose stamp has grown old.
 */
#include "platform/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <charconv>

#include "engine/rich_text.h"
#include "platform/log.h"

namespace qv {

namespace {

// A block not drawn for this many frames (two seconds at 60 fps) is dropped.
constexpr std::uint64_t kKeepFrames = 120;
// Applied both in quantise_px() and in layout(), so no caller can make the cache open a larger
// font.
constexpr int kMaxFontPx = 320;

// A stretch of text in one colour; no colour means its run set none.
struct Segment {
  std::string text;
  std::optional<Color> color;
};
using SegLine = std::vector<Segment>;

// Neighbours of equal colour are merged, so a line ends up with as few segments, and so textures,
// as its colour changes allow.
void append(SegLine& line, std::string_view text, const std::optional<Color>& color) {
  if (text.empty()) return;
  if (!line.empty() && line.back().color == color) {
    line.back().text += text;
  } else {
    line.push_back({std::string(text), color});
  }
}

void append_number(std::string& out, int n) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path fonts_dir, Log& log)
    : renderer_(renderer), fonts_dir_(std::move(fonts_dir)), log_(log) {}

TextCache::~TextCache() {
  for (auto& [key, entry] : blocks_) free_block(*entry.block);
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

// Limits how many font sizes a smoothly scaling label can ask for. Up to 24 px each whole pixel is
// a size, at least 1; above that sizes go in powers of 1.04 from 24. For 100 px, ln(100/24) /
// ln(1.04) is 36.4, rounded to 36, and 24 * 1.04^36 gives 98; requests of 97, 98 and 99 px land
// there too.
int TextCache::quantise_px(float exact_px) {
  if (exact_px <= 24) return std::max(1, static_cast<int>(std::lround(exact_px)));
  // Steps of about 4 %: small enough that the drawn scale-up is not visible.
  const double step = std::log(1.04);
  const double k = std::round(std::log(exact_px / 24.0) / step);
  return std::min(kMaxFontPx, static_cast<int>(std::lround(24.0 * std::exp(k * step))));
}

TTF_Font* TextCache::font(int px, bool bold) {
  const auto key = std::make_pair(px, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  const std::filesystem::path file = fonts_dir_ / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  TTF_Font* f = TTF_WasInit() ? TTF_OpenFont(file.string().c_str(), px) : nullptr;
  if (!f && !font_missing_logged_) {
    font_missing_logged_ = true;
    log_.error("font '" + file.string() + "' could not be opened (" + TTF_GetError() +
               "); labels are not drawn (the fonts come with the package fonts-dejavu-core)");
  }
  // A failed open is stored as null as well, so that size and weight is not tried again on every
  // lookup.
  fonts_.emplace(key, f);
  return f;
}

int TextCache::measure(std::string_view plain_text, int px, bool bold) {
  TTF_Font* f = font(px, bold);
  if (!f || plain_text.empty()) return 0;
  int w = 0, h = 0;
  measured_.assign(plain_text);  // TTF wants a terminated string; the buffer is kept to avoid an allocation
  if (TTF_SizeUTF8(f, measured_.c_str(), &w, &h) != 0) return 0;
  return w;
}

const TextBlock* TextCache::layout(std::string_view text, int px, bool bold, int wrap_width_px) {
  // Clamped before the key is made, so all oversized requests share one block.
  px = std::clamp(px, 1, kMaxFontPx);
  // A member buffer: looking up a label already laid out allocates nothing.
  std::string& key = key_;
  key.assign(text);
  // The separator keeps text and size apart: without it "12" at 24 px and "1" at 224 px would both
  // begin "1224".
  key += '\x1f';
  append_number(key, px);
  key += bold ? 'b' : 'r';
  // Zero and negative widths both mean no wrapping in build(), so they share a key.
  append_number(key, std::max(wrap_width_px, 0));
  auto it = blocks_.find(key);
  if (it == blocks_.end()) {
    std::unique_ptr<TextBlock> block = build(text, px, bold, wrap_width_px);
    if (!block) return nullptr;
    it = blocks_.emplace(key, Entry{std::move(block), frame_}).first;
  }
  // Hits are stamped too; this is what keeps a visible label from being swept. The returned
  // pointer survives later insertions, since the map holds the block through a unique_ptr, but not
  // the sweep that drops it.
  it->second.last_used_frame = frame_;
  return it->second.block.get();
}

std::unique_ptr<TextBlock> TextCache::build(std::string_view text, int px, bool bold, int wrap_width_px) {
  TTF_Font* f = font(px, bold);
  if (!f) return nullptr;
  ++renders_;

  // Paragraphs at '\n', keeping the runs' colours.
  std::vector<SegLine> paragraphs(1);
  for (const TextRun& run : parse_rich_text(text)) {
    std::string_view rest = run.text;
    while (true) {
      const std::size_t nl = rest.find('\n');
      append(paragraphs.back(), rest.substr(0, nl), run.color);
      if (nl == std::string_view::npos) break;
      paragraphs.emplace_back();
      rest.remove_prefix(nl + 1);
    }
  }

  auto width_of = [&](const SegLine& segs) {
    int w = 0;
    for (const Segment& s : segs) w += measure(s.text, px, bold);
    return w;
  };

  std::vector<SegLine> lines;
  if (wrap_width_px <= 0) {
    lines = std::move(paragraphs);
  } else {
    const int space_w = measure(" ", px, bold);
    for (const SegLine& para : paragraphs) {
      // Words: runs of non-blanks, possibly spanning colour changes.
      std::vector<SegLine> words(1);
      for (const Segment& s : para) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= s.text.size(); ++i) {
          if (i == s.text.size() || s.text[i] == ' ') {
            append(words.back(), std::string_view(s.text).substr(start, i - start), s.color);
            // A new word is opened only after a non-empty one, so when wrapping, runs of spaces
            // collapse to one. The end of a segment opens none, so a word continues across a
            // colour change.
            if (i < s.text.size() && !words.back().empty()) words.emplace_back();
            start = i + 1;
          }
        }
      }
      // A word wider than a whole line (a long chat message without spaces, a
      // pasted address) is broken between characters, so it stays in its box.
      std::vector<SegLine> fitting;
      for (SegLine& word : words) {
        if (word.empty() || width_of(word) <= wrap_width_px) {
          fitting.push_back(std::move(word));
          continue;
        }
        SegLine piece;
        for (const Segment& seg : word) {
          for (std::size_t i = 0; i < seg.text.size();) {
            // Counts the UTF-8 continuation bytes (10xxxxxx) after the lead byte, so a break
            // cannot fall inside a character.
            std::size_t len = 1;
            while (i + len < seg.text.size() && (static_cast<unsigned char>(seg.text[i + len]) & 0xC0) == 0x80) ++len;
            SegLine longer = piece;
            append(longer, std::string_view(seg.text).substr(i, len), seg.color);
            // The first character is taken even if it alone is wider than the box; otherwise an
            // empty piece would be pushed.
            if (!piece.empty() && width_of(longer) > wrap_width_px) {
              fitting.push_back(std::move(piece));
              piece.clear();
              append(piece, std::string_view(seg.text).substr(i, len), seg.color);
            } else {
              piece = std::move(longer);
            }
            i += len;
          }
        }
        if (!piece.empty()) fitting.push_back(std::move(piece));
      }
      SegLine line;
      int line_w = 0;
      for (const SegLine& word : fitting) {
        if (word.empty()) continue;
        const int word_w = width_of(word);
        // With a 100 px box, a 60 px line, a 5 px space and a 40 px word, 105 > 100 starts a new
        // line.
        if (!line.empty() && line_w + space_w + word_w > wrap_width_px) {
          lines.push_back(std::move(line));
          line.clear();
          line_w = 0;
        }
        if (!line.empty()) {
          // The space takes the colour before it, so it joins that segment instead of becoming a
          // texture of its own.
          append(line, " ", line.back().color);
          line_w += space_w;
        }
        for (const Segment& s : word) append(line, s.text, s.color);
        line_w += word_w;
      }
      // Pushed even when empty, so a blank paragraph still takes up a line's height.
      lines.push_back(std::move(line));
    }
  }

  auto block = std::make_unique<TextBlock>();
  block->line_height_px = TTF_FontLineSkip(f);
  // Glyphs are rendered white so that a tint can give them any colour when drawn; the run's own
  // colour travels in the piece.
  const SDL_Color white{255, 255, 255, 255};
  for (const SegLine& segs : lines) {
    TextLine line;
    for (const Segment& s : segs) {
      TextPiece piece;
      piece.color = s.color;
      piece.x_px = line.width_px;
      piece.width_px = measure(s.text, px, bold);
      if (SDL_Surface* surface = TTF_RenderUTF8_Blended(f, s.text.c_str(), white)) {
        piece.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        // The rendered width replaces the measured one, which remains only if rendering fails, so
        // that later pieces still keep their place.
        piece.width_px = surface->w;
        piece.height_px = surface->h;
        SDL_FreeSurface(surface);
        if (piece.texture) SDL_SetTextureBlendMode(piece.texture, SDL_BLENDMODE_BLEND);
      }
      line.width_px += piece.width_px;
      line.pieces.push_back(piece);
    }
    block->width_px = std::max(block->width_px, line.width_px);
    block->lines.push_back(std::move(line));
  }
  block->height_px = block->line_height_px * static_cast<int>(block->lines.size());
  return block;
}

void TextCache::free_block(TextBlock& block) {
  for (TextLine& line : block.lines)
    for (TextPiece& piece : line.pieces)
      if (piece.texture) SDL_DestroyTexture(piece.texture);
  block.lines.clear();
}

// Must come after the frame's layouts, as it moves the clock they are stamped with. Sweeping every
// 30 frames means a block goes 121 to 150 frames after its last use: one stamped 10 survives the
// sweep at 120 and is freed at 150.
void TextCache::end_frame() {
  ++frame_;
  if (frame_ % 30 != 0) return;  // a sweep twice a second is plenty
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    if (frame_ - it->second.last_used_frame > kKeepFrames) {
      free_block(*it->second.block);
      it = blocks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qv
