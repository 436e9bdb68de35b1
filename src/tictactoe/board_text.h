// Boards written as text, for the simulator and for tests: 9 characters in cell
// order, 'X' the player's mark (-1), 'O' the computer's (+1), '.' empty.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tictactoe/solution_line.h"

namespace qv {

/// Why a text is not a board, in words for a person reading the output.
struct BoardTextError {
  std::string reason;
};

/// Parses a board; a trailing carriage return is ignored.
std::variant<TicTacBoard, BoardTextError> ParseBoardText(std::string_view text);

/// The same board written back as text.
std::string BoardToText(const TicTacBoard& board);

/// One line of the simulator's "ttt" run: "BOARD CELL" with the computer's
/// cell (-1 on a full board), or "BOARD error: <reason>".
std::string AnswerBoardLine(std::string_view line);

}  // namespace qv
