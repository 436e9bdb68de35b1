// Fitting names into their boxes: the rule on a fixed advance (every code
// point 10 units wide at size 10), then through the renderer's fonts on the
// offscreen renderer, where what is drawn must stay inside the box.
#include <gtest/gtest.h>

#include "engine/rich_text.h"
#include "platform/sdl/text_fit.h"
#include "render_fixture.h"

namespace qv::test {
namespace {

/// Each code point is as wide as the font size.
float fixed_advance(std::string_view text, float size) {
  float n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), which gives one per
  // code point: the two bytes of an umlaut add 1, not 2.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n * size;
}

// At the minimum size 6 a box of 60 holds ten code points, and the ellipsis takes one, so nine
// letters stay. Ten letters in a box of 80 need no cut: 100 wide at size 10, they fit at 10 * 80 /
// 100 = 8. In the case with spaces the ninth place is a space, which is dropped, leaving eight
// letters.
TEST(TextFit, ShrinksToTheMinimumThenCutsWithAnEllipsis) {
  const std::string e(kEllipsis);
  const struct {
    const char* what;
    std::string text;
    float box;
    FittedText want;
  } cases[] = {
      {"fits as it is", "Ada", 100, {"Ada", 10}},
      {"shrinks in proportion", "ABCDEFGHIJ", 80, {"ABCDEFGHIJ", 8}},
      {"no smaller than the minimum, then cut", "ABCDEFGHIJKLMNOP", 60, {"ABCDEFGHI" + e, 6}},
      {"cut between code points, never inside one", "ÄÖÜÄÖÜÄÖÜÄÖÜÄÖÜÄ", 60, {"ÄÖÜÄÖÜÄÖÜ" + e, 6}},
      {"no trailing space before the ellipsis", "ABCDEFGH  XYZWVUT", 60, {"ABCDEFGH" + e, 6}},
      {"a box too small for anything keeps the ellipsis", "ABCDEFGHIJKLMNOP", 3, {e, 6}},
      {"a box of no width is not fitted", "ABCDEFGHIJKLMNOP", 0, {"ABCDEFGHIJKLMNOP", 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FittedText got = fit_text(c.text, 10, 6, c.box, fixed_advance);
    EXPECT_EQ(got.text, c.want.text);
    EXPECT_NEAR(got.size, c.want.size, 0.01f);
  }
}

class FittedLabelTest : public RenderFixture {};

// The game ships no fonts: both weights come from the system's DejaVu (fonts-dejavu-core).
TEST_F(FittedLabelTest, BothWeightsComeFromTheSystemsFonts) {
  show([](Node&) {});
  for (const bool bold : {false, true}) EXPECT_GT(offscreen_->renderer()->texts().measure("Quorvane", 24, bold), 0);
  EXPECT_FALSE(std::filesystem::exists(resources_ / "Fonts")) << "the resources carry a copy of the fonts";
}

TEST_F(FittedLabelTest, LongNameIsDrawnInsideItsBoxAndAShortOneAsItIs) {
  Node* long_name = nullptr;
  Node* short_name = nullptr;
  show([&](Node& root) {
    auto label = [&](const char* name, const char* text, float y) -> Node& {
      Node& n = root.add_child(name);
      n.set_local_position({0, y});
      n.set_size({340, 64});
      Text& t = n.add_text(text);
      t.size = 46;
      t.bold = true;
      t.min_size = 28;
      t.color = Color::white();
      return n;
    };
    long_name = &label("LongName", "WWWWWWWWWWWWWWWW", 200);
    short_name = &label("ShortName", "Ada", -200);
  });
  draw();
  const FittedText fitted = offscreen_->renderer()->fitted(*long_name);
  EXPECT_FLOAT_EQ(fitted.size, 28);
  // Without this stop, a text shorter than the ellipsis would make the unsigned subtraction below
  // wrap round and substr throw.
  ASSERT_GE(fitted.text.size(), kEllipsis.size());
  EXPECT_EQ(fitted.text.substr(fitted.text.size() - kEllipsis.size()), kEllipsis);
  EXPECT_EQ(offscreen_->renderer()->fitted(*short_name), (FittedText{"Ada", 46}));

  // What is drawn stays in the box: nothing white beside it, and the box has the glyphs.
  auto white = [](Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; };
  // The strip spans x from -300 to -180 and the box begins at -170, so ink has to run more than 10
  // units over the edge to be counted.
  EXPECT_EQ(count_in({-240, 200}, {120, 64}, white), 0) << "ink left of the box";
  EXPECT_EQ(count_in({240, 200}, {120, 64}, white), 0) << "ink right of the box";
  // A label that drew nothing would pass both checks beside the box; this one makes sure the
  // glyphs are there.
  EXPECT_GT(count_in({0, 200}, {340, 64}, white, 2), 50);
}

TEST_F(FittedLabelTest, PeersNameAsALiteralRunIsFittedOnItsWordsAndStaysLiteral) {
  Node* long_name = nullptr;
  Node* short_name = nullptr;
  show([&](Node& root) {
    // No positions are set, so the two labels share one place. That does no harm here, since only
    // the fitted text is looked at and no pixels are counted.
    auto label = [&](const char* name, const std::string& text) -> Node& {
      Node& n = root.add_child(name);
      n.set_size({340, 64});
      Text& t = n.add_text(text);
      t.size = 46;
      t.min_size = 28;
      return n;
    };
    long_name = &label("LongName", literal_rich_text("<color=#ff0000>WWWWWWWWW"));
    short_name = &label("ShortName", literal_rich_text("<b>Ada"));
  });
  draw();
  const FittedText fitted = offscreen_->renderer()->fitted(*long_name);
  const std::string words = strip_rich_text(fitted.text);
  EXPECT_EQ(words.rfind("<color=#ff0000>", 0), 0u) << "the peer's markup stays words: " << words;
  EXPECT_TRUE(words.ends_with(kEllipsis)) << words;
  // Wrapping the shown words again gives the very same string, so the cut fell between words'
  // characters and left the literal form around them whole.
  EXPECT_EQ(fitted.text, literal_rich_text(words));
  EXPECT_EQ(offscreen_->renderer()->fitted(*short_name).text, literal_rich_text("<b>Ada"));
}

}  // namespace
}  // namespace qv::test
