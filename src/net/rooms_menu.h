// RoomsMenu: the menu's room side. It keeps the device connected to the room
// service, creates a room under a random seven-digit code, shares that code,
// joins a room by a typed code, shows the two names on the connecting panel
// while the players wait, and, once the room holds two players, closes it and
// loads "RealtimeGame" on both devices.
//
// The design makes these operations of the menu controller; here they are a
// component of their own ("RoomsMenu", on a root-level node of the menu) that
// the menu reaches through the menu extensions (common/menu_extensions.h),
// filled by InstallRooms. It works with any RoomService: it reads the
// service from the context when it needs it and listens to it while the menu
// is loaded (the room's level is followed from here, since both devices are
// in the menu when the creator starts the match).
//
// Beyond the design:
// - A create that the service refuses (the code is taken) is tried again under
//   a new code, at most kCreateTries times in all, then the player is told and
//   sent back to the create-or-join panel.
// - The room flow waits only while its connecting panel is up. Back (the arrow
//   or the back key) always returns to the create-or-join panel and leaves the
//   room, whatever the service answers later: a create or join that completes
//   after it is left again at once, and a friend who comes in then starts
//   nothing. Back works when the connection is gone too.
// - The room a finished match leaves the device in (Home does not leave it) is
//   left when the player creates or joins the next one.
// - A failed join returns to the join panel, where "No Room Exist" can be seen.
// - A create or join without a connection also asks for one again.
// - While it waits: the friend leaving shows "Waiting..." again; the device
//   being out of the room or off the service returns to the create-or-join
//   panel with a toast saying why.
// - Quick Match, the third choice: the same checks as a create, then a panel
//   of its own with the time waited and a back arrow while the room service
//   waits in its queue for a stranger. Once paired, the connecting panel shows
//   both names and the match starts as in a friends' room (the one who waited
//   is the master). Back (or the back key) leaves the queue; after
//   kQuickMatchWait_s without a partner the player is told and sent back. A
//   partner who leaves before the match starts is not waited for (no one else
//   can enter that room): the player waits in the queue again, its clock going on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/routine.h"
#include "platform/room_service.h"

namespace qv {

class Context;
class Node;

class RoomsMenu : public Component, public RoomListener {
 public:
  explicit RoomsMenu(Context& ctx) : ctx_(ctx) {}
  ~RoomsMenu() override;

  void awake() override;
  void update() override;
  void on_destroy() override;

  // --- scene references (set by the builder) -------------------------------------------
  Node* HomePanel = nullptr;  ///< the menu's home page (the controller's)
  Node* CreateORjoinPanel = nullptr;
  Node* JoinPanel = nullptr;
  Node* JoinRoomField = nullptr;    ///< the code to join: digits, seven at most
  Node* NoRoomText = nullptr;       ///< join error, normally hidden
  Node* Connectingpanel = nullptr;  ///< shared with the opponent search
  Node* connectingbackbtn = nullptr;
  Node* ShowRoomId = nullptr;  ///< "Id : " + code
  Node* InviteBtn = nullptr;
  Node* RoomiDBase = nullptr;       ///< the frame around ShowRoomId
  Node* BetBase = nullptr;          ///< the bet frame, hidden by the room flow
  Node* NameConnecting = nullptr;   ///< the first player's name
  Node* OtherplayerName = nullptr;  ///< the second player's name
  Node* PlayerDP = nullptr;         ///< the first player's picture (the search's own player picture)
  Node* OtherPlayerDP = nullptr;    ///< the second player's picture (the search's opponent picture)
  Node* RedPlayerName = nullptr;    ///< the search's opponent label, hidden while a room waits
  Node* DPLoading = nullptr;        ///< the search's spinner, turning while a room waits for the friend
  Node* QuickMatchPanel = nullptr;  ///< the wait for a stranger
  Node* QuickMatchTime = nullptr;   ///< the time waited, "0:07"

  /// Checks every scene reference once, at the menu's start (a missing one is a builder's error).
  bool references_set() const;
  /// The check at the menu's start: false, and the room flow off, when it failed.
  bool StartOrStayOff();

  // --- operations of the design ---------------------------------------------------------
  /// Menu start: automatic scene sync on; connects unless connected or connecting.
  void ConnectRooms();
  void OnClickPlaywithFriends();
  void CloseCreateorjoinpanel();
  void OnClickCreateRoomBtn();
  /// The click, then the share sheet after the end of the frame.
  void InviteFriend();
  void OpenJoinPanel();
  void CloseJoinPanel();
  void OnClickJoinRoomwithId();
  void OnClickConnectingbackbtn();
  /// Quick match: the checks of a create, then the wait in the queue.
  void OnClickQuickMatch();
  /// Leaves the queue, back to the create-or-join panel.
  void OnClickQuickMatchBack();
  /// Closes and hides the room, then loads "RealtimeGame" on every device of it.
  void PlayRealtimeGame();

