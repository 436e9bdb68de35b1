// Reading play-script lines apart from a game: the commands, the lines that are
// skipped, and the refusals, above all waits that could never end.
#include "app/script_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/script_runner.h"

namespace qv {
namespace {

using Kind = ScriptCommand::Kind;

// Feeds single lines to ParseScriptLine and small files to ScriptRunner::read_file. A parsed line
// has three outcomes: a command, an error message, or neither, which means it is skipped. The
// tables pair each input with its exact outcome, and a failure prints the input to tell the rows
// apart. The ScriptFile fixture covers the step before parsing, where a file is split into lines
// or refused with a reason on the error stream.
TEST(ScriptLine, ReadsEachCommandWithItsArguments) {
  struct Case {
    const char* line;
    Kind kind;
    const char* name;
    const char* text;
    double seconds;
  };
  const Case cases[] = {
      {"tap OnClickProfileBtn", Kind::Tap, "OnClickProfileBtn", "", 0},
      {"  tap\tOnSaveName \r", Kind::Tap, "OnSaveName", "", 0},
      {"type NameField Alice Smith", Kind::Type, "NameField", "Alice Smith", 0},
      {"type NameField", Kind::Type, "NameField", "", 0},
      {"key back", Kind::KeyBack, "", "", 0},
      {"wait 2.5", Kind::Wait, "", "", 2.5},
      {"wait 0", Kind::Wait, "", "", 0},
      {"shot out/profile.png", Kind::Shot, "out/profile.png", "", 0},
      {"dump", Kind::Dump, "", "", 0},
      {"focus lost", Kind::FocusLost, "", "", 0},
      {"quit", Kind::Quit, "", "", 0},
  };
  for (const Case& c : cases) {
    const ScriptLine line = ParseScriptLine(c.line);
    // Stops the test when there is no command, since the checks below dereference it.
    ASSERT_TRUE(line.command) << c.line << ": " << line.error;
    EXPECT_EQ(line.command->kind, c.kind) << c.line;
    EXPECT_EQ(line.command->name, c.name) << c.line;
    EXPECT_EQ(line.command->text, c.text) << c.line;
    // Both 0 and 2.5 are exact in binary, so no tolerance is needed.
    EXPECT_EQ(line.command->seconds, c.seconds) << c.line;
  }
}

TEST(ScriptLine, BlankLinesAndCommentsAreSkipped) {
  for (const char* line : {"", "   ", "\t\r", "# a comment", "  #tap X"}) {
    const ScriptLine read = ParseScriptLine(line);
    EXPECT_FALSE(read.command) << line;
    // The empty error sets a skipped line apart from a refused one, which has no command either.
    EXPECT_EQ(read.error, "") << line;
  }
}

TEST(ScriptLine, RefusesWhatItCannotRunWithALineThatSaysWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"tap", "tap needs a node name"},
      {"type", "type needs a node name"},
      {"key home", "key: only \"key back\" is known"},
      {"wait", "wait needs a number of seconds, got \"\""},
      {"wait soon", "wait needs a number of seconds, got \"soon\""},
      {"wait -1", "wait needs a number of seconds, got \"-1\""},
      {"wait 3s", "wait needs a number of seconds, got \"3s\""},
      // A wait that never ends would hang a headless run for ever.
      {"wait nan", "wait needs a number of seconds, got \"nan\""},
      {"wait NAN", "wait needs a number of seconds, got \"NAN\""},
      {"wait inf", "wait needs a number of seconds, got \"inf\""},
      {"wait infinity", "wait needs a number of seconds, got \"infinity\""},
      {"wait 1e999", "wait needs a number of seconds, got \"1e999\""},
      {"shot", "shot needs a file name"},
      {"focus gained", "focus: only \"focus lost\" is known"},
      {"jump 3", "unknown command \"jump\""},
  };
  for (const auto& [text, message] : cases) {
    // The whole argument has to be a number: "3s" must not pass as 3. 1e999 has the right form but
    // is too large for a double.
    const ScriptLine line = ParseScriptLine(text);
    EXPECT_FALSE(line.command) << text;
    EXPECT_EQ(line.error, message) << text;
  }
}

// The folder is named after the process id, so test processes running at once do not share it.
// Tests within one process run in turn, and each removes the folder when done.
class ScriptFile : public ::testing::Test {
 protected:
  ScriptFile() { std::filesystem::create_directories(dir_); }
  ~ScriptFile() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const auto file = dir_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("qv-script-file-" + std::to_string(::getpid()));
  std::vector<std::string> lines_;
  std::ostringstream err_;
};

TEST_F(ScriptFile, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
  // The last hex escape ends at the w, which is no hex digit. A first command such as dump would
  // lose its d to the escape.
  ASSERT_TRUE(ScriptRunner::read_file(write("bom.txt", "\xEF\xBB\xBFwait 1\nquit\n"), lines_, err_));
  // The newline after quit ends the second line and starts no empty third one.
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], "wait 1");
  EXPECT_TRUE(ParseScriptLine(lines_[0]).command);
}

TEST_F(ScriptFile, AFolderOrAMissingFileIsRefused) {
  EXPECT_FALSE(ScriptRunner::read_file(dir_, lines_, err_));
  EXPECT_NE(err_.str().find("is a folder"), std::string::npos) << err_.str();
  // Drops the first message, so that the next check sees only what the missing file reports.
  err_.str("");
  EXPECT_FALSE(ScriptRunner::read_file(dir_ / "missing.txt", lines_, err_));
  EXPECT_NE(err_.str().find("cannot read"), std::string::npos) << err_.str();
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace qv
