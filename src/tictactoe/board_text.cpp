// Board text; see board_text.h.
#include "tictactoe/board_text.h"

#include "tictactoe/ai_online.h"

namespace qv {

std::variant<TicTacBoard, BoardTextError> ParseBoardText(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // The length check comes first, so the loop can read cells 0 to 8 without a bounds test.
  if (text.size() != 9)
    return BoardTextError{"expected 9 cells (X, O or .), got " + std::to_string(text.size()) + " characters"};
  TicTacBoard board{};
  for (std::size_t i = 0; i < 9; ++i) {
    switch (text[i]) {
      case 'X':
        board[i] = -1;
        break;
      case 'O':
        board[i] = 1;
        break;
      case '.':
        board[i] = 0;
        break;
      default:
        // Lower-case letters end up here too; the reported cell number counts from 0.
        return BoardTextError{"cell " + std::to_string(i) + " is '" + std::string(1, text[i]) +
                              "' (expected X, O or .)"};
    }
  }
  return board;
}

std::string BoardToText(const TicTacBoard& board) {
  std::string out(9, '.');
  for (std::size_t i = 0; i < 9; ++i) out[i] = board[i] < 0 ? 'X' : board[i] > 0 ? 'O' : '.';
  return out;
}

std::string AnswerBoardLine(std::string_view line) {
  // Stripped here as well as in the parser, because the line itself is echoed in the answer.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto parsed = ParseBoardText(line);
  if (const auto* error = std::get_if<BoardTextError>(&parsed)) return std::string(line) + " error: " + error->reason;
  // The computer is taken to be on move whatever the mark count: "XX......." gives "XX....... 2",
  // the block.
  return std::string(line) + " " + std::to_string(AIOnline::Hard(std::get<TicTacBoard>(parsed), 1));
}

}  // namespace qv
