// Nodes: activation in hierarchy, finding by tag, sibling order, transforms
// through scaled and rotated parents, and the order of the component hooks.
#include "engine/component.h"
#include "engine/tween.h"
#include "engine_fixture.h"
#include "test_main/caught_asserts.h"

namespace qv::test {
namespace {

// Compares each axis by itself. The tolerance leaves room for float rounding in positions that
// pass through rotation and scale.
void expect_near(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(EngineTest, HidingAParentHidesItsChildrenAndTagSearchSkipsThem) {
  Scene& s = load();
  Node& panel = s.root().add_child("Panel");
  Node& inner = panel.add_child("Inner");
  Node& token = inner.add_child("Token");
  token.set_tag("Player");
  Node& other = s.root().add_child("Other");
  other.set_tag("Player");
  other.set_active(false);

  // Both nodes carry the tag, but "Other" is switched off, so there is one node to find.
  EXPECT_EQ(engine.find_active_with_tag("Player"), &token);
  panel.set_active(false);
  // Hiding the panel leaves the token's own flag on; what changes is the state it gets from its
  // ancestors, and that is what the searches go by.
  EXPECT_TRUE(token.active_self());
  EXPECT_FALSE(token.active_in_hierarchy());
  EXPECT_FALSE(inner.active_in_hierarchy());
  EXPECT_EQ(engine.find_active_with_tag("Player"), nullptr);
  EXPECT_EQ(engine.find_active("Token"), nullptr);

  other.set_active(true);
  EXPECT_EQ(engine.find_active_with_tag("Player"), &other);
  // Switched off while already hidden by the panel. Showing the panel again must respect this flag
  // and stop here, and not light up the whole subtree.
  inner.set_active(false);
  panel.set_active(true);
  EXPECT_FALSE(token.active_in_hierarchy()) << "its own parent is still off";
  inner.set_active(true);
  EXPECT_TRUE(token.active_in_hierarchy());

  // From here neither node can answer to "Player": one is waiting for destruction, the other has a
  // new tag. The search is repeated after end_frame, once the destruction has been carried out.
  other.destroy();
  token.set_tag("Enemy");
  EXPECT_EQ(engine.find_active_with_tag("Player"), nullptr) << "retagged and destroy-pending nodes are not found";
  EXPECT_EQ(engine.find_active_with_tag("Enemy"), &token);
  engine.end_frame();
  EXPECT_EQ(engine.find_active_with_tag("Player"), nullptr);
}

TEST_F(EngineTest, NewChildOfAHiddenParentIsHidden) {
  Scene& s = load();
  Node& panel = s.root().add_child("Panel");
  panel.set_active(false);
  // The child must take its hierarchy state from the parent as it is added, since no later change
  // of the panel would tell it that it is hidden.
  Node& child = panel.add_child("Child");
  EXPECT_TRUE(child.active_self());
  EXPECT_FALSE(child.active_in_hierarchy());
  panel.set_active(true);
  EXPECT_TRUE(child.active_in_hierarchy());
}

TEST_F(EngineTest, SetAsLastSiblingMovesTheNodeToTheTopOfTheDrawOrder) {
  Scene& s = load();
  Node& a = s.root().add_child("A");
  Node& b = s.root().add_child("B");
  Node& c = s.root().add_child("C");
  a.set_as_last_sibling();
  std::vector<std::string> order;
  // The walk gives a node before its children and siblings in index order. Moving A from index 0
  // to the end shifts B and C down by one. "Persistent" comes after the scene's nodes and is not
  // made by this test.
  engine.for_each_node([&](Node& n) { order.push_back(n.name()); }, true);
  EXPECT_EQ(order, (std::vector<std::string>{s.root().name(), "B", "C", "A", "Persistent"}));
  EXPECT_EQ(a.sibling_index(), 2u);
  EXPECT_EQ(b.sibling_index(), 0u);
  EXPECT_EQ(c.sibling_index(), 1u);
}

TEST_F(EngineTest, WorldPositionThroughScaledAndRotatedParentsAndBack) {
  const struct {
    const char* name;
    Vec2 grand_position;
    float grand_scale;
    float grand_rotation;
    Vec2 parent_position;
    float parent_scale;
    float parent_rotation;
    Vec2 child_local;
    // Scale comes first, then rotation, then position, from the child outwards. In "two levels
    // rotated", (4, 0) times 3 and turned by -90 is (0, -12); the parent's (0, 40) makes it (0,
    // 28). Half of that is (0, 14), which turned by 90 is (-14, 0), and the grandparent's (10, 10)
    // gives (-4, 10). Positive angles turn x towards y.
    Vec2 expected_world;
  } cases[] = {
      {"translated", {}, 1, 0, {100, 50}, 1, 0, {10, 20}, {110, 70}},
      {"scaled", {}, 1, 0, {0, 0}, 2, 0, {10, 20}, {20, 40}},
      {"rotated a quarter turn", {}, 1, 0, {100, 0}, 1, 90, {10, 0}, {100, 10}},
      {"scaled and rotated", {}, 1, 0, {100, 0}, 2, 90, {10, 0}, {100, 20}},
      {"two levels", {0, 0}, 2, 0, {50, 0}, 1, 180, {10, 0}, {80, 0}},
      {"two levels rotated", {10, 10}, 0.5f, 90, {0, 40}, 3, -90, {4, 0}, {-4, 10}},
      {"two levels, both rotated", {0, 0}, 2, 90, {10, 0}, 1, 90, {5, 0}, {-10, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = load();
    Node& grand = s.root().add_child("Grand");
    grand.set_local_position(c.grand_position);
    grand.set_scale(c.grand_scale);
    grand.set_rotation(c.grand_rotation);
    Node& parent = grand.add_child("Parent");
    parent.set_local_position(c.parent_position);
    parent.set_scale(c.parent_scale);
    parent.set_rotation(c.parent_rotation);
    Node& child = parent.add_child("Child");
    child.set_local_position(c.child_local);
    expect_near(child.world_position(), c.expected_world);

    // Setting a world position has to undo the scale, rotation and position of both ancestors to
    // find the local one; reading it back runs the same chain forwards.
    const Vec2 target{-123.5f, 456.25f};
    child.set_world_position(target);
    expect_near(child.world_position(), target);

    // Moving under another parent while keeping the place on screen.
    Node& elsewhere = s.root().add_child("Elsewhere");
    elsewhere.set_local_position({7, -9});
    elsewhere.set_scale(4);
    elsewhere.set_rotation(30);
    // With true the world position is kept, so the local position must be worked out anew for a
    // parent with a different position, scale and angle.
    child.set_parent(elsewhere, true);
    EXPECT_EQ(child.parent(), &elsewhere);
    expect_near(child.world_position(), target);
  }
}

TEST_F(EngineTest, SetParentThatWouldMakeACycleIsAFailedCheckAndChangesNothing) {
  // Outer > Middle > Inner; each move below would hang a node under itself,
  // or move a scene's root.
  struct Tree {
    Node& root;
    Node& outer;
    Node& middle;
    Node& inner;
  };
  const struct {
    const char* name;
    // Functions and not nodes, because the table is built before a case has loaded its scene; each
    // picks its node from that case's Tree.
    Node& (*moved)(Tree&);
    Node& (*under)(Tree&);
  } cases[] = {
      {"under itself", [](Tree& t) -> Node& { return t.middle; }, [](Tree& t) -> Node& { return t.middle; }},
      {"under its child", [](Tree& t) -> Node& { return t.middle; }, [](Tree& t) -> Node& { return t.inner; }},
      {"under its grandchild", [](Tree& t) -> Node& { return t.outer; }, [](Tree& t) -> Node& { return t.inner; }},
      {"the root moved", [](Tree& t) -> Node& { return t.root; }, [](Tree& t) -> Node& { return t.inner; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = load();
    Node& outer = s.root().add_child("Outer");
    Node& middle = outer.add_child("Middle");
    Tree t{s.root(), outer, middle, middle.add_child("Inner")};
    // Must be in place before the move, so that the failed check is recorded here.
    CaughtAsserts caught;
    c.moved(t).set_parent(c.under(t));
    // One refused move reports once. Asserted, because the next line reads the first entry.
    ASSERT_EQ(caught.lines().size(), 1u);
    EXPECT_NE(caught.lines()[0].find("engine/node.cpp"), std::string::npos) << caught.lines()[0];
    // Each link must be as it was before the call. The child count also shows that Inner was
    // neither detached from Middle nor listed twice.
    EXPECT_EQ(t.root.parent(), nullptr);
    EXPECT_EQ(t.outer.parent(), &t.root);
    EXPECT_EQ(t.middle.parent(), &t.outer);
    EXPECT_EQ(t.inner.parent(), &t.middle);
    EXPECT_EQ(t.middle.child_count(), 1u);
  }
}

TEST_F(EngineTest, SetParentToTheSameParentOnlyDrawsTheNodeOnTop) {
  Scene& s = load();
  Node& first = s.root().add_child("First");
  s.root().add_child("Second");
  CaughtAsserts caught;
  // Naming the current parent is allowed and is no cycle; the node just goes to the end of the
  // list, from index 0 to 1.
  first.set_parent(s.root());
  EXPECT_TRUE(caught.lines().empty());
  EXPECT_EQ(first.sibling_index(), 1u);
}

TEST_F(EngineTest, KeptWorldTransformFollowsEveryChangeAboveTheNode) {
  // The world transform is kept between changes; asked once before the change
  // (so it is kept) and once after, it must show the change.
  struct Tree {
    Node& grand;
    Node& parent;
    Node& child;
    Node& other;
  };
  const struct {
    const char* name;
    std::function<void(Tree&)> change;
    // Before the change the child stands at 100 + 2 * (10 + 5) = 130. With the grandparent's scale
    // at 1 that becomes 100 + 15 = 115; with it turned by 90 instead, the offset (30, 0) becomes
    // (0, 30) and the child stands at (100, 30).
    Vec2 expected_world;
    float expected_scale;
    float expected_rotation;
  } cases[] = {
      {"grandparent moved", [](Tree& t) { t.grand.set_local_x(0); }, {30, 0}, 2, 0},
      {"grandparent moved up", [](Tree& t) { t.grand.set_local_y(40); }, {130, 40}, 2, 0},
      {"grandparent scaled", [](Tree& t) { t.grand.set_scale(1); }, {115, 0}, 1, 0},
      {"grandparent turned", [](Tree& t) { t.grand.set_rotation(90); }, {100, 30}, 2, 90},
      {"parent placed",
       [](Tree& t) {
         t.parent.set_local_position({0, 0});
       },
       {110, 0},
       2,
       0},
      {"parent scaled by vector",
       [](Tree& t) {
         // The parent's x scale stretches the child's offset but not the parent's own: 100 + 2 *
         // (10 + 3 * 5) = 150. The child's world x scale is 2 * 3 = 6.
         t.parent.set_scale(Vec2{3, 1});
       },
       {150, 0},
       6,
       0},
      {"parent placed in world",
       [](Tree& t) {
         // The parent lands on the world origin and keeps the scale of 2 from above, which puts
         // the child at 2 * 5 = 10.
         t.parent.set_world_position({0, 0});
       },
       {10, 0},
       2,
       0},
      {"parent moved to another node", [](Tree& t) { t.parent.set_parent(t.other); }, {-35, 0}, 1, 0},
      {"parent tweened",
       [](Tree& t) { t.parent.engine().tweens().to(t.parent, TweenProperty::LocalY, 10, 0.1).ease(Ease::Linear); },
       {130, 20},
       2,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene& s = load();
    Tree t{s.root().add_child("Grand"), s.root().add_child("Parent"), s.root().add_child("Child"),
           s.root().add_child("Other")};
    t.grand.set_local_position({100, 0});
    t.grand.set_scale(2);
    // Without a second argument set_parent keeps the local position, not the world one. The "moved
    // to another node" case rests on this: -50 + 10 + 5 = -35.
    t.parent.set_parent(t.grand);
    t.parent.set_local_position({10, 0});
    t.child.set_parent(t.parent);
    t.child.set_local_position({5, 0});
    t.other.set_local_position({-50, 0});
    expect_near(t.child.world_position(), {130, 0});
    ASSERT_EQ(t.child.world_scale().x, 2);

    c.change(t);
    // Long enough for the 0.1 s tween to end, at a local y of 10 that the grandparent's scale
    // doubles to 20. The other changes take effect at once and do not need the wait.
    advance(0.2);
    expect_near(t.child.world_position(), c.expected_world);
    EXPECT_NEAR(t.child.world_scale().x, c.expected_scale, 1e-4f);
    EXPECT_NEAR(t.child.world_rotation(), c.expected_rotation, 1e-4f);
  }
}

TEST_F(EngineTest, MovingANodeMakesStaleOnlyItsOwnSubtreesWorldTransforms) {
  Scene& s = load();
  Node& board = s.root().add_child("Board");
  Node& token = board.add_child("Token");
  Node& badge = token.add_child("Badge");
  Node& square = board.add_child("Square");
  Node& square_label = square.add_child("Label");
  board.set_local_position({100, 0});
  token.set_local_position({10, 0});
  badge.set_local_position({1, 0});
  square.set_local_position({20, 0});
  // The order fixes the indices used below: 0 board, 1 token, 2 badge, 3 square, 4 the square's
  // label.
  Node* all[] = {&board, &token, &badge, &square, &square_label};
  // Asks for each transform before reading its version, so that the version belongs to an
  // up-to-date transform. Versions are only compared with each other: an equal one means that the
  // node's world transform was left alone.
  auto versions = [&] {
    std::vector<std::uint64_t> v;
    for (Node* n : all) {
      (void)n->world_transform();  // kept from here on
      v.push_back(n->world_version());
    }
    return v;
  };
  const std::vector<std::uint64_t> before = versions();
  token.set_local_x(30);
  const std::vector<std::uint64_t> after_token = versions();
  EXPECT_EQ(after_token[0], before[0]) << "the board did not move";
  EXPECT_NE(after_token[1], before[1]) << "the token moved";
  EXPECT_NE(after_token[2], before[2]) << "its badge moved with it";
  EXPECT_EQ(after_token[3], before[3]) << "the square did not move";
  EXPECT_EQ(after_token[4], before[4]);
  // The badge is at 100 + 30 + 1 = 131. The label has no offset of its own, so it sits on the
  // square at 100 + 20 = 120.
  expect_near(badge.world_position(), {131, 0});
  expect_near(square_label.world_position(), {120, 0});

  // A badge made stale and not asked, then its parent moved again: it must still follow.
  badge.set_local_x(2);
  // The badge is already stale when this second change comes down from the token. Both changes
  // must show in the next read: 100 + 40 + 2 = 142.
  token.set_local_x(40);
  expect_near(badge.world_position(), {142, 0});

  // Moved under the square, the badge follows the square from then on.
  badge.set_parent(square, false);
  expect_near(badge.world_position(), {122, 0});
  const std::vector<std::uint64_t> moved = versions();
  // The former parent moves; a link left behind in the token would make the badge stale here and
  // change its version.
  token.set_local_x(0);
  EXPECT_EQ(versions()[2], moved[2]) << "no longer the token's child";
  square.set_local_x(25);
  expect_near(badge.world_position(), {127, 0});
}

TEST_F(EngineTest, KeptWorldTransformSeesTheSignOfZero) {
  // -0 equals 0, but it is another value: a kept transform must not hide it.
  Node& root = load().root();
  // Reads the position before the change, so that there is a kept transform that could go out of
  // date.
  ASSERT_FALSE(std::signbit(root.world_position().x));
  // Comparing old and new with == would call this no change and skip it; signbit is what tells the
  // two zeros apart.
  root.set_local_x(-0.0f);
  EXPECT_TRUE(std::signbit(root.world_position().x));
}

// Writes "name.hook" to a log shared between components, so a test can compare the order of calls
// across nodes as one list. The log is not owned and must outlive the component, because
// on_destroy still writes to it.
struct Hooks : Component {
  Hooks(std::vector<std::string>* log_to, std::string name_in) : log(log_to), name(std::move(name_in)) {}
  std::vector<std::string>* log;
  std::string name;
  std::string sees;  ///< name of a node that awake expects to exist
  bool saw = false;
  void say(const char* hook) { log->push_back(name + "." + hook); }
  void awake() override {
    say("awake");
    // Looks the node up during awake itself, as the result depends on how much of the scene exists
    // at that moment. An empty name skips the search.
    if (!sees.empty()) saw = node().scene().find(sees) != nullptr;
  }
  void on_enable() override { say("enable"); }
  void start() override { say("start"); }
  void update() override { say("update"); }
  void on_disable() override { say("disable"); }
  void on_destroy() override { say("destroy"); }
};

// In a running scene awake has been logged by the time this returns; inside a scene builder it
// waits for the builder to finish.
Hooks& add_hooks(Node& n, std::vector<std::string>* log, std::string name) {
  return n.add_component<Hooks>(log, std::move(name));
}

TEST_F(EngineTest, ComponentHooksOfASceneRunInTheOrderTheDesignAssumes) {
  Hooks* first = nullptr;
  load([&](Scene& s) {
    first = &add_hooks(s.root().add_child("A"), &log, "A");
    first->sees = "B";  // made after A in the builder
    add_hooks(s.root().add_child("B"), &log, "B");
    EXPECT_TRUE(log.empty()) << "awake waits until the builder has run";
  });
  EXPECT_TRUE(first->saw);
  // The hooks go in rounds: each component is awake before the first one is enabled.
  EXPECT_EQ(log, (std::vector<std::string>{"A.awake", "B.awake", "A.enable", "B.enable"}));

  log.clear();
  // Start has no round of its own. It comes right before the component's first update, so A has
  // already updated once when B starts.
  frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"A.start", "A.update", "B.start", "B.update", "A.update", "B.update"}));

  log.clear();
  Node& a = first->node();
  // The disable hook runs inside the call, and the two frames after it reach B alone.
  a.set_active(false);
  frames(2);
  // Setting the state a node already has calls no hook, so four calls give one disable and one
  // enable. Start does not run a second time when the node is shown again.
  a.set_active(false);
  a.set_active(true);
  a.set_active(true);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A.disable", "B.update", "B.update", "A.enable", "A.update", "B.update"}));

  log.clear();
  a.destroy();
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A.update", "B.update", "A.disable", "A.destroy"}))
      << "a destroyed node is still updated until the end of its frame";
  log.clear();
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"B.update"}));
}

// Components that declare their per-frame hooks in every way a game class may:
// the frame loop skips only the ones that really have none.
struct Logging : Component {
  Logging(std::vector<std::string>* log_to, std::string name_in) : log(log_to), name(std::move(name_in)) {}
  std::vector<std::string>* log;
  std::string name;
  void say(const char* hook) { log->push_back(name + "." + hook); }
  void start() override { say("start"); }
};
// Overrides neither frame hook, so the frame loop may pass it over, but its start must still run.
struct StartOnly : Logging {
  using Logging::Logging;
};
struct BothHooks : Logging {
  using Logging::Logging;
  void update() override { say("update"); }
  void late_update() override { say("late"); }
};
// Declares nothing itself; the hooks come from its base, so looking at the class's own members
// alone would miss them.
struct InheritsBoth : BothHooks {
  using BothHooks::BothHooks;
};
// Private overrides are still reached by a virtual call through the base, though code outside the
// class cannot name them.
struct PrivateHooks : Logging {
  using Logging::Logging;

