// DiceController: one device's copy of a realtime match (scene 4,
// "RealtimeGame"): the die, the side to move, the die spots and the pointer,
// the finish and the leave panels. Both devices hold one; they stay in step
// only through the remote calls of net/match_messages.h.
//
// The master client plays "YELLOW" and moves first; the other device "RED". A
// device learns its colour once, at the match start, by asking whether it is
// the master client (so a later change of master in the room does not swap
// colours mid-match).
//
// The dice are fair (net/fair_dice.h): at the start each device commits to a
// chain of links, reveals its next link as soon as the last roll was played,
// and a roll's value is the one both links of it fix; a DiceRollMethod with
// another value is dropped. The mover's tap waits for the other device's link.
// A device that keeps the match waiting for its commitment or link longer than
// kFairLinkDeadline_s, while it is active in the room, counts as having left.
//
// Every received call is checked against this copy before it is acted on (see
// RealtimeTurn): what the rules cannot produce is dropped and logged. Honest
// calls have exactly the effects of the design, the double ones included (the
// master client's two finish reports, its two yellow AddGem calls).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dice_values.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "match/square_marker.h"
#include "net/fair_dice.h"
#include "net/realtime_turn.h"
#include "net/room_link.h"

namespace qv {

class Context;
class Node;
class PinController;
struct FrameAnimation;

/// How long the other device may keep the match waiting for its commitment or
/// next link, counted while it is active in the room (at least the room's 10 s
/// player time-to-live, so that a device that dropped out is not judged first).
inline constexpr double kFairLinkDeadline_s = 20;

class DiceController : public Component, public NetworkedObject, public TokenLookup {
 public:
  explicit DiceController(Context& ctx);
  ~DiceController() override;

  void start() override;
  void update() override;

  // --- scene references (set by the screen setup) -----------------------------------
  Node* spriteRenderer = nullptr;      ///< shows the die face
  std::vector<std::string> Array;      ///< face pictures by value; 1..6 are used
  FrameAnimation* DiceRoll = nullptr;  ///< the rolling look
  PinController* YellowPin = nullptr;
  PinController* RedPin = nullptr;
  Node* Pointer = nullptr;         ///< shown while the local player may roll
  Node* DiceinitYellow = nullptr;  ///< the local player's die spot
  Node* DiceinitRed = nullptr;     ///< the opponent's die spot
  Node* Dice = nullptr;            ///< the die (this component's node)
  Node* LeavePanel = nullptr;
  Node* RoomLostPanel = nullptr;  ///< says why this device is out of the room (net/room_lost_panel.h)
  Node* WinPanel = nullptr;
  Node* LosePanel = nullptr;
  Node* Gemtext = nullptr;
  Node* particleWin = nullptr;
  Node* Color = nullptr;            ///< shows CurrentPlayer, every frame
  Node* LocalPlayerName = nullptr;  ///< the two players as the room knows them
  Node* LocalPlayerDp = nullptr;
  Node* OpponentName = nullptr;
  Node* OpponentDp = nullptr;
  Node* LocalRing = nullptr;  ///< avatar rings and side captions, coloured by side at the start
  Node* OpponentRing = nullptr;
  Node* LocalSide = nullptr;
  Node* OpponentSide = nullptr;
  std::vector<std::string> AllAvatar;  ///< avatar pictures by index ("PicNo")
  RoomLink* link = nullptr;
  std::vector<std::unique_ptr<SquareMarker>> markers;  ///< StopLocationrealtime of squares 1..100

  // --- state ------------------------------------------------------------------------
  std::string CurrentPlayer = "YELLOW";
  std::int32_t Temp_dice_value = 0;  ///< the value drawn at the tap

