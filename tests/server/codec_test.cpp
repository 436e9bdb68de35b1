// The frame decoder and the JSON helpers: what is accepted, what is refused and why.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/protocol/decode.h"
#include "server/protocol/json_scan.h"
#include "server/protocol/json_writer.h"

namespace qv::server {
namespace {

// Sends text frames through `decode` and compares the messages or errors that come back, then
// tests the JSON writer and scan helpers on their own. Refusals run from a table: each BadCase is
// one frame, which must produce a single DecodeError with the given code and a message containing
// `says`. Accepted frames are read out of the result by message type, where some fields are
// unescaped values and the raw ones remain JSON text. Batches give one result per element, so an
// index in the result is an index in the frame.
struct BadCase {
  const char* frame;
  ErrorCode code;
  const char* says;  ///< a part of the error message
};

class DecodeRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(DecodeRefuses, WithACodeAndAReason) {
  const auto out = decode(GetParam().frame);
  // A refusal is an element of the result, not an empty result or an exception. The size is
  // asserted because the next line reads out[0].
  ASSERT_EQ(out.size(), 1u);
  const auto* err = std::get_if<DecodeError>(&out[0]);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->code, GetParam().code);
  // Only a fragment is compared, so the rest of the wording can change without breaking the table.
  EXPECT_NE(err->message.find(GetParam().says), std::string::npos) << err->message;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DecodeRefuses,
    ::testing::Values(
        BadCase{"hello", ErrorCode::BadJson, "not JSON"}, BadCase{"{\"t\":\"join\"", ErrorCode::BadJson, "not JSON"},
        BadCase{"{\"t\":\"join\"} x", ErrorCode::BadJson, "not JSON"},
        BadCase{"{\"t\":\"join\",\"room\":\"a\xff\"}", ErrorCode::BadJson, "UTF-8"},
        BadCase{"{\"t\":\"join\",\"room\":\"\\ud800\"}", ErrorCode::BadJson, "surrogate"},
        BadCase{"[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]", ErrorCode::BadJson, "deeply"},
        BadCase{"42", ErrorCode::BadMessage, "object or an array"}, BadCase{"{}", ErrorCode::BadMessage, "'t' missing"},
        BadCase{"{\"t\":5}", ErrorCode::BadMessage, "'t' must be a string"},
        BadCase{"{\"t\":\"dance\"}", ErrorCode::UnknownType, "dance"},
        BadCase{"{\"t\":\"join\"}", ErrorCode::BadMessage, "'room' missing"},
        BadCase{"{\"t\":\"join\",\"room\":7}", ErrorCode::BadMessage, "'room' must be a string"},
        BadCase{"{\"t\":\"hello\"}", ErrorCode::BadMessage, "'app_version' missing"},
        BadCase{"{\"t\":\"hello\",\"app_version\":\"1\",\"props\":{\"a\":null}}", ErrorCode::BadMessage, "null"},
        BadCase{"{\"t\":\"create\",\"room\":\"r\",\"options\":{\"open\":1}}", ErrorCode::BadMessage,
                "options: field 'open'"},
        BadCase{"{\"t\":\"call\",\"seq\":0,\"to\":\"all\",\"obj\":\"D\",\"m\":\"M\"}", ErrorCode::BadMessage, "'seq'"},
        BadCase{"{\"t\":\"call\",\"seq\":1,\"to\":\"everyone\",\"obj\":\"D\",\"m\":\"M\"}", ErrorCode::BadMessage,
                "'to'"},
        BadCase{"{\"t\":\"call\",\"seq\":1,\"to\":\"all\",\"m\":\"M\"}", ErrorCode::BadMessage, "'obj' missing"},
        BadCase{"{\"t\":\"call\",\"seq\":1,\"to\":\"all\",\"obj\":\"\",\"m\":\"M\"}", ErrorCode::BadMessage, "'obj'"},
        BadCase{"{\"t\":\"call\",\"seq\":1,\"to\":\"all\",\"obj\":\"D\",\"m\":\"M\",\"args\":[1.5]}",
                ErrorCode::BadMessage, "args[0]"},
        BadCase{"{\"t\":\"call\",\"seq\":1,\"to\":\"all\",\"obj\":\"D\",\"m\":\"M\",\"args\":[1,2147483648]}",
                ErrorCode::BadMessage, "args[1]"},
        BadCase{"{\"t\":\"call\",\"seq\":1,\"to\":\"all\",\"obj\":\"D\",\"m\":\"M\",\"args\":[[1,\"x\"]]}",
                ErrorCode::BadMessage, "list"},
        BadCase{"{\"t\":\"call\",\"seq\":1,\"to\":\"all\",\"obj\":\"D\",\"m\":\"M\",\"args\":[{\"g\":1}]}",
                ErrorCode::BadMessage, "{\"f\":number}"},
        BadCase{"{\"t\":\"call\",\"seq\":1,\"to\":\"all\",\"obj\":\"D\",\"m\":\"M\",\"args\":{}}",
                ErrorCode::BadMessage, "'args' must be an array"},
        BadCase{"{\"t\":\"join\",\"room\":\"r\",\"token\":\"ABCDEF0123456789abcdef0123456789\"}", ErrorCode::BadMessage,
                "'token' must be 32 lowercase hexadecimal digits"},
        BadCase{"{\"t\":\"create\",\"room\":\"r\",\"token\":\"0123\"}", ErrorCode::BadMessage, "'token'"},
        BadCase{"{\"t\":\"ack\",\"seq\":-1}", ErrorCode::BadMessage, "negative"}));

// The frame also carries a "from" the client made up, and it is still accepted as a call.
TEST(Decode, ACallKeepsItsArgumentsByteForByte) {
  const std::string frame = R"({"t":"call","seq":9,"to":"master","obj":"Dice","m":"Chat","from":99,)"
                            R"("args":[-7,{"f":1.5},true,"h\u00e9 \"x\"",[1,2],[]]})";
  const auto out = decode(frame);
  ASSERT_EQ(out.size(), 1u);
  const auto* call = std::get_if<CallMsg>(&out[0]);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->seq, 9u);
  EXPECT_EQ(call->to, Target::Master);
  // Raw fields include the quotes, so Dice is six characters here, ready to be copied into another
  // JSON text.
  EXPECT_EQ(call->raw_obj, "\"Dice\"");
  EXPECT_EQ(call->raw_method, "\"Chat\"");
  EXPECT_EQ(call->raw_args, R"([-7,{"f":1.5},true,"h\u00e9 \"x\"",[1,2],[]])");
}

