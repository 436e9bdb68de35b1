// The window size the player left the game at, kept in a small text file in
// the data folder ("540 960", width then height in screen units) so the next
// run opens at it. The file is the player's to delete; one that is damaged,
// not a plain file, or holds a size no window has is logged and ignored.
#pragma once

#include <filesystem>
#include <optional>

namespace qv {

class Log;

/// The file's name in the data folder.
inline constexpr const char* kWindowSizeFileName = "window_size.txt";

struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};

/// The kept size; nullopt when there is none (silently) or it is unusable (logged).
std::optional<WindowSize> ReadWindowSize(const std::filesystem::path& file, Log& log);
/// Keeps `size`, replacing the file whole; false (logged) when it cannot be written.
bool WriteWindowSize(const std::filesystem::path& file, WindowSize size, Log& log);

}  // namespace qv