  // --- local operations of the design -------------------------------------------------
  /// A tap on the die: rolls when this device's side is to move and the die is free.
  void OnMouseDown();
  void OnExitButtonClick();
  void OnClickNoLeave();
  /// Gives the match to the opponent (LoseGame(0) to the others) and leaves the room.
  void OnClickLeave();
  /// Back to the menu; the room is not left.
  void OnClickHome();
  /// The room event that the local player has left the room: to the menu if this device
  /// asked to leave; any other way out of the room counts as having left.
  void LeftRoom(RoomExit why);
  /// The one rule for a device that is out of the room without having asked (the server
  /// took it out, the server is gone, its slot ran out of time): the match is over here
  /// as if the player had left (the stake stays paid; the other device's own rules decide
  /// its win), and RoomLostPanel says `why` and offers the way to the menu. Nothing
  /// once this copy shows a result or is leaving.
  void CountsAsLeft(RoomExit why);
  /// The room-lost panel's button: to the menu.
  void OnClickRoomLostLeave();
  /// The room's master client changed. Before the first roll the sides follow it:
  /// a device cut off just as it started the match finds, back in the room, that
  /// the other device took the start over as the master (its own close and load
  /// were refused), so yellow is the other's. Once a roll is played they stay.
  void MasterSwitched();
  /// Fixes every later roll of this device to `dicevalue` (1..6) for the run; 0 switches it off.
  /// Only in a match whose two devices both run with realtime.unchecked_dice: else the dice stay fair.
  void SpecificDice(int dicevalue);
  void PinBlinkerOff();
  void WinParticleOff();

  // --- for the tokens, the chat and tests -------------------------------------------------
  void handle_call(const RemoteCall& call, bool from_here) override;
  MatchToken* token_of(const Node& node) const override;
  /// The token of `side` ("YELLOW" / "RED").
  PinController* token(std::string_view side) const;
  PinController* current_token() const { return token(CurrentPlayer); }
  /// This device's side, decided at the match start.
  const std::string& local_side() const { return local_side_; }
  bool is_master() const { return master_; }
  bool local_turn() const { return CurrentPlayer == local_side_; }
  /// Whether a call that runs here came from the device of the side to move.
  bool from_mover(bool from_here) const { return from_here == local_turn(); }
  DiceValues& values() { return dice_; }
  RealtimeTurn& turn() { return turn_; }
  const RealtimeTurn& turn() const { return turn_; }
  /// The turn handed over last (its late calls may still come).
  RealtimeTurn& last_turn() { return last_turn_; }
  /// Turns this copy has handed over so far: the number of the turn in progress.
  long turns_passed() const { return turns_passed_; }
  /// For the other device's PinColourChange of `token`: whether it is that device's
  /// hand-over of a turn of that side which this copy has handed over already
  /// (counted; it changes nothing). Each device passes every turn once, except a
  /// lost yellow roll, which only the master client tests and passes; so the n-th
  /// hand-over of a side from the other device belongs to the n-th turn of that side
  /// that expects one, however late it comes (a climb that ends late on that device
  /// sends its turn's hand-over after the next turn's).
  bool PeerHandOverIsLate(const PinController& token);
  /// True once a token stood on 100 in this copy, or a leave was acted on.
  bool match_over() const { return over_; }
  /// Sends `method` on this match's die or a token, to the catalogue's target.
  void send(std::string_view object_id, std::string_view method, RpcArgs args = {});
  /// The same for a call whose target follows a side (`yellow_side`).
  void send_for_side(std::string_view object_id, std::string_view method, bool yellow_side);
  /// A token landed on 100 (this copy): the finish reports to the master client.
  void FinishCheck();
  /// Starts the hand-over step of PinColourChange (at most one per turn).
  void StartHandOver();
  /// True when `token`'s side handed the turn over last: the other device's
  /// hand-over request of that turn may still be on its way (a slow link), and
  /// changes nothing.
  bool just_handed_over(const PinController& token) const;
  /// Logs, counts and forgets a call the rules cannot produce here.
  void Drop(const RemoteCall& call, std::string_view why) const;
  /// The same for a call that came once the match was over here.
  void DropAfterTheEnd(const RemoteCall& call) const;
  /// Counts one call this copy did not act on (in the link's CallCounts).
  void Count(long CallCounts::*counter) const;
  /// The fair dice's check of this match: both devices' commitments and links.
  const FairDice& fair() const { return fair_; }
  /// Both devices run with forced rolls let through: roll values are not checked.
  bool unchecked() const { return unchecked_[0] && unchecked_[1]; }
  /// Whether a tap waits for the other device's link.
  bool tap_waiting() const { return tap_waiting_; }
  /// Seconds the match has waited for the other device's commitment or link while it was active.
  double waited_for_peer_s() const { return peer_wait_s_; }
  /// The other device counts as having left the match (`why` for the log): this
  /// device wins as when the other player leaves.
  void OpponentCountsAsLeft(std::string_view why);
  Context& ctx() { return ctx_; }

