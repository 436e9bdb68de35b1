// `quorvane-sim match`: whole snakes-and-ladders matches of the real
// controllers on virtual time, summed up as one JSON object.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "commands.h"
#include "match_blocks.h"
#include "realtime_match.h"
#include "app/headless_run.h"
#include "app/in_memory_services.h"
#include "match/match_mode.h"
#include "match/match_runner.h"

namespace qv::sim {

namespace {

// Turns the options of one subcommand into a run of matches and prints the totals as a single JSON
// object. The parsed arguments are filled in once and then only read, so the worker threads can
// share them. A realtime run goes down its own path with its own totals type; the other modes play
// each block on a separate game and count the results. Both paths hand a block function to the
// block runner, which adds the totals up after its threads have joined, and only then is the
// object printed and the exit status chosen.
struct MatchArgs {
  std::optional<MatchModeId> mode;
  long matches = 1;
  std::uint64_t seed = 1;
  double frame_s = 1.0 / 30.0;
  bool frame_by_frame = false;  ///< run every frame rather than jump over the idle ones
  int jobs = CoresAvailable();  ///< threads that play the blocks of matches (--jobs); the totals do not depend on it
  // The default is taken from the realtime options, but the help text of --max-delay-ms quotes it
  // as a literal, so the two have to be changed together.
  std::int64_t max_delay_ms = RealtimeRunOptions{}.max_delay_ms;  ///< realtime: the longest delivery delay of a frame
};

/// What the snakes-and-ladders modes add up over a run (or one block of it).
struct MatchTotals {
  // Yellow, red and unfinished divide the matches between them: each match played adds one to
  // exactly one of the three.
  long yellow = 0, red = 0, unfinished = 0, rolls = 0, lost = 0, ladders = 0, snakes = 0;
  long long frames = 0, frames_jumped = 0;
  double virtual_s = 0;

