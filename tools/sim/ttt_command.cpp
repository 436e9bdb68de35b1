// quorvane-sim ttt; see ttt_command.h.
#include "ttt_command.h"

#include <iostream>
#include <string>
#include <string_view>

#include "tictactoe/board_text.h"

namespace qv::sim {

constexpr std::string_view kUsage =
    "usage: quorvane-sim ttt < boards.txt\n"
    "  Reads one board per line: 9 characters in cell order (rows from the top left),\n"
    "  'X' the player's mark, 'O' the computer's, '.' empty.\n"
    "  Prints \"BOARD CELL\" with the cell the computer (side 1) plays, -1 on a full board,\n"
    "  or \"BOARD error: <reason>\" for a line that is not a board.\n";

int RunTtt(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) out << AnswerBoardLine(line) << '\n';
  out.flush();
  return 0;
}

}  // namespace qv::sim

int RunTttCommand(int argc, char** argv) {
  using qv::sim::kUsage;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << "quorvane-sim ttt: unknown argument \"" << arg << "\"\n" << kUsage;
    return 2;
  }
  return qv::sim::RunTtt(std::cin, std::cout);
}