 private:
  void update() override { say("update"); }
  void late_update() override { say("late"); }
};
struct LateOnly : Logging {
  using Logging::Logging;
  void late_update() override { say("late"); }
};
// The second overload makes the bare name update ambiguous when its address is taken. The hook
// must be recognised all the same, and update(int) must not be called in its place.
struct OverloadedUpdate : Logging {
  using Logging::Logging;
  void update() override { say("update"); }
  void update(int) {}
};
// Pins the answer at compile time for a class with neither hook, one that inherits both and one
// with late_update alone.
static_assert(!declares_update<StartOnly>() && !declares_late_update<StartOnly>());
static_assert(declares_update<InheritsBoth>() && declares_late_update<InheritsBoth>());
static_assert(!declares_update<LateOnly>() && declares_late_update<LateOnly>());

TEST_F(EngineTest, EveryDeclaredFrameHookRunsAndHooklessComponentsStillStart) {
  Node* hidden = nullptr;
  load([&](Scene& s) {
    s.root().add_child("S").add_component<StartOnly>(&log, "S");
    s.root().add_child("I").add_component<InheritsBoth>(&log, "I");
    // Sits between "I" and "P" and is hidden before it gets its component, so its start stays
    // outstanding while its neighbours run.
    hidden = &s.root().add_child("H");
    hidden->set_active(false);
    hidden->add_component<StartOnly>(&log, "H");
    s.root().add_child("P").add_component<PrivateHooks>(&log, "P");
    s.root().add_child("L").add_component<LateOnly>(&log, "L");
    s.root().add_child("O").add_component<OverloadedUpdate>(&log, "O");
  });
  frames(2);
  // Within a frame, starts and updates go together in node order, and the late updates follow once
  // that pass is over. "L" starts in the first pass although it has no update. The second frame
  // has no starts.
  EXPECT_EQ(log, (std::vector<std::string>{"S.start", "I.start", "I.update", "P.start", "P.update", "L.start",
                                           "O.start", "O.update", "I.late", "P.late", "L.late",  //
                                           "I.update", "P.update", "O.update", "I.late", "P.late", "L.late"}));
  log.clear();
  // H.start must come between I.update and P.update, where the node stands in the tree, and not at
  // the end for having been shown last.
  hidden->set_active(true);
  frames(1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"I.update", "H.start", "P.update", "O.update", "I.late", "P.late", "L.late"}))
      << "a component without frame hooks shown later starts in its place in the order";
}

