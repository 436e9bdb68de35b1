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

  NetworkedObject& tap(NetworkedObject& target) {
    taps_.push_back(std::make_unique<Tap>(recorder_, target));
    return *taps_.back();
  }

 private:
  class Tap final : public NetworkedObject {
   public:
    Tap(ReplayRecorder& recorder, NetworkedObject& target) : recorder_(recorder), target_(target) {}
    void handle_call(const RemoteCall& call, bool from_here) override {
      recorder_.note_call(call.object_id, call.method, call.args, from_here);
      target_.handle_call(call, from_here);
    }

   private:
    ReplayRecorder& recorder_;
    NetworkedObject& target_;
  };
  ReplayRecorder& recorder_;
  std::vector<std::unique_ptr<Tap>> taps_;
};

constexpr Color kCardColor = Color::hex(0x1d1b3a, 0.72f);
constexpr Color kButtonColor = Color::hex(0x4f46e5);
constexpr Color kLeaveColor = Color::hex(0xdc2626);
constexpr Color kHomeColor = Color::hex(0x16a34a);
constexpr float kAvatarX = 390;   // avatar discs at (-x, -kCardY) (local) and (x, kCardY) (opponent)
constexpr float kDieSpotX = 230;  // die spots at (x, -kCardY) (local) and (-x, kCardY) (opponent)
constexpr int kPickerColumns = 7;
constexpr float kPickerCell = 118;

/// A centred window over a dim backdrop that takes every tap under it; hidden.
Node& window(Node& root, std::string name, std::string title, Vec2 size, Node*& card) {
  Node& p = ui::Screen(root, std::move(name));
  card = &ui::Panel(p, "Card", {0, 40}, size);
  ui::Banner(*card, "Banner", std::move(title), {0, size.y / 2 - 20}, 640);
  p.set_active(false);
  return p;
}

Node& button(Node& parent, std::string name, std::string caption, Vec2 pos, Color tint, std::function<void()> f) {
  constexpr ui::CaptionLook kCaption{
      .size = 52, .color = pal::kText, .shadow = true, .offset = {0, 4}, .inset = {20, 20}};
  return ui::TextButton(parent, std::move(name), std::move(caption), pos, {360, 130}, tint, std::move(f), kCaption);
}

void build_cards(Node& root, DiceController& dice) {
  ui::Panel(root, "OpponentCard", {0, kCardY}, {1040, 236}, kCardColor, false);
  ui::Panel(root, "LocalCard", {0, -kCardY}, {1040, 236}, kCardColor, false);
  Node& opp_ring = ui::Sprite(root, "OpponentRing", res::kCircle, {kAvatarX, kCardY}, {190, 190});
  dice.OpponentDp = &ui::Sprite(opp_ring, "OpponentDp", res::avatar(1), {0, 0}, {133, 133});
  Node& local_ring = ui::Sprite(root, "LocalRing", res::kCircle, {-kAvatarX, -kCardY}, {190, 190});
  dice.LocalPlayerDp = &ui::Sprite(local_ring, "LocalPlayerDp", res::avatar(0), {0, 0}, {133, 133});
  dice.OpponentRing = &opp_ring;
  dice.LocalRing = &local_ring;
  dice.OpponentName = &ui::FitToBox(
      ui::Label(root, "OpponentName", "", {110, kCardY + 30}, 46, pal::kText, true, {340, 64}, TextAlign::Right));
  dice.OpponentSide =
      &ui::Label(root, "OpponentSide", "", {110, kCardY - 36}, 34, pal::kText, true, {340, 48}, TextAlign::Right);
  dice.LocalPlayerName = &ui::FitToBox(
      ui::Label(root, "LocalPlayerName", "", {-110, -kCardY + 30}, 46, pal::kText, true, {340, 64}, TextAlign::Left));
  dice.LocalSide =
      &ui::Label(root, "LocalSide", "", {-110, -kCardY - 36}, 34, pal::kText, true, {340, 48}, TextAlign::Left);
  for (int i = 0; i < res::kAvatarCount; ++i) dice.AllAvatar.push_back(res::avatar(i));
}

