// SHA-256 against the published test vectors (FIPS 180-4 examples and the
// million-'a' message) and at the padding edges (55, 56 and 64 bytes, where the
// length field moves to a second block), fed whole and byte by byte.
#include "common/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

struct Vector {
  std::string message;
  std::string_view digest;
};

TEST(Sha256, KnownVectorsWholeAndInPieces) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: two blocks of padding
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) {
    SCOPED_TRACE(v.message.size());
    EXPECT_EQ(HexOf(Sha256Of(v.message)), v.digest);
    Sha256 pieces;
    for (std::size_t i = 0; i < v.message.size(); i += 7) pieces.update(std::string_view(v.message).substr(i, 7));
    EXPECT_EQ(HexOf(pieces.finish()), v.digest);
  }
}

TEST(Sha256, HexReadsBackAndRefusesOtherText) {
  const Sha256Digest d = Sha256Of("abc");
  EXPECT_EQ(DigestFromHex(HexOf(d)), d);
  std::string upper = HexOf(d);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(DigestFromHex(upper), d);
  for (const std::string& bad :
       {std::string(""), HexOf(d).substr(1), HexOf(d) + "0", "g" + HexOf(d).substr(1), " " + HexOf(d).substr(1)})
    EXPECT_FALSE(DigestFromHex(bad).has_value()) << bad;
}

}  // namespace
}  // namespace qv
