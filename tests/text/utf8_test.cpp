// The one UTF-8 decoder: every reader of texts from files and peers (the wire codec,
// the room client, names, text fields) trusts what it says a sequence is.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(Utf8, DecodesTheShortestFormOnlyAndNothingPastTheEnd) {
  struct Case {
    std::string bytes;
    std::size_t length;
    char32_t code_point;
  } cases[] = {
      {"a", 1, U'a'},
      {"\xc3\xa9", 2, 0xE9},
      {"\xe2\x82\xac", 3, 0x20AC},
      {"\xf0\x9f\x98\x80", 4, 0x1F600},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"\xc0\xaf", 0, 0},            // overlong '/'
      {"\xe0\x80\xaf", 0, 0},        // overlong, three bytes
      {"\xed\xa0\x80", 0, 0},        // a surrogate
      {"\xf4\x90\x80\x80", 0, 0},    // past U+10FFFF
      {"\xe2\x82", 0, 0},            // cut short
      {"\x80", 0, 0},                // a continuation alone
      {"\xff", 0, 0},                // never in UTF-8
      {"\xc3\x28", 0, 0},            // a lead without its continuation
      {std::string("\0", 1), 1, 0},  // NUL is a character (names refuse it elsewhere)
  };
  for (const Case& c : cases) {
    const Utf8Sequence got = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.bytes);
    if (c.length) {
      EXPECT_EQ(got.code_point, c.code_point) << testing::PrintToString(c.bytes);
      std::string back;
      AppendUtf8(back, c.code_point);
      EXPECT_EQ(back, c.bytes) << "encoding does not give the bytes back";
    }
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size());
  }
  EXPECT_EQ(DecodeUtf8("ab", 2).length, 0u);
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("plain \xc3\xa9 \xf0\x9f\x98\x80"));
}

TEST(Utf8, CutsOnASequenceStartAndRepairsByteByByte) {
  const std::string euro = "ab\xe2\x82\xac";
  EXPECT_EQ(CutUtf8(euro, 10), euro);
  EXPECT_EQ(CutUtf8(euro, 5), euro);
  for (std::size_t max : {2u, 3u, 4u}) EXPECT_EQ(CutUtf8(euro, max), "ab") << max;
  EXPECT_EQ(CutUtf8(euro, 0), "");
  EXPECT_EQ(RepairUtf8("ok\xff\xc3\xa9\xe2\x82"), "ok?\xc3\xa9??");
  EXPECT_EQ(RepairUtf8("\xc0\xaf", '_'), "__");
}

}  // namespace
}  // namespace qv
