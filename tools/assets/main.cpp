// quorvane-assets: draws every picture the game loads (Cairo, PNG) and then has
// the sound part synthesise every sound (WAV), into one resources folder.
//
//   quorvane-assets --out DIR [--sheet FILE] [--only PREFIX] [--cell PX] [--pictures-only]
//
// The picture list is checked against qv::res::all_pictures() before anything is
// drawn, so a picture the game names but nobody draws fails the build here rather
// than at run time. Pictures are drawn on all cores; each is independent and
// seeded, so the output is the same on every run. --only PREFIX draws just the
// pictures whose path starts with PREFIX (a quick preview); --sheet composes the
// drawn pictures into one overview PNG with their paths as labels.
#include <algorithm>
#include <charconv>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "art/art.h"
#include "cli/command_line.h"
#include "common/resources.h"
#include "sound/sound.h"

namespace {

struct Options {
  std::filesystem::path out_dir;
  std::filesystem::path sheet_file;
  std::string only_prefix;
  int cell_px = 160;
  bool pictures_only = false;
};

/// The generator's options, each writing into `o`; its --help is made from the same table.
qv::cli::CommandLine options(Options& o) {
  using qv::cli::Problem;
  qv::cli::CommandLine cl("quorvane-assets", "draws every picture and synthesises every sound the game loads");
  cl.set_usage(
      "usage: quorvane-assets --out DIR [--sheet FILE] [--only PREFIX] [--cell PX]\n"
      "                       [--pictures-only]");
  cl.value("--out", "DIR", "the resources folder to write (required)", [&o](std::string_view v) -> Problem {
    if (v.empty()) return "--out needs a folder, got an empty value";
    o.out_dir = std::string(v);
    return {};
  });
  cl.value("--sheet", "FILE", "also compose the drawn pictures into one labelled PNG", [&o](std::string_view v) {
    o.sheet_file = std::string(v);
    return Problem();
  });
  cl.value("--only", "PREFIX", "draw just the pictures whose path starts with PREFIX (a preview)",
           [&o](std::string_view v) {
             o.only_prefix = std::string(v);
             return Problem();
           });
  cl.value("--cell", "PX", "a picture's cell in the sheet, 32 to 1024 pixels (160)",
           [&o](std::string_view v) -> Problem {
             int px = 0;
             const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), px);
             if (ec != std::errc() || end != v.data() + v.size() || px < 32 || px > 1024)
               return "--cell wants 32 to 1024 pixels, got \"" + std::string(v) + "\"";
             o.cell_px = px;
             return {};
           });
  cl.flag("--pictures-only", "no sounds", [&o] { o.pictures_only = true; });
  return cl;
}

qv::assets::PictureList all_picture_jobs() {
  qv::assets::PictureList list;
  qv::assets::add_board_pictures(list);
  qv::assets::add_theme_pictures(list);
  qv::assets::add_avatar_pictures(list);
  qv::assets::add_emoji_pictures(list);
  qv::assets::add_dice_pictures(list);
  qv::assets::add_token_pictures(list);
  qv::assets::add_wheel_pictures(list);
  qv::assets::add_icon_pictures(list);
  qv::assets::add_ui_pictures(list);
  qv::assets::add_tictac_pictures(list);
  return list;
}

// True when the drawn list and the game's list name exactly the same paths, once each.
bool matches_resource_table(const qv::assets::PictureList& list) {
  std::set<std::string> drawn;
  bool ok = true;
  for (const auto& p : list)
    if (!drawn.insert(p.path).second) {
      std::fprintf(stderr, "quorvane-assets: %s is drawn twice\n", p.path.c_str());
      ok = false;
    }
  std::set<std::string> wanted;
  for (const std::string& p : qv::res::all_pictures()) wanted.insert(p);
  for (const std::string& p : wanted)
    if (!drawn.count(p)) {
      std::fprintf(stderr, "quorvane-assets: no drawing for %s\n", p.c_str());
      ok = false;
    }
  for (const std::string& p : drawn)
    if (!wanted.count(p)) {
      std::fprintf(stderr, "quorvane-assets: %s is not in the resource table\n", p.c_str());
      ok = false;
    }
  return ok;
}

bool draw_all(const qv::assets::PictureList& list, const std::filesystem::path& out_dir) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> ok{true};
  auto worker = [&] {
    for (std::size_t i = next++; i < list.size(); i = next++) {
      const auto& pic = list[i];
      qv::assets::Canvas canvas(pic.width_px, pic.height_px);
      pic.draw(canvas);
      if (!canvas.write_png(out_dir / (pic.path + ".png"))) ok = false;
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (const std::optional<int> status = options(opt).parse_or_exit_status(argc, argv)) return *status;
  if (opt.out_dir.empty()) {
    std::fprintf(stderr, "quorvane-assets: --out DIR is required (see quorvane-assets --help)\n");
    return 2;
  }
  const qv::assets::PictureList list = all_picture_jobs();
  // A preview of one family (--only) reports a table mismatch but still draws.
  if (!matches_resource_table(list) && opt.only_prefix.empty()) return 1;
  qv::assets::PictureList chosen;
  for (const auto& p : list)
    if (p.path.rfind(opt.only_prefix, 0) == 0) chosen.push_back(p);
  if (!draw_all(chosen, opt.out_dir)) return 1;
  if (!opt.pictures_only && !qv::assets::generate_sounds(opt.out_dir)) return 1;
  if (!opt.sheet_file.empty() && !qv::assets::write_contact_sheet(opt.out_dir, chosen, opt.sheet_file, opt.cell_px))
    return 1;
  return 0;
}
