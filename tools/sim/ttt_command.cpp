// quorvane-sim ttt; see ttt_command.h.
#include "ttt_command.h"

#include <iostream>
#include <string>
#include <vector>

#include "tictactoe/board_text.h"

namespace qv::sim {

namespace {
constexpr std::string_view kUsage =
    "usage: quorvane-sim ttt < boards.txt\n"
    "  Reads one board per line: 9 characters in cell order (rows from the top left),\n"
    "  'X' the player's mark, 'O' the computer's, '.' empty.\n"
    "  Prints \"BOARD CELL\" with the cell the computer (side 1) plays, -1 on a full board,\n"
    "  or \"BOARD error: <reason>\" for a line that is not a board.\n";
}  // namespace

// Bad lines are answered in the output, not in the exit status, so the result is 0 even when no
// line was a board. A last line without a newline is answered too.
int RunTtt(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) out << AnswerBoardLine(line) << '\n';
  out.flush();
  return 0;
}

// The first argument decides, since both branches return; standard input is read only when there
// are no arguments.
int RunTttCommand(std::span<const std::string_view> args) {
  for (const std::string_view arg : args) {
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << "quorvane-sim ttt: unknown argument \"" << arg << "\"\n" << kUsage;
    return 2;
  }
  return RunTtt(std::cin, std::cout);
}

}  // namespace qv::sim
