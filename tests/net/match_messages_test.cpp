// The match message catalogue as the receiving side's guard: every call of
// the catalogue passes with its own arguments on every object that handles
// it; a call unknown for its object, with arguments of the wrong count or
// type, or where its target cannot have brought it, is dropped with a log line.
#include <gtest/gtest.h>

#include <string>

#include "net/match_messages.h"
#include "support/fakes.h"

namespace qv::test {
namespace {

// The master client receiving from the other device: every target may bring a call there.
constexpr CallArrival kFromTheOther{.from_here = false, .at_master_client = true};

// The sender stays empty, so the verdicts in these tests rest on the object, the method, the
// arguments and the arrival alone.
RemoteCall call(std::string object, std::string method, RpcArgs args = {}) {
  return RemoteCall{
      .object_id = std::move(object), .method = std::move(method), .args = std::move(args), .sender = std::nullopt};
}

struct GoodCase {
  const char* object;
  const char* method;
  RpcArgs args;
};

// Integers are written as std::int32_t because the argument's type is checked as well as the
// count. The values include edges such as an empty chat text and emoji 0, which must pass too.
TEST(MatchMessages, EveryCatalogueCallPassesWithItsArguments) {
  const GoodCase cases[] = {
      {"Dice", "DiceRollMethod", {std::int32_t{4}}},
      {"Dice", "GetDiceValue", {std::int32_t{6}}},
      {"Dice", "PinBlinkerOn", {}},
      {"Dice", "PinClicked", {}},
      {"Dice", "WinGame", {std::int32_t{1}}},
      {"Dice", "LoseGame", {std::int32_t{0}}},
      {"YellowPin", "PinBlinkerOnMethod", {}},
      {"RedPin", "PinBlinkerOnMethod", {}},
      {"YellowPin", "PinColourChange", {}},
      {"RedPin", "OffBlinker", {}},
      {"YellowPin", "PinChalo", {}},
      {"RedPin", "PinMove", {}},
      {"YellowPin", "PinStatus", {}},
      {"RedPin", "AddGem", {}},
      {"TextChat", "Chat", {std::string("hello")}},
      {"TextChat", "ShowChatForMaster", {}},
      {"TextChat", "ShowChatForNotMaster", {}},
      {"RoomLog", "Chat", {std::string("")}},
      {"EmojiChat", "ShowEmojiForMaster", {std::int32_t{25}}},
      {"EmojiChat", "ShowEmojiForNotMaster", {std::int32_t{0}}},
      {"Dice", "FairCommit", {std::string(64, 'a')}},
      {"Dice", "FairLink", {std::string(64, '0')}},
  };
  // One log serves all the cases, so a line written for any accepted call fails the check after
  // the loop.
  RecordingLog log;
  for (const GoodCase& c : cases)
    EXPECT_TRUE(AcceptRemoteCall(call(c.object, c.method, c.args), kFromTheOther, log)) << c.method;
  EXPECT_TRUE(log.lines.empty());
  // Every row of the table is reachable by its own name and object (no row hides another).
  for (const MatchMessage& m : kMatchMessages) {
    // The lookup must return the address of this very row. If two rows shared a name and an
    // object, the lookup could return only one of them and the other would stay uncovered. A row
    // added to the table also fails here until a case for it is added above.
    bool covered = false;
    for (const GoodCase& c : cases)
      covered = covered || (c.method == m.method && FindMatchMessage(c.object, c.method) == &m);
    EXPECT_TRUE(covered) << m.method;
  }
}

struct BadCase {
  const char* what;
  const char* object;
  const char* method;
  RpcArgs args;
};

// The arrival is the one under which the good calls pass, so a refusal here comes from the object,
// the name or the arguments. Several cases are good calls with one thing changed: PinMove is fine
// for RedPin but not for Dice, and a roll value of 4 is fine as an integer but not as text.
TEST(MatchMessages, AnythingElseIsDroppedWithALogLine) {
  const BadCase cases[] = {
      {"unknown call", "Dice", "RollTwice", {}},
      {"token call sent to the die", "Dice", "PinMove", {}},
      {"die call sent to a token", "YellowPin", "DiceRollMethod", {std::int32_t{3}}},
      {"chat sent to the emoji chat", "EmojiChat", "Chat", {std::string("hi")}},
      {"emoji sent to the room log", "RoomLog", "ShowEmojiForMaster", {std::int32_t{1}}},
      {"unknown object", "BluePin", "PinMove", {}},
      {"object names are exact", "dice", "PinClicked", {}},
      {"missing roll value", "Dice", "DiceRollMethod", {}},
      {"roll value as text", "Dice", "DiceRollMethod", {std::string("4")}},
      {"roll value as float", "Dice", "GetDiceValue", {4.0f}},
      {"two roll values", "Dice", "DiceRollMethod", {std::int32_t{4}, std::int32_t{5}}},
      {"result as a flag", "Dice", "WinGame", {true}},
      {"argument to a call that takes none", "RedPin", "PinStatus", {std::int32_t{1}}},
      {"chat without its text", "TextChat", "Chat", {}},
      {"chat text as an integer", "RoomLog", "Chat", {std::int32_t{7}}},
      {"emoji as a list", "EmojiChat", "ShowEmojiForNotMaster", {std::vector<std::int32_t>{1}}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new log for each case, so that exactly one line can be demanded. With a single line, the
    // two checks below also prove that it names both the method and the object.
    RecordingLog log;
    EXPECT_FALSE(AcceptRemoteCall(call(c.object, c.method, c.args), kFromTheOther, log));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains(c.method));
    EXPECT_TRUE(log.contains(c.object));
  }
}

TEST(MatchMessages, ACallOnlyRunsWhereItsTargetCanBringIt) {
  // Here from_here means that the device running the call also sent it. Together with
  // kFromTheOther these three make up all four combinations of the two flags.
  constexpr CallArrival kMasterItself{.from_here = true, .at_master_client = true};
  constexpr CallArrival kOtherItself{.from_here = true, .at_master_client = false};
  constexpr CallArrival kOtherFromMaster{.from_here = false, .at_master_client = false};
  // The arguments fit in each row, so only the arrival decides. WinGame goes to the master client
  // and runs only there, whoever sent it. LoseGame goes to the others and never runs on its own
  // sender. PinBlinkerOn goes to either target depending on the side, so it passes if one of them
  // could have brought it; only a call that a device other than the master sent itself is dropped.
  const struct {
    const char* what;
    const char* method;
    RpcArgs args;
    CallArrival arrival;
    bool runs;
  } cases[] = {
      {"to all, on its sender", "PinClicked", {}, kOtherItself, true},
      {"finish report on the master, its own", "WinGame", {std::int32_t{1}}, kMasterItself, true},
      {"finish report on the master, from the other", "WinGame", {std::int32_t{0}}, kFromTheOther, true},
      {"finish report on the other device", "WinGame", {std::int32_t{1}}, kOtherFromMaster, false},
      {"finish report the other device sent itself", "WinGame", {std::int32_t{1}}, kOtherItself, false},
      {"result from the other device", "LoseGame", {std::int32_t{0}}, kOtherFromMaster, true},
      {"result run on its own sender", "LoseGame", {std::int32_t{0}}, kMasterItself, false},
      {"yellow move request, the master's own", "PinBlinkerOn", {}, kMasterItself, true},
      {"move request from the other device", "PinBlinkerOn", {}, kFromTheOther, true},
      {"red move request from the master", "PinBlinkerOn", {}, kOtherFromMaster, true},
      {"move request the other device sent itself", "PinBlinkerOn", {}, kOtherItself, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingLog log;
    EXPECT_EQ(AcceptRemoteCall(call("Dice", c.method, c.args), c.arrival, log), c.runs);
    // A dropped call leaves one line and an accepted one leaves none, so the log alone tells which
    // calls did not run.
    EXPECT_EQ(log.lines.size(), c.runs ? 0u : 1u);
  }
}

// PinBlinkerOn and AddGem change target with the side: yellow's go to the master client and red's
// to the others. This is why the arrival check has to allow both targets for a move request. The
// remaining rows pin calls whose target is fixed, each tried with one side.
TEST(MatchMessages, TargetsFollowTheSideWhereTheDesignSaysSo) {
  const struct {
    const char* object;
    const char* method;
    bool yellow;
    RoomTarget target;
  } cases[] = {
      {"Dice", "PinBlinkerOn", true, RoomTarget::MasterClient}, {"Dice", "PinBlinkerOn", false, RoomTarget::Others},
      {"YellowPin", "AddGem", true, RoomTarget::MasterClient},  {"RedPin", "AddGem", false, RoomTarget::Others},
      {"Dice", "WinGame", false, RoomTarget::MasterClient},     {"Dice", "LoseGame", true, RoomTarget::Others},
      {"Dice", "DiceRollMethod", false, RoomTarget::All},       {"TextChat", "Chat", true, RoomTarget::All},
  };
  for (const auto& c : cases) {
    const MatchMessage* m = FindMatchMessage(c.object, c.method);
    // Stops the test if the lookup finds nothing, because the next line dereferences the pointer.
    ASSERT_NE(m, nullptr) << c.method;
    EXPECT_EQ(TargetOf(*m, c.yellow), c.target) << c.method << (c.yellow ? " yellow" : " red");
  }
}

}  // namespace
}  // namespace qv::test
