// The window skips redrawing while the frame signature stays the same, so the
// signature must follow the picture exactly: every drawn field of every part
// (and the pointer, focus, time, toasts and shake) changes it when it changes
// the picture, an edit nothing shows keeps it, and two frames with equal
// signatures render the very same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ui_kit.h"
#include "render_fixture.h"

namespace qv::test {
namespace {

// ImageColour and TextColour pass only if the new colour gives other pixels, so these three must
// stay clearly apart.
constexpr Color kRed = Color::hex(0xe02020);
constexpr Color kGreen = Color::hex(0x20c040);
constexpr Color kDark = Color::hex(0x101010);
// Half the design size: every change below moves whole pixels, and frames compare quickly.
constexpr Vec2 kOutput{kDesignWidth / 2, kDesignHeight / 2};

/// What a case may touch besides its node: the engine (time, focus), the
/// renderer (pointer, composition) and the toasts and shake.
struct Stage {
  // These are references, so a Stage can be neither default-built nor reassigned, and it must not
  // outlive the fixture that owns what they point to.
  Engine& engine;
  Renderer& renderer;
  ScreenNotices& notices;
  Node& subject;
  // Real time is the clock that the particles' started_real_s is set from, so a start time written
  // as now() - 0.3 means 0.3 s ago.
  double now() const { return engine.clock().now_s(TimeKind::Real); }
};

// The members are plain function pointers, so a lambda in the tables cannot capture anything;
// whatever a case needs has to come through the Stage or the scene root.
struct SignatureCase {
  // Becomes the last part of the test's name, so within one table it must be unique and use only
  // letters, digits and underscores.
  const char* name;
  void (*build)(Node& root);      ///< makes the scene; the node the case is about is named "Subject"
  void (*prepare)(Stage& stage);  ///< optional: state set after loading, before the first frame
  // Called without a null check, unlike prepare, so a case must supply it.
  void (*change)(Stage& stage);
};

// googletest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.name; }

// Returns the new node, so that a builder can hang further parts or children on it, as label()
// does with its panel.
Node& plain_rect(Node& parent, const std::string& name, Vec2 position, Vec2 size, Color color) {
  Node& n = parent.add_child(name);
  n.add_image(std::string(res::kWhite)).color = color;
  n.set_local_position(position);
  n.set_size(size);
  return n;
}

// The name must stay exactly "Subject": stage() looks the node up by it, and so do the builders
// that extend another scene.
Node& subject(Node& root, Vec2 size) {
  Node& n = root.add_child("Subject");
  n.set_size(size);
  return n;
}

// --- scenes ------------------------------------------------------------------------

void red_square(Node& root) { subject(root, {400, 400}).add_image(std::string(res::kWhite)).color = kRed; }

// Half full, so that both the amount and the direction matter: horizontally the fill covers 300 x
// 300, vertically 600 x 150. A full bar would look the same with either method.
void filled_bar(Node& root) {
  Image& im = subject(root, {600, 300}).add_image(std::string(res::kWhite));
  im.color = kRed;
  im.fill_method = FillMethod::Horizontal;
  im.fill_amount = 0.5f;
}

// A quarter of the dial lies on one side, so turning the direction round or mirroring the node
// moves it. An empty or full dial would look the same both ways.
void radial_dial(Node& root) {
  Image& im = subject(root, {400, 400}).add_image(std::string(res::kWhite));
  im.color = kRed;
  im.fill_method = FillMethod::Radial360;
  im.fill_amount = 0.25f;
}

void stretched_panel(Node& root) { subject(root, {700, 300}).add_image(std::string(res::kPanel)); }

// The box is 2.5 times as wide as it is high, which distorts the token until preserve_aspect is
// set.
void wide_token(Node& root) { subject(root, {500, 200}).add_image(std::string(res::kPinYellow)); }

void tiles(Node& root) { subject(root, {600, 600}).add_image(std::string(res::kSplashTile)).tile_px = 160; }

void label(Node& root) {
  Node& panel = plain_rect(root, "Panel", {0, 0}, {900, 400}, Color::white());
  Text& t = subject(panel, {800, 300}).add_text("Hamburgefonstiv 42");
  t.size = 64;
  t.color = kDark;
}

// Narrows the box from 800 to 400 and lengthens the text, because switching wrap on shows nothing
// while the text fits on one line.
void long_label(Node& root) {
  // Must come first: it creates the node that the next line finds and dereferences unchecked.
  label(root);
  Node& s = *root.find("Subject");
  s.set_size({400, 300});
  s.text()->text = "A label long enough to need two lines";
  s.text()->size = 40;
}

void button(Node& root) {
  Node& b = subject(root, {400, 200});
  b.add_image(std::string(res::kWhite)).color = kRed;
  b.add_button();
}

// The value has to lie strictly between the ends. At the minimum, a new max_value would leave the
// knob where it is, and at the maximum a new min_value would, so SliderMin or SliderMax would show
// no change.
void slider(Node& root) {
  Node& s = subject(root, {600, 80});
  ui::SliderPart(s).value = 0.4f;
}

void field(Node& root) {
  Node& panel = plain_rect(root, "Panel", {0, 0}, {800, 200}, Color::white());
  TextField& f = subject(panel, {700, 120}).add_text_field();
  // Hidden while the field has text; it is set here for empty_field(), which clears the text to
  // bring it out.
  f.placeholder = "Name";
  f.text = "Ada";
  f.font_size = 60;
}

void empty_field(Node& root) {
  field(root);
  root.find("Subject")->text_field()->text.clear();
}

void sparks(Node& root) {
  Particles& p = subject(root, {100, 100}).add_particles();
  p.style = ParticleStyle::Burst;
  // Reads p.style, so the style has to be set before this line.
  p.picture = std::string(ui::DefaultParticlePicture(p.style));
  p.color = Color::white();
  p.count = 40;
  p.radius = 300;
  // play() and played_long_ago() count on this length: 0.3 s falls inside it and 1.3 s beyond it.
  p.duration_s = 1;
  // Keeps the sparks still until a case starts them, so that ParticlesPlaying begins from a
  // picture without them.
  p.play_on_enable = false;
}

// At one frame per second a step of 1.0 s moves on exactly one picture, and the two-picture cycle
// returns to its start after 2 s.
void die(Node& root) {
  red_square(root);
  FrameAnimation& a = root.find("Subject")->add_animation();
  a.frames = {std::string(res::kCircle), std::string(res::kWhite)};
  a.fps = 1;
  a.enabled = true;
}

void square_with_child(Node& root) {
  red_square(root);
  plain_rect(*root.find("Subject"), "Child", {0, 0}, {200, 200}, kGreen);
}

// "Other" is added later and so lies on top. The squares share a 300 x 300 area, which turns from
// green to red when the subject becomes the last sibling.
void overlapping(Node& root) {
  red_square(root);
  plain_rect(root, "Other", {100, 100}, {400, 400}, kGreen);
}

// --- preparations ---------------------------------------------------------------------

void press(Stage& s) { s.renderer.set_pressed_point(Vec2{0, 0}); }
// Serves as a preparation for the caret and composition cases and as the change itself in
// FieldFocusShowsTheCaret.
void focus(Stage& s) { s.engine.input().focus(&s.subject); }
/// Sparks 0.3 s into their one-second life.
void play(Stage& s) {
  // Backdating the start shows the burst in mid-flight without stepping the engine.
  // ParticlesEndWithTime then steps 1.0 s, which takes the age from 0.3 to 1.3 s, past the
  // one-second duration.
  s.subject.particles()->playing = true;
  s.subject.particles()->started_real_s = s.now() - 0.3;
}
/// Sparks played 1.3 s ago: a one-shot effect has finished.
void played_long_ago(Stage& s) {
  // Still marked as playing, so it is the age alone that ends the effect; that is why turning on
  // loop brings the sparks back in ParticlesLoop.
  s.subject.particles()->playing = true;
  s.subject.particles()->started_real_s = s.now() - 1.3;
}

// These shorthands dereference without a check, so a case may use only the one whose part its
// scene's builder has added.
Image& image_of(Stage& s) { return *s.subject.image(); }
Text& text_of(Stage& s) { return *s.subject.text(); }
Slider& slider_of(Stage& s) { return *s.subject.slider(); }
TextField& field_of(Stage& s) { return *s.subject.text_field(); }
Particles& particles_of(Stage& s) { return *s.subject.particles(); }
FrameAnimation& animation_of(Stage& s) { return *s.subject.animation(); }

// Each case changes one thing that shows. The test first checks the picture
// really changed, so a case that stops showing its change fails instead of
// passing for nothing.
const SignatureCase kDrawnChanges[] = {
    // Image
    {"ImagePath", red_square, nullptr, [](Stage& s) { image_of(s).path = std::string(res::kCircle); }},
    {"ImageColour", red_square, nullptr, [](Stage& s) { image_of(s).color = kGreen; }},
    {"ImageOpacity", red_square, nullptr, [](Stage& s) { image_of(s).color.a = 0.5f; }},
    {"ImageEnabled", red_square, nullptr, [](Stage& s) { image_of(s).enabled = false; }},
    {"FillAmount", filled_bar, nullptr, [](Stage& s) { image_of(s).fill_amount = 0.8f; }},
    {"FillMethod", filled_bar, nullptr, [](Stage& s) { image_of(s).fill_method = FillMethod::Vertical; }},
    {"FillClockwise", radial_dial, nullptr, [](Stage& s) { image_of(s).fill_clockwise = false; }},
    {"RadialFillAmount", radial_dial, nullptr, [](Stage& s) { image_of(s).fill_amount = 0.6f; }},
    {"SliceBorder", stretched_panel, nullptr, [](Stage& s) { image_of(s).slice_border_px = 64; }},
    {"PreserveAspect", wide_token, nullptr, [](Stage& s) { image_of(s).preserve_aspect = true; }},
    {"TileSize", tiles, nullptr, [](Stage& s) { image_of(s).tile_px = 100; }},
    {"TileOffset", tiles, nullptr, [](Stage& s) { image_of(s).uv_offset_x = 0.5f; }},
    // Text
    {"Text", label, nullptr, [](Stage& s) { text_of(s).text = "Hamburgefonstiv 43"; }},
    {"TextColourTag", label, nullptr, [](Stage& s) { text_of(s).text = "Hamburgefonstiv <color=#e03030>42</color>"; }},
    {"TextColour", label, nullptr, [](Stage& s) { text_of(s).color = kRed; }},
    {"TextOpacity", label, nullptr, [](Stage& s) { text_of(s).color.a = 0.4f; }},
    {"TextSize", label, nullptr, [](Stage& s) { text_of(s).size = 80; }},
    {"TextAlign", label, nullptr, [](Stage& s) { text_of(s).align = TextAlign::Left; }},
    {"TextBold", label, nullptr, [](Stage& s) { text_of(s).bold = true; }},
    {"TextWrap", long_label, nullptr, [](Stage& s) { text_of(s).wrap = true; }},
    {"TextShadow", label, nullptr, [](Stage& s) { text_of(s).shadow = true; }},
    {"TextEnabled", label, nullptr, [](Stage& s) { text_of(s).enabled = false; }},
    // Button
    {"ButtonInteractable", button, nullptr, [](Stage& s) { s.subject.button()->interactable = false; }},
    {"ButtonPressed", button, nullptr, press},
    {"ButtonReleased", button, press, [](Stage& s) { s.renderer.set_pressed_point(std::nullopt); }},
    {"ButtonTintOnPress", button, press, [](Stage& s) { s.subject.button()->tint_on_press = false; }},
    // Slider
    {"SliderValue", slider, nullptr, [](Stage& s) { slider_of(s).value = 0.8f; }},
    {"SliderMin", slider, nullptr, [](Stage& s) { slider_of(s).min_value = -1; }},
    {"SliderMax", slider, nullptr, [](Stage& s) { slider_of(s).max_value = 2; }},
    {"SliderTrackColour", slider, nullptr, [](Stage& s) { slider_of(s).track_color = kGreen; }},
    {"SliderFillColour", slider, nullptr, [](Stage& s) { slider_of(s).fill_color = kRed; }},
    {"SliderKnobShown", slider, nullptr, [](Stage& s) { slider_of(s).show_knob = false; }},
    {"SliderInteractable", slider, nullptr, [](Stage& s) { slider_of(s).interactable = false; }},
    {"SliderBarPicture", slider, nullptr, [](Stage& s) { slider_of(s).bar_picture = std::string(res::kWhite); }},
    {"SliderKnobPicture", slider, nullptr, [](Stage& s) { slider_of(s).knob_picture = std::string(res::kWhite); }},
    // Text field
    {"FieldText", field, nullptr, [](Stage& s) { field_of(s).text = "Ada L"; }},
    {"FieldPlaceholder", empty_field, nullptr, [](Stage& s) { field_of(s).placeholder = "Your name"; }},
    {"FieldFontSize", field, nullptr, [](Stage& s) { field_of(s).font_size = 44; }},
    {"FieldTextColour", field, nullptr, [](Stage& s) { field_of(s).text_color = kRed; }},
    {"FieldFocusShowsTheCaret", field, nullptr, focus},
    {"CaretBlinks", field, focus, [](Stage& s) { s.engine.step(0.5); }},
    {"Composition", field, focus, [](Stage& s) { s.renderer.set_composition("ka"); }},
    // Particles
    {"ParticlesPicture", sparks, play, [](Stage& s) { particles_of(s).picture = std::string(res::kWhite); }},
    {"ParticlesColour", sparks, play, [](Stage& s) { particles_of(s).color = kRed; }},
    {"ParticlesCount", sparks, play, [](Stage& s) { particles_of(s).count = 10; }},
    {"ParticlesRadius", sparks, play, [](Stage& s) { particles_of(s).radius = 500; }},
    {"ParticlesStyle", sparks, play, [](Stage& s) { particles_of(s).style = ParticleStyle::Ring; }},
    {"ParticlesSeed", sparks, play, [](Stage& s) { particles_of(s).seed = 2; }},
    {"ParticlesDuration", sparks, play, [](Stage& s) { particles_of(s).duration_s = 2; }},
    {"ParticlesLoop", sparks, played_long_ago, [](Stage& s) { particles_of(s).loop = true; }},
    {"ParticlesPlaying", sparks, nullptr, play},
    {"ParticlesStopped", sparks, play, [](Stage& s) { particles_of(s).playing = false; }},
    {"ParticlesRestarted", sparks, play, [](Stage& s) { particles_of(s).started_real_s = s.now() - 0.1; }},
    {"ParticlesMoveWithTime", sparks, play, [](Stage& s) { s.engine.step(1.0 / 60); }},
    {"ParticlesEndWithTime", sparks, play, [](Stage& s) { s.engine.step(1.0); }},
    // Frame animation
    {"AnimationFrameWithTime", die, nullptr, [](Stage& s) { s.engine.step(1.0); }},
    {"AnimationFrames", die, nullptr,
     [](Stage& s) {
       // The same two pictures in the opposite order, so the one on show changes whichever index
       // the animation has reached.
       animation_of(s).frames = {std::string(res::kWhite), std::string(res::kCircle)};
     }},
    {"AnimationFps", die, nullptr, [](Stage& s) { animation_of(s).fps = 100; }},
    {"AnimationEnabled", die, nullptr, [](Stage& s) { animation_of(s).enabled = false; }},
    // Node
    {"Active", red_square, nullptr, [](Stage& s) { s.subject.set_active(false); }},
    {"ChildActive", square_with_child, nullptr, [](Stage& s) { s.subject.child(0).set_active(false); }},
    {"Position", red_square, nullptr, [](Stage& s) { s.subject.set_local_x(100); }},
    {"ChildPosition", square_with_child, nullptr, [](Stage& s) { s.subject.child(0).set_local_y(60); }},
    {"Scale", red_square, nullptr, [](Stage& s) { s.subject.set_scale(0.5f); }},
    {"Mirrored", radial_dial, nullptr,
     [](Stage& s) {
       // Needs the dial: a plain square looks the same when mirrored.
       s.subject.set_scale(Vec2{-1, 1});
     }},
    {"Rotation", red_square, nullptr, [](Stage& s) { s.subject.set_rotation(30); }},
    {"Size", red_square, nullptr,
     [](Stage& s) {
       s.subject.set_size({400, 200});
     }},
    {"SiblingOrder", overlapping, nullptr, [](Stage& s) { s.subject.set_as_last_sibling(); }},
    {"NewChild", red_square, nullptr,
     [](Stage& s) {
       plain_rect(s.subject, "New", {0, 0}, {100, 100}, kGreen);
     }},
    // Screen notices
    {"Toast", red_square, nullptr, [](Stage& s) { s.notices.push_toast("Board applied", ToastLength::Short); }},
    {"Shake", red_square, nullptr, [](Stage& s) { s.notices.request_shake(0.5); }},
};

// Edits nothing on screen shows: the window need not draw again.
const SignatureCase kUnseenChanges[] = {
    {"TimeOnAStillScreen", red_square, nullptr, [](Stage& s) { s.engine.step(0.7); }},
    {"RaycastTarget", red_square, nullptr, [](Stage& s) { image_of(s).raycast_target = true; }},
    {"ClickHandler", button, nullptr, [](Stage& s) { s.subject.button()->on_click = [] {}; }},
    {"TransparentImageColour", red_square, [](Stage& s) { image_of(s).color.a = 0; },
     [](Stage& s) {
       // Opacity is zero before and after, so only the hidden red, green and blue values differ.
       image_of(s).color = Color{0, 1, 0, 0};
     }},
    {"HiddenNodeMoves", red_square, [](Stage& s) { s.subject.set_active(false); },
     [](Stage& s) { s.subject.set_local_x(200); }},
    {"StoppedParticlesSeed", sparks, nullptr, [](Stage& s) { particles_of(s).seed = 9; }},
    {"FinishedParticlesColour", sparks, played_long_ago, [](Stage& s) { particles_of(s).color = kRed; }},
    {"FieldCharLimit", field, nullptr, [](Stage& s) { field_of(s).char_limit = 12; }},
    {"DisabledAnimationFps", die, [](Stage& s) { animation_of(s).enabled = false; },
     [](Stage& s) { animation_of(s).fps = 100; }},
    {"PressOutsideTheButton", button, nullptr,
     [](Stage& s) {
       // The button is 200 high, so a point 700 away misses it. The renderer still holds a pressed
       // point, which must not count while no button reacts to it.
       s.renderer.set_pressed_point(Vec2{0, 700});
     }},
};

// The parameter exists only in the TEST_P suites derived from this class; the TEST_F at the end
// uses the fixture directly and must not call GetParam().
class RendererSignatureTest : public RenderFixture, public ::testing::WithParamInterface<SignatureCase> {
 protected:
  /// Loads the case's scene and runs its preparation.
  void stage(const SignatureCase& c) {
    show(c.build, kOutput);
    Node* found = engine_.scenes().active()->root().find("Subject");
    // A failed ASSERT returns from this function only, leaving stage_ null. Callers therefore wrap
    // stage() in ASSERT_NO_FATAL_FAILURE, or they would go on to dereference it.
    ASSERT_NE(found, nullptr) << "the case's scene has no node named Subject";
    stage_ = std::make_unique<Stage>(Stage{engine_, *offscreen_->renderer(), notices_, *found});
    if (c.prepare) c.prepare(*stage_);
  }
  // Takes the same notices as picture(), so that the signature and the pixels describe the same
  // frame, toasts and shake included.
  std::uint64_t signature() { return offscreen_->renderer()->frame_signature(engine_, &notices_); }
  /// Draws the current state and returns its pixels.
  std::vector<std::uint32_t> picture() {
    // The pixels are those of the last draw, so drawing has to come first.
    draw(&notices_);
    return offscreen_->pixels();
  }

