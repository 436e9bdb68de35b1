// quorvane-sim ttt; see ttt_command.h.
#include "ttt_command.h"

#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tictactoe/board_text.h"

namespace qv::sim {

// Writes exactly one newline-ended answer per input line, in input order, so a caller can pair the
// n-th answer with the n-th board. The loop stops at end of input or on a failed read, and the
// status is 0 either way; empty input prints nothing.
int RunTtt(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) out << AnswerBoardLine(line) << '\n';
  // The loop ends its lines with a plain newline, which requests no flush, so buffered answers are
  // pushed out here before returning.
  out.flush();
  return 0;
}

int RunTttCommand(std::span<const std::string_view> args) {
  cli::CommandLine cl("quorvane-sim ttt", "the tic-tac-toe computer's move for each board on standard input");
  cl.set_usage("usage: quorvane-sim ttt < boards.txt");
  cl.set_epilogue(
      "Reads one board per line: 9 characters in cell order (rows from the top left),\n"
      "'X' the player's mark, 'O' the computer's, '.' empty.\n"
      "Prints \"BOARD CELL\" with the cell the computer (side 1) plays, -1 on a full board,\n"
      "or \"BOARD error: <reason>\" for a line that is not a board.\n");
  // A set status, as after a help request or an unknown argument, ends the command before any
  // board is read; an empty one lets it go on.
  if (const std::optional<int> status = cl.parse_or_exit_status({args.begin(), args.end()})) return *status;
  return RunTtt(std::cin, std::cout);
}

}  // namespace qv::sim
