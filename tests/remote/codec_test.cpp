// The client codec: values both ways, server frames in, texts cut for the wire.
#include <gtest/gtest.h>

#include "platform/remote/client_messages.h"
#include "platform/remote/decode_server_frame.h"
#include "platform/remote/rpc_value_json.h"
#include "platform/remote/utf8_text.h"

namespace qv::remote {
namespace {

// Checks the JSON format between the game client and the room server, both by comparing encoded
// text with exact strings and by decoding hand-written frames. Decoding a frame yields two lists:
// messages, which are variants read with std::get, and problems, which are texts. The tests of
// good frames require an empty problem list before they index a message; the table of bad frames
// requires the reverse. A frame may hold one message or an array of them.
TEST(RemoteCodec, ValuesKeepTheirKindThroughTheWire) {
  // One value of each kind plus the edges: a negative number, a quote and a two-byte é that need
  // care in JSON text, an empty list with no element to show its type, the largest int32 and a
  // float zero. Written as a bare 0, that last one would come back as an integer.
  const RpcArgs args = {std::int32_t{-7},
                        1.5f,
                        true,
                        std::string("h\xC3\xA9 \"q\""),
                        std::vector<std::int32_t>{1, 2},
                        std::vector<std::int32_t>{},
                        std::int32_t{2147483647},
                        0.0f};
  // append_rpc_args supplies the whole args value with its brackets, since the text around it adds
  // only the closing brace of the message.
  const std::string frame = "{\"t\":\"call\",\"seq\":1,\"from\":2,\"obj\":\"Dice\",\"m\":\"X\",\"args\":" + [&] {
    std::string s;
    append_rpc_args(s, args);
    return s;
  }() + "}";
  const ServerFrame decoded = decode_server_frame(frame);
  // The streamed front() is evaluated only when the assertion fails, which is when the list has an
  // element. Stopping here also keeps the index below from reading a message that was never
  // decoded.
  ASSERT_TRUE(decoded.problems.empty()) << decoded.problems.front();
  ASSERT_EQ(decoded.messages.size(), 1u);
  const auto& call = std::get<CallMsg>(decoded.messages[0]);
  // Variant equality compares the held type before the value, so an integer that came back as a
  // float would fail here even with the same number.
  EXPECT_EQ(call.args, args);
  // An integer and a float of the same number stay apart.
  EXPECT_TRUE(std::holds_alternative<float>(call.args[7]));
}

TEST(RemoteCodec, OutgoingTextsAreValidUtf8AndFloatsFinite) {
  const std::string call = encode_call(3, RoomTarget::Others, "TextChat", "Chat",
                                       {std::string("ok\xFF\xC3"), std::numeric_limits<float>::infinity()});
  // Byte FF never occurs in UTF-8 and C3 opens a two-byte sequence that has no second byte, so
  // each becomes one question mark. JSON has no infinity, so the float goes out as 0, still inside
  // the "f" object that marks it as a float.
  EXPECT_EQ(call, R"({"t":"call","seq":3,"to":"others","obj":"TextChat","m":"Chat","args":["ok??",{"f":0}]})");
  EXPECT_EQ(encode_ack(9), R"({"t":"ack","seq":9})");
}

TEST(RemoteCodec, NicknamesAreCutOnSequenceBoundaries) {
  struct Case {
    std::string text;
    // Counted in bytes, not characters.
    std::size_t max;
    std::string expected;
  };
  // A cut drops a whole sequence rather than part of it. Two euro signs take 6 bytes: with a limit
  // of 4 the first ends at byte 3 and fits, the second would end at byte 6, so 3 bytes remain. The
  // emoji alone needs 4 bytes, so a limit of 3 leaves nothing, and the x behind it is not pulled
  // forward.
  const Case cases[] = {
      {"Ann", 8, "Ann"},
      {"abcdef", 3, "abc"},
      {"a\xC3\xA9", 2, "a"},  // é would be split
      {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"},  // € €
      {"\xF0\x9F\x8E\xB2x", 3, ""},                     // a 4-byte die emoji
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_utf8(c.text, c.max), c.expected) << c.text << " / " << c.max;
}

TEST(RemoteCodec, BatchesAndEveryServerMessageDecode) {
  // The keys "future" and "extra" must pass without a problem, so that a server can add fields and
  // still be understood by this client.
  const ServerFrame f = decode_server_frame(R"([
    {"t":"welcome","user_id":"u1","protocol":1,"limits":{"max_nickname_bytes":16,"future":3}},
    {"t":"joined","room":"1234567","actor":2,"token":"tk","master":1,"players":[
      {"actor":1,"user_id":"a","nickname":"Ann","props":{"PicNo":3},"inactive":false},
      {"actor":2,"user_id":"b","nickname":"Bob","props":{},"inactive":true}],
      "max_players":2,"player_ttl_ms":10000,"open":true,"visible":false,"level":"RealtimeGame",
      "rejoin":false,"ack":0,"seq":0,"extra":null},
    {"t":"join_failed","room":"9","code":17,"name":"no_such_room","message":"no room"},
    {"t":"left","actor":1,"inactive":true,"reason":"disconnect"},
    {"t":"left_room","room":"1234567","reason":"leave"},
    {"t":"master","actor":2},{"t":"room","open":false,"visible":false},{"t":"level","level":"L"},
    {"t":"ack","seq":4},{"t":"error","code":2,"name":"bad_message","message":"m"}])");
  ASSERT_TRUE(f.problems.empty()) << f.problems.front();
  ASSERT_EQ(f.messages.size(), 10u);
  EXPECT_EQ(std::get<WelcomeMsg>(f.messages[0]).max_nickname_bytes, 16);
  const auto& joined = std::get<JoinedMsg>(f.messages[1]);
  ASSERT_EQ(joined.players.size(), 2u);
  // A bare number in a property decodes as int32, as it does in call arguments.
  EXPECT_EQ(joined.players[0].props.at("PicNo"), RpcValue{std::int32_t{3}});
  EXPECT_TRUE(joined.players[1].inactive);
  EXPECT_EQ(joined.level, std::optional<std::string>("RealtimeGame"));
  EXPECT_FALSE(joined.visible);
  EXPECT_EQ(std::get<RefusedMsg>(f.messages[2]).code, 17);
  // Refusals share one message type, so the field of must say which request was turned down.
  EXPECT_EQ(std::get<RefusedMsg>(f.messages[2]).of, RefusedMsg::Of::Join);
  EXPECT_TRUE(std::get<LeftMsg>(f.messages[3]).inactive);
  EXPECT_EQ(std::get<AckMsg>(f.messages[8]).seq, 4u);
}

// Whatever server sent them, a peer's nickname reaches the game without controls
// or bidirectional overrides (which would make it show something it does not say).
TEST(RemoteCodec, PeerNicknamesArriveCleanedForShowing) {
  // The raw string leaves the backslashes to the JSON parser, so the escapes become real
  // characters only while decoding. Three message types that carry a player are tried, because
  // each has to deliver a cleaned name.
  const ServerFrame f = decode_server_frame(R"([
    {"t":"entered","player":{"actor":2,"user_id":"b","nickname":"gpj\u202e.exe","props":{},"inactive":false}},
    {"t":"player","player":{"actor":2,"user_id":"b","nickname":"A\u0000B\n","props":{},"inactive":false}},
    {"t":"returned","player":{"actor":2,"user_id":"b","nickname":"Zo\u00eb","props":{},"inactive":false}}])");
  ASSERT_TRUE(f.problems.empty()) << f.problems.front();
  ASSERT_EQ(f.messages.size(), 3u);
  EXPECT_EQ(std::get<EnteredMsg>(f.messages[0]).player.nickname, "gpj.exe");
  // The B shows that the name does not end at the embedded NUL.
  EXPECT_EQ(std::get<PlayerChangedMsg>(f.messages[1]).player.nickname, "AB");
  // Cleaning must not reach ordinary letters: ë stays as its two bytes.
  EXPECT_EQ(std::get<ReturnedMsg>(f.messages[2]).player.nickname, "Zo\xc3\xab");
}

// Bad frames: each yields no message and one problem that names what was wrong;
// a good message beside a bad one in a batch survives.
TEST(RemoteCodec, MalformedServerFramesAreDescribedNotDecoded) {
  struct Case {
    std::string frame;
    std::string problem_part;
  };
  // Some rows fail on range or shape rather than on a missing field. A call's seq starts above 0;
  // 1.5 is refused because floats travel as {"f":1.5}; 4294967296 is 2^32 and does not fit an
  // int32; a list may not hold another list. In the last row a lone C3 byte makes the text invalid
  // UTF-8, so it already fails as JSON.
  const Case cases[] = {
      {"", "not JSON"},
      {"{\"t\":", "not JSON"},
      {"{\"t\":\"ack\",\"seq\":1} x", "after its JSON"},
      {"\"hello\"", "must be a JSON object"},
      {"[1]", "must be a JSON object"},
      {"{\"seq\":1}", "field 't'"},
      {"{\"t\":7}", "field 't'"},
      {"{\"t\":\"teleport\"}", "unknown message type 'teleport'"},
      {"{\"t\":\"ack\"}", "field 'seq'"},
      {"{\"t\":\"ack\",\"seq\":-1}", "field 'seq'"},
      {"{\"t\":\"call\",\"seq\":0,\"from\":1,\"obj\":\"D\",\"m\":\"M\",\"args\":[]}", "field 'seq'"},
      {"{\"t\":\"call\",\"seq\":1,\"from\":1,\"obj\":\"D\",\"m\":\"M\",\"args\":[1.5]}", "argument 0"},
      {"{\"t\":\"call\",\"seq\":1,\"from\":1,\"obj\":\"D\",\"m\":\"M\",\"args\":[null]}", "argument 0"},
      {"{\"t\":\"call\",\"seq\":1,\"from\":1,\"obj\":\"D\",\"m\":\"M\",\"args\":[[[1]]]}", "argument 0"},
      {"{\"t\":\"call\",\"seq\":1,\"from\":1,\"obj\":\"D\",\"m\":\"M\",\"args\":[4294967296]}", "argument 0"},
      {"{\"t\":\"call\",\"seq\":1,\"from\":1,\"obj\":\"D\",\"m\":\"M\",\"args\":[{\"g\":1}]}", "argument 0"},
      {"{\"t\":\"call\",\"seq\":1,\"from\":1,\"obj\":5,\"m\":\"M\"}", "field 'obj'"},
      {"{\"t\":\"call\",\"seq\":1,\"obj\":\"D\",\"m\":\"M\"}", "field 'from'"},
      {"{\"t\":\"joined\",\"room\":\"r\"}", "field 'actor'"},
      {"{\"t\":\"entered\",\"player\":{\"actor\":0,\"user_id\":\"u\",\"nickname\":\"n\",\"props\":{},\"inactive\":"
       "false}}",
       "field 'actor'"},
      {"{\"t\":\"entered\",\"player\":{\"actor\":2,\"user_id\":\"u\",\"nickname\":\"n\",\"props\":{\"P\":null},"
       "\"inactive\":false}}",
       "property 'P'"},
      {"{\"t\":\"left\",\"actor\":1,\"inactive\":\"yes\",\"reason\":\"ttl\"}", "field 'inactive'"},
      {"{\"t\":\"welcome\",\"user_id\":\"u\",\"protocol\":1,\"limits\":[]}", "field 'limits'"},
      {"{\"t\":\"level\",\"level\":\"\xC3\"}", "not JSON"},
  };
  for (const Case& c : cases) {
    const ServerFrame f = decode_server_frame(c.frame);
    EXPECT_TRUE(f.messages.empty()) << c.frame;
    // An ASSERT, because the next line reads problems[0]; a wrong count ends the test and leaves
    // the remaining rows untried.
    ASSERT_EQ(f.problems.size(), 1u) << c.frame;
    EXPECT_NE(f.problems[0].find(c.problem_part), std::string::npos) << c.frame << " -> " << f.problems[0];
  }
  // The bad message sits in the middle to show that decoding goes on after it.
  const ServerFrame mixed = decode_server_frame(R"([{"t":"ack","seq":1},{"t":"nope"},{"t":"ack","seq":2}])");
  EXPECT_EQ(mixed.messages.size(), 2u);
  EXPECT_EQ(mixed.problems.size(), 1u);
}

}  // namespace
}  // namespace qv::remote
