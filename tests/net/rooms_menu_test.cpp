// The menu's room side against a scripted room service: the checks before a
// create or a join, the connecting panel of the creator and of the joiner,
// the names in entry order, the start of the match on both devices, the back
// button, the error display, the retries of a refused create, the invitation
// and the identity published before each room request.
#include <gtest/gtest.h>

#include "engine/rich_text.h"

#include <string>

#include "engine/random.h"
#include "net/room_code.h"
#include "net/rooms_fixture.h"

namespace qv::test {
namespace {

// --- start-up -------------------------------------------------------------------------

struct ConnectCase {
  // Printed through SCOPED_TRACE, so a failure inside the loop names its case.
  const char* what;
  // Put into the service before the menu scene loads, so this is the state the menu finds at
  // start-up.
  ConnectionState at_start;
  // Whether "connect" must appear in the service's call log. For false it must be absent
  // altogether, not merely late.
  bool connects;
};

// The menu does its start-up work while Device is being built, so the test only reads the call log
// afterwards.
TEST(RoomsConnection, SyncIsOnAndOnlyADisconnectedDeviceConnects) {
  const ConnectCase cases[] = {
      {"disconnected", ConnectionState::Disconnected, true},
      {"connecting already", ConnectionState::Connecting, false},
      {"connected", ConnectionState::Connected, false},
      {"still in a room", ConnectionState::InRoom, false},
  };
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.what);
    Device d({.connection = c.at_start});
    ASSERT_NE(d.menu, nullptr);
    ASSERT_FALSE(d.rooms.calls.empty());
    // Scene sync has to be the very first call, ahead of a connect and of the start-up identity.
    // The ASSERT above keeps front() from reading an empty log.
    EXPECT_EQ(d.rooms.calls.front(), "sync:1");
    EXPECT_EQ(d.rooms.has_call("connect"), c.connects);
    // The scripted service counts every add, so a menu that registered twice would give 2 here and
    // would hear each event twice.
    EXPECT_EQ(d.rooms.listener_count(), 1u);
  }
}

TEST(RoomsConnection, TheMenuStopsListeningWhenItUnloads) {
  Device d;
  ASSERT_EQ(d.rooms.listener_count(), 1u);
  d.game.load_scene(6);
  EXPECT_EQ(d.rooms.listener_count(), 0u);
  d.rooms.level_loads("RealtimeGame");  // an event after the menu is gone reaches nobody
  // A level load shows in the active scene only after a frame, as the other tests here play it.
  // Without this frame a wrong switch could still be pending when the scene number is read.
  d.game.frame();
  EXPECT_EQ(d.game.engine().scenes().active_number(), 6);
}

// --- panels -----------------------------------------------------------------------------

TEST(RoomsPanels, PlayWithFriendsOpensCreateOrJoinAndItsCloseReturnsHome) {
  Device d;
  d.open_rooms();
  EXPECT_TRUE(d.shown("CreateORjoinPanel"));
  EXPECT_FALSE(d.shown("HomePanel"));
  d.press("OpenJoinPanel");
  EXPECT_TRUE(d.shown("JoinPanel"));
  d.press("CloseJoinPanel");
  EXPECT_FALSE(d.shown("JoinPanel"));
  EXPECT_TRUE(d.shown("CreateORjoinPanel"));
  d.press("CloseCreateorjoinpanel");
  EXPECT_FALSE(d.shown("CreateORjoinPanel"));
  EXPECT_TRUE(d.shown("HomePanel"));
}

// Both limits of the field are tried in one run: which characters it takes and how many of them.
TEST(RoomsPanels, TheCodeFieldKeepsSevenDigits) {
  Device d;
  d.open_rooms();
  d.press("OpenJoinPanel");
  Node* field = d.game.find("JoinRoomField");
  ASSERT_NE(field, nullptr);
  // Typed text goes to the field that has the focus, so this comes before the keys.
  d.game.engine().input().focus(field);
  // Eleven keys: "x" and the space are dropped, the digits 1 to 7 fill the field, and 8 and 9 come
  // too late. Had the dropped keys used up places, the text would end before the 7.
  for (const char* key : {"1", "x", "2", "3", " ", "4", "5", "6", "7", "8", "9"})
    d.game.engine().input().type_text(key);
  EXPECT_EQ(field->text_field()->text, "1234567");
}

