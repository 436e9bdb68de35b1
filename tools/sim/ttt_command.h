// quorvane-sim ttt: asks the tic-tac-toe computer for its cell on boards read
// from standard input, one per line (9 characters in cell order: 'X' the
// player's mark, 'O' the computer's, '.' empty). Prints "BOARD CELL" per line,
// or "BOARD error: <reason>" for a line that is not a board, and goes on.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace qv::sim {

/// The loop over any streams (what the entry points run on stdin / stdout); returns the exit status.
/// `jobs` > 1 answers blocks of lines on that many threads, printed in input order.
int RunTtt(std::istream& in, std::ostream& out, int jobs = 1);

/// The subcommand in the form of the simulator's dispatch table: `args` are the
/// arguments after "ttt" ("-h" / "--help" prints the usage). Returns the exit
/// status (0, or 2 for an unknown argument).
int RunTttCommand(std::span<const std::string_view> args);

}  // namespace qv::sim
