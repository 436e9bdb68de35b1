// A screenshot on disk is whole or not there: the picture is rendered into a
// private temporary file, checked to be a complete PNG (a full disk cuts it short
// without the image library noticing), and only then put in place atomically.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/log.h"

namespace qv {

/// Renders a PNG into the file it is given; false when it could not.
using RenderPng = std::function<bool(const std::filesystem::path&)>;

/// Saves a screenshot at `target` through `render`; false after one error line in
/// `log` when it could not be saved whole (the old file, if any, is kept). A target
/// that exists and is not a regular file (a folder, a device such as /dev/full) is refused.
bool SaveScreenshotWhole(const std::filesystem::path& target, const RenderPng& render, Log& log);

}  // namespace qv
