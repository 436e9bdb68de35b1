/*
 * Builds the realtime match as a tree of nodes and wires its controllers together. The die's
 * controller is the hub: the builders fill its node pointers, both tokens point back to it, and
 * buttons call into it through captured references. The room link is created last and hands each
 * received call to a tap, which notes it in the replay recorder and passes it on to the die, token
 * or chat it names. Because several callbacks may run before the wiring is complete, the ones that
 * read the tokens or the link test those pointers first.
 */
#include "net/realtime_match_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "common/board.h"
#include "common/context.h"
#include "common/resources.h"
#include "common/scenes.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "match/emoji_picker.h"
#include "match/match_board.h"
#include "match/match_screen.h"
#include "match/odds_bar.h"
#include "match/replay_recorder.h"
#include "net/chat_text.h"
#include "net/dice_controller.h"
#include "net/emoji_chat_controller.h"
#include "net/match_messages.h"
#include "net/pin_controller.h"
#include "net/reconnecting_notice.h"
#include "net/room_lost_panel.h"
#include "net/room_link.h"
#include "net/stop_location_realtime.h"
#include "net/text_chat_controller.h"

namespace qv {

namespace {

using namespace match_layout;
namespace pal = ui::palette;

/// The replay's ear on the link: each networked object is attached through a
/// tap that notes the call, then hands it to the object. Lives with the scene,
/// on the recorder's node.
class CallTaps : public Component {
 public:
  explicit CallTaps(ReplayRecorder& recorder) : recorder_(recorder) {}

  // Wraps the target in a new Tap and returns the wrapper, which is what gets attached to the link
  // in the target's place. Calling it twice for one object makes two wrappers, and a call that
  // went through both would be noted twice.
  NetworkedObject& tap(NetworkedObject& target) {
    taps_.push_back(std::make_unique<Tap>(recorder_, target));
    return *taps_.back();
  }

 private:
  // Holds plain references and owns neither side, so the recorder and the target must both outlive
  // it. All of them sit on nodes of the same scene.
  class Tap final : public NetworkedObject {
   public:
    Tap(ReplayRecorder& recorder, NetworkedObject& target) : recorder_(recorder), target_(target) {}
    void handle_call(const RemoteCall& call, bool from_here) override {
      // Noted before the target runs because a handler can itself send calls, and a send may run
      // on this device at once: noting afterwards would put such a call ahead of the one that
      // caused it. The note does not depend on the outcome, so a call the target then drops, such
      // as a PinChalo with no roll left, is in the replay too.
      recorder_.note_call(call.object_id, call.method, call.args, from_here);
      target_.handle_call(call, from_here);
    }