TEST_F(EngineTest, ComponentOnAHiddenNodeAwakesAtOnceButStartsOnlyWhenShown) {
  Scene& s = load();
  Node& panel = s.root().add_child("Panel");
  panel.set_active(false);
  Node& n = panel.add_child("N");
  // Awake does not depend on being visible; enable and start do.
  add_hooks(n, &log, "N");
  EXPECT_EQ(log, (std::vector<std::string>{"N.awake"}));
  frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"N.awake"}));
  // Enable runs inside this call, while start waits for the next frame and comes just before the
  // first update.
  panel.set_active(true);
  EXPECT_EQ(log, (std::vector<std::string>{"N.awake", "N.enable"}));
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"N.awake", "N.enable", "N.start", "N.update"}));
}

TEST_F(EngineTest, ComponentOfAnUnloadedSceneIsDisabledAndDestroyed) {
  load([&](Scene& s) { add_hooks(s.root().add_child("A"), &log, "A"); });
  frames(1);
  log.clear();
  // Loading another scene takes the first one down. A was still shown, so it gets its disable
  // before its destroy, and both have run when load returns.
  load([](Scene&) {}, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"A.disable", "A.destroy"}));
}

/// Fills its parent with new siblings and moves itself on top each time it is shown,
/// as a list panel that rebuilds its rows on enable would.
struct AddsSiblingsOnEnable : Component {
  // Keeps counting from one showing to the next, so row names do not repeat.
  int rows = 0;
  void on_enable() override {
    Node* parent = node().parent();
    // Grows the very child list that is being walked to show the children, so that walk cannot
    // rely on an iterator or a count taken before it called the hook.
    for (int i = 0; i < 8; ++i) parent->add_child("Row" + std::to_string(rows++));
    node().set_as_last_sibling();
  }
};

