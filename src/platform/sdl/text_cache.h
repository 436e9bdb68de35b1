// Labels laid out and rendered once, then reused frame after frame.
//
// A label is split into coloured runs (the "<color=#rrggbb>" tags), broken into
// lines (at '\n', and at the wrap width when asked), and each same-coloured
// piece of a line is rendered white into its own texture; the renderer tints
// the pieces when it draws them, so a label's colour or fade costs nothing.
// Blocks are keyed by text, font pixel size, weight and wrap width. Font sizes
// are quantised so a label whose scale is being tweened reuses a few renders
// (drawn slightly scaled) instead of making a new one every frame. Blocks not
// drawn for a while are evicted, so a running clock label does not pile up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/color.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace qv {

class Log;

struct TextPiece {
  SDL_Texture* texture = nullptr;  ///< white glyphs on transparent; owned by the cache
  int width_px = 0;
  int height_px = 0;
  int x_px = 0;                ///< left edge within its line
  std::optional<Color> color;  ///< nullopt: the label's colour
};

struct TextLine {
  std::vector<TextPiece> pieces;
  int width_px = 0;
};

struct TextBlock {
  std::vector<TextLine> lines;
  int line_height_px = 0;
  int width_px = 0;   ///< widest line
  int height_px = 0;  ///< lines * line height
};

/// Where the labels' fonts are: the system's DejaVu Sans (Debian's package
/// fonts-dejavu-core, which the game depends on), never a copy of its own.
inline constexpr const char* kSystemFontsDir = "/usr/share/fonts/truetype/dejavu";

class TextCache {
 public:
  /// `renderer` and `log` must outlive the cache. The fonts are DejaVuSans.ttf
  /// and DejaVuSans-Bold.ttf in `fonts_dir`.
  TextCache(SDL_Renderer* renderer, std::filesystem::path fonts_dir, Log& log);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// The nearest font size the cache renders at, for a wanted `exact_px` (>= 1).
  static int quantise_px(float exact_px);

  /// The laid-out label at font size `px` (use quantise_px); `wrap_width_px` > 0
  /// breaks lines at that width. nullptr when the font cannot be loaded.
  const TextBlock* layout(std::string_view text, int px, bool bold, int wrap_width_px = 0);

  /// Width in pixels of `text` without tags, at font size `px` (0 without a font).
  int measure(std::string_view plain_text, int px, bool bold);

  /// Marks the end of a frame: blocks unused for a while are evicted.
  void end_frame();

  /// Number of blocks held (for tests of the eviction and of reuse).
  std::size_t block_count() const { return blocks_.size(); }
  /// Number of blocks rendered since the cache was made (reuse shows as no growth).
  std::uint64_t renders() const { return renders_; }

 private:
  struct Entry {
    std::unique_ptr<TextBlock> block;
    std::uint64_t last_used_frame = 0;
  };
  TTF_Font* font(int px, bool bold);
  std::unique_ptr<TextBlock> build(std::string_view text, int px, bool bold, int wrap_width_px);
  static void free_block(TextBlock& block);

  SDL_Renderer* renderer_;
  std::filesystem::path fonts_dir_;
  Log& log_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  bool font_missing_logged_ = false;
  std::unordered_map<std::string, Entry> blocks_;
  std::string key_;       ///< scratch: the key being looked up
  std::string measured_;  ///< scratch: the text being measured
  std::uint64_t frame_ = 0;
  std::uint64_t renders_ = 0;
};

}  // namespace qv