void build_chat(Node& root, TextChatController& chat) {
  auto bubble = [&](std::string parent_name, std::string text_name, Vec2 pos, Node*& parent_ref, Node*& text_ref) {
    Node& b = ui::Sprite(root, std::move(parent_name), res::kBubble, pos, {480, 170});
    Node& t = ui::TextBox(b, std::move(text_name), "", {0, 10}, {420, 120}, 34, pal::kTextDark);
    b.set_active(false);
    t.set_active(false);
    parent_ref = &b;
    text_ref = &t;
  };
  bubble("Player1ChatParent", "Player1Chat", {60, -kCardY + 230}, chat.Player1ChatParent, chat.Player1Chat);
  bubble("Player2ChatParent", "Player2Chat", {-60, kCardY - 230}, chat.Player2ChatParent, chat.Player2Chat);

  chat.ChatOpenBtn = &ui::RoundButton(root, "OpenChatpanel", res::kIconChat, {330, kTopBarY}, 110, pal::kGold,
                                      [&chat] { chat.OpenChatpanel(); });
  chat.ChatCloseBtn = &ui::RoundButton(root, "CloseChatpanel", res::kIconBack, {330, kTopBarY}, 110, pal::kCoral,
                                       [&chat] { chat.CloseChatpanel(); });
  chat.ChatCloseBtn->set_active(false);

  Node& panel = ui::Panel(root, "Chatpanel", {0, 120}, {980, 1120}, pal::kPanelDeep);
  chat.lblRoomMessage = &ui::TextBox(panel, "lblRoomMessage", "", {0, 90}, {900, 900}, 36, pal::kText);
  chat.lblRoomMessage->text()->align = TextAlign::Left;  // a log reads from the left edge
  chat.inputMessage = &ui::Field(panel, "inputMessage", "Say something...", {-150, -470}, {600, 110},
                                 static_cast<int>(kChatMaxCodePoints));
  ui::TextButton(panel, "SendBtnClick", "Send", {330, -470}, {240, 110}, pal::kGold, [&chat] { chat.SendBtnClick(); });
  panel.set_active(false);
  chat.Chatpanel = &panel;
}

void build_emoji(Node& root, EmojiChatController& emoji) {
  for (int i = 0; i < res::kEmojiCount; ++i) emoji.EmojiesSpritArray.push_back(res::emoji(i));
  auto bubble = [&](std::string parent_name, std::string picture_name, Vec2 pos, Node*& parent_ref, Node*& pic_ref) {
    Node& b = ui::Sprite(root, std::move(parent_name), res::kBubble, pos, {230, 200});
    Node& e = ui::Sprite(b, std::move(picture_name), res::emoji(0), {0, 12}, {128, 128});
    b.set_active(false);
    e.set_active(false);
    parent_ref = &b;
    pic_ref = &e;
  };
  bubble("Player1EmojiParent", "Player1Emoji", {-kAvatarX, -kCardY + 220}, emoji.Player1EmojiParent,
         emoji.Player1Emoji);
  bubble("Player2EmojiParent", "Player2Emoji", {kAvatarX, kCardY - 220}, emoji.Player2EmojiParent, emoji.Player2Emoji);

  emoji.EmojiOpenBtn = &ui::RoundButton(root, "OpenEmojipanel", res::kIconEmoji, {455, kTopBarY}, 110, pal::kGold,
                                        [&emoji] { emoji.OpenEmojipanel(); });
  emoji.EmojiCloseBtn = &ui::RoundButton(root, "CloseEmojipanel", res::kIconBack, {455, kTopBarY}, 110, pal::kCoral,
                                         [&emoji] { emoji.CloseEmojipanel(); });
  emoji.EmojiCloseBtn->set_active(false);

  const int rows = (res::kEmojiCount + kPickerColumns - 1) / kPickerColumns;
  const Vec2 size{kPickerColumns * kPickerCell + 60, rows * kPickerCell + 60};
  Node& picker = ui::Panel(root, "Emojipanel", {0, -300}, size, pal::kPanelDeep);
  for (int i = 0; i < res::kEmojiCount; ++i) {
    const int col = i % kPickerColumns;
    const int row = i / kPickerColumns;
    const Vec2 pos{(col - (kPickerColumns - 1) * 0.5f) * kPickerCell, ((rows - 1) * 0.5f - row) * kPickerCell};
    Node& e = ui::Picture(picker, "SetEmojiForPlyer1_" + std::to_string(i), res::emoji(i), pos, {100, 100});
    e.add_button().on_click = [&emoji, i] { emoji.SetEmojiForPlyer1(i); };
  }
  picker.set_active(false);
  emoji.Emojipanel = &picker;
}

void build_panels(Node& root, DiceController& dice) {
  Node* card = nullptr;
  Node& leave = window(root, "LeavePanel", "Leave Match?", {820, 760}, card);
  ui::TextBox(*card, "Warning", "If you leave now, your opponent wins the match. Your stake is not returned.", {0, 80},
              {700, 220}, 42, pal::kTextSoft);
  button(*card, "OnClickLeave", "Leave", {-190, -220}, kLeaveColor, [&dice] { dice.OnClickLeave(); });
  button(*card, "OnClickNoLeave", "Stay", {190, -220}, kButtonColor, [&dice] { dice.OnClickNoLeave(); });
  dice.LeavePanel = &leave;

  auto result = [&](std::string name, std::string title, std::string line, Color accent) -> Node& {
    Node* c = nullptr;
    Node& p = window(root, std::move(name), std::move(title), {840, 900}, c);
    ui::Sprite(*c, "Trophy", res::kIconTrophy, {0, 190}, {240, 240}, accent);
    ui::TextBox(*c, "Result", std::move(line), {0, -40}, {720, 140}, 44, pal::kTextSoft);
    button(*c, "OnClickHome", "Home", {0, -300}, kHomeColor, [&dice] { dice.OnClickHome(); });
    return p;
  };
  dice.WinPanel = &result("WinPanel", "You Win!", "Well played! Your prize is in your wallet.", pal::kGold);
  dice.LosePanel = &result("LosePanel", "You Lose!", "Better luck in the next match.", pal::kGrey);
  dice.particleWin = &BuildWinParticles(root);
}

}  // namespace

