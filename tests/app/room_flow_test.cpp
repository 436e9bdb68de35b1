// Two games meet in a room of the real room server, on virtual time through the
// in-process hub: the creator's code typed on the joiner's device, both name
// labels in entry order, the match scene loaded on both devices by the
// creator, and the ways it can fail (too few coins, no server, an empty code,
// a code of no room, a room whose match has started).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/hub_phones.h"
#include "app/room_phone.h"
#include "common/scenes.h"
#include "engine/node.h"
#include "net/dice_controller.h"
#include "net/room_link.h"
#include "platform/remote/hub/in_process_room_hub.h"

namespace qv::test {
namespace {

class RoomFlow : public ::testing::Test {
 protected:
  Phone& phone(const std::string& name, std::int32_t coins = 5000) { return world_.add(name, coins); }
  /// Frames of 1/60 s on every phone, the hub keeping the same virtual time.
  void run(double seconds) { world_.run(seconds); }
  /// Two phones on the menu, connected; the first has created a room.
  std::pair<Phone*, Phone*> creator_and_joiner() {
    Phone& a = phone("Asha");
    Phone& b = phone("Bilal");
    run(0.5);
    a.create();
    run(0.5);
    return {&a, &b};
  }

  static constexpr double kFrame_s = HubPhones::kFrame_s;
  HubPhones world_{100};
  remote::InProcessRoomHub& hub_ = world_.hub;
};

TEST_F(RoomFlow, TheJoinerTypesTheCodeAndBothDevicesLoadTheMatch) {
  auto [a, b] = creator_and_joiner();
  ASSERT_TRUE(a->rooms->in_room());
  const std::string code = a->code();
  ASSERT_EQ(code.size(), 7u) << a->text("ShowRoomId");
  EXPECT_EQ(a->rooms->room_name(), code);
  EXPECT_EQ(a->text("NameConnecting"), "Asha");

  b->join(code);
  run(0.5);
  ASSERT_TRUE(b->rooms->in_room());
  for (Phone* p : {a, b}) {
    SCOPED_TRACE(p->text("NameConnecting"));
    EXPECT_EQ(p->text("NameConnecting"), "Asha") << "the creator first";
    EXPECT_EQ(p->text("OtherplayerName"), "Bilal");
  }
  EXPECT_EQ(a->scene(), "MenuScene") << "the match starts 1 s after the room fills";
  run(1.5);
  EXPECT_EQ(a->scene(), "RealtimeGame");
  EXPECT_EQ(b->scene(), "RealtimeGame") << "the joiner follows the creator's level";
  EXPECT_EQ(a->rooms->players().size(), 2u);
  EXPECT_TRUE(a->rooms->is_master_client());
  EXPECT_FALSE(b->rooms->is_master_client());
}

/// The scene a phone had up when each remote call reached its listeners.
class SceneAtEachCall final : public RoomListener {
 public:
  explicit SceneAtEachCall(Phone& phone) : phone_(phone) { phone_.rooms->add_listener(this); }
  ~SceneAtEachCall() override { phone_.rooms->remove_listener(this); }
  void on_remote_call(const RemoteCall& call) override {
    seen.push_back(call.object_id + "." + call.method + " in " + phone_.scene());
  }
  std::vector<std::string> seen;

