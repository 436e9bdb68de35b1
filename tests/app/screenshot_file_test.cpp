// Screenshots are whole or not written: a picture cut short (a full disk) or a
// target that is not a file gives an error and leaves what was there.
#include "app/screenshot_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Exercises SaveScreenshotWhole with small made-up renderers, in a folder that belongs to a single
// test. A renderer from writes puts chosen bytes into the file it is given and claims success, so
// a test decides how complete the picture looks. Afterwards the tests compare the returned result,
// the reason in the log, what the target holds and the folder's listing, where a leftover file
// would show up.
class Lines final : public Log {
 public:
  void write(LogLevel, std::string_view line) override { text += std::string(line) + "\n"; }
  std::string text;
};

// Not a decodable image: the 8-byte PNG signature, 6 bytes of text and the 12-byte closing IEND
// chunk, 26 bytes in all. The lengths are given because the chunk starts with zero bytes, where a
// plain C string would end.
const std::string kWholePng =
    std::string("\x89PNG\r\n\x1a\n", 8) + "pixels" + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);

class ScreenshotFile : public ::testing::Test {
 protected:
  ScreenshotFile() { fs::create_directories(dir_); }
  ~ScreenshotFile() override { fs::remove_all(dir_); }
  // The bytes are captured by value, so the renderer does not depend on the caller's string. The
  // stream is a temporary that closes at the end of its statement, before true is returned.
  static RenderPng writes(std::string bytes) {
    return [bytes](const fs::path& file) {
      std::ofstream(file, std::ios::binary) << bytes;
      return true;
    };
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to make comparisons stable.
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_ = fs::temp_directory_path() / ("qv-shot-" + std::to_string(std::random_device{}()));
  Lines log_;
};

TEST_F(ScreenshotFile, AWholePictureReplacesTheFileAndLeavesNothingElse) {
  std::ofstream(dir_ / "shot.png") << "old";
  ASSERT_TRUE(SaveScreenshotWhole(dir_ / "shot.png", writes(kWholePng), log_)) << log_.text;
  EXPECT_EQ(read(dir_ / "shot.png"), kWholePng);
  EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
}

TEST_F(ScreenshotFile, APictureCutShortOrNotRenderedKeepsTheOldFile) {
  std::ofstream(dir_ / "shot.png") << "old";
  // 23 of the 26 bytes, an empty file, and bytes that are no PNG. The renderer reports success for
  // all three, so the content has to give them away.
  for (const std::string& cut : {kWholePng.substr(0, kWholePng.size() - 3), std::string(), std::string("old")}) {
    log_.text.clear();
    EXPECT_FALSE(SaveScreenshotWhole(dir_ / "shot.png", writes(cut), log_));
    EXPECT_NE(log_.text.find("could not be written whole"), std::string::npos) << log_.text;
  }
  EXPECT_FALSE(SaveScreenshotWhole(
      dir_ / "shot.png", [](const fs::path&) { return false; }, log_));
  EXPECT_NE(log_.text.find("could not be rendered"), std::string::npos) << log_.text;
  EXPECT_EQ(read(dir_ / "shot.png"), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"shot.png"}) << "no temporary left behind";
}

TEST_F(ScreenshotFile, ATargetThatIsNotARegularFileIsRefused) {
  fs::create_directory(dir_ / "folder.png");
  for (const fs::path& target : {dir_ / "folder.png", fs::path("/dev/full")}) {
    log_.text.clear();
    EXPECT_FALSE(SaveScreenshotWhole(target, writes(kWholePng), log_)) << target;
    EXPECT_NE(log_.text.find("not a regular file"), std::string::npos) << log_.text;
  }
  // The refusal must also leave both targets what they were: a folder and a device.
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.png"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(ScreenshotFile, AFolderThatDoesNotExistIsRefusedAndNotCreated) {
  for (const fs::path& target : {dir_ / "missing" / "deeper" / "shot.png", dir_ / "missing" / "shot.png"}) {
    log_.text.clear();
    EXPECT_FALSE(SaveScreenshotWhole(target, writes(kWholePng), log_)) << target;
    EXPECT_NE(log_.text.find("does not exist"), std::string::npos) << log_.text;
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace qv
