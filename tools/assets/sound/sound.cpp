// Writes every sound the game loads. The list of paths comes from the resource
// table, so a sound added there without a recipe here is reported instead of
// silently missing; effect n is "Sfx/Sfx<n>" and the music is "Music/Music0".
#include "sound/sound.h"

#include <iostream>
#include <string>
#include <system_error>

#include "common/resources.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/wav.h"

namespace qv::assets {
namespace {

/// The sound for one resource path, or an empty sound if no recipe matches it.
PcmSound sound_for(const std::string& path) {
  for (int i = 0; i < res::kSfxCount; ++i)
    if (path == res::sfx(i)) return make_effect(i);
  if (path == res::music(0)) return make_music();
  return {};
}

}  // namespace

bool generate_sounds(const std::filesystem::path& out_dir) {
  static_assert(kEffectCount == res::kSfxCount, "every sound-effect slot needs a recipe");
  for (const std::string& path : res::all_sounds()) {
    const PcmSound sound = sound_for(path);
    if (sound.samples.empty()) {
      std::cerr << "quorvane-assets: no sound recipe for " << path << "\n";
      return false;
    }
    const std::filesystem::path file = out_dir / (path + ".wav");
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
      std::cerr << "quorvane-assets: cannot create " << file.parent_path().string() << ": " << error.message() << "\n";
      return false;
    }
    if (!write_wav(file, sound)) return false;
  }
  return true;
}

}  // namespace qv::assets