  ScreenNotices notices_;
  // Set by stage(); stays null in a test that builds its scene with show() itself.
  std::unique_ptr<Stage> stage_;
};

// An empty subclass gives this group a suite name of its own, so that it can be tied to its own
// table of cases.
class RendererDrawnChangeTest : public RendererSignatureTest {};

TEST_P(RendererDrawnChangeTest, ChangesTheSignatureAndAnUnchangedFrameKeepsIt) {
  const SignatureCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(stage(c));
  // Taken before drawing and compared again afterwards, so a draw that alters what the signature
  // reads is caught.
  const std::uint64_t before = signature();
  const std::vector<std::uint32_t> before_picture = picture();
  EXPECT_EQ(signature(), before) << "a frame with nothing changed has a new signature";

  c.change(*stage_);
  const std::uint64_t after = signature();
  const std::vector<std::uint32_t> after_picture = picture();
  // Stops the test here, since the signature check below means nothing if the picture stayed the
  // same.
  ASSERT_FALSE(after_picture == before_picture) << "the case's change does not show: make it visible";
  EXPECT_NE(after, before) << "the picture changed but the signature did not: the window would keep the old frame";

  // No step is taken in between, so only the drawing itself could have disturbed the signature.
  EXPECT_EQ(signature(), after) << "the changed scene, left alone, has a new signature again";
  EXPECT_TRUE(picture() == after_picture);
}

// Each case runs under its own name, for example
// EveryDrawnField/RendererDrawnChangeTest.ChangesTheSignatureAndAnUnchangedFrameKeepsIt/ImagePath.
INSTANTIATE_TEST_SUITE_P(EveryDrawnField, RendererDrawnChangeTest, ::testing::ValuesIn(kDrawnChanges),
                         [](const auto& named) { return std::string(named.param.name); });

class RendererUnseenChangeTest : public RendererSignatureTest {};

TEST_P(RendererUnseenChangeTest, KeepsTheSignatureAndThePicture) {
  const SignatureCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(stage(c));
  const std::uint64_t before = signature();
  const std::vector<std::uint32_t> before_picture = picture();
  c.change(*stage_);
  // A failure here costs only a needless redraw, whereas a change missed in the suite above would
  // leave a stale picture on screen.
  EXPECT_EQ(signature(), before) << "an edit nothing shows would make the window draw again";
  // Checks the case itself: an edit that does show belongs in kDrawnChanges.
  EXPECT_TRUE(picture() == before_picture);
}

INSTANTIATE_TEST_SUITE_P(Invisible, RendererUnseenChangeTest, ::testing::ValuesIn(kUnseenChanges),
                         [](const auto& named) { return std::string(named.param.name); });

// Over a few seconds of a screen where things blink, cycle and fade out, any
// two frames that share a signature render the same pixels.
TEST_F(RendererSignatureTest, FramesWithEqualSignaturesRenderTheSamePixels) {
  show(
      [](Node& root) {
        die(root);
        Node& fx = root.add_child("Fx");
        Particles& p = fx.add_particles();
        p.picture = std::string(res::kSpark);
        // About 14 of the loop's steps of 1/24 s, so most of the run comes after the sparks have
        // ended.
        p.duration_s = 0.6f;
        p.radius = 300;
        Node& panel = plain_rect(root, "Panel", {0, -500}, {800, 200}, Color::white());
        TextField& f = panel.add_child("Name").add_text_field();
        f.text = "Ada";
        panel.child(0).set_size({700, 120});
      },
      kOutput);
  // Focus makes the caret blink, which adds a second cycle beside the die's.
  engine_.input().focus(engine_.find_active("Name"));
  notices_.push_toast("Saved", ToastLength::Short);

  // Signature -> a hash of the pixels drawn with it (whole pictures would not fit in memory).
  std::map<std::uint64_t, std::size_t> seen;
  int repeats = 0;
  // 90 steps of 1/24 s cover 3.75 s, longer than the die's 2 s cycle, which leaves time for
  // earlier pictures to come round again.
  for (int frame = 0; frame < 90; ++frame) {
    const std::uint64_t sig = signature();
    const std::vector<std::uint32_t> now = picture();
    // Hashes the raw bytes, hence the length of element count times element size. Unequal hashes
    // prove that the pictures differ.
    const std::size_t pixels = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(now.data()), now.size() * sizeof(now[0])));
    // emplace leaves an existing entry alone, so later frames are compared with the first picture
    // drawn under that signature.
    const auto found = seen.emplace(sig, pixels);
    if (!found.second) {
      ++repeats;
      EXPECT_EQ(found.first->second, pixels)
          << "frame " << frame << " shares a signature with an earlier, different picture";
    }
    // Steps only after both readings, so the signature and the pixels belong to the same moment.
    engine_.step(1.0 / 24);
  }
  // The caret and the die repeat once the sparks and the toast are gone.
  EXPECT_GT(repeats, 10) << "no frame repeated an earlier one: nothing was compared";
}

}  // namespace
}  // namespace qv::test
