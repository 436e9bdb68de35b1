/*
 * Gives each audio source a number and writes its play requests into the device's shared list,
 * while the other setters and controls just change fields that can be read back.
 */
#include "support/fakes.h"

namespace qv::test {

namespace {
class RecordingSource final : public AudioSource {
 public:
  RecordingSource(RecordingAudio& device, int index) : device_(device), index_(index) {}
  void set_clip(std::string_view path) override { clip_ = std::string(path); }
  const std::string& clip() const override { return clip_; }
  void play() override {
    playing_ = true;
    // Clip and loop are copied here, so a later set_clip does not alter this entry.
    device_.plays.push_back({index_, clip_, loop_});
  }
  void pause() override { playing_ = false; }
  void stop() override { playing_ = false; }
  bool is_playing() const override { return playing_; }
  void set_volume(float v) override { volume_ = v; }
  float volume() const override { return volume_; }
  void set_loop(bool loop) override { loop_ = loop; }
  bool loop() const override { return loop_; }

 private:
  // A plain reference, so the device must outlive its sources.
  RecordingAudio& device_;
  int index_;
  std::string clip_;
  bool playing_ = false;
  bool loop_ = false;
  float volume_ = 1;
};
}  // namespace

std::unique_ptr<AudioSource> RecordingAudio::make_source() {
  return std::make_unique<RecordingSource>(*this, sources_made++);
}

}  // namespace qv::test