 private:
  Routine Rolling(std::int32_t value);
  Routine HandOverStep(std::string from);
  /// The hand-over from side `from`, once (nothing when the turn has moved on).
  void CompleteHandOver(const std::string& from);
  /// A call of the turn just handed over, arriving late from the other device:
  /// logged and ignored (true), within what an honest device sends.
  bool late_for_last_turn(const RemoteCall& call);
  void DiceRollMethod(const RemoteCall& call, bool from_here);
  void FairCommit(const RemoteCall& call, bool from_here);
  void FairLink(const RemoteCall& call, bool from_here);
  /// Commits to this device's first chain.
  void StartFairDice();
  /// Sends this device's link for the next roll, or a fresh commitment when its chain is used up, once.
  void SendNextFairStep();
  /// The tap's roll, once both links of it are in.
  void RollNow();
  FairSide fair_side(bool from_here) const;
  bool peer_active() const;
  /// The other device's leave as it is acted on: the win, the result line.
  void OpponentLeft(const std::string& result_line);
  void GetDiceValue(const RemoteCall& call);
  void PinBlinkerOn(const RemoteCall& call);
  void PinClicked(const RemoteCall& call);
  void WinGame(const RemoteCall& call);
  void LoseGame(const RemoteCall& call);
  void ShowVictory();
  void ShowDefeat();
  void AutoPinClicked();
  void place_die_and_pointer();
  /// Checks the scene references at the start (QV_ASSERT); false if one is missing.
  bool references_set() const;
  void show_players();

  Context& ctx_;
  DiceValues& dice_;
  RealtimeTurn turn_;
  RealtimeTurn last_turn_;  ///< the turn handed over last
  int late_calls_ = 0;      ///< its calls that came after the hand-over
  long turns_passed_ = 0;   ///< turns this copy has handed over
  // The other device's PinColourChange calls, per side passed (yellow, red): received,
  // and how many the turns of that side handed over here expect of it.
  std::array<long, 2> peer_hand_overs_{};
  std::array<long, 2> peer_hand_overs_owed_{};
  std::string local_side_ = "YELLOW";
  std::string handed_over_by_;  ///< the side that passed the turn last
  bool master_ = true;
  bool over_ = false;
  int finish_reports_ = 0;    ///< finish reports acted on (the master client's WinGame, or LoseGame)
  bool leave_acted_ = false;  ///< the opponent's leave has been acted on
  bool leaving_ = false;      ///< this device asked to leave the room
  bool back_was_held_ = false;

  FairDice fair_;
  std::optional<FairChain> chain_;  ///< this device's own chain, in memory only
  int chains_sent_ = 0;             ///< commitments this device made
  int link_sent_for_ = 0;           ///< the roll this device last sent its link for
  std::string first_commitment_;    ///< sent once more when the other device's first arrives
  bool first_commitment_resent_ = false;
  bool unchecked_[2] = {false, false};  ///< by side: its first commitment asked for unchecked dice
  bool tap_waiting_ = false;
  double peer_wait_s_ = 0;
};

}  // namespace qv
