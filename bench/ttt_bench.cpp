// Time of one move choice of the tic-tac-toe computer. The game asks at most
// once a second on the main thread, so the empty board (the largest search)
// must stay far below a frame; the mid-game board is a typical later answer.
#include <benchmark/benchmark.h>

#include "tictactoe/ai_online.h"

namespace {

void BM_HardEmptyBoard(benchmark::State& state) {
  const qv::TicTacBoard board{};
  for (auto _ : state) benchmark::DoNotOptimize(qv::AIOnline::Hard(board, 1));
}
BENCHMARK(BM_HardEmptyBoard)->Unit(benchmark::kMicrosecond);

void BM_HardMidGame(benchmark::State& state) {
  // Player 0 and 8, computer 4: the computer's second answer.
  const qv::TicTacBoard board{-1, 0, 0, 0, 1, 0, 0, 0, -1};
  for (auto _ : state) benchmark::DoNotOptimize(qv::AIOnline::Hard(board, 1));
}
BENCHMARK(BM_HardMidGame)->Unit(benchmark::kMicrosecond);

void BM_HardFirstAnswer(benchmark::State& state) {
  // Player in a corner: the computer's first answer, the largest search it makes
  // when the player starts (every game by default).
  const qv::TicTacBoard board{-1, 0, 0, 0, 0, 0, 0, 0, 0};
  for (auto _ : state) benchmark::DoNotOptimize(qv::AIOnline::Hard(board, 1));
}
BENCHMARK(BM_HardFirstAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
