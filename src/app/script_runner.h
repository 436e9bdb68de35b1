// Scripted play: one command a line, read from a file, run by the frame loop
// as a player would act (for end-to-end tests and for checking a flow by hand).
//
//   tap NAME          tap the active node of that name (refused if hidden, covered
//                     by a blocker or not interactable)
//   type NAME TEXT    set a text field as typing would, then end editing
//   key back          press the back key for one frame
//   wait SECONDS      let the game run (virtual time when headless)
//   shot FILE         save a screenshot (PNG)
//   dump              print every active node as one JSON line
//   focus lost        the application loses focus (the record is saved)
//   quit              end the run (saving as a focus loss does)
//
// Blank lines and lines starting with '#' are skipped. An unknown command or
// node is an error line on standard error; the run goes on and ends non-zero.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class App;
class Node;

class ScriptRunner {
 public:
  using ScreenshotFn = std::function<bool(const std::filesystem::path&)>;

  /// What a label shows once fitted to its box (text, font size); the front end knows the fonts.
  using FitFn = std::function<std::pair<std::string, float>(const Node&)>;

  ScriptRunner(std::vector<std::string> lines, ScreenshotFn screenshot, std::ostream& out, std::ostream& err);
  /// Lets `dump` print the fitted form of labels; without it they print their own text and size.
  void set_text_fitter(FitFn fit) { fit_ = std::move(fit); }
  /// Reads a script file; false (with a message on `err`) when it cannot be read.
  static bool read_file(const std::filesystem::path& path, std::vector<std::string>& lines, std::ostream& err);

  /// Runs commands until one needs time to pass; call once before each frame
  /// with the real (or virtual) seconds the last frame took.
  void before_frame(App& app, double last_frame_s);
  bool finished() const { return next_ >= lines_.size() && wait_left_s_ <= 0 && !release_back_; }
  bool quit_requested() const { return quit_; }
  int error_count() const { return errors_; }

 private:
  void run(App& app, std::string_view line);
  void error(std::string_view message);
  void dump(App& app);

  std::vector<std::string> lines_;
  ScreenshotFn screenshot_;
  FitFn fit_;
  std::ostream& out_;
  std::ostream& err_;
  std::size_t next_ = 0;
  int line_number_ = 0;
  double wait_left_s_ = 0;
  bool release_back_ = false;
  bool quit_ = false;
  int errors_ = 0;
};

}  // namespace qv