TEST_F(EngineTest, EnableHookMayAddAndReorderSiblingsWhileTheParentIsBeingShown) {
  Scene& s = load();
  Node& list = s.root().add_child("List");
  list.set_active(false);
  Node& first = list.add_child("First");
  Node& filler = list.add_child("Filler");
  Node& last = list.add_child("Last");
  filler.add_component<AddsSiblingsOnEnable>();
  // Filler leaves index 1 for the end, and Last slides from 2 to 1. A walk that simply went on to
  // index 2 would pass Last by and leave it hidden.
  list.set_active(true);
  EXPECT_TRUE(first.active_in_hierarchy());
  EXPECT_TRUE(last.active_in_hierarchy());
  // The three original children and eight rows.
  EXPECT_EQ(list.child_count(), 11u);
  for (std::size_t i = 0; i < list.child_count(); ++i)
    EXPECT_TRUE(list.child(i).active_in_hierarchy()) << list.child(i).name();
  // Hiding calls no enable hook, so the list stays at 11. The rows added in the middle of the
  // showing must be hidden like the rest.
  list.set_active(false);
  for (std::size_t i = 0; i < list.child_count(); ++i)
    EXPECT_FALSE(list.child(i).active_in_hierarchy()) << list.child(i).name();
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

/// Hides its own node as soon as it is shown (a panel with nothing to show).
struct HidesItselfOnEnable : Component {
  int enables = 0;
  void on_enable() override {
    ++enables;
    // Runs inside the outer set_active(true), which has not returned yet. When the hook comes
    // back, the node's state is no longer the one that call set out to apply.
    node().set_active(false);
  }
};

TEST_F(EngineTest, EnableHookThatHidesItsOwnNodeLeavesTheChildrenHidden) {
  Scene& s = load();
  Node& panel = s.root().add_child("Panel");
  panel.set_active(false);
  Node& child = panel.add_child("Child");
  Node& grandchild = child.add_child("Grandchild");
  // Added while the panel is hidden, so the first enable comes from the set_active(true) below.
  auto& hook = panel.add_component<HidesItselfOnEnable>();
  // After the hook the outer call must look at the panel's state again before it goes on to the
  // children; otherwise they would be shown under a hidden parent.
  panel.set_active(true);
  EXPECT_EQ(hook.enables, 1);
  EXPECT_FALSE(panel.active_in_hierarchy());
  EXPECT_FALSE(child.active_in_hierarchy());
  EXPECT_FALSE(grandchild.active_in_hierarchy());
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(EngineTest, EnableAndDisableComeInPairsWhenAnEarlierHookHidesTheNode) {
  Scene& s = load();
  Node& panel = s.root().add_child("Panel");
  panel.set_active(false);
  panel.add_component<HidesItselfOnEnable>();
  // Added second on purpose: enable hooks run in the order the components were added, so the node
  // is already hidden when this one's turn comes.
  panel.add_component<Hooks>(&log, "Later");
  // Drops the awake that was logged when the component was added.
  log.clear();
  panel.set_active(true);
  EXPECT_TRUE(log.empty()) << "the later component was never shown, so it is not hidden either";
  panel.destroy();
  engine.end_frame();
  // Destroy comes even to a component that was never enabled, but without a disable, which is due
  // only after an enable.
  EXPECT_EQ(log, (std::vector<std::string>{"Later.destroy"}));
}

}  // namespace
}  // namespace qv::test
