// AudioManager: two players, clips by index, volumes from the store.
//
// Clip lists are the resource table's "Sfx/SfxN" and "Music/Music0"; an index
// outside them is logged and ignored rather than playing the wrong clip.
#include "shell/audio_manager.h"

#include <string>

#include "core/context.h"
#include "core/resources.h"
#include "engine/node.h"
#include "record/pref_keys.h"

namespace qv {

AudioManager::AudioManager(Context& ctx) : ctx_(ctx) {}

AudioManager::~AudioManager() = default;

void AudioManager::awake() {
  if (ctx_.audio_manager && ctx_.audio_manager != this) {
    node().destroy();  // the first audio manager stays in charge
    return;
  }
  ctx_.audio_manager = this;
  is_instance_ = true;
  sfx_ = ctx_.services.audio->make_source();
  music_ = ctx_.services.audio->make_source();
  music_->set_loop(true);

  Preferences& prefs = ctx_.prefs();
  keys::CreateIfMissing(prefs, keys::kSfx);
  keys::CreateIfMissing(prefs, keys::kMusic);
  music_->set_volume(prefs.get_float(keys::kMusic));
  sfx_->set_volume(prefs.get_float(keys::kSfx));
}

void AudioManager::on_destroy() {
  if (is_instance_ && ctx_.audio_manager == this) ctx_.audio_manager = nullptr;
}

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

void PlaySfx(Context& ctx, int index) {
  if (ctx.audio_manager) ctx.audio_manager->PlaySfx(index);
}

}  // namespace qv