TEST(RoomsPanels, APastedInvitationLeavesItsCodeAndEnterJoins) {
  Device creator;
  creator.create();
  creator.press("InviteBtn");
  // The share is made at the end of the frame, so the list is still empty right after the press.
  creator.game.frame();
  ASSERT_EQ(creator.game.share().shared.size(), 1u);
  const std::string invitation = creator.game.share().shared.front().text;  // what the friend copies

  Device d;
  d.open_rooms();
  d.press("OpenJoinPanel");
  ASSERT_EQ(d.game.tap("JoinRoomField"), TapResult::Ok);
  // The invitation has no digits other than the room code's seven, so a field that keeps digits
  // only is left with exactly the code. Any other digit added to the invitation's wording ahead of
  // the code would break this.
  d.game.engine().input().paste(invitation);
  EXPECT_EQ(d.game.find("JoinRoomField")->text_field()->text, creator.last_code());
  d.game.engine().input().press_enter();
  ASSERT_EQ(d.rooms.joined.size(), 1u) << "Enter joins as the Join button does";
  EXPECT_EQ(d.rooms.joined.back(), creator.last_code());
}

// --- checks before a room request --------------------------------------------------------

struct GateCase {
  // Also tells a create from a join in the trace, as both are run with the same coins and states.
  const char* what;
  bool create;  ///< else join
  std::int32_t coins;
  // The state at the moment of the request, not at start-up.
  ConnectionState connection;
  const char* toast;  ///< nullptr: the request goes out
};

// 500 and 499 coins stand on the two sides of the limit, so a comparison that is off by one fails
// one of the two cases. The offline cases have plenty of coins, so there only the connection can
// stop the request.
TEST(RoomsGate, CoinsAndConnectionDecideWhetherARoomIsAskedFor) {
  const GateCase cases[] = {
      {"create with exactly 500", true, 500, ConnectionState::Connected, nullptr},
      {"create with 499", true, 499, ConnectionState::Connected, "No enough coins!"},
      {"create offline", true, 5000, ConnectionState::Disconnected, "Check internet connection!"},
      {"create while connecting", true, 5000, ConnectionState::Connecting, "Check internet connection!"},
      {"join with exactly 500", false, 500, ConnectionState::Connected, nullptr},
      {"join with 499", false, 499, ConnectionState::Connected, "No enough coins!"},
      {"join offline", false, 5000, ConnectionState::Disconnected, "Check internet connection!"},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting disconnected makes the menu call connect, which moves the scripted service to
    // Connecting. The case's own state must therefore be set after the constructor, or it would be
    // overwritten.
    Device d({.coins = c.coins, .connection = ConnectionState::Disconnected});
    d.rooms.connection = c.connection;  // after the menu's own connect
    // A known value to start from: a 1 read later can only come from the request, and a 0 shows
    // that a refused one left the key alone.
    d.game.prefs().set_int("Game", 0);
    const int clicks = d.clicks();
    if (c.create)
      d.create();
    else
      d.join("1234567");
    // The service records a name even for a request it refuses, so an empty list proves that the
    // menu never asked.
    const bool asked = c.create ? !d.rooms.created.empty() : !d.rooms.joined.empty();
    // Only "more than before", because create() and join() press several buttons on the way.
    EXPECT_GT(d.clicks(), clicks);
    if (c.toast) {
      // Comparing the whole list also rules out a second toast.
      EXPECT_EQ(d.toasts(), std::vector<std::string>{c.toast});
      EXPECT_FALSE(asked);
      EXPECT_FALSE(d.shown("Connectingpanel"));
      EXPECT_TRUE(d.shown("CreateORjoinPanel"));
      EXPECT_EQ(d.game_key(), 0) << "nothing else changes";
      EXPECT_EQ(d.player().coins, c.coins);
    } else {
      EXPECT_TRUE(d.toasts().empty());
      EXPECT_TRUE(asked);
      EXPECT_TRUE(d.shown("Connectingpanel"));
      EXPECT_EQ(d.game_key(), 1);
      EXPECT_EQ(d.player().coins, c.coins) << "the stake is taken by the match, not the room";
    }
  }
}