 private:
  Phone& phone_;
};

TEST_F(RoomFlow, CallsThatComeWithTheLevelWaitForTheJoinersMatch) {
  auto [a, b] = creator_and_joiner();
  b->join(a->code());
  run(0.5);  // both in the room; the match starts 1 s after it filled
  ASSERT_EQ(b->scene(), "MenuScene");
  SceneAtEachCall joiner(*b);
  // A stall: whatever is sent in the next 1.5 s arrives at its end, so the level
  // and the creator's first match calls reach the joiner in one batch, before its
  // match scene can be there.
  const std::int64_t stalled_until_ms = hub_.now_ms() + 1500;
  hub_.set_delay([this, stalled_until_ms] { return std::max<std::int64_t>(0, stalled_until_ms - hub_.now_ms()); });
  run(2.5);
  hub_.set_delay(nullptr);
  run(1);
  ASSERT_EQ(b->scene(), "RealtimeGame");
  ASSERT_FALSE(joiner.seen.empty());
  EXPECT_EQ(joiner.seen.front(), "Dice.FairCommit in RealtimeGame") << "the creator's first commitment";
  for (const std::string& call : joiner.seen) EXPECT_NE(call.find(" in RealtimeGame"), std::string::npos) << call;
  for (Phone* p : {a, b}) {
    const DiceController* dice = p->game.find_any("Dice")->get_component<DiceController>();
    ASSERT_NE(dice, nullptr);
    EXPECT_EQ(dice->link->counts().dropped, 0) << dice->local_side();
  }
}

DiceController& dice_of(Phone& p) { return *p.game.find_any("Dice")->get_component<DiceController>(); }

TEST_F(RoomFlow, ACreatorCutAsItStartsTheMatchPlaysRedWhenTheJoinerTookTheStartOver) {
  auto [a, b] = creator_and_joiner();
  b->join(a->code());
  run(0.5);  // both in the room; the creator starts the match 1 s after it filled
  // The creator's close and load are still on their way when its connection drops:
  // the server, with the room still open, makes the joiner master.
  hub_.set_delay([] { return std::int64_t{300}; });
  for (int frame = 0; frame < 120 && a->scene() != "RealtimeGame"; ++frame) run(kFrame_s);
  ASSERT_EQ(a->scene(), "RealtimeGame") << "the master loads its own level at once";
  hub_.drop("Asha");
  hub_.set_delay(nullptr);
  run(8);  // the creator gets back in; the joiner, now master, starts the match itself
  ASSERT_EQ(b->scene(), "RealtimeGame");
  ASSERT_TRUE(b->rooms->is_master_client());
  EXPECT_EQ(dice_of(*b).local_side(), "YELLOW");
  EXPECT_EQ(dice_of(*a).local_side(), "RED") << "the sides follow the master the room has";
  // The match plays: yellow's roll reaches both copies.
  ASSERT_EQ(b->game.tap("Dice"), TapResult::Ok);
  run(3);
  for (Phone* p : {a, b}) {
    SCOPED_TRACE(dice_of(*p).local_side());
    EXPECT_EQ(dice_of(*p).fair().rolls(), 1);
    EXPECT_EQ(dice_of(*p).link->counts().dropped, 0);
  }
}

TEST_F(RoomFlow, ALevelThatIsNotTheMatchDoesNotMoveTheJoiner) {
  auto [a, b] = creator_and_joiner();
  b->join(a->code());
  run(0.5);
  // A modified creator makes another screen the room's level.
  a->rooms->load_level("Loading");
  run(0.3);
  EXPECT_EQ(b->scene(), "MenuScene");
  EXPECT_EQ(a->scene(), "MenuScene");
  run(1.5);  // the real start still comes
  EXPECT_EQ(a->scene(), "RealtimeGame");
  EXPECT_EQ(b->scene(), "RealtimeGame");
}

TEST_F(RoomFlow, TheBackButtonLeavesTheRoomInactiveSoItTakesNoJoins) {
  auto [a, b] = creator_and_joiner();
  const std::string code = a->code();
  a->press("connectingbackbtn");
  run(0.5);
  EXPECT_FALSE(a->rooms->in_room());
  EXPECT_TRUE(a->shown("CreateORjoinPanel"));
  // The slot is kept inactive: no one is active, so the room takes no joins.
  b->join(code);
  run(0.5);
  EXPECT_FALSE(b->rooms->in_room());
  EXPECT_EQ(b->text("NoRoomText"), "No Room Exist");
}

struct FailureCase {
  const char* what;
  std::int32_t joiner_coins;
  bool server_reachable;
  enum class Code { Typed, Empty, Missing } code;
  const char* toast;         ///< "" when no toast is expected
  const char* no_room_text;  ///< "" when the error label is not expected
};

class RoomFlowFailures : public RoomFlow, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RoomFlowFailures, TheJoinerSeesWhyAndStaysOnTheMenu) {
  const FailureCase& c = GetParam();
  Phone& a = phone("Asha");
  if (!c.server_reachable) hub_.set_reachable(false);
  Phone& b = phone("Bilal", c.joiner_coins);
  run(0.5);
  a.create();
  run(0.5);
  const std::string code =
      c.code == FailureCase::Code::Typed ? a.code() : (c.code == FailureCase::Code::Empty ? "" : "1000000");
  b.join(code);
  run(0.3);
  EXPECT_FALSE(b.rooms->in_room());
  if (*c.toast) {
    EXPECT_TRUE(b.toasted(c.toast)) << c.toast;
  }
  if (*c.no_room_text) {
    EXPECT_EQ(b.text("NoRoomText"), c.no_room_text);
    EXPECT_TRUE(b.shown("NoRoomText"));
    run(2.0);
    EXPECT_FALSE(b.shown("NoRoomText")) << "the error shows for 2 s";
  }
  run(1.5);
  EXPECT_EQ(b.scene(), "MenuScene");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomFlowFailures,
    ::testing::Values(FailureCase{"499 coins", 499, true, FailureCase::Code::Typed, "No enough coins!", ""},
                      FailureCase{"no server", 5000, false, FailureCase::Code::Typed, "Check internet connection!", ""},
                      FailureCase{"empty code", 5000, true, FailureCase::Code::Empty, "", "Put Your Room Id"},
                      FailureCase{"no such room", 5000, true, FailureCase::Code::Missing, "", "No Room Exist"}),
    [](const auto& case_info) {
      std::string name = case_info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name.substr(0, 1) == "4" ? "too_few_coins" : name;
    });

TEST_F(RoomFlow, ACreateWithoutTheServerAsksForItAgainSoALaterCreateWorks) {
  hub_.set_reachable(false);
  Phone& a = phone("Asha");
  run(0.5);                  // the menu's connect fails
  hub_.set_reachable(true);  // the network is back
  run(0.5);
  a.create();
  EXPECT_TRUE(a.toasted("Check internet connection!"));
  run(0.5);
  a.press("OnClickCreateRoomBtn");
  run(0.5);
  EXPECT_TRUE(a.rooms->in_room());
  EXPECT_EQ(a.rooms->room_name(), a.code());
}

TEST_F(RoomFlow, ARoomWhoseMatchHasStartedTakesNoThirdPlayer) {
  auto [a, b] = creator_and_joiner();
  const std::string code = a->code();
  b->join(code);
  run(2.0);
  ASSERT_EQ(a->scene(), "RealtimeGame");
  Phone& c = phone("Chen");
  run(0.5);
  c.join(code);
  run(0.5);
  EXPECT_FALSE(c.rooms->in_room());
  EXPECT_EQ(c.text("NoRoomText"), "No Room Exist");
}

}  // namespace
}  // namespace qv::test