  // --- room events ----------------------------------------------------------------------
  void on_joined_room() override;
  void on_player_entered(const RoomPlayer& player) override;
  void on_join_room_failed(std::int32_t code, std::string_view message) override;
  void on_create_room_failed(std::int32_t code, std::string_view message) override;
  void on_level_load(std::string_view scene_name) override;
  void on_left_room(RoomExit why) override;
  void on_disconnected(std::string_view cause) override;
  void on_player_left(const RoomPlayer& player) override;
  void on_queue_failed(std::int32_t code, std::string_view message) override;

  /// Whether the back key is the room flow's now (its panel is up, or this press
  /// already went back from it): the menu then opens no exit panel.
  bool TakesBackKey() const { return back_press_taken_ || Waiting() || QuickWaiting(); }
  /// Whether the device waits in a room of this flow or in the quick-match queue: on its way into a match.
  bool EnteringMatch() const { return Waiting() || QuickWaiting(); }

  static constexpr std::int32_t kCoinsNeeded = 500;
  static constexpr std::int32_t kMaxPlayers = 2;
  static constexpr std::int32_t kPlayerTtl_ms = 10000;
  static constexpr double kStartDelay_s = 1.0;       ///< game time from a full room to the match
  static constexpr double kErrorShown_s = 2.0;       ///< game time NoRoomText stays up
  static constexpr int kCreateTries = 5;             ///< creates under fresh codes before giving up
  static constexpr double kQuickMatchWait_s = 60.0;  ///< game time a quick match waits for a partner

 private:
  RoomService* rooms() const;
  bool Connected() const;
  /// The two room checks of create and join; false after the toast.
  bool ConnectedWithCoins();
  /// Nickname and "PicNo" from the player record.
  void PublishIdentity();
  /// Draws a code, shows it and asks for the room; false if the service refused at once.
  bool CreateUnderNewCode();
  /// The create was refused for good: the toast, and back to the create-or-join panel.
  void GiveUpCreate();
  /// Names on the panel once the room holds two; true if it does.
  bool ShowBothNames();
  /// Step 10: NoRoomText shown with `text`, hidden 2 s later.
  void ShowError(std::string_view text);
  /// The connecting panel as the room flow wants it (the search leaves it in its own state).
  void ShowWaitingPanel();
  bool GameIsRooms();
  Routine ShareRoutine();
  /// The connecting panel is up for a room of this flow.
  bool Waiting() const;
  /// Leaves the room a finished match left this device in, before a new create or join.
  void LeaveKeptRoom();
  /// Back on the create-or-join panel, waiting for nothing.
  void StopWaiting();
  /// The quick-match panel is up, its queue asked for.
  bool QuickWaiting() const;
  /// Off the quick-match panel and its timers (the queue is the caller's).
  void StopQuickMatch();
  /// Asks the queue for a partner and shows its wait, begun at `started_s` (game time).
  void StartQuickWait(double started_s);
  /// Paired: the connecting panel as for a friends' room, its match to start.
  void ShowQuickMatchFound();
  void ShowTimeWaited();

  Context& ctx_;
  RoomService* listening_to_ = nullptr;  ///< the service this listener is registered with
  int create_tries_ = 0;                 ///< creates asked for in the current attempt; 0: none pending
  bool waiting_ = false;                 ///< a create or join of this flow is asked for or done, not gone back from
  bool starting_match_ = false;          ///< this device, the master, has loaded the match's level
  bool back_was_held_ = false;
  bool back_press_taken_ = false;  ///< the back key, held now, went back from the connecting panel
  bool quick_waiting_ = false;     ///< waiting in the quick-match queue
  double quick_started_s_ = 0;     ///< game time the wait began
  bool quick_room_ = false;        ///< the room waited in is a quick match's
};

/// Builds the create-or-join and join panels (hidden) with their RoomsMenu under
/// the menu's root, beneath the connecting panel.
RoomsMenu& BuildRoomsMenu(Context& ctx, Node& menu_root);

/// Sets the menu hooks of the rooms (panels, the connection at menu start, the
/// play-with-friends button) and registers the realtime match scene (4,
/// "RealtimeGame"). Keeps hooks other subsystems set; a second call does nothing.
void InstallRooms(Context& ctx);

}  // namespace qv