// The empty code is caught later than missing coins or a missing connection: "Game" is already 1
// by then, while those two leave it at 0.
TEST(RoomsGate, AnEmptyCodeAsksForOneForTwoSecondsAfterGameIsSet) {
  Device d;
  d.game.prefs().set_int("Game", 0);
  d.join("");
  EXPECT_TRUE(d.rooms.joined.empty());
  EXPECT_FALSE(d.shown("Connectingpanel"));
  EXPECT_EQ(d.game_key(), 1);
  EXPECT_TRUE(d.shown("NoRoomText"));
  EXPECT_EQ(d.text("NoRoomText"), "Put Your Room Id");
  // 1.9 and then 0.2 more seconds make 2.1, so the two checks stand close on both sides of the two
  // seconds.
  d.game.advance(1.9);
  EXPECT_TRUE(d.shown("NoRoomText"));
  d.game.advance(0.2);
  EXPECT_FALSE(d.shown("NoRoomText"));
  EXPECT_TRUE(d.shown("JoinPanel"));
}

// --- the identity sent with each request --------------------------------------------------

TEST(RoomsIdentity, NicknameAndPicNoOfTheRecordGoOutBeforeTheRequest) {
  // Create and join each get a fresh device, so neither can pass on what the other one published.
  for (const bool create : {true, false}) {
    SCOPED_TRACE(create ? "create" : "join");
    Device d;
    // Changed after the menu published its start-up identity: only the request's own publishing sends these.
    d.player().name = "Chandra";
    d.player().avatar = 7;
    if (create)
      d.create();
    else
      d.join("7654321");
    // The position in the call log stands for time: a lower index means an earlier call.
    const int request = d.rooms.last_index_starting(create ? "create:" : "join:");
    ASSERT_GE(request, 0);
    // index_of finds the first match. That is enough here, as the start-up identity went out with
    // the fixture's "Asha" and 3, which match neither string.
    const int nickname = d.rooms.index_of("nickname:Chandra");
    const int picture = d.rooms.index_of("prop:PicNo=7");
    // An absent call has index -1, which would pass the "before the request" checks below, so
    // presence is checked on its own.
    EXPECT_GE(nickname, 0);
    EXPECT_GE(picture, 0);
    EXPECT_LT(nickname, request);
    EXPECT_LT(picture, request);
    EXPECT_EQ(d.rooms.local_player().nickname, "Chandra");
  }
}

// --- the creator ---------------------------------------------------------------------------

TEST(RoomsCreator, WaitsUnderASevenDigitCodeWithTheRoomOptions) {
  Device d;
  d.create();
  ASSERT_EQ(d.rooms.created.size(), 1u);
  const std::string code = d.last_code();
  EXPECT_TRUE(IsRoomCode(code)) << code;
  EXPECT_EQ(d.text("ShowRoomId"), "Id : " + code);
  const RoomOptions& o = d.rooms.create_options.front();
  EXPECT_EQ(o.max_players, 2);
  EXPECT_EQ(o.player_ttl_ms, 10000);
  EXPECT_TRUE(o.is_open);
  EXPECT_TRUE(o.is_visible);
  EXPECT_FALSE(d.shown("CreateORjoinPanel"));
  for (const char* part : {"Connectingpanel", "connectingbackbtn", "ShowRoomId", "InviteBtn", "RoomiDBase"})
    EXPECT_TRUE(d.shown(part)) << part;
  EXPECT_FALSE(d.shown("BetBase"));
  // shown() looks only at whether the node is active in the hierarchy; the label has its own
  // enabled flag, which could hide the text on a visible node.
  EXPECT_TRUE(d.game.find_any("ShowRoomId")->text()->enabled);
}

