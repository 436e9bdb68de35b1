// Pure pieces of the front end: the letterbox mapping, toast sequencing and
// shakes, particle determinism, PNG header sizes, and SDL_mixer sources.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "render_fixture.h"
#include "platform/sdl/particle_motion.h"
#include "platform/sdl/sdl_audio.h"

namespace qv::test {
namespace {

// --- letterbox ------------------------------------------------------------------

struct BoxCase {
  // The output size in pixels. `design` counts from the centre of the 1080 by 1920 design space
  // with y up, `window` from the top-left pixel with y down.
  int w, h;
  Vec2 design;
  Vec2 window;
};

// The scale is the smaller of w / 1080 and h / 1920, and what is left over is split into two equal
// bars. At 540 by 1200 the scale is 0.5, the picture is 960 high and each bar 120, so (100, -200)
// lands on (270 + 50, 600 + 100) = (320, 700).
TEST(LetterboxTest, DesignPointsLandOnTheRightWindowPixel) {
  const BoxCase cases[] = {
      {1080, 1920, {0, 0}, {540, 960}},     // one to one
      {540, 960, {0, 0}, {270, 480}},       // the default window: half size
      {540, 960, {-540, 960}, {0, 0}},      // top-left corner of the design space
      {540, 960, {540, -960}, {540, 960}},  // bottom-right
      {1000, 960, {0, 0}, {500, 480}},      // wide window: bars left and right
      {1000, 960, {-540, 960}, {230, 0}},   // the design space starts after the bar
      {540, 1200, {-540, 960}, {0, 120}},   // tall window: bars above and below
      {540, 1200, {100, -200}, {320, 700}},
  };
  for (const BoxCase& c : cases) {
    const Letterbox box = Letterbox::fit(c.w, c.h);
    const Vec2 px = box.to_window(c.design);
    EXPECT_NEAR(px.x, c.window.x, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(px.y, c.window.y, 1e-3) << c.w << "x" << c.h;
    // The way back starts from the computed pixel, not from the table's, so this checks that
    // to_design undoes to_window; the table has already tied that pixel to a known answer.
    const Vec2 back = box.to_design(px);
    EXPECT_NEAR(back.x, c.design.x, 1e-3);
    EXPECT_NEAR(back.y, c.design.y, 1e-3);
  }
}

class LetterboxRenderTest : public RenderFixture {};

TEST_F(LetterboxRenderTest, WideOutputDrawsBarsAndKeepsOffScreenNodesOutOfThem) {
  show(
      [](Node& root) {
        rect(root, "Marker", {300, -600}, {40, 40}, Color::red());
        // Its position maps to 230 + (700 + 540) * 0.5 = 850, inside the right bar, which begins
        // at pixel 770. The probe at (850, 480) would read red if drawing were not held to the
        // design space.
        rect(root, "Parked", {700, 0}, {400, 400}, Color::red());  // right of the design space
      },
      {1000, 960});
  draw();
  // Scale 0.5, bars 230 pixels wide: (300, -600) is at (230 + 840 * 0.5, 480 + 600 * 0.5).
  EXPECT_TRUE(near_color(at_px(650, 780), Color::red()));
  EXPECT_TRUE(near_color(at_px(100, 480), Color{0, 0, 0, 1})) << "the left bar is not black";
  EXPECT_TRUE(near_color(at_px(850, 480), Color{0, 0, 0, 1})) << "a node outside the design space drew in the bar";
  EXPECT_TRUE(near_color(at_px(500, 480), kBackground));
}

// --- toasts and shakes ----------------------------------------------------------------

TEST(ScreenNoticesTest, ToastsShowOneAfterAnotherForTheirLengths) {
  ScreenNotices notices;
  notices.push_toast("first", ToastLength::Short);
  notices.push_toast("second", ToastLength::Long);
  // push_toast is given no time, so the queue's clock can only come from the toast_at calls. They
  // are made with rising times, and the first one, at t0, starts the first toast.
  const double t0 = 10;
  ASSERT_TRUE(notices.toast_at(t0));
  EXPECT_EQ(notices.toast_at(t0)->text, "first");
  EXPECT_EQ(notices.toast_at(t0 + 1.9)->text, "first");
  EXPECT_LT(notices.toast_at(t0 + 1.9)->opacity, 1.0f) << "no fade before the end";
  // A long gap between frames: the second starts where the first ended, not later.
  EXPECT_EQ(notices.toast_at(t0 + 2.1 + 3.0)->text, "second");
  // The second toast began at t0 + 2.0, so 3.6 s later it is over. Had it begun when first asked
  // for, at t0 + 5.1, it would still be showing here, at t0 + 5.6.
  EXPECT_FALSE(notices.toast_at(t0 + 2.0 + 3.6));
  EXPECT_EQ(notices.pending_toasts(), 0u);
}

// The vibrator and the test share one ScreenNotices: vibrate leaves the shake there and
// shake_offset reads it. vibrate takes milliseconds and no start time, so the clock comes from the
// queries; even counted from 5.01, the 50 ms are over at 5.061.
TEST(ScreenNoticesTest, VibrationShakesForItsDurationThenStops) {
  auto notices = std::make_shared<ScreenNotices>();
  SdlVibrator vibrator(notices);
  EXPECT_EQ(notices->shake_offset(5.0), (Vec2{0, 0}));
  vibrator.vibrate(50);
  const Vec2 during = notices->shake_offset(5.01);
  EXPECT_GT(during.length(), 0.0f);
  EXPECT_EQ(notices->shake_offset(5.01 + 0.051), (Vec2{0, 0}));
}

// A replay's playback draws through the same notices on a clock of its own that starts at 0: a
// shake of the host game must not throw the playback's picture off the screen, and a toast
// still shows for its whole length.
TEST(ScreenNoticesTest, AClockThatStartsAgainInheritsNoShakeAndRestartsTheToast) {
  auto notices = std::make_shared<ScreenNotices>();
  SdlVibrator vibrator(notices);
  vibrator.vibrate(500);
  EXPECT_GT(notices->shake_offset(150.0).length(), 0.0f);
  for (double t : {0.0, 0.2, 1.0, 149.0}) EXPECT_EQ(notices->shake_offset(t), (Vec2{0, 0})) << "at " << t;
  EXPECT_EQ(notices->shake_offset(150.1), (Vec2{0, 0})) << "the host's shake came back";

  notices->push_toast("Copied to clipboard", ToastLength::Short);
  ASSERT_TRUE(notices->toast_at(150.0));
  ASSERT_TRUE(notices->toast_at(0.5));
  EXPECT_TRUE(notices->toast_at(2.4)) << "the toast did not get its whole length on the new clock";
  EXPECT_FALSE(notices->toast_at(2.6));
}

// --- particles ---------------------------------------------------------------------------

TEST(ParticleMotionTest, SameSeedAndTimeGiveTheSameSparksForEveryStyle) {
  for (ParticleStyle style : {ParticleStyle::Burst, ParticleStyle::Confetti, ParticleStyle::Sparkle,
                              ParticleStyle::Ring, ParticleStyle::Smoke}) {
    Particles p;
    p.style = style;
    p.playing = true;
    p.count = 30;
    p.seed = 4;
    std::vector<ParticleSprite> a, b, other_seed, finished;
    particles_at(p, 0.45, a);
    particles_at(p, 0.45, b);
    ASSERT_FALSE(a.empty()) << static_cast<int>(style);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].offset, b[i].offset);
    p.seed = 5;
    particles_at(p, 0.45, other_seed);
    bool differs = other_seed.size() != a.size();
    // Lists of different length already count as different, and then nothing is indexed. With
    // equal lengths, one moved spark is enough.
    for (std::size_t i = 0; !differs && i < a.size(); ++i) differs = !(a[i].offset == other_seed[i].offset);
    // A ring is evenly spaced by design; every other style scatters by the seed.
    if (style != ParticleStyle::Ring) {
      EXPECT_TRUE(differs) << "the seed does not change the effect, style " << static_cast<int>(style);
    }
    particles_at(p, p.duration_s + 0.01, finished);
    EXPECT_TRUE(finished.empty()) << "a one-shot effect outlived its duration";
  }
}

TEST(ParticleMotionTest, LoopingEffectKeepsGoingAndStoppedOneShowsNothing) {
  Particles p;
  p.style = ParticleStyle::Sparkle;
  p.playing = true;
  p.loop = true;
  std::vector<ParticleSprite> late;
  particles_at(p, 7.3, late);
  EXPECT_FALSE(late.empty());
  // loop stays true here, so it is `playing` alone that silences the effect.
  p.playing = false;
  std::vector<ParticleSprite> stopped;
  particles_at(p, 0.3, stopped);
  EXPECT_TRUE(stopped.empty());
}

// --- picture sizes --------------------------------------------------------------------------

TEST(PictureSizesTest, ReadsPngHeadersAndRefusesOtherFiles) {
  const auto dir = sdl_test_resources();
  ASSERT_FALSE(dir.empty()) << "QV_RESOURCES must name the resources";
  const auto panel = read_png_size(dir / "UI/Panel.png");
  ASSERT_TRUE(panel);
  EXPECT_EQ(*panel, (Vec2{256, 256}));
  EXPECT_FALSE(read_png_size(dir / "UI/NoSuchPicture.png"));
  const auto not_png = std::filesystem::temp_directory_path() / "qv_not_a_png.png";
  // The name ends in .png but the bytes do not start with the PNG signature, so the refusal has to
  // come from the content. The unnamed stream closes at the end of this statement, so the text is
  // written out before read_png_size opens the file.
  std::ofstream(not_png) << "GIF89a this is not a PNG file at all";
  EXPECT_FALSE(read_png_size(not_png));
  std::filesystem::remove(not_png);

  StderrLog log(LogLevel::Error);
  auto provider = make_picture_size_provider(dir, log);
  EXPECT_EQ(provider(res::kPanel), (Vec2{256, 256}));
  EXPECT_FALSE(provider("UI/NoSuchPicture"));
}

// --- audio ------------------------------------------------------------------------------------

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver choice has to come before the device is opened, because SDL picks its audio
    // driver when the audio subsystem starts.
    use_dummy_sdl_drivers();
    const auto dir = sdl_test_resources();
    ASSERT_FALSE(dir.empty()) << "QV_RESOURCES must name the resources";
    device_ = SdlAudioDevice::open(dir, log_);
    ASSERT_NE(device_, nullptr) << "run with SDL_AUDIODRIVER=dummy";
  }
  /// Waits (at most `limit_s`) until `pred` holds; the mixer plays in real time.
  template <class Pred>
  static bool eventually(Pred pred, double limit_s) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_s);
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the deadline, so a condition that came true during the final sleep still
    // counts, and a limit of zero still gets one check.
    return pred();
  }
  StderrLog log_{LogLevel::Error};
  std::unique_ptr<SdlAudioDevice> device_;
};