DiceController& BuildRealtimeMatchScreen(Context& ctx, Scene& scene) {
  Node& root = scene.root();
  const MatchBoard shared = BuildMatchBoard(ctx, root);

  // The die, its two spots (the local player's below, the opponent's above) and the pointer.
  Node& local_spot = root.add_child("DiceinitYellow");
  local_spot.set_local_position({kDieSpotX, -kCardY});
  Node& opponent_spot = root.add_child("DiceinitRed");
  opponent_spot.set_local_position({-kDieSpotX, kCardY});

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
    token.die = &dice;
    WireToken(token, shared, combo);
    return token;
  };
  for (int n = 1; n <= board::kSquares; ++n) {
    Node& m = BuildMarkerNode(*shared.squares, shared, n);
    dice.markers.push_back(std::make_unique<StopLocationrealtime>(dice, n));
    dice.markers.back()->bind(m);
  }
  PinController& red_pin = make_pin("RedPin", res::kPinRed);
  PinController& yellow_pin = make_pin("YellowPin", res::kPinYellow);

  // Top bar: leave, whose turn it is, gems, chat and emoji.
  ui::RoundButton(root, "OnExitButtonClick", res::kIconExit, {-455, kTopBarY}, 120, kButtonColor,
                  [&dice] { dice.OnExitButtonClick(); });
  dice.Color = &ui::Label(root, "Color", "YELLOW", {-280, kTopBarY}, 38, pal::kText, true, {200, 60});
  ui::Panel(root, "GemBar", {0, kTopBarY}, {300, 100}, kCardColor, false);
  Node& gem_icon = ui::Sprite(root, "GemIcon", res::kGem, {-95, kTopBarY}, {72, 72});
  dice.Gemtext = &ui::Label(root, "Gemtext", "0", {30, kTopBarY}, 50, pal::kText, true, {180, 70});
  BuildOddsBar(ctx, root, {0, kOddsBarY}, [&dice]() -> std::optional<OddsPosition> {
    if (!dice.YellowPin || !dice.RedPin || !(dice.values().DiceClick || dice.match_over())) return std::nullopt;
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
  for (int v = 1; v <= 6; ++v) dice.Array.push_back(res::dice_face(v));
  dice.YellowPin = &yellow_pin;
  dice.RedPin = &red_pin;
  dice.Pointer = &pointer;
  dice.DiceinitYellow = &local_spot;
  dice.DiceinitRed = &opponent_spot;
  dice.Dice = &die;
  for (PinController* t : {&yellow_pin, &red_pin}) t->_1Gemimage = &gem_icon;

  // The replay keeps each roll this copy accepted, whichever device drew it.
  auto watch = [&ctx, &dice, was_rolled = false](ReplayRecorder& r) mutable {
    const bool rolled = dice.turn().rolled;
    if (rolled && !was_rolled && dice.YellowPin && dice.RedPin)
      r.note_move("roll", dice.CurrentPlayer, dice.turn().roll,
                  OddsBeforeRoll(ctx, dice.YellowPin->PinFinalvalue, dice.RedPin->PinFinalvalue, dice.CurrentPlayer));
    was_rolled = rolled;
    // A leave also ends the copy; only a token on 100 finishes the match.
    r.set_finished((dice.YellowPin && dice.YellowPin->PinFinalvalue == 100) ||
                   (dice.RedPin && dice.RedPin->PinFinalvalue == 100));
  };
  Node& recorder_node = root.add_child("ReplayRecorder");
  ReplayRecorder& recorder = recorder_node.add_component<ReplayRecorder>(ctx, "realtime", watch);
  CallTaps& taps = recorder_node.add_component<CallTaps>(recorder);

  // The network link last: it starts after everything it hands calls to.
  Node& network = root.add_child("Network");
  RoomLink& link = network.add_component<RoomLink>(ctx);
  dice.link = &link;
  chat.link = &link;
  emoji.link = &link;
  // Every call the link hands on is kept in the replay first, in the order received.
  link.attach(net_object::kDice, taps.tap(dice));
  link.attach(net_object::kYellowPin, taps.tap(yellow_pin));
  link.attach(net_object::kRedPin, taps.tap(red_pin));
  link.attach(net_object::kTextChat, taps.tap(chat));
  link.attach(net_object::kEmojiChat, taps.tap(emoji));
  link.on_left_room_cb = [&dice](RoomExit why) { dice.LeftRoom(why); };
  return dice;
}

void RegisterRealtimeMatchScene(Context& ctx, SceneManager& scenes) {
  scenes.register_scene(scene::kRealtime, std::string(kRealtimeSceneName),
                        [&ctx](Scene& scene) { BuildRealtimeMatchScreen(ctx, scene); });
}

}  // namespace qv