TEST(RoomsCreator, ShowsItsNameThenBothInEntryOrderAndStartsTheMatchASecondLater) {
  Device d;
  d.create();
  // The service now reports the room as joined with the creator alone in it, so only the first
  // name can be filled.
  d.rooms.enter_as_creator();
  EXPECT_EQ(d.text("NameConnecting"), "Asha");
  // Says only that the friend's name is not there yet; what the label holds before that is left
  // open.
  EXPECT_NE(d.text("OtherplayerName"), "Bilal");
  EXPECT_TRUE(d.shown("InviteBtn"));

  d.rooms.player_enters("Bilal");
  EXPECT_EQ(d.text("NameConnecting"), "Asha");
  EXPECT_EQ(d.text("OtherplayerName"), "Bilal");
  EXPECT_FALSE(d.shown("InviteBtn"));

  // The second counts from the friend's entry, not from the create: nothing at 0.9, the load by
  // 1.1.
  d.game.advance(0.9);
  EXPECT_FALSE(d.rooms.has_call("load:RealtimeGame"));
  d.game.advance(0.2);
  // The room must be closed and hidden before the load goes out, so that nobody else can come in
  // once the match is starting. The log indexes below check that order.
  const int closed = d.rooms.index_of("open:0");
  const int hidden = d.rooms.index_of("visible:0");
  const int load = d.rooms.index_of("load:RealtimeGame");
  ASSERT_GE(load, 0);
  EXPECT_GE(closed, 0);
  EXPECT_GE(hidden, 0);
  EXPECT_LT(closed, load);
  EXPECT_LT(hidden, load);
  // The load has been announced to the menu by now, but the new scene is the active one only after
  // a frame.
  d.game.frame();
  EXPECT_EQ(d.scene_name(), "RealtimeGame");
  EXPECT_EQ(d.game.engine().scenes().active_number(), 4);
}

TEST(RoomsCreator, RoomEventsDoNothingUnlessGameHoldsOne) {
  Device d;
  d.create();
  // The create itself set "Game" to 1, so it is cleared here, between the request and the events
  // that follow.
  d.game.prefs().set_int("Game", 0);
  d.rooms.enter_as_creator();
  d.rooms.player_enters("Bilal");
  EXPECT_NE(d.text("NameConnecting"), "Bilal");
  EXPECT_NE(d.text("OtherplayerName"), "Bilal");
  EXPECT_TRUE(d.shown("InviteBtn"));
  // Twice the usual wait, so a start that was merely late would also be seen.
  d.game.advance(2.0);
  EXPECT_FALSE(d.rooms.has_call("load:RealtimeGame"));
}

TEST(RoomsCreator, TheInvitationQuotesTheRoomIdLabelAfterTheFrame) {
  Device d;
  d.create();
  const int clicks = d.clicks();
  d.press("InviteBtn");
  EXPECT_EQ(d.clicks(), clicks + 1);
  EXPECT_TRUE(d.game.share().shared.empty()) << "the share waits for the end of the frame";
  d.game.frame();
  ASSERT_EQ(d.game.share().shared.size(), 1u);
  const auto& s = d.game.share().shared.front();
  EXPECT_EQ(s.subject, "Join and play with me");
  EXPECT_EQ(s.title, "Quorvane");
  EXPECT_EQ(s.text, "My Room id is Id : " + d.last_code() + " Come and Play with me. I am waiting");
  EXPECT_EQ(s.chooser_title, "Share Via");
}

// --- a refused create ------------------------------------------------------------------------

TEST(RoomsCreator, ARefusedCreateTriesNewCodesFiveTimesInAllThenSaysSo) {
  Device d;
  d.create();
  // The first create counts as a try, so refusal n leaves n + 1 requests. With five tries the loop
  // plays refusals 1 to 4 and ends with five codes drawn; the refusal after the loop is the one
  // that gives up.
  for (int refusal = 1; refusal < RoomsMenu::kCreateTries; ++refusal) {
    d.rooms.fail_create(32766, "A game with that name exists");
    // The new request must be there as soon as fail_create returns: the menu asks again from
    // inside the callback, with no frame in between.
    ASSERT_EQ(d.rooms.created.size(), static_cast<std::size_t>(refusal + 1));
    EXPECT_TRUE(IsRoomCode(d.last_code())) << d.last_code();
    EXPECT_EQ(d.text("ShowRoomId"), "Id : " + d.last_code());
    EXPECT_TRUE(d.shown("Connectingpanel"));
    EXPECT_TRUE(d.toasts().empty());
  }
  d.rooms.fail_create(32766, "A game with that name exists");
  // A literal 5 rather than kCreateTries, so a change of the constant shows up here.
  EXPECT_EQ(d.rooms.created.size(), 5u);
  EXPECT_EQ(d.toasts(), std::vector<std::string>{"Could not create a room, try again!"});
  EXPECT_FALSE(d.shown("Connectingpanel"));
  EXPECT_TRUE(d.shown("CreateORjoinPanel"));
  d.rooms.fail_create(32766, "late");  // no attempt is running any more
  EXPECT_EQ(d.rooms.created.size(), 5u);
}

