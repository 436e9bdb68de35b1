// The pixel size of a PNG picture of the resources, read from its header alone
// (no image library), so headless runs can size nodes to their pictures.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/vec2.h"

namespace qv {

/// Width and height of "<resources>/<path>.png", or nullopt when it is missing or not a PNG.
std::optional<Vec2> png_size(const std::filesystem::path& resources, std::string_view path);

}  // namespace qv
