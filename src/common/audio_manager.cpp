// AudioManager: two players, clips by index, volumes from the store.
//
// Clip lists are the resource table's "Sfx/SfxN" and "Music/Music0"; an index
// outside them is logged and ignored rather than playing the wrong clip.
#include "common/audio_manager.h"

#include <string>

#include "common/context.h"
#include "common/resources.h"
#include "engine/node.h"
#include "common/pref_keys.h"

namespace qv {

AudioManager::AudioManager(Context& ctx) : ctx_(ctx) {
  sfx_ = ctx_.services.audio->make_source();
  music_ = ctx_.services.audio->make_source();
  music_->set_loop(true);

  Preferences& prefs = ctx_.prefs();
  keys::CreateIfMissing(prefs, keys::kSfx);
  keys::CreateIfMissing(prefs, keys::kMusic);
  music_->set_volume(prefs.get_float(keys::kMusic));
  sfx_->set_volume(prefs.get_float(keys::kSfx));
}

AudioManager::~AudioManager() = default;

void AudioManager::PlaySfx(int index) {
  if (index < 0 || index >= res::kSfxCount) {
    ctx_.log().warn("audio: there is no sound effect " + std::to_string(index));
    return;
  }
  sfx_->set_clip(res::sfx(index));
  sfx_->play();  // play() restarts the source, so an effect in progress is cut off
}

void AudioManager::MuteSfx(int index) {
  if (index < 0 || index >= res::kSfxCount) return;
  sfx_->set_clip(res::sfx(index));
  sfx_->pause();
}

void AudioManager::PlayMusic(int index) {
  if (index < 0 || index >= res::kMusicCount) {
    ctx_.log().warn("audio: there is no music track " + std::to_string(index));
    return;
  }
  music_->set_clip(res::music(index));
  music_->play();
}

void AudioManager::PlayMusic() { music_->play(); }

void AudioManager::StopMusic() { music_->stop(); }

void PlaySfx(Context& ctx, Sfx sfx) { ctx.audio_manager().PlaySfx(sfx); }

}  // namespace qv