   private:
    ReplayRecorder& recorder_;
    NetworkedObject& target_;
  };
  ReplayRecorder& recorder_;
  // Held by pointer rather than by value: the link keeps using the references tap() returned, and
  // those must stay valid when the vector grows for the next object.
  std::vector<std::unique_ptr<Tap>> taps_;
};

constexpr Color kCardColor = Color::hex(0x1d1b3a, 0.72f);
constexpr Color kButtonColor = Color::hex(0x4f46e5);
constexpr Color kLeaveColor = Color::hex(0xdc2626);
constexpr Color kHomeColor = Color::hex(0x16a34a);
constexpr float kDieSpotX = 230;  // die spots at (x, -kCardY) (local) and (-x, kCardY) (opponent)

/// A centred window over a dim backdrop that takes every tap under it; hidden.
Node& window(Node& root, std::string name, std::string title, Vec2 size, Node*& card) {
  // The screen node is what is returned and switched on or off; the card goes out through the
  // parameter, so that callers can put their contents on it. Contents added to the card follow the
  // screen's visibility.
  Node& p = ui::Screen(root, std::move(name));
  card = &ui::Panel(p, "Card", {0, 40}, size);
  // Placed from the card's height, so the title stays 20 units below the top edge whatever the
  // size: a card 760 high puts it at y = 360, one 900 high at y = 430.
  ui::Banner(*card, "Banner", std::move(title), {0, size.y / 2 - 20}, 640);
  p.set_active(false);
  return p;
}

// The size is fixed at 360 by 130, so callers space the buttons themselves: the leave window's
// pair at x = -190 and 190 ends at -10 and 10, a gap of 20.
Node& button(Node& parent, std::string name, std::string caption, Vec2 pos, Color tint, std::function<void()> f) {
  constexpr ui::CaptionLook kCaption{
      .size = 52, .color = pal::kText, .shadow = true, .offset = {0, 4}, .inset = {20, 20}};
  return ui::TextButton(parent, {.name = std::move(name),
                                 .caption = std::move(caption),
                                 .pos = pos,
                                 .size = {360, 130},
                                 .tint = tint,
                                 .on_click = std::move(f),
                                 .look = kCaption});
}

// Everything of the opponent sits at +kCardY and everything of the local player at -kCardY, with x
// mirrored, so a change to one card's layout needs its counterpart in the other. The cards follow
// the device, not the colour: the local player is at the bottom whichever side they play.
void build_cards(Node& root, DiceController& dice) {
  ui::Panel(root, "OpponentCard", {0, kCardY}, {1040, 236}, kCardColor, false);
  ui::Panel(root, "LocalCard", {0, -kCardY}, {1040, 236}, kCardColor, false);
  // The picture is a child of its ring, so {0, 0} centres it and it moves with the ring. At 163
  // inside 190 it leaves a rim of 13.5 on each side.
  Node& opp_ring = ui::Sprite(root, "OpponentRing", res::kCircle, {kAvatarX, kCardY}, {190, 190});
  // The square pictures drawn round inside the discs, a rim of the disc round each.
  dice.OpponentDp = &ui::Sprite(opp_ring, "OpponentDp", res::avatar(1), {0, 0}, {163, 163});
  dice.OpponentDp->image()->round = true;
  Node& local_ring = ui::Sprite(root, "LocalRing", res::kCircle, {-kAvatarX, -kCardY}, {190, 190});
  dice.LocalPlayerDp = &ui::Sprite(local_ring, "LocalPlayerDp", res::avatar(0), {0, 0}, {163, 163});
  dice.LocalPlayerDp->image()->round = true;
  dice.OpponentRing = &opp_ring;
  dice.LocalRing = &local_ring;
  // The name is text of unknown length, so it is fitted to its 340 by 64 box; the side label below
  // is left at its plain size.
  dice.OpponentName = &ui::FitToBox(ui::Label(root, {.name = "OpponentName",
                                                     .pos = {110, kCardY + 30},
                                                     .size = 46,
                                                     .color = pal::kText,
                                                     .bold = true,
                                                     .rect = {340, 64},
                                                     .align = TextAlign::Right}));
  dice.OpponentSide = &ui::Label(root, {.name = "OpponentSide",
                                        .pos = {110, kCardY - 36},
                                        .size = 34,
                                        .color = pal::kText,
                                        .bold = true,
                                        .rect = {340, 48},
                                        .align = TextAlign::Right});
  dice.LocalPlayerName = &ui::FitToBox(ui::Label(root, {.name = "LocalPlayerName",
                                                        .pos = {-110, -kCardY + 30},
                                                        .size = 46,
                                                        .color = pal::kText,
                                                        .bold = true,
                                                        .rect = {340, 64},
                                                        .align = TextAlign::Left}));
  dice.LocalSide = &ui::Label(root, {.name = "LocalSide",
                                     .pos = {-110, -kCardY - 36},
                                     .size = 34,
                                     .color = pal::kText,
                                     .bold = true,
                                     .rect = {340, 48},
                                     .align = TextAlign::Left});
  // Pushed in index order, so AllAvatar[i] is avatar i. This appends, so running it twice on one
  // controller would double the list.
  for (int i = 0; i < res::kAvatarCount; ++i) dice.AllAvatar.push_back(res::avatar(i));
}

void build_chat(Node& root, TextChatController& chat) {
  // Makes one bubble and its text, and stores both through the reference parameters, so each use
  // fills a different pair of the controller's fields.
  auto bubble = [&](std::string parent_name, std::string text_name, Vec2 pos, Node*& parent_ref, Node*& text_ref) {
    Node& b = ui::Sprite(root, std::move(parent_name), res::kBubble, pos, {480, 170});
    Node& t = ui::TextBox(
        b, {.name = std::move(text_name), .pos = {0, 10}, .size = 34, .color = pal::kTextDark, .rect = {420, 120}});
    t.text()->min_size = 20;  // a long message wraps and shrinks inside the bubble rather than spilling out
    b.set_active(false);
    // The text has its own active flag besides its parent's, and both start off: showing a message
    // takes switching on both nodes.
    t.set_active(false);
    parent_ref = &b;
    text_ref = &t;
  };
  bubble("Player1ChatParent", "Player1Chat", {60, -kCardY + 230}, chat.Player1ChatParent, chat.Player1Chat);
  bubble("Player2ChatParent", "Player2Chat", {-60, kCardY - 230}, chat.Player2ChatParent, chat.Player2Chat);

  chat.ChatOpenBtn = &ui::RoundButton(root, {.name = "OpenChatpanel",
                                             .icon = res::kIconChat,
                                             .pos = {330, kTopBarY},
                                             .side = 110,
                                             .tint = pal::kGold,
                                             .on_click = [&chat] { chat.OpenChatpanel(); }});
  // Shares the position of the open button, and only one of the two is meant to show at a time. It
  // starts hidden because the panel starts closed.
  chat.ChatCloseBtn = &ui::RoundButton(root, {.name = "CloseChatpanel",
                                              .icon = res::kIconBack,
                                              .pos = {330, kTopBarY},
                                              .side = 110,
                                              .tint = pal::kCoral,
                                              .on_click = [&chat] { chat.CloseChatpanel(); }});
  chat.ChatCloseBtn->set_active(false);

  Node& panel = ui::Panel(root, "Chatpanel", {0, 120}, {980, 1120}, pal::kPanelDeep);
  chat.lblRoomMessage = &ui::TextBox(
      panel, {.name = "lblRoomMessage", .pos = {0, 90}, .size = 36, .color = pal::kText, .rect = {900, 900}});
  chat.lblRoomMessage->text()->align = TextAlign::Left;  // a log reads from the left edge
  // The field itself limits the input to kChatMaxCodePoints, counted in code points, so a
  // character of several bytes counts by its code points and not its bytes.
  chat.inputMessage = &ui::Field(panel, "inputMessage", "Say something...", {-150, -470}, {600, 110},
                                 static_cast<int>(kChatMaxCodePoints));
  // The submitted text passed to the callback is ignored; Enter and the Send button take the same
  // path through SendBtnClick, so both are subject to the same handling.
  chat.inputMessage->text_field()->on_submit = [&chat](const std::string&) { chat.SendBtnClick(); };  // Enter sends
  ui::TextButton(panel, {.name = "SendBtnClick",
                         .caption = "Send",
                         .pos = {330, -470},
                         .size = {240, 110},
                         .tint = pal::kGold,
                         .on_click = [&chat] { chat.SendBtnClick(); }});
  panel.set_active(false);
  chat.Chatpanel = &panel;
}

void build_emoji(Node& root, EmojiChatController& emoji) {
  // Index order matters: position i holds emoji i, and the catalogue's emoji calls carry an index
  // instead of a picture.
  for (int i = 0; i < res::kEmojiCount; ++i) emoji.EmojiesSpritArray.push_back(res::emoji(i));
  // The local player's bubble above their avatar, the opponent's below theirs.
  const EmojiBubbles bubbles = BuildEmojiBubbles(root);
  emoji.Player1EmojiParent = bubbles.player1_parent;
  emoji.Player1Emoji = bubbles.player1;
  emoji.Player2EmojiParent = bubbles.player2_parent;
  emoji.Player2Emoji = bubbles.player2;

  emoji.EmojiOpenBtn = &ui::RoundButton(root, {.name = "OpenEmojipanel",
                                               .icon = res::kIconEmoji,
                                               .pos = {455, kTopBarY},
                                               .side = 110,
                                               .tint = pal::kGold,
                                               .on_click = [&emoji] { emoji.OpenEmojipanel(); }});
  // Swaps places with the open button in the same way as the chat's pair, at its own x of 455.
  emoji.EmojiCloseBtn = &ui::RoundButton(root, {.name = "CloseEmojipanel",
                                                .icon = res::kIconBack,
                                                .pos = {455, kTopBarY},
                                                .side = 110,
                                                .tint = pal::kCoral,
                                                .on_click = [&emoji] { emoji.CloseEmojipanel(); }});
  emoji.EmojiCloseBtn->set_active(false);

  // The picker reports the index of the chosen emoji, and the controller takes it from there.
  emoji.Emojipanel = &BuildEmojiPicker(root, [&emoji](int i) { emoji.SetEmojiForPlyer1(i); });
}

void build_panels(Node& root, DiceController& dice) {
  Node* card = nullptr;
  Node& leave = window(root, "LeavePanel", "Leave Match?", {820, 760}, card);
  ui::TextBox(*card, {.name = "Warning",
                      .text = "If you leave now, your opponent wins the match. Your stake is not returned.",
                      .pos = {0, 80},
                      .size = 42,
                      .color = pal::kTextSoft,
                      .rect = {700, 220}});
  button(*card, "OnClickLeave", "Leave", {-190, -220}, kLeaveColor, [&dice] { dice.OnClickLeave(); });
  button(*card, "OnClickNoLeave", "Stay", {190, -220}, kButtonColor, [&dice] { dice.OnClickNoLeave(); });
  dice.LeavePanel = &leave;

  // Builds a result window and returns its screen node. The explicit Node& return type is needed:
  // a plain deduced type would be a copy of the node, and the addresses taken below must be of the
  // one in the tree.
  auto result = [&](std::string name, std::string title, std::string line, std::string_view picture,
                    Color accent) -> Node& {
    Node* c = nullptr;
    Node& p = window(root, std::move(name), std::move(title), {840, 900}, c);
    ui::Sprite(*c, "Trophy", picture, {0, 190}, {240, 240}, accent);
    ui::TextBox(*c, {.name = "Result",
                     .text = std::move(line),
                     .pos = {0, -40},
                     .size = 44,
                     .color = pal::kTextSoft,
                     .rect = {720, 140}});
    button(*c, "OnClickHome", "Home", {0, -300}, kHomeColor, [&dice] { dice.OnClickHome(); });
    return p;
  };
  dice.WinPanel =
      &result("WinPanel", "You Win!", "Well played! Your prize is in your wallet.", res::kIconTrophy, pal::kGold);
  // No trophy for a loss.
  dice.LosePanel = &result("LosePanel", "You Lose!", "Better luck in the next match.", res::kIconLoss, Color::white());
  dice.particleWin = &BuildWinParticles(root);
}

}  // namespace

// The order of the steps carries meaning. The die's controller comes first because the cards,
// tokens, markers and buttons all take a reference to it; its token pointers are filled only after
// those exist; the recorder precedes the taps, and the taps precede the link. The returned
// controller belongs to its node in the scene, not to the caller.
DiceController& BuildRealtimeMatchScreen(Context& ctx, Scene& scene) {
  Node& root = scene.root();
  const MatchBoard shared = BuildMatchBoard(ctx, root);

  // The die, its two spots (the local player's below, the opponent's above) and the pointer.
  Node& local_spot = root.add_child("DiceinitYellow");
  local_spot.set_local_position({kDieSpotX, -kCardY});
  Node& opponent_spot = root.add_child("DiceinitRed");
  opponent_spot.set_local_position({-kDieSpotX, kCardY});

  // The die starts at the local player's spot. Both spots are kept as nodes, assigned to the
  // controller below, so their positions can be read without repeating the layout numbers.
  Node& die = BuildDieNode(root, local_spot.local_position(), 70);
  DiceController& dice = die.add_component<DiceController>(ctx);
  die.add_button().on_click = [&dice] { dice.OnMouseDown(); };
  build_cards(root, dice);
  Node& pointer = ui::Sprite(root, "Pointer", res::kPointerYellow, {400, -kCardY}, {80, 100});
  pointer.set_rotation(-90);  // the arrow points left, at the die

  // Square markers, then the tokens above them.
  Node& combo = BuildComboBanner(root);
  auto make_pin = [&](const std::string& name, std::string_view picture) -> PinController& {
    Node& pin = BuildTokenNode(shared, name, name, picture, 1);
    PinController& token = pin.add_component<PinController>(ctx);
    // Needed before the token is used: its reference check asserts the die, its sends go through
    // it, and is_current() reads it without a null test.
    token.die = &dice;
    WireToken(token, shared, combo);
    return token;
  };
  for (int n = 1; n <= board::kSquares; ++n) {
    Node& m = BuildMarkerNode(*shared.squares, shared, n);
    // The controller owns the markers. They are stored from index 0 while squares count from 1, so
    // the marker of square n is markers[n - 1]: square 100 is at index 99.
    dice.markers.push_back(std::make_unique<StopLocationrealtime>(dice, n));
    dice.markers.back()->bind(m);
  }
  PinController& red_pin = make_pin("RedPin", res::kPinRed);
  PinController& yellow_pin = make_pin("YellowPin", res::kPinYellow);

  // Top bar: leave, whose turn it is, gems, chat and emoji.
  ui::RoundButton(root, {.name = "OnExitButtonClick",
                         .icon = res::kIconExit,
                         .pos = {-455, kTopBarY},
                         .side = 120,
                         .tint = kButtonColor,
                         .on_click = [&dice] { dice.OnExitButtonClick(); }});
  dice.Color = &ui::Label(root, {.name = "Color",
                                 .text = "YELLOW",
                                 .pos = {-280, kTopBarY},
                                 .size = 38,
                                 .color = pal::kText,
                                 .bold = true,
                                 .rect = {200, 60}});
  ui::Panel(root, "GemBar", {0, kTopBarY}, {300, 100}, kCardColor, false);
  Node& gem_icon = ui::Sprite(root, "GemIcon", res::kGem, {-95, kTopBarY}, {72, 72});
  // The one gem label of the match: both tokens return it from GemLabel(), so a gem gained by
  // either copy is shown here.
  dice.Gemtext = &ui::Label(root, {.name = "Gemtext",
                                   .text = "0",
                                   .pos = {30, kTopBarY},
                                   .size = 50,
                                   .color = pal::kText,
                                   .bold = true,
                                   .rect = {180, 70}});
  BuildOddsBar(ctx, root, {0, kOddsBarY}, [&dice]() -> std::optional<OddsPosition> {
    // The bar is built before the token pointers are set, hence the null tests. It also gets no
    // position while DiceClick is off, unless the match is over.
    if (!dice.YellowPin || !dice.RedPin || !(dice.values().DiceClick || dice.match_over())) return std::nullopt;
    // PinFinalvalue is the square a token is heading for, not the one it is drawn on. With yellow
    // on 38 and a roll of 4, PinChalo makes it 42 at once while the token still walks, and a
    // ladder or snake is not yet counted in it.
    return OddsPosition{dice.YellowPin->PinFinalvalue, dice.RedPin->PinFinalvalue,
                        dice.CurrentPlayer == "YELLOW" ? SideToMove::Yellow : SideToMove::Red};
  });

  Node& chat_node = root.add_child("TextChat");
  TextChatController& chat = chat_node.add_component<TextChatController>(ctx);
  build_chat(root, chat);
  Node& emoji_node = root.add_child("EmojiChat");
  EmojiChatController& emoji = emoji_node.add_component<EmojiChatController>(ctx);
  build_emoji(root, emoji);
  build_panels(root, dice);
  BuildReconnectingNotice(ctx, root);
  dice.RoomLostPanel = &BuildRoomLostPanel(root, [&dice] { dice.OnClickRoomLostLeave(); });

  dice.spriteRenderer = &die;
  dice.DiceRoll = die.animation();
  dice.Array.push_back(res::dice_face(1));  // index 0 is never shown
  // After the filler at index 0, the index equals the face: Array[4] is face 4, and the array has
  // seven entries.
  for (int v = 1; v <= 6; ++v) dice.Array.push_back(res::dice_face(v));
  dice.YellowPin = &yellow_pin;
  dice.RedPin = &red_pin;
  dice.Pointer = &pointer;
  dice.DiceinitYellow = &local_spot;
  dice.DiceinitRed = &opponent_spot;
  dice.Dice = &die;
  // Both tokens share the top bar's gem icon, just as they share the label beside it.
  for (PinController* t : {&yellow_pin, &red_pin}) t->_1Gemimage = &gem_icon;

  // The replay keeps each roll this copy accepted, whichever device drew it.
  auto watch = [&ctx, &dice, was_rolled = false](ReplayRecorder& r) mutable {
    // Compared with the value of the previous run to find the moment it turns true. Runs that see
    // false, true, true, false, true therefore note two rolls, not three. The lambda is mutable so
    // that it can keep that value between runs.
    const bool rolled = dice.turn().rolled;
    if (rolled && !was_rolled && dice.YellowPin && dice.RedPin)
      r.note_move("roll", dice.CurrentPlayer, dice.turn().roll,
                  OddsBeforeRoll(ctx, dice.YellowPin->PinFinalvalue, dice.RedPin->PinFinalvalue, dice.CurrentPlayer));
    // Updated on every run, whether or not a roll was noted; leaving it out would note the same
    // roll again on each run.
    was_rolled = rolled;
    // Repeated until a name has been stored, since the room may not be joined yet or the other
    // player may not be there. Once the replay has an opponent the search stops, so the name stays
    // even if that player leaves.
    if (r.replay().opponent.empty() && dice.link && dice.link->in_room()) {
      // Takes the first player who is not local and has a nickname; an empty one is skipped and
      // leaves the search open for a later run.
      for (const RoomPlayer& p : dice.link->rooms()->players())
        if (!p.is_local && !p.nickname.empty()) {
          r.set_opponent(p.nickname);
          break;
        }
    }
    // A leave also ends the copy; only a token on 100 finishes the match.
    r.set_finished((dice.YellowPin && dice.YellowPin->PinFinalvalue == 100) ||
                   (dice.RedPin && dice.RedPin->PinFinalvalue == 100));
  };
  Node& recorder_node = root.add_child("ReplayRecorder");
  ReplayRecorder& recorder = recorder_node.add_component<ReplayRecorder>(ctx, "realtime", watch);
  // On the recorder's node, so the taps go away together with the recorder they write to. The link
  // only receives references to them.
  CallTaps& taps = recorder_node.add_component<CallTaps>(recorder);

  // The network link last: it starts after everything it hands calls to.
  Node& network = root.add_child("Network");
  RoomLink& link = network.add_component<RoomLink>(ctx);
  // The die and the two chats get the link directly. The tokens have none of their own: their
  // sends go through the die, with their object name.
  dice.link = &link;
  chat.link = &link;
  emoji.link = &link;
  // Every call the link hands on is kept in the replay first, in the order received.
  link.attach(net_object::kDice, taps.tap(dice));
  // The two tokens are attached under separate names although the catalogue treats them as one
  // kind. A call is thus delivered to the pin it names, and that pin decides whether it is the
  // token of the side to move.
  link.attach(net_object::kYellowPin, taps.tap(yellow_pin));
  link.attach(net_object::kRedPin, taps.tap(red_pin));
  link.attach(net_object::kTextChat, taps.tap(chat));
  link.attach(net_object::kEmojiChat, taps.tap(emoji));
  // These two are plain callbacks, not remote calls, so they bypass the taps and are not noted as
  // calls in the replay.
  link.on_left_room_cb = [&dice](RoomExit why) { dice.LeftRoom(why); };
  link.on_master_switched_cb = [&dice] { dice.MasterSwitched(); };
  return dice;
}

// Only registers the builder; the screen is built when the scene manager runs it. The context is
// captured by reference and so must outlive the registration. The builder's result is dropped
// because the scene's nodes hold everything it made.
void RegisterRealtimeMatchScene(Context& ctx, SceneManager& scenes) {
  scenes.register_scene(scene::kRealtime, std::string(kRealtimeSceneName),
                        [&ctx](Scene& scene) { BuildRealtimeMatchScreen(ctx, scene); });
}

}  // namespace qv
