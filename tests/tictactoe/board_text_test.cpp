// Board text as the simulator reads it: one answer line per input line, an
// error line (and no stop) for anything that is not a board.
#include <gtest/gtest.h>

#include <sstream>
#include <variant>

#include "tictactoe/board_text.h"

namespace qv {
namespace {

TEST(BoardText, AnswersEachLineWithTheComputersCellOrAReason) {
  struct Case {
    const char* line;
    const char* answer;
  };
  const Case cases[] = {
      {".........", "......... 4"},
      {"X........", "X........ 4"},
      {"........X", "........X 7"},
      {"OO.XX....", "OO.XX.... 2"},
      {"XX.O.....\r", "XX.O..... 2"},  // a file written with CRLF line ends
      {"XOXOXOOXO", "XOXOXOOXO -1"},   // full: no cell to play
      {"XX.O", "XX.O error: expected 9 cells (X, O or .), got 4 characters"},
      {"", " error: expected 9 cells (X, O or .), got 0 characters"},
      {"xx.o.....", "xx.o..... error: cell 0 is 'x' (expected X, O or .)"},
      {"XX.O...q.", "XX.O...q. error: cell 7 is 'q' (expected X, O or .)"},
      {"XX.O......", "XX.O...... error: expected 9 cells (X, O or .), got 10 characters"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnswerBoardLine(c.line), c.answer) << c.line;
}

TEST(BoardText, RoundTripsABoard) {
  const auto parsed = ParseBoardText("X.O.X.O..");
  ASSERT_TRUE(std::holds_alternative<TicTacBoard>(parsed));
  const TicTacBoard& b = std::get<TicTacBoard>(parsed);
  EXPECT_EQ(b[0], -1);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(BoardToText(b), "X.O.X.O..");
}

}  // namespace
}  // namespace qv
