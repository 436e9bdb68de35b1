// A window redraws only what changed since its last frame. Whatever it keeps,
// the picture must be the one a full redraw gives, pixel for pixel: scripted
// frames are drawn both ways, side by side, and compared after every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/board.h"
#include "common/resources.h"
#include "render_fixture.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

// The default window's size: the design scaled by a half, as a player sees it.
constexpr int kWindowW = 540, kWindowH = 960;

/// Draws every frame twice, in full and composed, and counts the differing pixels.
class SideBySide {
 public:
  explicit SideBySide(const std::filesystem::path& resources)
      : full_(resources, log_, kWindowW, kWindowH), composed_(resources, log_, kWindowW, kWindowH) {}
  bool ok() const { return full_.ok() && composed_.ok(); }

  /// Pixels of this frame that differ between the two pictures.
  long differing_pixels(Engine& engine) {
    full_.draw(engine);
    composed_.draw_changes(engine);
    const std::vector<std::uint32_t> a = full_.pixels(), b = composed_.pixels();
    long n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
  const FrameComposer::Stats& last() { return composed_.renderer()->composer()->last(); }
  OffscreenRenderer& composed() { return composed_; }

 private:
  StderrLog log_{LogLevel::Warning};
  OffscreenRenderer full_;
  OffscreenRenderer composed_;
};

struct ScriptCase {
  const char* name;
  void (*build)(Node& root);             ///< the node that changes is named "Subject"
  void (*change)(Node& subject, int f);  ///< applied before frame f
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

Node& picture(Node& parent, const std::string& name, std::string_view path, Vec2 at, Vec2 size) {
  Node& n = parent.add_child(name);
  n.add_image(std::string(path));
  n.set_local_position(at);
  n.set_size(size);
  return n;
}

/// A board under tokens, a panel with a label over them, and the subject in between.
void board_with(Node& root, void (*subject)(Node& parent)) {
  picture(root, "Board", res::board(0), {0, 0}, {1000, 1000});
  picture(root, "Token", res::kPinRed, {-200, -100}, {96, 96});
  subject(root);
  Node& panel = picture(root, "Panel", res::kPanel, {0, 600}, {800, 240});
  Text& t = panel.add_child("Name").add_text("Robot 7");
  t.size = 60;
  t.color = Color::hex(0x101010);
  panel.child(0).set_size({700, 200});
}

void token(Node& parent) { picture(parent, "Subject", res::kPinYellow, {0, 0}, {96, 96}); }
void timer(Node& parent) {
  Image& im = *picture(parent, "Subject", res::kWhite, {0, 600}, {300, 300}).image();
  im.color = Color::hex(0x30d060, 0.7f);
  im.fill_method = FillMethod::Radial360;
}
void bar(Node& parent) {
  Image& im = *picture(parent, "Subject", res::kWhite, {0, -700}, {900, 60}).image();
  im.color = Color::hex(0xe0a020);
  im.fill_method = FillMethod::Horizontal;
}
void label(Node& parent) {
  Node& n = parent.add_child("Subject");
  n.set_size({600, 120});
  n.set_local_position({0, 300});
  Text& t = n.add_text("3");
  t.size = 80;
  t.shadow = true;
}
void veil(Node& parent) {
  picture(parent, "Subject", res::kWhite, {0, 0}, {kDesignWidth, kDesignHeight}).image()->color = Color{0, 0, 0, 0};
}

/// The board with a token, under a half-dark veil over the whole screen and a dialog on it (a consent form, a pause).
void veiled_board(Node& root) {
  board_with(root, token);
  picture(root, "Veil", res::kWhite, {0, 0}, {kDesignWidth, kDesignHeight}).image()->color = Color{0, 0, 0, 0.55f};
  picture(root, "Dialog", res::kPanel, {0, 0}, {800, 500});
}

const ScriptCase kScripts[] = {
    // A token walks across the board, over the other token, and off the board's edge.
    {"TokenWalks", [](Node& r) { board_with(r, token); },
     [](Node& s, int f) {
       s.set_local_position({-450.0f + 37.3f * f, -100.0f + 7.1f * f});
     }},
    {"TokenJumpsAndShrinks", [](Node& r) { board_with(r, token); },
     [](Node& s, int f) {
       s.set_scale(1.0f + 0.05f * (f % 7));
       s.set_local_y(f % 2 ? 300.0f : -300.0f);
     }},
    {"TokenTurns", [](Node& r) { board_with(r, token); }, [](Node& s, int f) { s.set_rotation(13.0f * f); }},
    // The turn timer's fill under the name panel, and a bar's fill.
    {"TimerFills", [](Node& r) { board_with(r, timer); },
     [](Node& s, int f) { s.image()->fill_amount = 1.0f - f / 30.0f; }},
    {"BarFills", [](Node& r) { board_with(r, bar); }, [](Node& s, int f) { s.image()->fill_amount = f / 24.0f; }},
    // A label whose text grows and shrinks, and turns.
    {"LabelCounts", [](Node& r) { board_with(r, label); },
     [](Node& s, int f) {
       s.text()->text = std::to_string(1 << (f % 12));
       s.set_rotation(f % 3 == 0 ? 0.0f : 8.0f * f);
     }},
    // Shown and hidden, and moved to the top of the drawing order.
    {"TokenBlinks", [](Node& r) { board_with(r, token); }, [](Node& s, int f) { s.set_active(f % 3 != 0); }},
    {"TokenComesToTheFront", [](Node& r) { board_with(r, token); },
     [](Node& s, int f) {
       if (f == 5) s.set_as_last_sibling();
       s.set_local_y(500.0f + 10 * f);
     }},
    // Under a veil and a dialog: the veil is cut to what changed, the dialog drawn whole where it is touched.
    {"TokenWalksUnderAVeil", veiled_board,
     [](Node& s, int f) {
       s.set_local_position({-450.0f + 31.0f * f, -150.0f + 9.0f * f});
     }},
    // A veil over everything fades in: the whole screen changes each frame.
    {"ScreenFades", [](Node& r) { board_with(r, veil); },
     [](Node& s, int f) { s.image()->color.a = std::min(1.0f, f / 20.0f); }},
};

class FrameComposerScriptTest : public RenderFixture, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(FrameComposerScriptTest, EveryFrameEqualsAFullRedraw) {
  const ScriptCase& c = GetParam();
  show(c.build);
  Node* subject = engine_.scenes().active()->root().find("Subject");
  ASSERT_NE(subject, nullptr);
  SideBySide both(resources_);
  ASSERT_TRUE(both.ok());
  for (int f = 0; f < 30; ++f) {
    c.change(*subject, f);
    engine_.step(1.0 / 60);
    ASSERT_EQ(both.differing_pixels(engine_), 0) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripted, FrameComposerScriptTest, ::testing::ValuesIn(kScripts),
                         [](const auto& named) { return std::string(named.param.name); });

class FrameComposerBoardTest : public RenderFixture {};

TEST_F(FrameComposerBoardTest, AMovingTokenRedrawsLittleMoreThanItsOwnPath) {
  show([](Node& r) { board_with(r, token); });
  Node* subject = engine_.scenes().active()->root().find("Subject");
  SideBySide both(resources_);
  ASSERT_TRUE(both.ok());
  for (int f = 0; f < 200; ++f) {
    subject->set_local_x(-300.0f + 3 * (f % 200));
    engine_.step(1.0 / 60);
    ASSERT_EQ(both.differing_pixels(engine_), 0) << "frame " << f;
    if (f < 130) continue;  // by then the layer has settled under the token
    EXPECT_FALSE(both.last().layer_redrawn) << "frame " << f;
    // The token is 48 x 48 window pixels; old and new places, with their margins, and the panel's text above nothing.
    EXPECT_LT(both.last().pixels_restored, 60 * 60) << "frame " << f;
  }
}

TEST_F(FrameComposerBoardTest, AVeilOverTheScreenDoesNotMakeAllOfItDirty) {
  show(veiled_board);
  Node* subject = engine_.scenes().active()->root().find("Subject");
  subject->set_local_position({0, -700});  // below the dialog
  SideBySide both(resources_);
  ASSERT_TRUE(both.ok());
  for (int f = 0; f < 140; ++f) {
    subject->set_local_x(-300.0f + 4 * f);
    engine_.step(1.0 / 60);
    ASSERT_EQ(both.differing_pixels(engine_), 0) << "frame " << f;
    if (f < 130) continue;
    EXPECT_FALSE(both.last().layer_redrawn) << "frame " << f;
    EXPECT_LT(both.last().pixels_restored, 60 * 60) << "frame " << f;
  }
}

TEST_F(FrameComposerBoardTest, AStillFrameSubmitsNothing) {
  show([](Node& r) { board_with(r, token); });
  SideBySide both(resources_);
  ASSERT_TRUE(both.ok());
  ASSERT_EQ(both.differing_pixels(engine_), 0);
  EXPECT_TRUE(both.last().layer_redrawn);
  ASSERT_EQ(both.differing_pixels(engine_), 0);
  EXPECT_EQ(both.last().commands_submitted, 0u);
  EXPECT_EQ(both.last().pixels_restored, 0);
}

// The robot match as it is played: the computer rolls and moves, the turn
// timer fills, tokens hop and pulse. Every frame of its opening turns is
// drawn both ways.
TEST(FrameComposerMatchTest, TheRobotMatchEqualsAFullRedrawFrameByFrame) {
  const std::filesystem::path resources = sdl_test_resources();
  ASSERT_TRUE(std::filesystem::exists(resources / "UI/White.png")) << "QV_RESOURCES must name the resources";
  TestGame game(TestGameOptions{.seed = 7});
  game.load_scene(5);
  SideBySide both(resources);
  ASSERT_TRUE(both.ok());
  int partial = 0;
  for (int f = 0; f < 900; ++f) {
    game.frame();
    ASSERT_EQ(both.differing_pixels(game.engine()), 0) << "frame " << f;
    partial += !both.last().layer_redrawn && both.last().pixels_restored < kWindowW * kWindowH / 4;
  }
  // Most frames of a match change a small part of the screen.
  EXPECT_GT(partial, 450);
}

// A first start: the consent form comes up over the splash, and the menu loads
// behind it. The form keeps its dimmed backdrop over the menu, in the window's
// composed frames as in a full redraw.
TEST(FrameComposerMatchTest, TheConsentFormStaysDimmedOverTheMenuThatLoadsBehindIt) {
  const std::filesystem::path resources = sdl_test_resources();
  ASSERT_TRUE(std::filesystem::exists(resources / "UI/White.png")) << "QV_RESOURCES must name the resources";
  {
    TestGame game(TestGameOptions{.online = false, .in_window_prompts = true});
    game.load_scene(0);  // the splash; the menu follows 4.8 s later
    SideBySide both(resources);
    ASSERT_TRUE(both.ok());
    for (int f = 0; f < 6 * 60; ++f) {
      game.frame();
      if (f >= 4 * 60) {
        ASSERT_EQ(both.differing_pixels(game.engine()), 0) << "frame " << f;
      }
    }
    ASSERT_EQ(game.engine().scenes().active_number(), 1);
    ASSERT_NE(game.find("ConsentFormPanel"), nullptr);
    // The top bar, above the form's card: dimmed while the form stands, bright once it is answered.
    const Vec2 top_bar = Letterbox::fit(kWindowW, kWindowH).to_window({0, 880});
    auto top_bar_luma = [&] {
      return luma(both.composed().pixel(static_cast<int>(top_bar.x), static_cast<int>(top_bar.y)));
    };
    const float dimmed = top_bar_luma();
    ASSERT_EQ(game.tap("OnClickConsentAgree"), TapResult::Ok);
    for (int f = 0; f < 10; ++f) {
      game.frame();
      ASSERT_EQ(both.differing_pixels(game.engine()), 0) << "frame " << f << " after the answer";
    }
    const float bright = top_bar_luma();
    EXPECT_LT(dimmed, bright * 0.5f) << "the backdrop dims the menu by 62 %";
  }
}

}  // namespace
}  // namespace qv::test
