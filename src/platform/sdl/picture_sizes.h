// Native sizes of the game's pictures, read from their PNG headers.
//
// The engine sizes a node to its picture ("show at its native size") before
// anything is drawn, and in headless runs nothing is ever drawn, so this reads
// the 24-byte PNG header instead of decoding the picture. One picture pixel is
// one design unit. Sizes are cached: a header is read once per path.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/vec2.h"

namespace qv {

class Log;

/// Width and height in pixels of the PNG file at `file`, or nullopt if it is
/// missing or not a PNG.
std::optional<Vec2> read_png_size(const std::filesystem::path& file);

/// A provider for Engine::set_picture_size_provider over `<resources_dir>/<path>.png`.
/// It owns its cache; `log` must outlive it (one line per missing picture).
std::function<std::optional<Vec2>(std::string_view)> make_picture_size_provider(std::filesystem::path resources_dir,
                                                                                Log& log);

}  // namespace qv