TEST(Decode, ABatchKeepsOrderAndABadElementDoesNotStopTheRest) {
  const auto out = decode(R"([{"t":"join","room":"a"}, 3, {"t":"nope"}, {"t":"leave","inactive":true}])");
  ASSERT_EQ(out.size(), 4u);
  // std::get throws when the element holds another type, so a wrong kind of message fails the test
  // here.
  EXPECT_EQ(std::get<JoinMsg>(out[0]).room, "a");
  EXPECT_EQ(std::get<DecodeError>(out[1]).code, ErrorCode::BadMessage);
  EXPECT_EQ(std::get<DecodeError>(out[2]).code, ErrorCode::UnknownType);
  EXPECT_TRUE(std::get<LeaveMsg>(out[3]).inactive);
  // An empty batch is valid and yields nothing, not even an error.
  EXPECT_TRUE(decode("[]").empty());
}

TEST(Decode, StringsAreUnescapedAndPropertiesCanBeDeleted) {
  const auto out = decode(R"({"t":"player","nickname":"A\u00efn\ud83d\ude00\n","props":{"PicNo":3,"Old":null}})");
  const auto& m = std::get<PlayerMsg>(out.at(0));
  EXPECT_EQ(*m.nickname, "A\xc3\xafn\xf0\x9f\x98\x80\n");
  ASSERT_EQ(m.props.size(), 2u);
  EXPECT_EQ(m.props[0].key, "PicNo");
  EXPECT_EQ(m.props[0].raw_value, "3");
  // An empty raw_value marks a deletion. It can't be confused with a value, since even an empty
  // JSON string is written as two quotes. The table above shows that hello refuses a null
  // property, while player accepts it.
  EXPECT_TRUE(m.props[1].raw_value.empty());
}

TEST(Decode, CreateOptionsAndRejoinFields) {
  const auto out =
      decode(R"([{"t":"create","room":"r1","options":{"max_players":2,"player_ttl_ms":10000,"open":false}},)"
             R"({"t":"rejoin","room":"r1","token":"abc","ack":12}])");
  const auto& c = std::get<CreateMsg>(out.at(0));
  EXPECT_EQ(c.options.max_players, 2);
  EXPECT_EQ(c.options.player_ttl_ms, 10000);
  EXPECT_FALSE(c.options.open);
  // The frame doesn't mention `visible`, so this is the default, whereas `open` above was switched
  // off explicitly.
  EXPECT_TRUE(c.options.visible);
  const auto& r = std::get<RejoinMsg>(out.at(1));
  // A rejoin takes this short token as it is, although join and create insist on 32 hexadecimal
  // digits.
  EXPECT_EQ(r.token, "abc");
  EXPECT_EQ(r.ack, 12u);
}

TEST(JsonWriter, WritesWhatAJsonParserReadsBack) {
  std::string out;
  JsonWriter w(out);
  // The value mixes a quote, a backslash, a newline and a control byte, which JSON allows inside a
  // string only when escaped.
  w.begin_object().field("t", "x\"\\\n\x01").key("list").begin_array().num(-3).boolean(true).null();
  w.begin_object().field("a", std::int32_t{1}).end_object().end_array().key("raw").raw("{\"f\":2.5}").end_object();
  // Parsing throws on a missing comma or bracket, so this line checks the structure without fixing
  // the exact text.
  const auto j = nlohmann::json::parse(out);
  EXPECT_EQ(j["t"], "x\"\\\n\x01");
  EXPECT_EQ(j["list"], nlohmann::json::parse(R"([-3,true,null,{"a":1}])"));
  // The raw text must land as an object. Had it been quoted as a string, looking up "f" in it
  // would throw.
  EXPECT_EQ(j["raw"]["f"], 2.5);
}

TEST(JsonScan, Utf8Checks) {
  EXPECT_TRUE(valid_utf8("plain \xc3\xa9 \xf0\x9f\x98\x80"));
  // These two bytes carry the bits of 0x2f, a slash, which fits in one byte.
  EXPECT_FALSE(valid_utf8("\xc0\xaf"));      // overlong
  EXPECT_FALSE(valid_utf8("\xed\xa0\x80"));  // surrogate
  EXPECT_FALSE(valid_utf8("\xe2\x82"));      // cut short
  // 12e3 is a valid JSON number, but the exponent form is not taken as an integer.
  EXPECT_EQ(json_integer("12e3"), std::nullopt);
  EXPECT_EQ(json_integer("-12"), -12);
}

}  // namespace
}  // namespace qv::server
