// The renderer draws what the node tree says, where it says: labels, order,
// hiding, fills, slicing, tiling, frame animations, particles and toasts.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "common/ui_kit.h"
#include "render_fixture.h"

namespace qv::test {
namespace {

constexpr Color kRed = Color::hex(0xe02020);
constexpr Color kGreen = Color::hex(0x20c040);
constexpr Color kWhite = Color::white();

// Text drawn in 0x101010 has a luma near 0.06, but kBackground's is about 0.27 and counts as dark
// too. Counts with this predicate therefore need a white panel under the whole sampled area.
bool is_dark(Color c) { return luma(c) < 0.35f; }

using RendererTest = RenderFixture;

// --- labels ---------------------------------------------------------------------

TEST_F(RendererTest, LabelDrawsDarkGlyphsInsideItsRectOnly) {
  show([](Node& root) {
    Node& panel = rect(root, "Panel", {0, 0}, {800, 300}, kWhite);
    Node& label = panel.add_child("Label");
    label.add_text("Hamburgefonstiv 42").color = Color::hex(0x101010);
    label.text()->size = 72;
    label.set_size({700, 120});
  });
  draw();
  // A step of 2 samples 350 x 60 = 21000 points, so 300 dark ones are under 2 % of the rect:
  // enough to prove glyphs without depending on the font's exact shapes.
  const int inside = count_in({0, 0}, {700, 120}, is_dark, 2);
  EXPECT_GT(inside, 300) << "the label's glyphs are not drawn";
  // The band of the panel around the label's rect stays white.
  EXPECT_EQ(count_in({0, 120}, {780, 60}, is_dark, 2), 0);
  // This band spans y -150 to -90: it starts 30 units below the label's lower edge at -60 and ends
  // at the panel's edge. A larger band would reach the background, which is_dark also accepts.
  EXPECT_EQ(count_in({0, -120}, {780, 60}, is_dark, 2), 0);
}

TEST_F(RendererTest, ColourTagsColourTheirRunAndTheRestKeepsTheLabelColour) {
  show([](Node& root) {
    // The panel has to cover both sampled halves, because kBackground itself passes the bluish
    // test below.
    rect(root, "Panel", {0, 0}, {1000, 300}, kWhite);
    Node& label = root.add_child("Label");
    label.add_text("<color=#e01010>MMMM</color>MMMM").color = Color::hex(0x1010e0);
    label.text()->size = 96;
    label.set_size({1000, 160});
  });
  draw();
  auto reddish = [](Color c) { return c.r > 0.6f && c.b < 0.35f && c.g < 0.35f; };
  auto bluish = [](Color c) { return c.b > 0.6f && c.r < 0.35f && c.g < 0.35f; };
  // "MMMM" twice, centred: the split is the screen centre.
  EXPECT_GT(count_in({-250, 0}, {480, 160}, reddish, 2), 200);
  // Each sampled half runs from 10 to 490 units off the centre, so a 20-unit gap around the split
  // keeps edge pixels of the neighbouring run out of the count.
  EXPECT_EQ(count_in({-250, 0}, {480, 160}, bluish, 2), 0);
  EXPECT_GT(count_in({250, 0}, {480, 160}, bluish, 2), 200);
  EXPECT_EQ(count_in({250, 0}, {480, 160}, reddish, 2), 0);
}

struct AlignCase {
  const char* name;
  TextAlign align;
  bool left_inked;   // the left 30 % of the rect holds glyphs
  bool right_inked;  // the right 30 % does
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in
// failures instead of the struct's raw bytes.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class LabelAlignTest : public RenderFixture, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(LabelAlignTest, ShortLabelSitsOnItsSide) {
  const AlignCase c = GetParam();
  // The registered builder keeps a reference to the local c, so scene 1 may only be loaded while
  // this test body is running.
  show([&](Node& root) {
    rect(root, "Panel", {0, 0}, {1000, 300}, kWhite);
    Node& label = root.add_child("Label");
    label.add_text("ABC").color = Color::hex(0x101010);
    label.text()->size = 80;
    label.text()->align = c.align;
    label.set_size({1000, 120});
  });
  draw();
  // The sampled rects cover x -500 to -200 and 200 to 500. The centred case expects both to be
  // empty, so "ABC" at size 80 must stay within 200 units of the centre.
  EXPECT_EQ(count_in({-350, 0}, {300, 120}, is_dark, 2) > 0, c.left_inked);
  EXPECT_EQ(count_in({350, 0}, {300, 120}, is_dark, 2) > 0, c.right_inked);
}

// The last argument turns each case name into the test's suffix, so names must be unique and use
// only letters, digits or underscores. RenderFixture::draw also builds the screenshot's file name
// from it, with slashes replaced.
INSTANTIATE_TEST_SUITE_P(Alignments, LabelAlignTest,
                         ::testing::Values(AlignCase{"Left", TextAlign::Left, true, false},
                                           AlignCase{"Center", TextAlign::Center, false, false},
                                           AlignCase{"Right", TextAlign::Right, false, true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(RendererTest, WrappedLabelBreaksIntoLinesAtItsWidth) {
  const std::string words = "one two three four five six seven eight nine ten";
  show([&](Node& root) {
    // The panel reaches y = ±500 so that lines running past the labels' 100-unit rects still lie
    // on white, where is_dark can tell them from the background.
    rect(root, "Panel", {0, 0}, {1080, 1000}, kWhite);
    Node& wrapped = root.add_child("Wrapped");
    wrapped.add_text(words).color = Color::hex(0x101010);
    wrapped.text()->size = 60;
    wrapped.text()->wrap = true;
    wrapped.set_size({400, 100});
    wrapped.set_local_position({-300, 0});
    Node& single = root.add_child("Single");
    single.add_text("one two").color = Color::hex(0x101010);
    single.text()->size = 60;
    single.text()->wrap = true;
    single.set_size({400, 100});
    single.set_local_position({300, 0});
  });
  draw();
  // Ten words at 60 units in a 400-unit column take several lines above and below the centre.
  EXPECT_GT(count_in({-300, 150}, {400, 100}, is_dark, 2), 50);
  // The label's rect ends at y = -50, and this samples -200 to -100. Wrapped lines must therefore
  // spill evenly past the rect, neither clipped nor pushed to one side.
  EXPECT_GT(count_in({-300, -150}, {400, 100}, is_dark, 2), 50);
  // A text that fits stays on one line.
  EXPECT_GT(count_in({300, 0}, {400, 80}, is_dark, 2), 50);
  EXPECT_EQ(count_in({300, 150}, {400, 100}, is_dark, 2), 0);
}

TEST_F(RendererTest, AWrappedTextStaysInItsBoxWithLongWordsBrokenAndAFittingRuleShrinkingIt) {
  const std::string sentence =
      "Good luck and have fun, this is a long message typed to see whether it wraps inside its bubble at all ok";
  struct Case {
    const char* what;
    std::string text;
    float min_size;
    bool spills_above;  ///< the control row: without the fitting rule the lines leave the box
    float y;            ///< where its box stands
  };
  const Case cases[] = {
      {"a word longer than the box is broken", std::string(24, 'W'), 0, false, 600},
      {"many lines shrink into the box", sentence, 20, false, 0},
      {"without the rule they spill", sentence, 0, true, -600},
  };
  show([&](Node& root) {
    rect(root, "Panel", {0, 0}, {1080, 1920}, kWhite);
    for (const Case& c : cases) {
      Node& box = root.add_child(c.what);
      box.add_text(c.text).color = Color::hex(0x101010);
      box.text()->size = 34;
      box.text()->wrap = true;
      box.text()->min_size = c.min_size;
      box.set_size({420, 120});
      box.set_local_position({0, c.y});
    }
  });
  draw();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(count_in({0, c.y}, {420, 120}, is_dark, 2), 50) << "drawn in the box";
    EXPECT_EQ(count_in({-360, c.y}, {280, 120}, is_dark, 2), 0) << "nothing left of the box";
    EXPECT_EQ(count_in({360, c.y}, {280, 120}, is_dark, 2), 0) << "nothing right of the box";
    const int above = count_in({0, c.y + 130}, {420, 130}, is_dark, 2);
    if (c.spills_above)
      EXPECT_GT(above, 0);
    else
      EXPECT_EQ(above, 0) << "nothing above the box";
  }
}

TEST_F(RendererTest, AFieldsSelectedTextLiesOnTheSelectionBlue) {
  Node* field = nullptr;
  show([&](Node& root) {
    rect(root, "Panel", {0, 0}, {1080, 600}, kWhite);
    field = &root.add_child("NameField");
    TextField& f = field->add_text_field();
    f.text = "Player4711";
    f.font_size = 60;
    field->set_size({700, 120});
  });
  auto blue = [](Color c) { return c.b > 0.7f && c.r < 0.75f && c.b - c.r > 0.15f; };
  ASSERT_EQ(engine_.input().tap(*field), TapResult::Ok);
  draw();
  EXPECT_EQ(count_in({0, 0}, {700, 120}, blue, 2), 0) << "focused, nothing selected";
  engine_.input().select_all();
  draw();
  EXPECT_GT(count_in({0, 0}, {700, 120}, blue, 2), 200) << "Ctrl+A shows the text selected";
  engine_.input().type_text("A");
  draw();
  EXPECT_EQ(count_in({0, 0}, {700, 120}, blue, 2), 0) << "typing replaced the selection";
}

TEST_F(RendererTest, StaticLabelIsRenderedOnceAcrossFrames) {
  show([](Node& root) {
    Node& label = root.add_child("Label");
    label.add_text("Coins 1250");
    label.set_size({600, 100});
  });
  draw();
  TextCache& texts = offscreen_->renderer()->texts();
  // Comparing with the count after the first draw leaves out whatever that draw rendered. Five
  // more draws with the clock moving must add nothing, and one changed text must add exactly one.
  const auto after_first = texts.renders();
  for (int i = 0; i < 5; ++i) {
    engine_.step(1.0 / 60);
    draw();
  }
  EXPECT_EQ(texts.renders(), after_first);
  engine_.find_active("Label")->text()->text = "Coins 1300";
  draw();
  EXPECT_EQ(texts.renders(), after_first + 1);
}

TEST_F(RendererTest, LabelsNoLongerDrawnAreEvicted) {
  show([](Node& root) {
    Node& label = root.add_child("Clock");
    label.add_text("0");
    label.set_size({600, 100});
  });
  // The pointer stays valid through the loop because the scene is never reloaded.
  Text* clock = engine_.find_active("Clock")->text();
  for (int i = 0; i < 300; ++i) {
    clock->text = std::to_string(i);  // a running countdown: a new text every frame
    draw();
  }
  // With nothing evicted, the 300 different texts would leave 300 blocks. The limit of 200 doesn't
  // fix when eviction happens, only that the cache stops growing with every new text.
  EXPECT_LT(offscreen_->renderer()->texts().block_count(), 200u);
}

// --- order and hiding --------------------------------------------------------------

TEST_F(RendererTest, ChildIsDrawnOverItsParentAndLaterSiblingsOverEarlierOnes) {
  show([](Node& root) {
    Node& parent = rect(root, "Parent", {0, 0}, {400, 400}, kRed);
    rect(parent, "Child", {0, 0}, {200, 200}, kGreen);
    rect(root, "First", {0, 600}, {200, 200}, kRed);
    // "First" spans x -100 to 100 and "Second" -50 to 150, so they share -50 to 100. The checks at
    // x = 25 fall in that overlap and show whichever is drawn last.
    rect(root, "Second", {50, 600}, {200, 200}, kGreen);
  });
  draw();
  EXPECT_TRUE(near_color(at({0, 0}), kGreen));
  EXPECT_TRUE(near_color(at({150, 150}), kRed));
  EXPECT_TRUE(near_color(at({25, 600}), kGreen));

  // Drawing "First" above its siblings puts it on top.
  engine_.find_active("First")->set_as_last_sibling();
  draw();
  EXPECT_TRUE(near_color(at({25, 600}), kRed));
}

TEST_F(RendererTest, PersistentSceneIsDrawnOverTheActiveScene) {
  show([](Node& root) { rect(root, "Scene", {0, 0}, {300, 300}, kRed); });
  Scene& scene = *engine_.scenes().active();
  Node& keeper = rect(scene.root(), "Keeper", {0, 0}, {100, 100}, kGreen);
  // The keeper starts as an ordinary child of the active scene; this call is what lifts it above
  // that scene. Without it, moving "Scene" to the end below would cover the keeper.
  engine_.dont_destroy_on_load(keeper);
  // Even set last in the active scene, the scene's own node stays below.
  engine_.find_active("Scene")->set_as_last_sibling();
  draw();
  EXPECT_TRUE(near_color(at({0, 0}), kGreen));
  EXPECT_TRUE(near_color(at({120, 0}), kRed));
}

struct HideCase {
  const char* name;
  bool hide_node;
  bool hide_parent;
};

void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class HiddenNodeTest : public RenderFixture, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HiddenNodeTest, HiddenInHierarchyIsNotDrawn) {
  const HideCase c = GetParam();
  show([&](Node& root) {
    Node& group = root.add_child("Group");
    // The origin would show "Inner" and (120, 120) only "Square", so the two checks catch a child
    // or its parent drawn by mistake. In the "ItsParent" case the square itself stays active.
    Node& square = rect(group, "Square", {0, 0}, {300, 300}, kRed);
    rect(square, "Inner", {0, 0}, {100, 100}, kGreen);
    if (c.hide_node) square.set_active(false);
    if (c.hide_parent) group.set_active(false);
  });
  draw();
  EXPECT_TRUE(near_color(at({0, 0}), kBackground)) << "the node or its child was drawn";
  EXPECT_TRUE(near_color(at({120, 120}), kBackground));
}

INSTANTIATE_TEST_SUITE_P(Hiding, HiddenNodeTest,
                         ::testing::Values(HideCase{"Itself", true, false}, HideCase{"ItsParent", false, true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(RendererTest, DisabledImageOrEmptyPathDrawsNothingButItsChildrenStillDraw) {
  show([](Node& root) {
    Node& off = rect(root, "Off", {-250, 0}, {300, 300}, kRed);
    off.image()->enabled = false;
    rect(off, "Child", {0, 0}, {100, 100}, kGreen);
    Node& empty = rect(root, "Empty", {250, 0}, {300, 300}, kRed);
    empty.image()->path.clear();
  });
  draw();
  // This point, x = -130, is inside "Off" (-400 to -100) but outside its child (-300 to -200), so
  // only the disabled image could colour it. Disabling an image, unlike deactivating its node,
  // leaves the children visible.
  EXPECT_TRUE(near_color(at({-250 + 120, 0}), kBackground));
  EXPECT_TRUE(near_color(at({-250, 0}), kGreen));
  EXPECT_TRUE(near_color(at({250, 0}), kBackground));
}

// --- transforms ----------------------------------------------------------------------

TEST_F(RendererTest, ScaleAndRotationOfParentsCarryToChildren) {
  show([](Node& root) {
    Node& turned = root.add_child("Turned");
    turned.set_rotation(90);  // counter-clockwise: a child to the right ends up above
    turned.set_scale(2);
    rect(turned, "Arm", {100, 0}, {50, 50}, kRed);
  });
  draw();
  EXPECT_TRUE(near_color(at({0, 200}), kRed));  // (100, 0) scaled by 2, turned a quarter
  // The doubled arm spans y 150 to 250. If only its position were scaled, it would stop at 225 and
  // miss this point.
  EXPECT_TRUE(near_color(at({0, 245}), kRed));  // the 50-unit square doubled: 100 wide
  // This is where the arm would be if the scale were applied without the rotation.
  EXPECT_TRUE(near_color(at({200, 0}), kBackground));
}

// --- fills -----------------------------------------------------------------------------

struct FillCase {
  const char* name;
  FillMethod method;
  float amount;
  bool clockwise;
  bool tl, tr, bl, br;  // which quarters are coloured
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTest : public RenderFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, ColoursExactlyTheFilledQuarters) {
  const FillCase c = GetParam();
  show([&](Node& root) {
    Node& square = rect(root, "Square", {0, 0}, {400, 400}, kRed);
    square.image()->fill_method = c.method;
    square.image()->fill_amount = c.amount;
    square.image()->fill_clockwise = c.clockwise;
  });
  draw();
  // The square reaches 200 units from the centre, so points at ±100 sit mid-quarter. The filled
  // edges in these cases run along the axes, 100 units away, so edge smoothing can't affect the
  // result.
  auto coloured = [&](Vec2 p) { return near_color(at(p), kRed); };
  EXPECT_EQ(coloured({-100, 100}), c.tl) << "top-left";
  EXPECT_EQ(coloured({100, 100}), c.tr) << "top-right";
  EXPECT_EQ(coloured({-100, -100}), c.bl) << "bottom-left";
  EXPECT_EQ(coloured({100, -100}), c.br) << "bottom-right";
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(FillCase{"None", FillMethod::None, 0.25f, true, true, true, true, true},
                      FillCase{"RadialQuarterClockwise", FillMethod::Radial360, 0.25f, true, false, true, false, false},
                      FillCase{"RadialQuarterCounterClockwise", FillMethod::Radial360, 0.25f, false, true, false, false,
                               false},
                      FillCase{"RadialHalf", FillMethod::Radial360, 0.5f, true, false, true, false, true},
                      FillCase{"RadialThreeQuarters", FillMethod::Radial360, 0.75f, true, false, true, true, true},
                      FillCase{"RadialEmpty", FillMethod::Radial360, 0.0f, true, false, false, false, false},
                      FillCase{"HorizontalHalfFromLeft", FillMethod::Horizontal, 0.5f, true, true, false, true, false},
                      FillCase{"VerticalHalfFromBottom", FillMethod::Vertical, 0.5f, true, false, false, true, true}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// --- slicing, aspect, tiling ----------------------------------------------------------------

TEST_F(RendererTest, NineSliceKeepsCornersAtTheirPictureSize) {
  // The panel picture is a 256-unit rounded square with corners of radius 48.
  // Stretched to 800 x 400 its corners would become 150 x 75 wide arcs; sliced,
  // they stay 48: a point 20 units in from the corner is inside the panel.
  show([](Node& root) {
    Node& sliced = root.add_child("Sliced");
    sliced.add_image(std::string(res::kPanel)).color = kRed;
    sliced.image()->slice_border_px = 64;
    sliced.set_size({800, 400});
    sliced.set_local_position({0, 400});
    Node& stretched = root.add_child("Stretched");
    stretched.add_image(std::string(res::kPanel)).color = kRed;
    stretched.set_size({800, 400});
    stretched.set_local_position({0, -400});
  });
  draw();
  // The arc's centre is 48 units in from both sides, so a point 20 in is 28 x 1.414, about 40,
  // from it: within the radius of 48. At 3 units in, the distance is about 64, outside the arc.
  EXPECT_TRUE(near_color(at({-400 + 20, 400 + 200 - 20}), kRed, 0.15f));
  EXPECT_TRUE(near_color(at({-400 + 3, 400 + 200 - 3}), kBackground, 0.15f));
  // On the stretched panel the same point falls outside the 150 x 75 arc: (130/150)² + (55/75)² is
  // about 1.29, more than 1.
  EXPECT_TRUE(near_color(at({-400 + 20, -400 + 200 - 20}), kBackground, 0.15f));
  EXPECT_TRUE(near_color(at({0, 400 + 200 - 3}), kRed, 0.15f));  // edges reach the rect's border
}

// A sliced picture is drawn as nine pieces; at any scale they must meet
// edge to edge. A piece that falls a pixel short leaves a line of whatever is
// behind it across the panel: the blue background here, a dark seam through a
// button in the game. Window sizes other than the design's, a node's own
// scale (the pulse of a button) and an off-pixel position all put the pieces'
// edges between pixels.
struct SeamCase {
  const char* name;
  std::string_view picture;
  float slice_border;
  float corner_radius;  ///< of the picture's rounded corners, in its own pixels
  Vec2 size;
  Vec2 output_px;
  float scale;
  Vec2 position;
};

void PrintTo(const SeamCase& c, std::ostream* os) { *os << c.name; }

class PanelSeamTest : public RenderFixture, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(PanelSeamTest, SlicedPiecesMeetWithoutADarkerLine) {
  const SeamCase c = GetParam();
  show(
      [&](Node& root) {
        Node& panel = root.add_child("Panel");
        panel.add_image(std::string(c.picture)).color = kWhite;
        panel.image()->slice_border_px = c.slice_border;
        panel.set_size(c.size);
        panel.set_scale({c.scale, c.scale});
        panel.set_local_position(c.position);
      },
      c.output_px);
  draw();
  // The window pixels of the panel's inside, clear of its rounded corners.
  const Letterbox box = Letterbox::fit(static_cast<int>(c.output_px.x), static_cast<int>(c.output_px.y));
  const float inset = c.corner_radius + 2;
  const Vec2 half{c.size.x * c.scale / 2 - inset, c.size.y * c.scale / 2 - inset};
  const Vec2 top_left = box.to_window({c.position.x - half.x, c.position.y + half.y});
  const Vec2 bottom_right = box.to_window({c.position.x + half.x, c.position.y - half.y});
  const int x0 = static_cast<int>(std::ceil(top_left.x)), x1 = static_cast<int>(std::floor(bottom_right.x));
  const int y0 = static_cast<int>(std::ceil(top_left.y)), y1 = static_cast<int>(std::floor(bottom_right.y));
  ASSERT_GT(x1 - x0, 8);
  ASSERT_GT(y1 - y0, 8);
  // A seam is a pixel clearly darker than the pixels two away on both sides,
  // across a row (a vertical line) or down a column (a horizontal one). The
  // picture's own soft gradient changes far less than that over two pixels.
  constexpr float kDrop = 0.08f;
  int seams = 0;
  std::string first;
  for (int y = y0 + 2; y <= y1 - 2; ++y)
    for (int x = x0 + 2; x <= x1 - 2; ++x) {
      const float l = luma(at_px(x, y));
      const bool across = l < std::min(luma(at_px(x - 2, y)), luma(at_px(x + 2, y))) - kDrop;
      const bool down = l < std::min(luma(at_px(x, y - 2)), luma(at_px(x, y + 2))) - kDrop;
      if (across || down) {
        if (seams++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  EXPECT_EQ(seams, 0) << "darker pixels inside the panel, the first at window pixel " << first;
  // The inside is the panel's own colour, not the background.
  EXPECT_TRUE(near_color(at(c.position), kWhite, 0.2f));
}

INSTANTIATE_TEST_SUITE_P(
    Scales, PanelSeamTest,
    ::testing::Values(
        SeamCase{"ButtonAtDesignSize", res::kButton, 48, 40, {560, 130}, {1080, 1920}, 1, {0, 0}},
        SeamCase{"ButtonAtHalfSizePulsing", res::kButton, 48, 40, {560, 130}, {540, 960}, 1.037f, {220, 600}},
        SeamCase{"ButtonInASmallWindow", res::kButton, 48, 40, {820, 136}, {338, 600}, 1, {0, 130}},
        SeamCase{"ButtonInAWindowFittedTo800", res::kButton, 48, 40, {820, 136}, {427, 760}, 1, {0, -20}},
        SeamCase{"ButtonOffPixelInAnOddWindow", res::kButton, 48, 40, {560, 130}, {601, 1069}, 0.93f, {13.3f, 7.7f}},
        SeamCase{"PanelInASmallWindow", res::kPanel, 64, 48, {920, 1060}, {338, 600}, 1, {0, 0}},
        SeamCase{"PanelScaledInAnOddWindow", res::kPanel, 64, 48, {920, 1060}, {601, 1069}, 1.013f, {-7.1f, 3.4f}},
        SeamCase{"PanelInAWideWindow", res::kPanel, 64, 48, {600, 400}, {1280, 720}, 1.02f, {0.5f, 0.5f}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(RendererTest, PreserveAspectFitsThePictureWithoutStretching) {
  // The logo picture is wider than tall; in a tall rect it keeps its aspect,
  // leaving the top and bottom of the rect empty.
  show([](Node& root) {
    // Despite its name, this node shows the plain white square; the logo picture is on "Fitted".
    // Keeping the square's aspect would fill only y -100 to 100, so red at y = 380 proves that it
    // was stretched.
    Node& logo = root.add_child("Logo");
    logo.add_image(std::string(res::kWhite)).color = kRed;
    logo.set_size({200, 800});
    Node& fitted = root.add_child("Fitted");
    fitted.add_image(std::string(res::kLogo)).preserve_aspect = true;
    fitted.set_size({400, 1200});
    fitted.set_local_position({300, 0});
  });
  draw();
  // The square white picture in a tall rect without preserve_aspect fills it.
  EXPECT_TRUE(near_color(at({0, 380}), kRed));
  // The fitted logo (wider than tall) leaves the rect's top rows clear.
  EXPECT_TRUE(near_color(at({300, 560}), kBackground));
  // The rect ends at y = ±600. A picture wider than tall and at most 400 wide is less than 400
  // high, so it stays well clear of ±560 when centred.
  EXPECT_TRUE(near_color(at({300, -560}), kBackground));
}

TEST_F(RendererTest, TiledPictureRepeatsAndScrollsByUvOffset) {
  auto tile_scene = [](float offset) {
    // The offset is captured by value because the returned builder runs after tile_scene has
    // returned; a reference would dangle.
    return [offset](Node& root) {
      Node& tiles = root.add_child("Tiles");
      tiles.add_image(std::string(res::kSplashTile)).tile_px = 256;
      tiles.image()->uv_offset_x = offset;
      tiles.set_size({kDesignWidth, kDesignHeight});
    };
  };
  // Samples are taken in window pixels, which match design units at the default output size. The
  // last column is x = 782, so even a shift of 256 stays inside the 1080-pixel width.
  auto sample = [&](int dx) {
    std::vector<Color> out;
    for (int y = 100; y < 1800; y += 97)
      for (int x = 40; x < 800; x += 53) out.push_back(at_px(x + dx, y));
    return out;
  };
  // Only a's length is checked against, so both lists must come from sample(), which returns the
  // same number of points for any shift.
  auto same = [](const std::vector<Color>& a, const std::vector<Color>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!near_color(a[i], b[i], 0.03f)) return false;
    return true;
  };
  show(tile_scene(0));
  draw();
  const std::vector<Color> plain = sample(0);
  const std::vector<Color> one_tile_right = sample(256);
  const std::vector<Color> half_tile_right = sample(128);
  EXPECT_TRUE(same(plain, one_tile_right)) << "the picture does not repeat every 256 units";
  // This guards the scrolling checks below: if half a tile's shift looked the same, they would
  // pass even with the offset ignored.
  EXPECT_FALSE(same(plain, half_tile_right)) << "the tile is too uniform for this test";

  Node* tiles = engine_.find_active("Tiles");
  tiles->image()->uv_offset_x = 0.5f;  // half a picture: the pattern moves left by 128 units
  draw();
  EXPECT_TRUE(same(sample(0), half_tile_right));
  tiles->image()->uv_offset_x = 3.0f;  // whole pictures: back where it started
  draw();
  EXPECT_TRUE(same(sample(0), plain));
}

// --- frame animations, particles ---------------------------------------------------------------

TEST_F(RendererTest, EnabledFrameAnimationShowsTheFrameOfTheRealTime) {
  // Frame 0 is a disc (its rect's corners empty), frame 1 a square (corners filled).
  show([](Node& root) {
    Node& die = rect(root, "Die", {0, 0}, {400, 400}, kRed);
    FrameAnimation& anim = die.add_animation();
    anim.frames = {std::string(res::kCircle), std::string(res::kWhite)};
    anim.fps = 1;
    anim.enabled = true;
  });
  const Vec2 corner{-190, 190};
  draw();  // real time 1/60 s: frame 0
  EXPECT_TRUE(near_color(at(corner), kBackground));
  EXPECT_TRUE(near_color(at({0, 0}), kRed));
  engine_.step(1.2);  // real time past 1 s: frame 1
  draw();
  EXPECT_TRUE(near_color(at(corner), kRed));
  // Under a pause panel the scene is paused: the picture stands still however long the pause.
  Scene& scene = *engine_.scenes().active();
  engine_.pause_scene(scene);
  engine_.step(1.0);  // frame 2 of a running die: the disc again
  draw();
  EXPECT_TRUE(near_color(at(corner), kRed));
  engine_.resume_scene(scene);
  engine_.step(0.5);  // 1.7 s of running time: still frame 1
  draw();
  EXPECT_TRUE(near_color(at(corner), kRed));
  engine_.step(0.5);  // 2.2 s: frame 2, the disc
  draw();
  EXPECT_TRUE(near_color(at(corner), kBackground));
  engine_.find_active("Die")->animation()->enabled = false;  // back to the image's own square
  engine_.step(1.0);
  draw();
  EXPECT_TRUE(near_color(at(corner), kRed));
}

TEST_F(RendererTest, ParticlesDrawWhilePlayingAndStopAfterTheirDuration) {
  show([](Node& root) {
    Node& fx = root.add_child("Fx");
    Particles& p = fx.add_particles();
    p.style = ParticleStyle::Burst;
    p.picture = std::string(ui::DefaultParticlePicture(p.style));
    p.color = Color::white();
    p.count = 40;
    p.radius = 200;
    p.duration_s = 1;
  });
  auto drawn = [&] {
    // The threshold of 0.6 lies between the background's luma, about 0.27, and the white
    // particles' 1.0.
    return count_in(
        {0, 0}, {500, 500}, [](Color c) { return luma(c) > 0.6f; }, 3);
  };
  Particles* p = engine_.find_active("Fx")->particles();
  p->playing = false;
  draw();
  EXPECT_EQ(drawn(), 0) << "a stopped effect drew";
  p->playing = true;
  // Setting the start 0.3 s into the past puts the effect mid-life for the next draw. The later
  // step of 1 s brings its age to 1.3 s, beyond the duration of 1, without the test clearing
  // playing.
  p->started_real_s = engine_.clock().now_s(TimeKind::Real) - 0.3;
  draw();
  EXPECT_GT(drawn(), 20);
  engine_.step(1.0);  // past its one-second life
  draw();
  EXPECT_EQ(drawn(), 0);
}

// --- toasts ---------------------------------------------------------------------------------

TEST_F(RendererTest, ToastIsADarkPillAtTheBottomCentreForItsDuration) {
  // The white sheet is needed because kBackground's luma of about 0.27 would already pass the
  // "dark pill" check below 0.3.
  show([](Node& root) { rect(root, "White", {0, 0}, {kDesignWidth, kDesignHeight}, kWhite); });
  ScreenNotices notices;
  // The notices live on the stack, so the shared pointer gets a deleter that does nothing.
  // Declaring them before the toast makes them outlive it.
  SdlToast toast(std::shared_ptr<ScreenNotices>(&notices, [](ScreenNotices*) {}));
  toast.show("No enough coins!");
  const Vec2 pill{0, -kDesignHeight / 2 + 240};
  draw(&notices);
  // The pill's centre is at y = -960 + 240 = -720. This point lies 200 units to its left, outside
  // the 300-unit-wide area sampled for white text next.
  EXPECT_LT(luma(at(pill + Vec2{-200, 30})), 0.3f) << "no dark pill at the bottom centre";
  EXPECT_GT(count_in(
                pill, {300, 40}, [](Color c) { return luma(c) > 0.8f; }, 2),
            20)
      << "no white text on it";
  EXPECT_TRUE(near_color(at({0, 0}), kWhite)) << "the toast covers more than the bottom";
  engine_.step(2.1);  // a short toast lasts about 2 s
  draw(&notices);
  EXPECT_TRUE(near_color(at(pill + Vec2{-200, 30}), kWhite));
}

}  // namespace
}  // namespace qv::test