TEST(RoomsCreator, ACreateThatSucceedsOnARetryGoesOnAsUsual) {
  Device d;
  d.create();
  d.rooms.fail_create(32766, "taken");
  ASSERT_EQ(d.rooms.created.size(), 2u);
  d.rooms.enter_as_creator();
  // The room entered is the one from the second request, so the label, the invitation and the real
  // room name agree after a retry.
  EXPECT_EQ(d.rooms.room_name(), d.last_code());
  EXPECT_EQ(d.text("NameConnecting"), "Asha");
  d.rooms.player_enters("Bilal");
  d.game.advance(1.1);
  EXPECT_TRUE(d.rooms.has_call("load:RealtimeGame"));
  EXPECT_TRUE(d.toasts().empty());
}

TEST(RoomsCreator, ARequestRefusedAtOnceSendsThePlayerBack) {
  Device d;
  // create_room now logs the request and returns false, and no failure event follows. The menu has
  // to act on the return value, or the player would stay under the connecting panel.
  d.rooms.refuse_requests = true;
  d.create();
  EXPECT_EQ(d.rooms.created.size(), 1u) << "a refusal at once is no taken code: no new codes";
  EXPECT_EQ(d.toasts(), std::vector<std::string>{"Could not create a room, try again!"});
  EXPECT_TRUE(d.shown("CreateORjoinPanel"));
  EXPECT_FALSE(d.shown("Connectingpanel"));
}

// --- the joiner ----------------------------------------------------------------------------

TEST(RoomsJoiner, JoinsTheTypedCodeAndShowsTheCreatorFirst) {
  Device d({.name = "Bilal"});
  d.join("1234567");
  EXPECT_EQ(d.rooms.joined, std::vector<std::string>{"1234567"});
  EXPECT_TRUE(d.shown("Connectingpanel"));
  EXPECT_EQ(d.text("ShowRoomId"), "Id : 1234567");
  EXPECT_FALSE(d.shown("InviteBtn"));
  EXPECT_TRUE(d.shown("RoomiDBase"));
  EXPECT_FALSE(d.shown("BetBase"));
  EXPECT_TRUE(d.shown("JoinPanel")) << "the join leaves the panels under the connecting panel as they were";

  // The service lists the creator as actor 1 and this device as actor 2, so the first label
  // belongs to the other player. A menu that always put its own name first would fail here.
  d.rooms.enter_as_joiner("Asha");
  EXPECT_EQ(d.text("NameConnecting"), "Asha");
  EXPECT_EQ(d.text("OtherplayerName"), "Bilal");
  EXPECT_FALSE(d.shown("InviteBtn"));
  d.game.advance(2.0);
  EXPECT_FALSE(d.rooms.has_call("load:RealtimeGame")) << "only the creator starts the match";
  EXPECT_EQ(d.scene_name(), "MenuScene");

  d.rooms.level_loads("RealtimeGame");  // the creator's load, through scene sync
  d.game.frame();
  EXPECT_EQ(d.scene_name(), "RealtimeGame");
}

