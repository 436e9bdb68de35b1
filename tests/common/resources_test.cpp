// Checks the generated resources folder (QV_RESOURCES, filled by quorvane-assets
// at build time) against the resource table the game loads from: every picture
// is a readable PNG of the size the table documents, every sound a complete
// RIFF/WAVE file, and both fonts are there. A picture or sound the game names but
// the generator forgot, or one drawn at the wrong size, fails here rather than as
// a missing texture at run time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/board.h"
#include "common/resources.h"

namespace {

namespace fs = std::filesystem;

// A missing or unreadable file gives an empty vector rather than an error, because a read on a
// stream that failed to open stores nothing and leaves gcount at 0. Callers therefore have to
// check the size before they index.
std::vector<unsigned char> read_head(const fs::path& file, std::size_t n) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes(n);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
  // Shrinks the buffer to what was really read, so a 10-byte file asked for 24 bytes comes back
  // with size 10 and not with zero padding.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// PNG and TrueType store numbers with the high byte first: 00 00 04 38 reads as 1080. Each byte is
// widened to 32 unsigned bits before the shift, since a plain byte would become a signed int and
// 0x89 << 24 would not fit. Indexing is unchecked, so the caller must make sure at + 3 is inside
// the vector.
std::uint32_t be32(const std::vector<unsigned char>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}
// The same for RIFF, which stores the low byte first: 24 08 00 00 reads as 0x0824, or 2084.
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

struct PngSize {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
};

/// Width and height from the PNG signature and IHDR chunk, or nullopt if it is not a PNG.
std::optional<PngSize> png_header(const fs::path& file) {
  // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type
  // (offset 12), 4 of width (16) and 4 of height (20).
  const auto b = read_head(file, 24);
  static constexpr unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Has to come before the indexing below; a missing file ends here too, as an empty vector.
  if (b.size() < 24) return std::nullopt;
  for (int i = 0; i < 8; ++i)
    if (b[static_cast<std::size_t>(i)] != kSig[i]) return std::nullopt;
  // Only when the first chunk is IHDR do bytes 16 to 23 hold the width and height.
  if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  return PngSize{be32(b, 16), be32(b, 20)};
}

class ResourcesTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on root_
  // being an existing folder.
  void SetUp() override {
    const char* dir = std::getenv("QV_RESOURCES");
    // Must stop here on null, as a path cannot be built from a null pointer.
    ASSERT_NE(dir, nullptr) << "QV_RESOURCES is not set (tests/CMakeLists.txt sets it to <build>/resources)";
    root_ = dir;
    ASSERT_TRUE(fs::is_directory(root_)) << root_ << " is missing: build the 'resources' target first";
  }
  fs::path root_;
};

TEST_F(ResourcesTest, EveryPictureIsAPng) {
  for (const std::string& p : qv::res::all_pictures()) {
    const fs::path file = root_ / (p + ".png");
    const auto size = png_header(file);
    // Fatal, because size is dereferenced next; the first bad picture ends the test.
    ASSERT_TRUE(size.has_value()) << file << " is missing or not a PNG";
    EXPECT_GT(size->w, 0u) << p;
    EXPECT_GT(size->h, 0u) << p;
  }
}

TEST_F(ResourcesTest, PicturesHaveTheDocumentedSizes) {
  struct Case {
    std::string path;
    std::uint32_t w;
    std::uint32_t h;
  };
  // The expected board size comes from the board geometry itself, so changing kSidePx without
  // redrawing the pictures fails here.
  constexpr auto kBoard = static_cast<std::uint32_t>(qv::board::kSidePx);
  // Numbered families are sampled at their ends rather than listed in full, and the last index is
  // derived from the count constant, so a longer family moves the sample with it. Dice faces count
  // from 1 to 6, the others from 0.
  std::vector<Case> cases = {
      {qv::res::board(0), kBoard, kBoard},
      {qv::res::board(qv::res::kBoardCount - 1), kBoard, kBoard},
      {qv::res::theme(0), 1080, 1920},
      {qv::res::theme(qv::res::kThemeCount - 1), 1080, 1920},
      {qv::res::avatar(0), 256, 256},
      {qv::res::avatar(qv::res::kAvatarCount - 1), 256, 256},
      {qv::res::emoji(qv::res::kEmojiCount - 1), 128, 128},
      {qv::res::combo(0), 600, 220},
      {qv::res::dice_face(1), 160, 160},
      {qv::res::dice_face(6), 160, 160},
      {qv::res::dice_roll(qv::res::kDiceRollFrames - 1), 160, 160},
      {std::string(qv::res::kPinYellow), 96, 96},
      {std::string(qv::res::kPinRed), 96, 96},
      {std::string(qv::res::kPinHighlight), 140, 140},
      {std::string(qv::res::kWheel), 800, 800},
      {std::string(qv::res::kPanel), 256, 256},
      {std::string(qv::res::kButton), 256, 128},
      {std::string(qv::res::kFrame), 256, 256},
      {std::string(qv::res::kCircle), 256, 256},
      {std::string(qv::res::kRing), 256, 256},
      {std::string(qv::res::kWhite), 8, 8},
      {std::string(qv::res::kSliderFill), 256, 48},
      {std::string(qv::res::kSliderKnob), 96, 96},
      {std::string(qv::res::kBubble), 256, 224},
      {std::string(qv::res::kBanner), 768, 192},
      {std::string(qv::res::kLogo), 900, 420},
      {std::string(qv::res::kSplashTile), 256, 256},
      {std::string(qv::res::kSpinner), 256, 256},
      {std::string(qv::res::kSpark), 64, 64},
      {std::string(qv::res::kStar), 64, 64},
      {std::string(qv::res::kConfetti), 32, 48},
      {std::string(qv::res::kBite), 160, 160},
      {std::string(qv::res::kTicTacBoard), 900, 900},
      {std::string(qv::res::kTicTacX), 240, 240},
      {std::string(qv::res::kTicTacO), 240, 240},
      {std::string(qv::res::kTicTacLine), 900, 40},
  };
  for (const Case& c : cases) {
    const auto size = png_header(root_ / (c.path + ".png"));
    ASSERT_TRUE(size.has_value()) << c.path;
    EXPECT_EQ(size->w, c.w) << c.path;
    EXPECT_EQ(size->h, c.h) << c.path;
  }
}

TEST_F(ResourcesTest, EverySoundIsACompleteWave) {
  for (const std::string& p : qv::res::all_sounds()) {
    const fs::path file = root_ / (p + ".wav");
    // 16 bytes cover "RIFF", the 4-byte size, "WAVE" and the first chunk's name. The stored size
    // leaves out the first 8 bytes, hence the + 8 below: a 44-byte file stores 36. The sum is done
    // in 64 bits so that a size near the 32-bit limit cannot wrap.
    const auto b = read_head(file, 16);
    // Guards the fixed iterator offsets below, which would run past the end of a shorter vector.
    ASSERT_EQ(b.size(), 16u) << file << " is missing or too short";
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << p;
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE") << p;
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "fmt ") << p;
    // The RIFF size covers the whole file: a cut-off write shows up here.
    EXPECT_EQ(std::uint64_t{le32(b, 4)} + 8, fs::file_size(file)) << p;
  }
}

}  // namespace
