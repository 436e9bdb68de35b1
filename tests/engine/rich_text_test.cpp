// Colour tags in labels: runs for the renderer, plain words for everyone else;
// anything that is not a well-formed tag stays as the player typed it.
#include <gtest/gtest.h>

#include "engine/rich_text.h"

namespace qv {
namespace {

// An empty color means text outside the colour tags, which is different from text given some
// default colour.
struct ExpectedRun {
  std::string text;
  std::optional<Color> color;
};

TEST(RichText, SplitsTextIntoColouredRuns) {
  // Closing a tag goes back to the colour around it, so in the nested case "c" is green again
  // after the blue "b". In the alpha case the last two hex digits, 80, are 128 of 255.
  const Color red = Color::hex(0xff0000), green = Color::hex(0x00ff00), blue = Color::hex(0x0000ff);
  const struct {
    const char* name;
    const char* text;
    std::vector<ExpectedRun> runs;
  } cases[] = {
      {"plain", "Player 1", {{"Player 1", std::nullopt}}},
      {"one run", "<color=#ff0000>YELLOW</color> wins", {{"YELLOW", red}, {" wins", std::nullopt}}},
      {"upper-case hex", "<color=#FF0000>A</color>", {{"A", red}}},
      {"nested",
       "<color=#00ff00>a<color=#0000ff>b</color>c</color>d",
       {{"a", green}, {"b", blue}, {"c", green}, {"d", std::nullopt}}},
      {"alpha", "<color=#ff000080>x</color>", {{"x", Color::hex(0xff0000, 128 / 255.0f)}}},
      {"unclosed tag runs to the end", "<color=#0000ff>all blue", {{"all blue", blue}}},
      {"bad hex kept literally", "<color=#zz0000>x</color>", {{"<color=#zz0000>x</color>", std::nullopt}}},
      {"named colours are not tags", "<color=red>x", {{"<color=red>x", std::nullopt}}},
      {"stray close kept literally", "a</color>b", {{"a</color>b", std::nullopt}}},
      {"unterminated open kept literally", "x<color=#ff0000", {{"x<color=#ff0000", std::nullopt}}},
      {"empty", "", {}},
      {"literal run keeps tags as words",
       "<noparse><color=#ff0000>x</color></noparse>",
       {{"<color=#ff0000>x</color>", std::nullopt}}},
      {"literal run inside a colour",
       "<color=#ff0000><noparse></color>b</noparse></color>c",
       {{"</color>b", red}, {"c", std::nullopt}}},
      {"unclosed literal run to the end", "<noparse><color=#ff0000>", {{"<color=#ff0000>", std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TextRun> runs = parse_rich_text(c.text);
    // Stops the case here if the counts differ, because the loop below uses one index for both
    // lists.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text);
      // Has to be fatal: the block below reads both colours after testing just the parsed one.
      ASSERT_EQ(runs[i].color.has_value(), c.runs[i].color.has_value()) << i;
      if (runs[i].color) {
        EXPECT_FLOAT_EQ(runs[i].color->r, c.runs[i].color->r);
        EXPECT_FLOAT_EQ(runs[i].color->g, c.runs[i].color->g);
        EXPECT_FLOAT_EQ(runs[i].color->b, c.runs[i].color->b);
        EXPECT_NEAR(runs[i].color->a, c.runs[i].color->a, 1e-6);
      }
    }
  }
}

TEST(RichText, StripKeepsOnlyTheWords) {
  EXPECT_EQ(strip_rich_text("You won <color=#ffc83d>250</color> coins"), "You won 250 coins");
  // A closing tag with nothing open is not a tag, so stripping leaves it in place just as parsing
  // does.
  EXPECT_EQ(strip_rich_text("5 </color> 6"), "5 </color> 6");
}

// Whatever a peer types is shown as typed, inside the game's own colour tags.
TEST(RichText, LiteralTextShowsExactlyAsGivenInsideTheGamesTags) {
  const Color orange = Color::hex(0xf68104);
  // Several inputs try to end the colour or the literal run early, or to open a new one; the last
  // is empty and must add no text of its own.
  for (const char* typed : {"plain", "<color=#00ff00>green?</color>", "</color>escape", "</noparse><color=#000000>x",
                            "a</noparse></noparse>b", "<noparse>", "<", ""}) {
    SCOPED_TRACE(typed);
    const std::string line = "<color=#f68104>" + literal_rich_text(typed) + "</color> said";
    const std::vector<TextRun> runs = parse_rich_text(line);
    ASSERT_FALSE(runs.empty());
    // The typed text may come back in more than one run, so the pieces are joined before they are
    // compared.
    std::string coloured;
    for (const TextRun& r : runs) {
      if (r.text == " said") {
        EXPECT_FALSE(r.color.has_value());
        continue;
      }
      ASSERT_TRUE(r.color.has_value());
      // Green alone tells the colours apart here: it is 0x81 in the game's tag, against 0xff and
      // 0x00 in the typed ones.
      EXPECT_FLOAT_EQ(r.color->g, orange.g);
      coloured += r.text;
    }
    EXPECT_EQ(coloured, typed);
    EXPECT_EQ(runs.back().text, " said");
  }
}

}  // namespace
}  // namespace qv