TEST(RoomsJoiner, AFailedJoinGoesBackToTheJoinPanelAndSaysNoRoomForTwoSeconds) {
  struct FailCase {
    const char* what;
    std::int32_t code;
  };
  // Four different codes and one text: the player is told the same whatever the reason for the
  // refusal.
  const FailCase cases[] = {{"no such room", 32758}, {"room full", 32765}, {"room closed", 32764}, {"other", -1}};
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    Device d;
    d.join("2345678");
    d.rooms.fail_join(c.code, c.what);
    EXPECT_EQ(d.text("NoRoomText"), "No Room Exist");
    // active_self() reads the label's own flag, whatever its parents are doing, so the timing is
    // checked apart from the panels.
    EXPECT_TRUE(d.game.find_any("NoRoomText")->active_self());
    d.game.advance(1.9);
    EXPECT_TRUE(d.game.find_any("NoRoomText")->active_self());
    d.game.advance(0.2);
    EXPECT_FALSE(d.game.find_any("NoRoomText")->active_self());
    // The connecting panel would cover the error: the join panel with the code shows it.
    EXPECT_FALSE(d.shown("Connectingpanel"));
    EXPECT_TRUE(d.shown("JoinPanel"));
  }
}

TEST(RoomsJoiner, ASecondErrorGetsItsOwnTwoSeconds) {
  Device d;
  d.join("");
  // The first error is at 0 s and the second at 1.5 s, so the text must last until 3.5 s. It is
  // checked at 2.5 s, where the first error's timer would already have hidden it at 2.0 s, and
  // again at 3.6 s, when it must be gone.
  d.game.advance(1.5);
  d.press("OnClickJoinRoomwithId");  // still empty
  d.game.advance(1.0);
  EXPECT_TRUE(d.shown("NoRoomText"));
  d.game.advance(1.1);
  EXPECT_FALSE(d.shown("NoRoomText"));
}

// --- back ----------------------------------------------------------------------------------

TEST(RoomsBack, LeavesAsInactiveAndReturnsToCreateOrJoin) {
  Device d;
  d.create();
  d.rooms.enter_as_creator();
  d.press("connectingbackbtn");
  // The log tells the two ways of leaving apart, so a leave for good would fail here.
  EXPECT_TRUE(d.rooms.has_call("leave:inactive"));
  EXPECT_FALSE(d.shown("Connectingpanel"));
  EXPECT_TRUE(d.shown("CreateORjoinPanel"));
}

TEST(RoomsBack, AFriendWhoCameInJustBeforeBackIsNotTakenIntoAMatch) {
  Device d;
  d.create();
  d.rooms.enter_as_creator();
  d.rooms.player_enters("Bilal");
  // Half of the second before the start has passed when back is pressed. The 1.0 s after it goes
  // beyond the moment of the start, so a start that was not called off would show in the log.
  d.game.advance(0.5);
  d.press("connectingbackbtn");
  d.game.advance(1.0);
  EXPECT_FALSE(d.rooms.has_call("load:RealtimeGame"));
  EXPECT_EQ(d.scene_name(), "MenuScene");
}

TEST(RoomsBack, WhileNotConnectedStillGoesBack) {
  Device d;
  d.create();
  // The connection drops after the request went out, while the connecting panel is still up.
  d.rooms.connection = ConnectionState::Disconnected;
  const int clicks = d.clicks();
  // The size of the whole log, so that no call of whatever kind may follow, not only no leave.
  const std::size_t calls = d.rooms.calls.size();
  d.press("connectingbackbtn");
  EXPECT_EQ(d.clicks(), clicks + 1);
  EXPECT_EQ(d.rooms.calls.size(), calls) << "no room to leave";
  EXPECT_FALSE(d.shown("Connectingpanel"));
  EXPECT_TRUE(d.shown("CreateORjoinPanel"));
}

// --- the room code ---------------------------------------------------------------------------

