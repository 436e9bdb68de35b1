// quorvane-sim ttt; see ttt_command.h.
#include "ttt_command.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "match_blocks.h"
#include "tictactoe/board_text.h"

namespace qv::sim {

namespace {
constexpr std::string_view kUsage =
    "usage: quorvane-sim ttt [--jobs N] < boards.txt\n"
    "  Reads one board per line: 9 characters in cell order (rows from the top left),\n"
    "  'X' the player's mark, 'O' the computer's, '.' empty.\n"
    "  Prints \"BOARD CELL\" with the cell the computer (side 1) plays, -1 on a full board,\n"
    "  or \"BOARD error: <reason>\" for a line that is not a board.\n"
    "  --jobs N answers blocks of lines on N threads (default: the cores available),\n"
    "  printed in input order; 1 answers each line as it comes.\n";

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
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--jobs" && i + 1 < args.size()) {
      const std::string value(args[++i]);
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (end != value.c_str() + value.size() || n < 1 || n > 1024) {
        std::cerr << "quorvane-sim ttt: --jobs needs a whole number from 1 to 1024\n" << kUsage;
        return 2;
      }
      jobs = static_cast<int>(n);
      continue;
    }
    std::cerr << "quorvane-sim ttt: unknown argument \"" << arg << "\"\n" << kUsage;
    return 2;
  }
  return RunTtt(std::cin, std::cout, jobs);
}

}  // namespace qv::sim
