// Input: hit-testing front to back, what blocks a tap, the pointer sequence of
// a click, slider drags and typing into text fields (pasting, selecting all,
// digit-only fields, Enter).
#include "engine_fixture.h"

namespace qv::test {
namespace {

// Drives the engine's input in two ways: pointer events, checked after a frame has run, and direct
// calls such as tap, type_text and paste, whose effect is read at once. Table tests load a fresh
// scene for each case but keep one engine, so focus must not leak from one case into the next. The
// helper makes a button of 100 by 100 centred on its position; it counts clicks through a pointer,
// so the counter must outlive any click.
Node& button(Node& parent, std::string name, Vec2 at, int* clicks) {
  Node& n = parent.add_child(std::move(name));
  n.set_local_position(at);
  n.set_size({100, 100});
  n.add_image("UI/Button");
  n.add_button().on_click = [clicks] { ++*clicks; };
  return n;
}

TEST_F(EngineTest, PointerHitsTheFrontMostNodeLaterSiblingsCoverEarlierOnes) {
  Scene& s = load();
  int under = 0, over = 0;
  Node& a = button(s.root(), "Under", {0, 0}, &under);
  button(s.root(), "Over", {50, 0}, &over);
  // Under spans x from -50 to 50 and Over from 0 to 100, so x = 25 lies on both and only the
  // drawing order decides.
  const Vec2 overlap{25, 0};
  engine.input().pointer_down(overlap);
  engine.input().pointer_up(overlap);
  frames(1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);

  // Moving Under behind its sibling in the list brings it to the front, so the same press now
  // reaches it and Over keeps its single click.
  a.set_as_last_sibling();
  engine.input().pointer_down(overlap);
  engine.input().pointer_up(overlap);
  frames(1);
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
  // At x = -40 only Under is present, and far outside both the hit test gives null.
  EXPECT_EQ(engine.input().hit_test({-40, 0}), &a);
  EXPECT_EQ(engine.input().hit_test({500, 500}), nullptr);
}

TEST_F(EngineTest, TapIsRefusedForHiddenCoveredOrNonInteractableNodes) {
  const struct {
    const char* name;
    // Each case changes one thing about an otherwise tappable button. The lambdas capture nothing,
    // so they fit a plain function pointer.
    void (*prepare)(Node& panel, Node& target, Node& blocker);
    TapResult expected;
    bool expect_blocker;
  } cases[] = {
      {"plain", [](Node&, Node&, Node&) {}, TapResult::Ok, false},
      {"hidden itself", [](Node&, Node& t, Node&) { t.set_active(false); }, TapResult::Hidden, false},
      {"parent hidden", [](Node& p, Node&, Node&) { p.set_active(false); }, TapResult::Hidden, false},
      {"being destroyed", [](Node&, Node& t, Node&) { t.destroy(); }, TapResult::Hidden, false},
      {"covered by a raycast image", [](Node&, Node&, Node& b) { b.image()->raycast_target = true; },
       TapResult::Covered, true},
      {"under a switched-off raycast image",
       [](Node&, Node&, Node& b) {
         b.image()->raycast_target = true;
         b.image()->enabled = false;
       },
       TapResult::Ok, false},
      {"covered by a button", [](Node&, Node&, Node& b) { b.add_button(); }, TapResult::Covered, true},
      {"not interactable", [](Node&, Node& t, Node&) { t.button()->interactable = false; }, TapResult::NotInteractable,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene per case, so a node hidden, covered or destroyed by one case cannot affect the
    // next.
    Scene& s = load();
    Node& panel = s.root().add_child("Panel");
    int clicks = 0;
    Node& target = button(panel, "Target", {0, 0}, &clicks);
    // Drawn above the target, over its centre; an image that does not block by default.
    Node& blocker = s.root().add_child("Blocker");
    blocker.set_size({400, 400});
    blocker.add_image("UI/Panel");
    // Runs last, because the cases reach into the blocker's image and the target's button. A
    // destroyed target can still be passed to tap, since no frame has ended yet to free it.
    c.prepare(panel, target, blocker);
    // Starts as null so the check below also proves that tap names a blocker only when the node is
    // covered.
    Node* covered_by = nullptr;
    EXPECT_EQ(engine.input().tap(target, &covered_by), c.expected) << to_string(c.expected);
    // No frame runs in between: tap calls the click handler before it returns, and a refused tap
    // must not call it at all.
    EXPECT_EQ(clicks, c.expected == TapResult::Ok ? 1 : 0);
    EXPECT_EQ(covered_by, c.expect_blocker ? &blocker : nullptr);
  }
}

TEST_F(EngineTest, TapOnANodeWithoutAnInputPartIsNotTappable) {
  Node& label = load().root().add_child("Label");
  label.add_text("Hello");
  // A text alone takes no input, which is reported apart from being hidden or covered.
  EXPECT_EQ(engine.input().tap(label), TapResult::NotTappable);
}

TEST_F(EngineTest, ButtonClicksOnlyWhenReleasedOverTheNodeItWentDownOn) {
  const struct {
    const char* name;
    // A click depends on where the pointer goes down and where it comes up, not on the path
    // between: out to x = 300 and back to 5 still counts.
    std::vector<std::pair<char, Vec2>> events;  // d: down, m: move, u: up
    int clicks;
  } cases[] = {
      {"down and up on it", {{'d', {0, 0}}, {'u', {10, 10}}}, 1},
      {"released outside", {{'d', {0, 0}}, {'u', {300, 0}}}, 0},
      {"pressed outside, released on it", {{'d', {300, 0}}, {'u', {0, 0}}}, 0},
      {"dragged out and back", {{'d', {0, 0}}, {'m', {300, 0}}, {'m', {5, 0}}, {'u', {5, 0}}}, 1},
      {"released on another button", {{'d', {0, 0}}, {'u', {-200, 0}}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = load();
    int clicks = 0, other = 0;
    button(s.root(), "Play", {0, 0}, &clicks);
    // Spans x from -250 to -150, so the last case releases right on it; a release without its own
    // press must not click it either.
    button(s.root(), "Other", {-200, 0}, &other);
    for (const auto& [kind, at] : c.events) {
      if (kind == 'd') engine.input().pointer_down(at);
      if (kind == 'm') engine.input().pointer_move(at);
      if (kind == 'u') engine.input().pointer_up(at);
      frames(1);  // one event a frame, as a slow finger would
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(other, 0);
  }
}

TEST_F(EngineTest, PointerDownIsReportedForOneFrameAtItsPosition) {
  load();
  engine.input().pointer_down({12, -34});
  // The frame is run in its two halves so the flag can be read between update and end_frame; a
  // whole frame later it must be gone.
  engine.update(kFrame_s);
  EXPECT_TRUE(engine.input().pointer_went_down());
  EXPECT_EQ(engine.input().pointer_down_position(), (Vec2{12, -34}));
  engine.end_frame();
  frames(1);
  EXPECT_FALSE(engine.input().pointer_went_down());
}

TEST_F(EngineTest, DraggingASliderSetsItsValueAlongItsWidth) {
  Scene& s = load();
  Node& parent = s.root().add_child("Settings");
  parent.set_local_position({100, 0});
  parent.set_scale(2);
  Node& n = parent.add_child("Volume");
  n.set_size({100, 20});  // 200 wide on screen, from x = 0 to x = 200
  Slider& slider = n.add_slider();
  slider.min_value = 0;
  slider.max_value = 10;
  std::vector<float> reported;
  slider.on_value_changed = [&](float v) { reported.push_back(v); };

  // x = 50 is a quarter of the 200 wide track, and a quarter of 0 to 10 is 2.5.
  engine.input().pointer_down({50, 0});
  frames(1);
  EXPECT_NEAR(slider.value, 2.5f, 1e-4);
  engine.input().pointer_move({150, 300});  // off the slider vertically: the drag goes on
  frames(1);
  EXPECT_NEAR(slider.value, 7.5f, 1e-4);
  // Far past the right end the value stops at max_value.
  engine.input().pointer_move({900, 0});
  frames(1);
  EXPECT_FLOAT_EQ(slider.value, 10);
  // Release and move arrive in the same frame, so their order must be kept: were the move still a
  // drag, x = 0 would pull the value down to 0.
  engine.input().pointer_up({900, 0});
  engine.input().pointer_move({0, 0});
  frames(1);
  EXPECT_FLOAT_EQ(slider.value, 10) << "moves after the release do not drag";
  // One report for each of 2.5, 7.5 and 10; the release at the same place adds none.
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_FLOAT_EQ(reported.back(), 10);

  slider.interactable = false;
  // x = 0 is the left end and would set 0, so a value still at 10 shows that the press was
  // refused.
  engine.input().pointer_down({0, 0});
  frames(1);
  EXPECT_FLOAT_EQ(slider.value, 10);
}

TEST_F(EngineTest, TextFieldTypingKeepsToItsLimitInCodePointsAndReportsTheEndOfEditing) {
  Scene& s = load();
  Node& field = s.root().add_child("NameField");
  TextField& f = field.add_text_field();
  // Counted in characters, not bytes: the four that fit below take 1 + 2 + 3 + 1 = 7 bytes.
  f.char_limit = 4;
  std::vector<std::string> ended;
  f.on_end_edit = [&](const std::string& text) { ended.push_back(text); };
  int other_clicks = 0;
  button(s.root(), "Save", {0, -300}, &other_clicks);

  // Typing goes to whichever field has the focus, so the tap must come first.
  EXPECT_EQ(engine.input().tap(field), TapResult::Ok);
  EXPECT_EQ(engine.input().focused_field(), &field);
  engine.input().type_text("h\xC3\xA9");  // "hé"
  engine.input().type_text(
      "\xE2\x82\xAC"
      "xyz");  // "€xyz": only "€" and "x" fit
  EXPECT_EQ(f.text,
            "h\xC3\xA9\xE2\x82\xAC"
            "x");
  // The first backspace takes the "x", the second the "€".
  engine.input().backspace();
  engine.input().backspace();  // removes the whole three-byte "€"
  EXPECT_EQ(f.text, "h\xC3\xA9");
  // Keys and backspaces alone do not report an end of editing.
  EXPECT_TRUE(ended.empty());

  // Pressing elsewhere ends the editing.
  engine.input().pointer_down({0, -300});
  // The one press does two things: it takes the focus from the field, which reports its text once,
  // and it still clicks the button it lands on.
  engine.input().pointer_up({0, -300});
  frames(1);
  EXPECT_EQ(other_clicks, 1);
  EXPECT_EQ(engine.input().focused_field(), nullptr);
  EXPECT_EQ(ended, (std::vector<std::string>{"h\xC3\xA9"}));

  // Works without focus, cuts the text to the limit like typing, and reports the end of editing
  // itself.
  engine.input().set_field_text(field, "Bartholomew");
  EXPECT_EQ(f.text, "Bart");
  EXPECT_EQ(ended.back(), "Bart");
  engine.input().type_text("ignored");  // nothing has the focus
  EXPECT_EQ(f.text, "Bart");
}

TEST_F(EngineTest, PastingAndTypingIntoFieldsTakeWhatTheFieldTakesUpToItsLimit) {
  struct Case {
    const char* what;
    bool digits_only;
    // 0 means no limit, as the 13 characters of "Alice of Oslo" show.
    int limit;
    const char* before;
    bool select_all;
    const char* pasted;
    // The limit applies to what is left after filtering: "12" plus the digits 3 to 9 stops at
    // "1234567", and the spaces and letters use up no room.
    const char* after;
  };
  const Case cases[] = {
      {"an invitation into a code field leaves its code", true, 7, "", false,
       "My Room id is Id : 4821907 Come and Play with me. I am waiting", "4821907"},
      {"a code field's limit counts digits only", true, 7, "12", false, "abc 345 678 9", "1234567"},
      {"a pasted line break becomes a space", false, 0, "Al", false, "ice\r\nof\nOslo", "Alice of Oslo"},
      {"a paste over the selected text replaces it", false, 16, "Player4711", true, "Alice", "Alice"},
      {"a paste is cut at the limit like typing", false, 4, "", false, "Bartholomew", "Bart"},
      {"letters typed into a code field are dropped", true, 7, "", false, "\xC3\xA9\xE2\x82\xAC", ""},
      // The clipboard may hold any bytes: what is no character never reaches the field.
      {"bytes that are no UTF-8 are dropped", false, 0, "", false,
       "a\xFF\xC0\xAF"
       "b\xE2\x82",
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene& s = load();
    Node& field = s.root().add_child("Field");
    TextField& f = field.add_text_field();
    f.digits_only = c.digits_only;
    f.char_limit = c.limit;
    // Written straight into the field, so the starting text passes through no filter or limit.
    f.text = c.before;
    ASSERT_EQ(engine.input().tap(field), TapResult::Ok);
    if (c.select_all) engine.input().select_all();
    // Without a selection the paste goes after the existing text, with one it takes its place;
    // either way nothing is selected afterwards.
    engine.input().paste(c.pasted);
    EXPECT_EQ(f.text, c.after);
    EXPECT_FALSE(engine.input().all_selected());
    // Ends the editing, so the next case does not start with the focus on a field of the replaced
    // scene.
    engine.input().submit();
  }
}

TEST_F(EngineTest, SelectAllIsReplacedByTypingClearedByBackspaceAndDroppedByAFocusChange) {
  Scene& s = load();
  Node& field = s.root().add_child("NameField");
  TextField& f = field.add_text_field();
  f.text = "Player4711";
  std::vector<std::string> changes;
  f.on_value_changed = [&](const std::string& text) { changes.push_back(text); };
  engine.input().select_all();  // nothing focused: nothing selected
  EXPECT_FALSE(engine.input().all_selected());

  ASSERT_EQ(engine.input().tap(field), TapResult::Ok);
  engine.input().select_all();
  EXPECT_TRUE(engine.input().all_selected());
  engine.input().type_text("A");
  EXPECT_EQ(f.text, "A");
  engine.input().type_text("l");
  EXPECT_EQ(f.text, "Al") << "only the first key replaces the selection";

  // With everything selected one backspace empties the field instead of removing one character,
  // and the change is reported as an empty text.
  engine.input().select_all();
  engine.input().backspace();
  EXPECT_EQ(f.text, "");
  EXPECT_EQ(changes.back(), "");

  // The field still has the focus from the tap above, so the selection takes hold on the new text.
  f.text = "kept";
  engine.input().select_all();
  engine.input().submit();  // the editing ends: the selection goes with it
  ASSERT_EQ(engine.input().tap(field), TapResult::Ok);
  EXPECT_FALSE(engine.input().all_selected());
  // Had the selection come back with the focus, this key would have replaced "kept" instead of
  // being added to it.
  engine.input().type_text("!");
  EXPECT_EQ(f.text, "kept!");

  f.text.clear();
  engine.input().select_all();  // an empty field has nothing to select
  EXPECT_FALSE(engine.input().all_selected());
}

TEST_F(EngineTest, EnterEndsTheEditingAndSubmitsATapElsewhereOnlyEndsIt) {
  Scene& s = load();
  Node& field = s.root().add_child("RoomCode");
  TextField& f = field.add_text_field();
  // Both handlers write to one list, so it also shows their order: the end of editing comes before
  // the submit.
  std::vector<std::string> calls;
  f.on_end_edit = [&](const std::string& text) { calls.push_back("end " + text); };
  f.on_submit = [&](const std::string& text) { calls.push_back("submit " + text); };
  int clicks = 0;
  button(s.root(), "Elsewhere", {0, -300}, &clicks);

  ASSERT_EQ(engine.input().tap(field), TapResult::Ok);
  engine.input().type_text("42");
  engine.input().press_enter();
  EXPECT_EQ(calls, (std::vector<std::string>{"end 42", "submit 42"}));
  EXPECT_EQ(engine.input().focused_field(), nullptr);
  engine.input().press_enter();  // nothing focused: nothing happens
  EXPECT_EQ(calls.size(), 2u);

  // The field still holds "42", so leaving it reports that text again although nothing was typed.
  ASSERT_EQ(engine.input().tap(field), TapResult::Ok);
  engine.input().pointer_down({0, -300});
  engine.input().pointer_up({0, -300});
  frames(1);
  EXPECT_EQ(calls.back(), "end 42");
  // Only one entry more than before: the tap elsewhere ended the editing and sent no submit.
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(EngineTest, PointerDownOnATextFieldFocusesItAndANonInteractableFieldRefuses) {
  Scene& s = load();
  Node& field = s.root().add_child("RoomCode");
  TextField& f = field.add_text_field();
  engine.input().pointer_down({0, 0});
  engine.input().pointer_up({0, 0});
  frames(1);
  EXPECT_EQ(engine.input().focused_field(), &field);
  // Clears the focus first, so the null below shows that the refused tap gave none.
  engine.input().submit();
  f.interactable = false;
  EXPECT_EQ(engine.input().tap(field), TapResult::NotInteractable);
  EXPECT_EQ(engine.input().focused_field(), nullptr);
}

TEST_F(EngineTest, DestroyingTheFocusedFieldDropsTheFocus) {
  Node& field = load().root().add_child("NameField");
  field.add_text_field();
  engine.input().tap(field);
  field.destroy();
  // destroy only marks the node; it is freed as the frame ends, and by then the input must have
  // let go of its pointer to it.
  engine.end_frame();
  EXPECT_EQ(engine.input().focused_field(), nullptr);
  engine.input().type_text("abc");  // must not touch the freed node
  engine.input().submit();
}

}  // namespace
}  // namespace qv::test