TEST(RoomCode, SevenDigitsOverTheWholeRangeAndNever9999999) {
  // The design's literals, not the code's constants: a slip in those must show here.
  constexpr int kLow = 1000000;
  constexpr int kNeverDrawn = 9999999;
  // Both begin at the far end of the range, so the first draw replaces them.
  int lowest = kNeverDrawn;
  int highest = 0;
  for (std::uint64_t seed : {1u, 2u, 3u, 12345u, 987654321u}) {
    Random random(seed);
    // Same seed, same sequence. The two stay in step only while DrawRoomCode makes exactly one
    // draw for each code; an extra draw would part them from then on.
    Random twin(seed);
    for (int i = 0; i < 20000; ++i) {
      const std::string code = DrawRoomCode(random);
      ASSERT_TRUE(IsRoomCode(code)) << code;
      // The check above has stopped anything but seven digits, so stoi can neither throw nor
      // overflow an int.
      const int value = std::stoi(code);
      ASSERT_GE(value, kLow);
      ASSERT_LT(value, kNeverDrawn);
      // Exactly the source's integer draw "from 1000000 up to, but not including,
      // 9999999": either bound one off changes about every other draw.
      ASSERT_EQ(value, twin.range(kLow, kNeverDrawn)) << "seed " << seed << ", draw " << i;
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
    }
  }
  // A narrower range (a slip in the bounds) would not reach both ends.
  EXPECT_LT(lowest, kLow + 1000);
  // Five seeds of 20000 draws make 100000 codes over 8999999 values, so about 11 are expected in
  // the last thousand at each end. The seeds are fixed, so the result is the same on every run.
  EXPECT_GT(highest, kNeverDrawn - 1000);
}

TEST(RoomCode, TheMenuDrawsFromTheGamesSeededSource) {
  Device a({.seed = 77});
  Device b({.seed = 77});
  Device c({.seed = 78});
  // All three take the same steps before the draw, so only the seed can make their codes differ.
  for (Device* d : {&a, &b, &c}) d->create();
  EXPECT_EQ(a.last_code(), b.last_code());
  EXPECT_NE(a.last_code(), c.last_code());
}

TEST(RoomCode, IsRoomCodeTakesExactlySevenDigits) {
  // "12a4567" and " 123456" are seven characters long, so a check of the length alone would take
  // them. The leading space matters too, as number parsing commonly skips it.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"1000000", true},  {"9999998", true}, {"123456", false}, {"12345678", false},
               {"12a4567", false}, {"", false},       {" 123456", false}};
  for (const auto& c : cases) EXPECT_EQ(IsRoomCode(c.text), c.ok) << c.text;
}

// --- two devices -------------------------------------------------------------------------------

TEST(RoomsTwoDevices, BothReachTheMatchAndTheHomeButtonLeadsBackToTheMenu) {
  Device creator({.name = "Asha", .seed = 1});
  Device joiner({.name = "Bilal", .seed = 2});
  // The link carries only the creator's level load to the joiner. Entering the room is still
  // played by hand on each side, in the order a real room would report it.
  creator.rooms.peer = &joiner.rooms;
  joiner.rooms.peer = &creator.rooms;

  creator.create();
  creator.rooms.enter_as_creator();
  const std::string code = creator.last_code();
  joiner.join(code);
  ASSERT_EQ(joiner.rooms.joined, std::vector<std::string>{code});
  joiner.rooms.enter_as_joiner("Asha");
  creator.rooms.player_enters("Bilal");

  // The devices step in turn, so the joiner gets its own frames after the creator's load reaches
  // it and can change scene as well.
  for (int i = 0; i < 70; ++i) {  // a little over the second before the start
    creator.game.frame();
    joiner.game.frame();
  }
  for (Device* d : {&creator, &joiner}) EXPECT_EQ(d->scene_name(), "RealtimeGame");
  // The label may carry markup around the name, so it is stripped before the comparison.
  EXPECT_EQ(strip_rich_text(creator.text("OpponentName")), "Bilal");
  EXPECT_EQ(strip_rich_text(joiner.text("OpponentName")), "Asha");
  // The joiner came into the match through the creator's load alone; its own service was never
  // asked for one.
  EXPECT_FALSE(joiner.rooms.has_call("load:RealtimeGame"));

  joiner.press("OnExitButtonClick");
  joiner.press("OnClickLeave");
  EXPECT_TRUE(joiner.rooms.has_call("leave:inactive"));
  // The way back to the menu takes some time after the leave, so the scene is read only after two
  // seconds.
  joiner.game.advance(2.0);
  EXPECT_EQ(joiner.scene_name(), "MenuScene");
  EXPECT_FALSE(joiner.rooms.in_room());
}

}  // namespace
}  // namespace qv::test
