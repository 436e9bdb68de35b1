// Replacing a file so that a crash, a full disk or a failed write never leaves
// it half written: the save file, the device id and the screenshots all go
// through here.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/desktop/file_calls.h"
#include "platform/log.h"

namespace qv {

/// The temporary files of `WriteFileAtomic` are named ".<name>" + this + a unique part.
inline constexpr std::string_view kTempMarker = ".tmp-";

/// Writes a temporary file beside `file`, syncs it, renames it over `file` and
/// syncs the folder. A new file gets the umask's permissions, a replaced one keeps
/// its own; a `file` that is a symbolic link keeps the link and the file it points
/// to is replaced. On failure the temporary is removed, the old file is left as it
/// was, one error line is logged and false returned.
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, Log& log, const FileCalls& calls = {});

}  // namespace qv