  // The block runner calls this in block order, which matters for virtual_s: a floating-point sum
  // can change with the order of its terms. A field added to the struct but not here would be
  // missing from the printed totals.
  MatchTotals& operator+=(const MatchTotals& o) {
    yellow += o.yellow;
    red += o.red;
    unfinished += o.unfinished;
    rolls += o.rolls;
    lost += o.lost;
    ladders += o.ladders;
    snakes += o.snakes;
    frames += o.frames;
    frames_jumped += o.frames_jumped;
    virtual_s += o.virtual_s;
    return *this;
  }
};

// Matches the exact lower-case words; anything else gives nullopt, which the --mode handler turns
// into its error message.
std::optional<MatchModeId> parse_mode(std::string_view s) {
  if (s == "offline") return MatchModeId::Offline;
  if (s == "robot") return MatchModeId::Robot;
  if (s == "online") return MatchModeId::Online;      // the bet match's play; stakes and prizes are the menu's
  if (s == "realtime") return MatchModeId::Realtime;  // two games in a room of the in-process room server
  return std::nullopt;
}

// Reads a decimal number or a fraction. `out` is overwritten even when the result is false, so the
// option handlers parse into a local and store it only after their range check.
bool parse_number(std::string_view s, double& out) {
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  std::string text(s);
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // Text left over after the number means either a fraction or bad input: "16x" has no slash and
  // is refused.
  if (end != text.c_str() + text.size()) {
    // "1/30" as a fraction
    const auto slash = text.find('/');
    if (slash == std::string::npos) return false;
    double a = 0, b = 0;
    // Splits at the first slash and parses both sides the same way, so "1/30" gives a = 1, b = 30
    // and 0.0333. "1/" leaves an empty right side that reads as 0, and the zero check refuses it.
    if (!parse_number(text.substr(0, slash), a) || !parse_number(text.substr(slash + 1), b) || b == 0) return false;
    out = a / b;
  }
  return true;
}

/// The options of `match`, each writing into `out`; its --help is made from the same table.
cli::CommandLine options(MatchArgs& out) {
  using cli::Problem;
  // The handlers keep a reference to `out`, so it must outlive the returned object and its
  // parsing.
  cli::CommandLine cl("quorvane-sim match", "whole matches of the real controllers, as one JSON object");
  cl.set_usage(
      "usage: quorvane-sim match --mode offline|robot|online|realtime [--matches N]\n"
      "                          [--seed S] [--jobs N] [--frame SECONDS] [--frame-by-frame]\n"
      "                          [--max-delay-ms MS]");
  cl.value("--mode", "MODE",
           "offline, robot, online (the bet match's play) or realtime (two games "
           "in a room of the in-process room server); required",
           [&out](std::string_view v) -> Problem {
             out.mode = parse_mode(v);
             if (!out.mode) return "--mode wants offline, robot, online or realtime, got \"" + std::string(v) + "\"";
             return {};
           });
  cl.value("--matches", "N", "how many matches (1)", [&out](std::string_view v) -> Problem {
    double number = 0;
    if (!parse_number(v, number) || number < 1) return "--matches wants 1 or more, got \"" + std::string(v) + "\"";
    // The cast drops a fraction: 2.5 plays 2 matches.
    out.matches = static_cast<long>(number);
    return {};
  });
  cl.value("--seed", "S", "seed of the run (1; 0 is taken as 1)", [&out](std::string_view v) -> Problem {
    double number = 0;
    if (!parse_number(v, number) || number < 0)
      return "--seed wants a whole number, 0 or more, got \"" + std::string(v) + "\"";
    out.seed = static_cast<std::uint64_t>(number);
    return {};
  });
  cl.value("--frame", "SECONDS", "one frame of virtual time, at most 1/30 (1/30; fractions as 1/60)",
           [&out](std::string_view v) -> Problem {
             double number = 0;
             // The small tolerance admits a rounded-up decimal for 1/30, such as 0.0333333334,
             // while 0.034 is still refused.
             if (!parse_number(v, number) || number <= 0 || number > 1.0 / 30.0 + 1e-9)
               return "--frame wants a number of seconds above 0 and at most 1/30, got \"" + std::string(v) + "\"";
             out.frame_s = number;
             return {};
           });
  cl.value(
      "--jobs", "N",
      "threads that play the matches in blocks of 16, 1 to 1024 (the cores available); the totals do not depend on it",
      [&out](std::string_view v) -> Problem {
        double number = 0;
        // The range is tested before the cast, so the value is known to fit an int by then; 2.5
        // differs from its cast value 2 and is refused.
        if (!parse_number(v, number) || number < 1 || number > 1024 || number != static_cast<int>(number))
          return "--jobs wants a whole number from 1 to 1024, got \"" + std::string(v) + "\"";
        out.jobs = static_cast<int>(number);
        return {};
      });
  cl.value(
      "--max-delay-ms", "MS",
      "realtime: each frame between the games is delayed 0 to MS milliseconds, 0 to 10000 (300)",
      [&out](std::string_view v) -> Problem {
        double number = 0;
        if (!parse_number(v, number) || number < 0 || number > 10000 || number != static_cast<std::int64_t>(number))
          return "--max-delay-ms wants a whole number from 0 to 10000, got \"" + std::string(v) + "\"";
        out.max_delay_ms = static_cast<std::int64_t>(number);
        return {};
      });
  cl.flag("--frame-by-frame", "run every frame rather than jump over those in which nothing is due (same result)",
          [&out] { out.frame_by_frame = true; });
  cl.set_epilogue(
      "Exit status: 0 every match finished (realtime: and the copies agreed),\n"
      "1 otherwise, 2 bad usage.\n");
  return cl;
}

/// Two games per match in one room; the counts of the other modes plus how
/// often the two devices' copies of the match disagreed.
int RunRealtime(const MatchArgs& args) {
  RealtimeRunOptions options;
  options.matches = args.matches;
  options.seed = args.seed == 0 ? 1 : args.seed;
  options.frame_s = args.frame_s;
  options.max_delay_ms = args.max_delay_ms;
  const auto started = std::chrono::steady_clock::now();
  const RealtimeTotals t =
      RunMatchBlocks<RealtimeTotals>(args.matches, options.seed, args.jobs, [&](long, std::uint64_t seed, long count) {
        // Blocks may run at the same time, so each changes a copy of the shared options. For 40
        // matches the counts are 16, 16 and 8.
        RealtimeRunOptions block = options;
        block.seed = seed;
        block.matches = count;
        return RunRealtimeMatches(block);
      });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("{\"mode\":\"realtime\",\"matches\":%ld,\"yellow_wins\":%ld,\"red_wins\":%ld,", args.matches,
              t.yellow_wins, t.red_wins);
  // Printed only when it is not zero, so a reader of the JSON should take a missing key as 0.
  if (t.unfinished > 0) std::printf("\"unfinished\":%ld,", t.unfinished);
  std::printf("\"rolls\":%ld,\"lost_rolls\":%ld,\"ladders\":%ld,\"snakes\":%ld,", t.rolls, t.lost_rolls, t.ladders,
              t.snakes);
  std::printf("\"faces\":[%ld,%ld,%ld,%ld,%ld,%ld],\"verified_rolls\":%ld,", t.faces[0], t.faces[1], t.faces[2],
              t.faces[3], t.faces[4], t.faces[5], t.verified_rolls);
  std::printf(
      "\"copies_disagree\":%ld,\"ends_disagree\":%ld,\"honest_calls_dropped\":%ld,\"repeated_move_requests\":%ld,"
      "\"late_move_requests\":%ld,\"late_hand_overs\":%ld,\"late_calls\":%ld,\"reconnects\":%ld,\"seconds\":%.3f}\n",
      t.copies_disagree, t.ends_disagree, t.honest_calls_dropped, t.repeated_move_requests, t.late_move_requests,
      t.late_hand_overs, t.late_calls, t.reconnects, seconds);
  // Only these four counters decide the exit status; late requests, repeated requests and
  // reconnects are reported without failing the run.
  const bool sound = t.unfinished == 0 && t.copies_disagree == 0 && t.ends_disagree == 0 && t.honest_calls_dropped == 0;
  return sound ? 0 : 1;
}

/// One block of matches of a snakes-and-ladders mode on an App of its own.
MatchTotals PlayBlock(const MatchArgs& args, const MatchMode& mode, std::uint64_t seed, long matches) {
  AppOptions app_options;
  app_options.seed = seed;
  HeadlessRun game(std::move(app_options), InMemoryServices(), {.frame_s = args.frame_s});
  game.start_without_scene();
  MatchRunOptions options;
  options.frame_s = args.frame_s;
  auto frame = [&game](double dt) { game.frame(dt); };
  SkipIdleFrames skip;
  // Jumps go through the same game as the frames, whose counters are read at the end of the block.
  if (!args.frame_by_frame) skip = [&game](std::int64_t max, double dt) { return game.skip_idle(max, dt); };

  MatchTotals t;
  for (long i = 0; i < matches; ++i) {
    const MatchResult r = PlayMatch(game.ctx(), mode, options, frame, skip);
    // Tested before the winner, since an unfinished match would otherwise count as a win for one
    // side.
    if (!r.finished) {
      ++t.unfinished;
    } else if (r.yellow_won) {
      ++t.yellow;
    } else {
      ++t.red;
    }
    // Unfinished matches add their rolls and time too.
    t.rolls += r.stats.rolls;
    t.virtual_s += r.virtual_s;
    t.lost += r.stats.lost_rolls;
    t.ladders += r.stats.ladders;
    t.snakes += r.stats.snakes;
  }
  // One game plays the whole block, so its frame counters are read once, after the loop; adding
  // them per match would count earlier matches again.
  t.frames = game.frames();
  t.frames_jumped = game.skipped_frames();
  return t;
}

}  // namespace

int RunMatchCommand(std::span<const std::string_view> args) {
  std::optional<MatchArgs> parsed{std::in_place};
  if (const std::optional<int> status = options(*parsed).parse_or_exit_status({args.begin(), args.end()}))
    return *status;
  // Checked after parsing, so that --help works without a mode.
  if (!parsed->mode) {
    std::fprintf(stderr,
                 "quorvane-sim match: --mode offline|robot|online|realtime is required (see quorvane-sim "
                 "match --help)\n");
    return 2;
  }
  if (*parsed->mode == MatchModeId::Realtime) return RunRealtime(*parsed);
  const MatchMode& mode = match_mode(*parsed->mode);

  const std::uint64_t seed = parsed->seed == 0 ? 1 : parsed->seed;  // 0 would mean "from the wall clock"
  const auto started = std::chrono::steady_clock::now();
  // The lambda captures locals by reference, which holds because the runner joins its threads
  // before returning.
  const MatchTotals t = RunMatchBlocks<MatchTotals>(
      parsed->matches, seed, parsed->jobs,
      [&](long, std::uint64_t block_seed, long count) { return PlayBlock(*parsed, mode, block_seed, count); });
  // Real elapsed time, so this field varies between runs of the same seed.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // The name is printed by length, and the precision argument of printf must be an int, hence the
  // cast.
  std::printf("{\"mode\":\"%.*s\",\"matches\":%ld,\"yellow_wins\":%ld,\"red_wins\":%ld,",
              static_cast<int>(mode.name.size()), mode.name.data(), parsed->matches, t.yellow, t.red);
  std::printf("\"frames\":%lld,\"frames_jumped\":%lld,\"virtual_s\":%.6f,", t.frames, t.frames_jumped, t.virtual_s);
  if (t.unfinished > 0) std::printf("\"unfinished\":%ld,", t.unfinished);
  std::printf("\"rolls\":%ld,\"lost_rolls\":%ld,\"ladders\":%ld,\"snakes\":%ld,\"seconds\":%.3f}\n", t.rolls, t.lost,
              t.ladders, t.snakes, seconds);
  return t.unfinished > 0 ? 1 : 0;
}

}  // namespace qv::sim
