// quorvane-sim ttt: asks the tic-tac-toe computer for its cell on boards read
// from standard input, one per line (9 characters in cell order: 'X' the
// player's mark, 'O' the computer's, '.' empty). Prints "BOARD CELL" per line,
// or "BOARD error: <reason>" for a line that is not a board, and goes on.
#pragma once

#include <iosfwd>

namespace qv::sim {

/// The loop over any streams (what the entry point runs on stdin / stdout); returns the exit status.
int RunTtt(std::istream& in, std::ostream& out);

}  // namespace qv::sim

/// Entry point of the subcommand; argv[0] is the subcommand's name ("ttt"),
/// "-h" / "--help" prints the usage. Returns the exit status (2: bad argument).
int RunTttCommand(int argc, char** argv);
