// quorvane-sim ttt; see ttt_command.h.
#include "ttt_command.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "match_blocks.h"
#include "tictactoe/board_text.h"

namespace qv::sim {

namespace {
constexpr std::size_t kLinesPerBlock = 256;
}  // namespace

int RunTtt(std::istream& in, std::ostream& out, int jobs) {
  std::string line;
  if (jobs <= 1) {
    while (std::getline(in, line)) out << AnswerBoardLine(line) << '\n';
    out.flush();
    return 0;
  }
  // Read a block per thread, answer them side by side, print them in order.
  std::vector<std::string> lines;
  bool more = true;
  while (more) {
    lines.clear();
    while (lines.size() < kLinesPerBlock * static_cast<std::size_t>(jobs) && (more = !!std::getline(in, line)))
      lines.push_back(std::move(line));
    const long count = static_cast<long>(lines.size());
    std::vector<std::string> answers(lines.size());
    std::vector<std::thread> pool;
    const long blocks = (count + static_cast<long>(kLinesPerBlock) - 1) / static_cast<long>(kLinesPerBlock);
    for (long b = 0; b < blocks; ++b)
      pool.emplace_back([&, b] {
        const long end = std::min<long>(count, (b + 1) * static_cast<long>(kLinesPerBlock));
        for (long i = b * static_cast<long>(kLinesPerBlock); i < end; ++i)
          answers[static_cast<std::size_t>(i)] = AnswerBoardLine(lines[static_cast<std::size_t>(i)]);
      });
    for (std::thread& t : pool) t.join();
    for (const std::string& a : answers) out << a << '\n';
  }
  out.flush();
  return 0;
}

int RunTttCommand(std::span<const std::string_view> args) {
  int jobs = CoresAvailable();
  cli::CommandLine cl("quorvane-sim ttt", "the tic-tac-toe computer's move for each board on standard input");
  cl.set_usage("usage: quorvane-sim ttt [--jobs N] < boards.txt");
  cl.value("--jobs", "N",
           "threads that answer blocks of lines, printed in input order, 1 to 1024 (the cores available); "
           "1 answers each line as it comes",
           [&jobs](std::string_view v) -> cli::Problem {
             const std::string text(v);
             char* end = nullptr;
             const long n = std::strtol(text.c_str(), &end, 10);
             if (text.empty() || end != text.c_str() + text.size() || n < 1 || n > 1024)
               return "--jobs wants a whole number from 1 to 1024, got \"" + text + "\"";
             jobs = static_cast<int>(n);
             return {};
           });
  cl.set_epilogue(
      "Reads one board per line: 9 characters in cell order (rows from the top left),\n"
      "'X' the player's mark, 'O' the computer's, '.' empty.\n"
      "Prints \"BOARD CELL\" with the cell the computer (side 1) plays, -1 on a full board,\n"
      "or \"BOARD error: <reason>\" for a line that is not a board.\n");
  if (const std::optional<int> status = cl.parse_or_exit_status({args.begin(), args.end()})) return *status;
  return RunTtt(std::cin, std::cout, jobs);
}

}  // namespace qv::sim
