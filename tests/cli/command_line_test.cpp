// The programs' one command-line parser: both spellings of a value, the errors
// that name the option, --help and --version, and the help's table.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::cli {
namespace {

using Outcome = CommandLine::Outcome;

/// A command line of one flag, one checked value and one repeatable value, recording what it took.
struct Recorded {
  bool fast = false;
  std::string level;
  std::vector<std::string> sets;
  // The name prefixes the version and error lines, and the summary heads the help.
  CommandLine cl{"prog", "a test program"};

  // The handlers capture this, so a Recorded has to stay where it was built: a copy or a move
  // would leave them writing into the old object.
  Recorded() {
    cl.flag("--fast", "go fast", [this] { fast = true; });
    // A handler answers with a Problem: an empty one accepts the value, and text becomes the
    // parser's error line. The value is stored after the check, so a refused one leaves level
    // unchanged. The return type is written out because the two returns differ in type.
    cl.value("--level", "LEVEL", "low or high", [this](std::string_view v) -> Problem {
      if (v != "low" && v != "high") return "--level wants low or high, got \"" + std::string(v) + "\"";
      level = std::string(v);
      return {};
    });
    cl.value("--set", "K=V", "a setting; repeat for more", [this](std::string_view v) {
      sets.emplace_back(v);
      return Problem();
    });
  }
};

TEST(CommandLine, ValuesTakeEitherSpellingAndFlagsNone) {
  struct Case {
    std::vector<std::string> args;
    bool fast;
    std::string level;
    std::vector<std::string> sets;
  };
  // The expected members not named by a row's arguments stay at their defaults, which also shows
  // that no handler ran by mistake.
  const Case cases[] = {
      {{}, false, "", {}},
      {{"--fast"}, true, "", {}},
      {{"--level", "low"}, false, "low", {}},
      {{"--level=high"}, false, "high", {}},
      // Only the first '=' splits: the value keeps the rest.
      {{"--set=a=1", "--set", "b=2"}, false, "", {"a=1", "b=2"}},
      // An empty value is a value, given either way; the handler decides.
      {{"--set=", "--set", ""}, false, "", {"", ""}},
      // A value may start with a dash (a negative number).
      {{"--set", "-3", "--fast"}, true, "", {"-3"}},
      // The last of a single value wins.
      {{"--level", "low", "--level=high"}, false, "high", {}},
  };
  // Handlers write into the Recorded, and sets grows with each use, so every row needs a fresh
  // one.
  for (const Case& c : cases) {
    Recorded r;
    const std::string shown = testing::PrintToString(c.args);
    ASSERT_EQ(r.cl.parse(c.args), Outcome::Run) << shown << ": " << r.cl.error();
    EXPECT_EQ(r.fast, c.fast) << shown;
    EXPECT_EQ(r.level, c.level) << shown;
    EXPECT_EQ(r.sets, c.sets) << shown;
  }
}

TEST(CommandLine, BadUsageNamesTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  ///< all of the error line
  };
  // For an unknown option written with a value, the part before '=' is reported: --slow=1 gives
  // "--slow". An empty value is not a missing one: --level= reaches the handler and gets its
  // message, while a bare --level at the end is stopped by the parser.
  const Case cases[] = {
      {{"--slow"}, "unknown option \"--slow\""},
      {{"--slow=1"}, "unknown option \"--slow\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"stray"}, "unexpected argument \"stray\" (options start with --)"},
      {{"--level"}, "--level needs a value (LEVEL)"},
      {{"--fast", "--set"}, "--set needs a value (K=V)"},
      {{"--fast=yes"}, "--fast takes no value, got \"yes\""},
      {{"--level", "mid"}, "--level wants low or high, got \"mid\""},
      {{"--level="}, "--level wants low or high, got \"\""},
      // The first problem is the one said, even with --help after it.
      {{"--level", "mid", "--slow", "--help"}, "--level wants low or high, got \"mid\""},
  };
  for (const Case& c : cases) {
    Recorded r;
    EXPECT_EQ(r.cl.parse(c.args), Outcome::BadUsage) << testing::PrintToString(c.args);
    EXPECT_EQ(r.cl.error(), c.error) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, HelpAndVersionWinOverRunning) {
  struct Case {
    std::vector<std::string> args;
    Outcome outcome;
  };
  // Help beats version even when it comes second, so the parser cannot settle on the first of the
  // two it meets.
  const Case cases[] = {
      {{"--help"}, Outcome::Help},
      {{"-h"}, Outcome::Help},
      {{"--fast", "--help"}, Outcome::Help},
      {{"--version"}, Outcome::Version},
      {{"--version", "--help"}, Outcome::Help},
      {{"--level", "low", "--version"}, Outcome::Version},
  };
  for (const Case& c : cases) {
    Recorded r;
    EXPECT_EQ(r.cl.parse(c.args), c.outcome) << testing::PrintToString(c.args);
  }
  Recorded r;
  EXPECT_EQ(r.cl.version_line(), "prog " + std::string(build_version()));
  EXPECT_FALSE(build_version().empty());
}

// No status means that the program should go on; a number is what it should exit with. The zero
// case is checked through --version, whose line goes to stdout, while bad usage goes to stderr so
// that it does not mix with normal output.
TEST(CommandLine, TheStandardHandlingExitsZeroOnHelpAndTwoOnBadUsage) {
  Recorded r;
  EXPECT_EQ(r.cl.parse_or_exit_status({"--fast"}), std::nullopt);
  EXPECT_TRUE(r.fast);
  testing::internal::CaptureStdout();
  EXPECT_EQ(r.cl.parse_or_exit_status({"--version"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "prog " + std::string(build_version()) + "\n");
  testing::internal::CaptureStderr();
  // The printed line is the parser's error between "prog: " and a pointer to --help.
  EXPECT_EQ(r.cl.parse_or_exit_status({"--level", "mid"}), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "prog: --level wants low or high, got \"mid\" (see prog --help)\n");
}

TEST(CommandLine, TheHelpListsEveryOptionInItsSection) {
  Recorded r;
  // Options added from here on are listed under this heading, and --help and --version close the
  // list, so they land under it too.
  r.cl.section("limits:");
  // This option and its placeholder take 33 columns with the indent, past the 26 before the help
  // text, so the text starts on a line of its own. The newline in the text is kept as a break.
  r.cl.value("--max-connections-per-address", "N", "connections from one address\n(256)",
             [](std::string_view) { return Problem(); });
  r.cl.alias("-f", "--fast");
  r.cl.set_epilogue("Exit status: 0.\n");
  const std::string help = r.cl.help();
  // Compared as a whole, so a change in spacing, order or section layout fails here.
  EXPECT_EQ(help,
            "prog: a test program\n"
            "\n"
            "usage: prog [options]\n"
            "\n"
            "  --fast, -f              go fast\n"
            "  --level LEVEL           low or high\n"
            "  --set K=V               a setting; repeat for more\n"
            "\n"
            "limits:\n"
            "  --max-connections-per-address N\n"
            "                          connections from one address\n"
            "                          (256)\n"
            "  --help, -h              this text\n"
            "  --version               the version of this build\n"
            "\n"
            "Exit status: 0.\n");
  // Building the help must not disturb parsing, and the alias has to run the handler of --fast.
  EXPECT_EQ(r.cl.parse({"-f"}), Outcome::Run);
  EXPECT_TRUE(r.fast) << "an alias is the option";
}

TEST(CommandLine, ALongHelpIsWrappedBetweenWordsUnderItsColumn) {
  CommandLine cl("prog", "a test program");
  // The text starts after 26 columns. The words up to "ten" take 48 more and end in column 74; a
  // space and "eleven" add 7, one past a width of 80.
  cl.value("--long", "X",
           "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen",
           [](std::string_view) { return Problem(); });
  const std::string help = cl.help();
  // "eleven" would end in column 81.
  EXPECT_NE(help.find("  --long X                one two three four five six seven eight nine ten\n"
                      "                          eleven twelve thirteen fourteen fifteen sixteen\n"),
            std::string::npos)
      << help;
}

}  // namespace
}  // namespace qv::cli
