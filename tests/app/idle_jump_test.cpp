// Jumping over idle frames changes nothing but the speed: seeded matches played
// with jumps and frame by frame must roll the same dice at the same moments,
// end the same way at the same virtual time and leave every clock, float and
// random draw where the other run left it, match after match on one scene slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/in_memory_services.h"
#include "common/context.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/match_mode.h"
#include "match/match_runner.h"
#include "match/match_token.h"
#include "match/replay_recorder.h"
#include "match/turn_controller.h"

namespace qv::test {
namespace {

/// Everything a match leaves behind that a jump could get wrong.
struct MatchTrace {
  MatchResult result;
  Replay replay;  ///< every roll: side, value, game seconds (exact), odds
  std::int64_t frames = 0;
  double game_s = 0, real_s = 0;
  std::uint64_t clock_frame = 0;
  std::uint32_t time_left_bits = 0;  ///< the turn timer's float, bit for bit
  std::uint32_t fill_bits = 0;       ///< the timer picture's fill, bit for bit
  std::uint32_t next_draw = 0;       ///< the random source's next number
  std::vector<int> squares;          ///< yellow's and red's squares
};

std::uint32_t bits(float f) {
  std::uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

std::vector<MatchTrace> Play(MatchModeId id, std::uint64_t seed, int matches, double frame_s, bool jump) {
  AppOptions app;
  app.seed = seed;
  HeadlessRun game(std::move(app), InMemoryServices(), {.frame_s = frame_s});
  game.start_without_scene();
  MatchRunOptions options;
  options.frame_s = frame_s;
  auto frame = [&game](double dt) { game.frame(dt); };
  SkipIdleFrames skip;
  if (jump) skip = [&game](std::int64_t max, double dt) { return game.skip_idle(max, dt); };
  std::vector<MatchTrace> traces;
  for (int i = 0; i < matches; ++i) {
    MatchTrace t;
    t.result = PlayMatch(game.ctx(), match_mode(id), options, frame, skip);
    Scene* scene = game.engine().scenes().active();
    if (scene == nullptr) {
      ADD_FAILURE() << "no match scene";
      return traces;
    }
    if (Node* n = scene->find("ReplayRecorder"))
      if (auto* r = n->get_component<ReplayRecorder>()) t.replay = r->replay();
    if (Node* die = scene->find("Dice"))
      if (auto* dice = die->get_component<TurnController>()) {
        t.time_left_bits = bits(dice->values().timeLeft);
        if (dice->TimerImage && dice->TimerImage->image()) t.fill_bits = bits(dice->TimerImage->image()->fill_amount);
        t.squares = {dice->YellowPin->PinCurrentNumber, dice->RedPin->PinCurrentNumber};
      }
    const Clock& clock = game.engine().clock();
    t.frames = game.frames();
    t.game_s = clock.now_s(TimeKind::Game);
    t.real_s = clock.now_s(TimeKind::Real);
    t.clock_frame = clock.frame();
    t.next_draw = game.engine().random().next_u32();  // both runs draw it, so they stay in step
    traces.push_back(std::move(t));
  }
  if (jump) {
    EXPECT_GT(game.skipped_frames(), 0) << "the run never jumped";
  }
  return traces;
}

struct Case {
  MatchModeId mode;
  std::uint64_t seed;
  double frame_s;
};

TEST(IdleJump, SeededMatchesPlayTheSameWithJumpsAsFrameByFrame) {
#if defined(QV_SANITIZED_BUILD)
  constexpr int kMatches = 2;
#else
  constexpr int kMatches = 6;
#endif
  const Case cases[] = {
      {MatchModeId::Robot, 1, 1.0 / 30},     {MatchModeId::Robot, 20240, 1.0 / 30}, {MatchModeId::Robot, 7, 1.0 / 60},
      {MatchModeId::Offline, 3, 1.0 / 30},   {MatchModeId::Offline, 99, 1.0 / 60},  {MatchModeId::Online, 5, 1.0 / 30},
      {MatchModeId::Online, 4242, 1.0 / 60},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(match_mode(c.mode).name) + " seed " + std::to_string(c.seed) + " at " +
                              std::to_string(static_cast<int>(1 / c.frame_s + 0.5)) + " fps";
    SCOPED_TRACE(where);
    const std::vector<MatchTrace> plain = Play(c.mode, c.seed, kMatches, c.frame_s, false);
    const std::vector<MatchTrace> jumped = Play(c.mode, c.seed, kMatches, c.frame_s, true);
    ASSERT_EQ(plain.size(), jumped.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      SCOPED_TRACE("match " + std::to_string(i + 1));
      const MatchTrace& a = plain[i];
      const MatchTrace& b = jumped[i];
      EXPECT_TRUE(a.result.finished);
      EXPECT_FALSE(a.replay.moves.empty());
      EXPECT_EQ(a.result.finished, b.result.finished);
      EXPECT_EQ(a.result.yellow_won, b.result.yellow_won);
      EXPECT_EQ(a.result.stats.rolls, b.result.stats.rolls);
      EXPECT_EQ(a.result.stats.lost_rolls, b.result.stats.lost_rolls);
      EXPECT_EQ(a.result.stats.ladders, b.result.stats.ladders);
      EXPECT_EQ(a.result.stats.snakes, b.result.stats.snakes);
      EXPECT_EQ(a.result.virtual_s, b.result.virtual_s);
      // When each was played is the wall clock's: the two runs differ there only.
      Replay a_replay = a.replay, b_replay = b.replay;
      a_replay.played = b_replay.played = "";
      EXPECT_TRUE(a_replay == b_replay) << "the rolls differ:\n"
                                        << FormatReplay(a_replay) << "\n---\n"
                                        << FormatReplay(b_replay);
      EXPECT_EQ(a.frames, b.frames);
      EXPECT_EQ(a.game_s, b.game_s);
      EXPECT_EQ(a.real_s, b.real_s);
      EXPECT_EQ(a.clock_frame, b.clock_frame);
      EXPECT_EQ(a.time_left_bits, b.time_left_bits);
      EXPECT_EQ(a.fill_bits, b.fill_bits);
      EXPECT_EQ(a.next_draw, b.next_draw);
      EXPECT_EQ(a.squares, b.squares);
    }
  }
}

/// The board as the players see it: each token's square, seat and size, each
/// marker's counts, the die and the timer, bit for bit.
std::string Board(HeadlessRun& game) {
  Scene* scene = game.engine().scenes().active();
  TurnController* dice = scene->find("Dice")->get_component<TurnController>();
  std::string out;
  auto add_float = [&out](float f) { out += std::to_string(bits(f)) + " "; };
  for (MatchToken* t : {dice->YellowPin, dice->RedPin}) {
    out +=
        std::to_string(t->PinCurrentNumber) + "/" + std::to_string(t->PinFinalvalue) + (t->AlreadySmall ? "s " : " ");
    add_float(t->node().local_position().x);
    add_float(t->node().local_position().y);
    add_float(t->node().scale().x);
  }
  for (const auto& m : dice->markers())
    if (m->TotalPins != 0)
      out += "@" + std::to_string(m->square()) + ":" + std::to_string(m->YellowPins_Counter) + "," +
             std::to_string(m->RedPins_Counter) + " ";
  add_float(dice->values().timeLeft);
  out += std::to_string(dice->values().DiceCurrentValue) + (dice->values().DiceClick ? "c " : " ");
  out += dice->CurrentPlayer + " " + std::to_string(game.engine().clock().frame());
  return out;
}

TEST(IdleJump, TheBoardIsTheSameAtEveryFrameTheJumpingRunShows) {
  // A run frame by frame follows a jumping one, frame for frame, tapping the
  // die as the match runner does after every frame; wherever the jumping run
  // stops, the two boards must agree (a jump over a frame that would have
  // re-seated, shrunk or restored a token shows here, even if the match ends alike).
  const Case cases[] = {
      {MatchModeId::Robot, 17, 1.0 / 30}, {MatchModeId::Offline, 8, 1.0 / 60}, {MatchModeId::Online, 23, 1.0 / 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(match_mode(c.mode).name) + " seed " + std::to_string(c.seed));
    const MatchMode& mode = match_mode(c.mode);
    AppOptions a, b;
    a.seed = b.seed = c.seed;
    HeadlessRun plain(std::move(a), InMemoryServices(), {.frame_s = c.frame_s});
    HeadlessRun jumped(std::move(b), InMemoryServices(), {.frame_s = c.frame_s});
    for (HeadlessRun* g : {&plain, &jumped}) {
      g->start_without_scene();
      g->load_scene(mode.scene_number);
    }
    auto dice_of = [](HeadlessRun& g) {
      return g.engine().scenes().active()->find("Dice")->get_component<TurnController>();
    };
    auto tap = [&mode](TurnController& d) {
      if ((!mode.computer_red || d.yellow_to_play()) && d.values().DiceClick && !d.match_over()) d.OnMouseDown();
    };
    TurnController& pd = *dice_of(plain);
    TurnController& jd = *dice_of(jumped);
    int shown = 0;
    while (!jd.match_over() && jumped.elapsed_s() < 3600) {
      std::int64_t n = jumped.skip_idle(1 << 20, c.frame_s);
      if (n == 0) {
        jumped.frame();
        tap(jd);
        n = 1;
      }
      for (std::int64_t i = 0; i < n; ++i) {
        plain.frame();
        tap(pd);
      }
      ASSERT_EQ(Board(plain), Board(jumped)) << "after frame " << jumped.frames();
      ++shown;
    }
    EXPECT_TRUE(jd.match_over());
    EXPECT_EQ(pd.match_over(), jd.match_over());
    EXPECT_GT(jumped.skipped_frames(), 0);
    EXPECT_GT(shown, 50);
  }
}

TEST(IdleJump, AdvanceSkippingEndsWhereAdvanceEndsWithNobodyTapping) {
  // No one taps: the turn timer runs out and rolls for the person, and the
  // computer rolls at its drawn moment; a run that jumps ends where one frame
  // by frame does, its last shorter frame included.
  for (const MatchModeId id : {MatchModeId::Robot, MatchModeId::Offline, MatchModeId::Online}) {
    SCOPED_TRACE(std::string(match_mode(id).name));
    AppOptions a, b;
    a.seed = b.seed = 77;
    HeadlessRun plain(std::move(a), InMemoryServices(), {.frame_s = 1.0 / 60});
    HeadlessRun jumped(std::move(b), InMemoryServices(), {.frame_s = 1.0 / 60});
    for (HeadlessRun* g : {&plain, &jumped}) {
      g->start_without_scene();
      g->load_scene(match_mode(id).scene_number);
    }
    for (int leg = 0; leg < 4; ++leg) {
      plain.advance(45.125);
      jumped.advance_skipping(45.125);
      ASSERT_EQ(Board(plain), Board(jumped)) << "after leg " << leg;
      EXPECT_EQ(plain.frames(), jumped.frames());
      EXPECT_EQ(plain.elapsed_s(), jumped.elapsed_s());
      EXPECT_EQ(plain.engine().clock().now_s(TimeKind::Real), jumped.engine().clock().now_s(TimeKind::Real));
    }
    const TurnController* dice = plain.engine().scenes().active()->find("Dice")->get_component<TurnController>();
    EXPECT_GT(dice->stats().rolls, 10);  // the timer and the computer rolled on their own
    EXPECT_GT(jumped.skipped_frames(), jumped.frames() / 2);
  }
}

}  // namespace
}  // namespace qv::test