TEST_F(SdlAudioTest, SourcePlaysPausesAndStops) {
  auto music = device_->make_source();
  auto sfx = device_->make_source();
  music->set_clip(res::music(0));
  music->set_loop(true);
  music->play();
  sfx->set_clip(res::sfx(1));
  sfx->play();
  EXPECT_TRUE(music->is_playing());
  EXPECT_TRUE(sfx->is_playing()) << "effects and music must mix, not cut each other";
  music->pause();
  EXPECT_FALSE(music->is_playing());
  music->play();
  EXPECT_TRUE(music->is_playing());
  music->stop();
  EXPECT_FALSE(music->is_playing());
  EXPECT_EQ(music->clip(), res::music(0));
}

TEST_F(SdlAudioTest, OneShotEndsByItselfAndALoopDoesNot) {
  auto once = device_->make_source();
  auto looped = device_->make_source();
  once->set_clip(res::sfx(0));  // a 60 ms click
  looped->set_clip(res::sfx(0));
  looped->set_loop(true);
  once->play();
  looped->play();
  EXPECT_TRUE(eventually([&] { return !once->is_playing(); }, 3.0));
  EXPECT_TRUE(looped->is_playing());
  // Told to stop looping, it plays out its round and ends.
  looped->set_loop(false);
  EXPECT_TRUE(eventually([&] { return !looped->is_playing(); }, 3.0));
}

TEST_F(SdlAudioTest, MissingClipPlaysNothingAndVolumeIsClamped) {
  auto source = device_->make_source();
  source->set_clip("Sfx/NoSuchSound");
  source->play();
  EXPECT_FALSE(source->is_playing());
  source->set_volume(1.7f);
  // Volumes out of range are pulled to the nearer end of 0 to 1 rather than refused: 1.7 reads
  // back as 1.0 and -0.2 as 0.0.
  EXPECT_EQ(source->volume(), 1.0f);
  source->set_volume(-0.2f);
  EXPECT_EQ(source->volume(), 0.0f);
  source->set_volume(0.5f);
  EXPECT_EQ(source->volume(), 0.5f);
}

}  // namespace
}  // namespace qv::test
