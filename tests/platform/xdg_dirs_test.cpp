// The settings files and the log folder by the XDG base directory rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/desktop/xdg_dirs.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The order matters to the comparison: the system's file comes first, then the player's. An
// absolute XDG folder wins; an unset, empty or relative one falls back to .config under the home
// folder. The values go in as arguments, with nullptr for an unset variable, so the test leaves
// its own environment alone.
TEST(XdgDirs, SettingsFilesTheSystemsThenThePlayers) {
  struct Case {
    const char* name;
    const char* xdg_config_home;
    const char* home;
    std::vector<fs::path> expected;
  };
  const Case cases[] = {
      {"xdg", "/xdg/config", "/home/p", {"/etc/quorvane/quorvane.conf", "/xdg/config/quorvane/quorvane.conf"}},
      {"no xdg", nullptr, "/home/p", {"/etc/quorvane/quorvane.conf", "/home/p/.config/quorvane/quorvane.conf"}},
      {"empty xdg", "", "/home/p", {"/etc/quorvane/quorvane.conf", "/home/p/.config/quorvane/quorvane.conf"}},
      {"relative xdg is ignored",
       "rel/config",
       "/home/p",
       {"/etc/quorvane/quorvane.conf", "/home/p/.config/quorvane/quorvane.conf"}},
      {"nothing set: the system's alone", nullptr, nullptr, {"/etc/quorvane/quorvane.conf"}},
  };
  for (const Case& c : cases) EXPECT_EQ(settings_files(c.xdg_config_home, c.home), c.expected) << c.name;
}

// Unlike the settings, the log has no system-wide place to fall back on, so with neither folder
// usable the result is nullopt. A relative home is treated differently from a relative XDG folder:
// it is kept and joined to the current folder, which is why that expected path is computed at run
// time.
TEST(XdgDirs, TheLogFolderIsTheStateFolder) {
  struct Case {
    const char* name;
    const char* xdg_state_home;
    const char* home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"xdg", "/xdg/state", "/home/p", fs::path("/xdg/state/quorvane")},
      {"no xdg", nullptr, "/home/p", fs::path("/home/p/.local/state/quorvane")},
      {"relative xdg is ignored", "state", "/home/p", fs::path("/home/p/.local/state/quorvane")},
      {"relative home is made absolute", nullptr, "rel-home", fs::current_path() / "rel-home/.local/state/quorvane"},
      {"nothing set", nullptr, nullptr, std::nullopt},
      {"empty home", "", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_state_dir(c.xdg_state_home, c.home), c.expected) << c.name;
}

}  // namespace
}  // namespace qv
