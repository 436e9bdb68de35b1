// Where the window opens: the wanted size fitted into the display's usable
// area with its aspect kept and its title bar on the screen, and the size the
// player left it at, kept in the data folder, read back whatever the file holds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/window_placement.h"
#include "platform/sdl/window_size_file.h"

namespace qv::test {
namespace {

struct PlaceCase {
  const char* name;
  ScreenRect usable;
  WindowFrame frame;
  int wanted_w, wanted_h;
  int expect_w, expect_h;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceWindowTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceWindowTest, FitsTheUsableAreaWithItsAspectAndFrameOnTheScreen) {
  const PlaceCase c = GetParam();
  const ScreenRect r = PlaceWindow(c.usable, c.frame, c.wanted_w, c.wanted_h);
  EXPECT_EQ(r.w, c.expect_w);
  EXPECT_EQ(r.h, c.expect_h);
  // The frame (the title bar above all) and the content lie inside the usable area.
  EXPECT_GE(r.x - c.frame.left, c.usable.x);
  EXPECT_GE(r.y - c.frame.top, c.usable.y);
  EXPECT_LE(r.x + r.w + c.frame.right, c.usable.x + c.usable.w);
  EXPECT_LE(r.y + r.h + c.frame.bottom, c.usable.y + c.usable.h);
  // Centred in what is left to it, to the pixel.
  const int left_gap = r.x - c.frame.left - c.usable.x;
  const int right_gap = c.usable.x + c.usable.w - (r.x + r.w + c.frame.right);
  EXPECT_LE(std::abs(left_gap - right_gap), 1);
  const int top_gap = r.y - c.frame.top - c.usable.y;
  const int bottom_gap = c.usable.y + c.usable.h - (r.y + r.h + c.frame.bottom);
  EXPECT_LE(std::abs(top_gap - bottom_gap), 1);
}

constexpr WindowFrame kTitleBar{.top = 32};

INSTANTIATE_TEST_SUITE_P(Displays, PlaceWindowTest,
                         ::testing::Values(
                             // The design's 540 x 960 where it does not fit: shrunk in its 9:16 shape.
                             PlaceCase{"Laptop1280x800", {0, 0, 1280, 800}, kTitleBar, 540, 960, 432, 768},
                             PlaceCase{"Laptop1280x720", {0, 0, 1280, 720}, kTitleBar, 540, 960, 387, 688},
                             PlaceCase{"Old800x600", {0, 0, 800, 600}, kTitleBar, 540, 960, 319, 568},
                             PlaceCase{"PanelAtTheTop", {0, 27, 1366, 741}, kTitleBar, 540, 960, 398, 709},
                             PlaceCase{"SecondDisplayOnTheRight",
                                       {1920, 0, 1280, 900},
                                       {.top = 30, .left = 2, .bottom = 2, .right = 2},
                                       540,
                                       960,
                                       488,
                                       868},
                             // Where it fits it stays as wanted.
                             PlaceCase{"FullHd", {0, 0, 1920, 1080}, kTitleBar, 540, 960, 540, 960},
                             PlaceCase{"FullHdBelowADock", {0, 0, 1920, 1040}, kTitleBar, 540, 960, 540, 960},
                             // A kept size of another shape keeps that shape when shrunk.
                             PlaceCase{"KeptSquareOnASmallDisplay", {0, 0, 800, 600}, kTitleBar, 1000, 1000, 568, 568},
                             PlaceCase{"KeptWideOnANarrowDisplay", {0, 0, 640, 1136}, kTitleBar, 1280, 720, 640, 360},
                             // Never below the minimum where the display has room; never beyond the display.
                             PlaceCase{"KeptTinyGrowsToTheMinimum", {0, 0, 1920, 1080}, kTitleBar, 90, 160, 180, 320},
                             PlaceCase{"DisplaySmallerThanTheMinimum", {0, 0, 160, 240}, {}, 540, 960, 135, 240}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

class RecordingLog final : public Log {
 public:
  void write(LogLevel, std::string_view line) override { lines.emplace_back(line); }
  bool any_contains(std::string_view part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

class WindowSizeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quorvane-window-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
    file_ = dir_ / kWindowSizeFileName;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write_file(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }

  std::filesystem::path dir_, file_;
  RecordingLog log_;
};

TEST_F(WindowSizeFileTest, KeepsASizeWholeAndReadsItBack) {
  EXPECT_EQ(ReadWindowSize(file_, log_), std::nullopt) << "none kept yet";
  EXPECT_TRUE(log_.lines.empty()) << "no file is not a fault";
  ASSERT_TRUE(WriteWindowSize(file_, {600, 900}, log_));
  EXPECT_EQ(ReadWindowSize(file_, log_), (WindowSize{600, 900}));
  ASSERT_TRUE(WriteWindowSize(file_, {432, 768}, log_));
  EXPECT_EQ(ReadWindowSize(file_, log_), (WindowSize{432, 768}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / (std::string(kWindowSizeFileName) + ".part")));
  write_file(" 700\t1000\r\n");  // edited by hand
  EXPECT_EQ(ReadWindowSize(file_, log_), (WindowSize{700, 1000}));
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(WindowSizeFileTest, ADamagedFileIsLoggedAndIgnored) {
  const std::vector<std::string> damaged = {"",
                                            "600",
                                            "600 x 900",
                                            "600 900 12",
                                            "-600 900",
                                            "0 900",
                                            "600 99999",
                                            "99999999999999999999 900",
                                            std::string(100, '7') + " 900",
                                            "600 900\n" + std::string(80, ' ')};
  for (const std::string& bad : damaged) {
    write_file(bad);
    log_.lines.clear();
    EXPECT_EQ(ReadWindowSize(file_, log_), std::nullopt) << "\"" << bad << "\"";
    EXPECT_TRUE(log_.any_contains("is not a width and a height")) << "\"" << bad << "\"";
  }
}

TEST_F(WindowSizeFileTest, WhatIsNotAPlainFileIsNotRead) {
  std::filesystem::create_directory(file_);
  EXPECT_EQ(ReadWindowSize(file_, log_), std::nullopt);
  EXPECT_TRUE(log_.any_contains("is not a plain file"));
  EXPECT_FALSE(WriteWindowSize(file_, {600, 900}, log_)) << "a folder in the way is not replaced";
  std::filesystem::remove(file_);
  // A FIFO would block the start for ever if it were opened.
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  log_.lines.clear();
  EXPECT_EQ(ReadWindowSize(file_, log_), std::nullopt);
  EXPECT_TRUE(log_.any_contains("is not a plain file"));
}

}  // namespace
}  // namespace qv::test
