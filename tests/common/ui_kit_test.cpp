// The UI kit's labels and buttons as the screens rely on them: a text
// button's caption is its first child and its font follows the button's
// height unless the look names one; icon buttons, square or round, show a
// caption under the icon only when given one; a text box wraps, a label does not.
#include <gtest/gtest.h>

#include <string>

#include "common/ui_kit.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace qv::test {
namespace {

// Fixture that gives a test its own Engine with one loaded scene whose builder adds nothing.
// GoogleTest makes a new fixture object per test, so nodes built under the root in one test don't
// reach the next.
class UiKit : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.scenes().register_scene(1, "Kit", [](Scene&) {});
    engine_.scenes().load(1);
    engine_.end_frame();
  }
  // Dereferences the active scene without a check, so it may be called only once SetUp has loaded
  // scene 1.
  Node& root() { return engine_.scenes().active()->root(); }

 private:
  Engine engine_;
};

TEST_F(UiKit, TextButtonCaptionIsTheFirstChildSizedByTheButtonUnlessTheLookSaysSo) {
  struct Case {
    const char* what;
    Vec2 size;
    ui::CaptionLook look;
    float font;
    // Expected size of the caption node: the button's size less the inset, which is a total per
    // axis, not a margin per side.
    Vec2 caption_rect;
  };
  // The default font is 42% of the height, capped at 52: height 100 gives 42, while 200 would give
  // 84 and so stops at 52. The default inset takes 24 off the width and nothing off the height
  // (300 to 276); an inset of {40, 20} turns 300x200 into 260x180.
  const Case cases[] = {
      {"a low button: 42% of its height", {300, 100}, {}, 42, {276, 100}},
      {"a tall button: at most 52", {300, 200}, {}, 52, {276, 200}},
      {"the look's size and inset win", {300, 200}, {.size = 30, .inset = {40, 20}}, 30, {260, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The button's handler holds a reference to this local, so it must be run within the same pass
    // of the loop.
    bool clicked = false;
    Node& b = ui::TextButton(root(), {.name = "OnClickGo",
                                      .caption = "Go",
                                      .pos = {10, 20},
                                      .size = c.size,
                                      .tint = ui::palette::kTeal,
                                      .on_click = [&clicked] { clicked = true; },
                                      .look = c.look});
    ASSERT_NE(ui::Caption(b), nullptr);
    EXPECT_EQ(ui::Caption(b)->text, "Go");
    EXPECT_FLOAT_EQ(ui::Caption(b)->size, c.font);
    // Reached by index, not by name, to pin the caption as the first child.
    EXPECT_FLOAT_EQ(b.child(0).size().x, c.caption_rect.x);
    EXPECT_FLOAT_EQ(b.child(0).size().y, c.caption_rect.y);
    EXPECT_FLOAT_EQ(b.local_position().x, 10);
    EXPECT_FLOAT_EQ(b.image()->color.g, ui::palette::kTeal.g);
    // Stops the test here if the component or its handler is absent, since the next line calls it
    // directly.
    ASSERT_TRUE(b.button() && b.button()->on_click);
    b.button()->on_click();
    EXPECT_TRUE(clicked);
  }
}

TEST_F(UiKit, IconButtonsShowACaptionUnderTheIconOnlyWhenGivenOne) {
  for (bool round : {false, true}) {
    for (const char* caption : {"", "Gifts"}) {
      SCOPED_TRACE(std::string(round ? "round" : "square") + " button, caption \"" + caption + "\"");
      const ui::IconButtonDef def{.name = "OnClickGifts",
                                  .icon = "UI/Gift",
                                  .pos = {0, 0},
                                  .side = 120,
                                  .tint = ui::palette::kCoral,
                                  .on_click = [] {},
                                  .caption = caption};
      Node& b = round ? ui::RoundButton(root(), def) : ui::IconButton(root(), def);
      ASSERT_NE(b.find_child("Icon"), nullptr);
      EXPECT_EQ(b.find_child("Icon")->image()->path, "UI/Gift");
      Node* shown = b.find_child("Caption");
      // An empty caption must leave no node at all, not a node with empty text.
      if (*caption == '\0') {
        EXPECT_EQ(shown, nullptr);
        continue;
      }
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->text()->text, caption);
      // Half of the side of 120 is 60, so a y below -60 lies past the lower edge of a face centred
      // on the button's origin.
      EXPECT_LT(shown->local_position().y, -60);  // under the icon, clear of the face
    }
  }
}

TEST_F(UiKit, ATextBoxWrapsAtItsBoxALabelStaysOnOneLine) {
  // Both builders get the same definition, so a difference in wrapping comes from the builder. The
  // definition doesn't mention a shadow, yet both texts must have one.
  const ui::LabelDef def{.name = "Line", .text = "A long line of text", .size = 40, .rect = {300, 120}};
  Node& label = ui::Label(root(), def);
  Node& box = ui::TextBox(root(), def);
  EXPECT_FALSE(label.text()->wrap);
  EXPECT_TRUE(box.text()->wrap);
  for (Node* n : {&label, &box}) {
    EXPECT_FLOAT_EQ(n->size().x, 300);
    EXPECT_FLOAT_EQ(n->text()->size, 40);
    EXPECT_TRUE(n->text()->shadow);
  }
}

}  // namespace
}  // namespace qv::test
