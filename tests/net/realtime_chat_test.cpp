// Text chat and emoji of the realtime match: the log on both phones with the
// sender's name, the bubbles in the sender's place for 3 s (emoji 2 s), the
// empty or blank send (nothing goes out), Enter sending, peer text shown
// literally and cut to 120 code points.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/resources.h"
#include "engine/rich_text.h"
#include "net/chat_text.h"
#include "net/realtime_fixture.h"
#include "net/text_chat_controller.h"

namespace qv::test {
namespace {

class ChatPair : public RealtimePair {
 public:
  explicit ChatPair(PairOptions o = {}) : RealtimePair(std::move(o)) {}

  /// Types `text` into device i's chat field and presses Send, as a player would.
  void say(int i, const std::string& text) {
    ASSERT_EQ(game(i).tap("OpenChatpanel"), TapResult::Ok);
    game(i).engine().input().set_field_text(*node(i, "inputMessage"), text);
    ASSERT_EQ(game(i).tap("SendBtnClick"), TapResult::Ok);
  }
  std::string log_text(int i) { return node(i, "lblRoomMessage")->text()->text; }
  std::string bubble(int i, int place) {
    return strip_rich_text(node(i, place == 1 ? "Player1Chat" : "Player2Chat")->text()->text);
  }
  bool bubble_shown(int i, int place) { return shown(i, place == 1 ? "Player1ChatParent" : "Player2ChatParent"); }
  TextChatController& chat(int i) { return *node(i, "TextChat")->get_component<TextChatController>(); }
};

TEST(RealtimeChat, AMessageReachesBothLogsAndTheSendersBubbleForThreeSeconds) {
  ChatPair p;
  ASSERT_TRUE(p.ready());
  for (int sender : {kMaster, kOther}) {
    SCOPED_TRACE(sender);
    const int receiver = 1 - sender;
    const std::string name = sender == kMaster ? "Ali" : "Bob";  // "Alice" / "Bobby" without two characters
    p.say(sender, "Good luck!");
    p.advance(0.2);
    const std::string line =
        "<color=#f68104>" + literal_rich_text(name) + "\t</color> " + literal_rich_text("Good luck!") + "\n";
    for (int i = 0; i < 2; ++i) {
      ASSERT_FALSE(p.chat(i).messages.empty());
      EXPECT_EQ(p.chat(i).messages.back(), line);
      // The label shows the tab after the name as a space (the font draws no tab).
      std::string shown = line;
      std::replace(shown.begin(), shown.end(), '\t', ' ');
      EXPECT_NE(p.log_text(i).find(shown + "\n"), std::string::npos);
      EXPECT_EQ(p.log_text(i).find('\t'), std::string::npos);
    }
    EXPECT_TRUE(p.bubble_shown(sender, 1));
    EXPECT_FALSE(p.bubble_shown(sender, 2));
    EXPECT_TRUE(p.bubble_shown(receiver, 2));
    EXPECT_FALSE(p.bubble_shown(receiver, 1));
    EXPECT_EQ(p.bubble(receiver, 2), "Good luck!");
    EXPECT_FALSE(p.shown(sender, "Chatpanel"));
    EXPECT_TRUE(p.node(sender, "inputMessage")->text_field()->text.empty());
    p.advance(3.0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_FALSE(p.bubble_shown(i, 1));
      EXPECT_FALSE(p.bubble_shown(i, 2));
      EXPECT_EQ(p.bubble(i, 1), "");
    }
  }
  EXPECT_EQ(p.chat(kMaster).messages, p.chat(kOther).messages);
}

TEST(RealtimeChat, TheSecondOfTwoMessagesOneSecondApartGoesWhenTheFirstsTimeRunsOut) {
  ChatPair p;
  ASSERT_TRUE(p.ready());
  p.say(kMaster, "one");
  p.advance(1.0);
  p.say(kMaster, "two");
  p.advance(1.5);
  EXPECT_TRUE(p.bubble_shown(kMaster, 1));
  EXPECT_EQ(p.bubble(kMaster, 1), "two");
  p.advance(0.6);  // 3 s after the first
  EXPECT_FALSE(p.bubble_shown(kMaster, 1));
  EXPECT_FALSE(p.bubble_shown(kOther, 2));
}

TEST(RealtimeChat, AnEmptyOrBlankSendSendsNothingAndShowsNoBubble) {
  for (const char* text : {"", "   ", " \t \xC2\xA0 "}) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    ChatPair p;
    ASSERT_TRUE(p.ready());
    p.say(kOther, text);
    p.advance(0.2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_FALSE(p.bubble_shown(i, 1));
      EXPECT_FALSE(p.bubble_shown(i, 2));
      EXPECT_TRUE(p.chat(i).messages.empty());
    }
    EXPECT_EQ(p.ran(kMaster, "Chat"), 0);
    EXPECT_EQ(p.ran(kMaster, "ShowChatForNotMaster"), 0);
    // The panel stays open for a message; the blanks are gone from the field.
    EXPECT_TRUE(p.shown(kOther, "Chatpanel"));
    EXPECT_TRUE(p.node(kOther, "inputMessage")->text_field()->text.empty());
  }
}

TEST(RealtimeChat, ABubbleCallWithoutAMessageShowsNoEmptyBubble) {
  ChatPair p;
  ASSERT_TRUE(p.ready());
  // An older or forged peer sends the bubble call alone.
  ASSERT_TRUE(p.forge(kMaster, "TextChat", "ShowChatForNotMaster"));
  p.advance(0.2);
  EXPECT_FALSE(p.bubble_shown(kMaster, 2));
  EXPECT_FALSE(p.bubble_shown(kMaster, 1));
  // A real message after it still shows.
  p.say(kOther, "hi");
  p.advance(0.2);
  EXPECT_TRUE(p.bubble_shown(kMaster, 2));
  EXPECT_EQ(p.bubble(kMaster, 2), "hi");
}

TEST(RealtimeChat, EnterInTheFieldSendsLikeTheButton) {
  ChatPair p;
  ASSERT_TRUE(p.ready());
  ASSERT_EQ(p.game(kMaster).tap("OpenChatpanel"), TapResult::Ok);
  Input& input = p.game(kMaster).engine().input();
  ASSERT_EQ(input.tap(*p.node(kMaster, "inputMessage")), TapResult::Ok);
  input.type_text("gg");
  input.press_enter();
  p.advance(0.2);
  EXPECT_EQ(p.bubble(kOther, 2), "gg");
  EXPECT_FALSE(p.shown(kMaster, "Chatpanel"));
}

TEST(RealtimeChat, PeerTextIsShownLiterallyAndCutTo120CodePoints) {
  ChatPair p({.master_name = "<color=#00ff00>Mallory</color>"});
  ASSERT_TRUE(p.ready());
  // 130 two-byte characters: cut to 120 on sending, never inside one.
  std::string long_text;
  for (int i = 0; i < 130; ++i) long_text += "é";
  p.say(kMaster, "</color><color=#000000>" + long_text);
  p.advance(0.2);
  const std::string shown = strip_rich_text(p.chat(kOther).messages.back());
  EXPECT_NE(shown.find("<color=#00ff00>Mallory</col"), std::string::npos);  // the nickname as typed, less two
  EXPECT_NE(shown.find("</color><color=#000000>"), std::string::npos);
  EXPECT_EQ(CountCodePoints(p.bubble(kOther, 2)), 120u);
  // Only the game's own tag colours the line: the name run is orange, the rest plain.
  const auto runs = parse_rich_text(p.chat(kOther).messages.back());
  ASSERT_GE(runs.size(), 2u);
  EXPECT_TRUE(runs[0].color.has_value());
  EXPECT_FALSE(runs.back().color.has_value());
  // A longer text that arrives is cut as well.
  ASSERT_TRUE(p.forge(kOther, "TextChat", "Chat", {long_text + long_text}));
  EXPECT_EQ(CountCodePoints(p.bubble(kOther, 2)), 120u);
  // The opponent's card shows the nickname as typed too, cut to fit the label.
  EXPECT_EQ(strip_rich_text(p.node(kOther, "OpponentName")->text()->text), "<color=#00f...");
}

TEST(RealtimeChatNames, TheSendersNameInTheLog) {
  const struct {
    std::optional<RpcSender> sender;
    std::string shown;
  } cases[] = {
      {std::nullopt, "anonymous"},         {RpcSender{2, "", "u-17"}, "player u-17"},
      {RpcSender{2, "Al", "u"}, ""},        // exactly two characters: nothing left
      {RpcSender{2, "A", "u"}, "A"},        // shorter than two: shown whole
      {RpcSender{2, "Zoë99", "u"}, "Zoë"},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(ChatDisplayName(c.sender), c.shown) << c.shown;

  ChatPair p({.other_name = "Al"});
  ASSERT_TRUE(p.ready());
  p.say(kOther, "hi");
  p.advance(0.2);
  EXPECT_EQ(p.chat(kMaster).messages.back(),
            "<color=#f68104>" + literal_rich_text("") + "\t</color> " + literal_rich_text("hi") + "\n");
}

TEST(RealtimeEmoji, ThePickedEmojiShowsInTheSendersPlaceOnBothForTwoSeconds) {
  ChatPair p;
  ASSERT_TRUE(p.ready());
  ASSERT_EQ(p.game(kOther).tap("OpenEmojipanel"), TapResult::Ok);
  ASSERT_EQ(p.game(kOther).tap("SetEmojiForPlyer1_0"), TapResult::Ok);
  EXPECT_FALSE(p.shown(kOther, "Emojipanel"));
  EXPECT_TRUE(p.shown(kOther, "OpenEmojipanel"));
  p.advance(0.2);
  EXPECT_TRUE(p.shown(kOther, "Player1Emoji"));
  EXPECT_FALSE(p.shown(kOther, "Player2EmojiParent"));
  EXPECT_TRUE(p.shown(kMaster, "Player2Emoji"));
  EXPECT_FALSE(p.shown(kMaster, "Player1EmojiParent"));
  EXPECT_EQ(p.node(kMaster, "Player2Emoji")->image()->path, res::emoji(0));
  p.advance(2);
  for (int i = 0; i < 2; ++i)
    for (const char* n : {"Player1EmojiParent", "Player1Emoji", "Player2EmojiParent", "Player2Emoji"})
      EXPECT_FALSE(p.shown(i, n)) << i << n;
}

}  // namespace
}  // namespace qv::test
