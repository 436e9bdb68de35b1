#include "realtime_match.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "app/headless_run.h"
#include "app/in_memory_services.h"
#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "net/dice_controller.h"
#include "net/pin_controller.h"
#include "net/room_link.h"
#include "net/rooms_menu.h"
#include "platform/remote/hub/in_process_room_hub.h"
#include "platform/remote/remote_room_service.h"
#include "record/data_manager.h"

namespace qv::sim {

namespace {

constexpr std::int32_t kStartCoins = 5000;  // enough for the 500 stake of every match
constexpr std::int32_t kPrize = 1000;       // per handling of a finish
constexpr std::int32_t kStake = 500;
constexpr double kSettle_s = 3;     // after both finishes: the last steps and both reports
constexpr double kRoomWait_s = 10;  // virtual time allowed for entering a room
// Applies per device and per kind of line, so a run shows at most 2 * 2 * 20 = 80 of them.
constexpr int kMostWarningsShown = 20;

/// Shows a game's first warnings and errors on standard error; the figures come
/// from the games' own counts, not from here.
class WarningLog final : public Log {
 public:
  explicit WarningLog(std::string device) : device_(std::move(device)) {}
  void write(LogLevel level, std::string_view line) override {
    if (level < LogLevel::Warning || shown_++ >= kMostWarningsShown) return;
    std::fprintf(stderr, "quorvane-sim: %s: %.*s\n", device_.c_str(), static_cast<int>(line.size()), line.data());
  }

 private:
  std::string device_;
  int shown_ = 0;
};

/// Adds what one copy of a match counted to the run's totals.
void AddCounts(const CallCounts& c, RealtimeTotals& totals) {
  // Calls after the finish are not counted: the match is over.
  totals.honest_calls_dropped += c.dropped;
  totals.repeated_move_requests += c.repeated_move_requests;
  totals.late_move_requests += c.late_move_requests;
  totals.late_hand_overs += c.late_hand_overs;
  totals.late_calls += c.late_calls;
}

/// One device: a headless game whose room service is a room client on the hub.
class Phone {
 public:
  Phone(remote::InProcessRoomHub& hub, const std::string& name, std::uint64_t seed, double frame_s,
        RealtimeTotals& totals)
      : totals_(totals) {
    PlatformOverrides overrides = InMemoryServices(LogLevel::Debug);
    auto log = std::make_unique<WarningLog>(name);
    log_ = log.get();
    overrides.log = std::move(log);
    AppOptions app_options;
    app_options.seed = seed;
    game_ = std::make_unique<HeadlessRun>(std::move(app_options), std::move(overrides),
                                          HeadlessOptions{.frame_s = frame_s});
    game_->start_without_scene();
    remote::RemoteRoomConfig config;
    config.settings = {.server_address = "ws://hub", .app_version = "sim", .user_id = name + "-device"};
    rooms_ = std::make_unique<remote::RemoteRoomService>(config, hub.make_transport(game_->app().main_queue(), name),
                                                         *log_, game_->app().main_queue(),
                                                         [&hub] { return static_cast<double>(hub.now_ms()) / 1000.0; });
    rooms_->set_local_nickname(name);
    rooms_->set_local_property("PicNo", std::int32_t{1});
    game_->ctx().services.rooms = rooms_.get();
  }
  ~Phone() {
    game_->ctx().services.rooms = nullptr;
    game_.reset();  // the scene's listeners go before the service
  }

  HeadlessRun& game() { return *game_; }
  remote::RemoteRoomService& rooms() { return *rooms_; }
  PlayerData& record() { return game_->ctx().data_manager().playerData; }
  DiceController* dice() const { return dice_; }

  /// Opens the match scene; false when it has no die.
  bool open_match() {
    collect_counts();  // the last match's copy goes with its scene
    record().coins = kStartCoins;
    game_->load_scene(4);
    Scene* s = game_->engine().scenes().active();
    Node* die = s ? s->find("Dice") : nullptr;
    dice_ = die ? die->get_component<DiceController>() : nullptr;
    return dice_ && dice_->YellowPin && dice_->RedPin;
  }
  bool shown(std::string_view name) {
    Scene* s = game_->engine().scenes().active();
    Node* n = s ? s->find(name) : nullptr;
    return n && n->active_in_hierarchy();
  }
  /// Adds the counts of the match scene still open (once) to the totals.
  void collect_counts() {
    if (dice_ && dice_->link) AddCounts(dice_->link->counts(), totals_);
    dice_ = nullptr;
  }

 private:
  RealtimeTotals& totals_;
  std::unique_ptr<remote::RemoteRoomService> rooms_;
  std::unique_ptr<HeadlessRun> game_;
  WarningLog* log_ = nullptr;
  DiceController* dice_ = nullptr;
};

/// What a copy's hand-over settles: the side that passed the turn and the square
/// its token moved to. The other token is checked at its own side's hand-overs
/// (the next turn's first steps may run in the frame of this one), and a walk or
/// climb still under way on the slower copy is not taken for a disagreement; the
/// end of the match compares every square.
struct BoardAtHandOver {
  std::string passed_by;
  std::int32_t final_square = 0;
  bool operator==(const BoardAtHandOver&) const = default;
};

BoardAtHandOver board_after_hand_over(const DiceController& d, const std::string& passed_by) {
  return {.passed_by = passed_by, .final_square = d.token(passed_by)->PinFinalvalue};
}

/// Both tokens of both copies, and the side to move.
bool copies_agree(const DiceController& a, const DiceController& b) {
  for (const std::string_view side : {"YELLOW", "RED"}) {
    const PinController& x = *a.token(side);
    const PinController& y = *b.token(side);
    if (x.PinFinalvalue != y.PinFinalvalue || x.PinCurrentNumber != y.PinCurrentNumber) return false;
  }
  return a.CurrentPlayer == b.CurrentPlayer;
}

class Run {
 public:
  explicit Run(const RealtimeRunOptions& options)
      : options_(options),
        yellow_(hub_, "yellow", options.seed * 2 + 1, options.frame_s, totals_),
        red_(hub_, "red", options.seed * 2 + 2, options.frame_s, totals_) {
    hub_.set_delay(
        remote::seeded_delay(static_cast<std::uint32_t>(options.seed), options.min_delay_ms, options.max_delay_ms));
  }

  RealtimeTotals play() {
    for (Phone* p : {&yellow_, &red_}) p->rooms().connect_using_settings();
    if (!run_until([&] { return connected(yellow_) && connected(red_); }, kRoomWait_s)) {
      std::fprintf(stderr, "quorvane-sim: the games could not reach the room server\n");
      totals_.unfinished = options_.matches;
      return totals_;
    }
    for (long i = 0; i < options_.matches; ++i) play_match(i);
    for (Phone* p : {&yellow_, &red_}) {
      p->collect_counts();
      totals_.reconnects += p->rooms().reconnects();
    }
    return totals_;
  }

 private:
  static bool connected(Phone& p) { return p.rooms().state() == ConnectionState::Connected; }

  /// One frame of both games, the hub first on the same virtual clock.
  void frame() {
    // The clock keeps its fraction and only the value given to the hub is cut to whole
    // milliseconds: 33, then 66 at 1/30 s. Adding up cut values would make the hub lag behind the
    // games.
    now_ms_ += options_.frame_s * 1000.0;
    hub_.advance_to(static_cast<std::int64_t>(now_ms_));
    yellow_.game().frame();
    red_.game().frame();
  }
  template <class Done>
  bool run_until(Done done, double limit_s) {
    // Tests done before each frame, so a condition that already holds costs no virtual time.
    // Returns false once the limit has passed.
    for (double t = 0; !done(); t += options_.frame_s) {
      if (t > limit_s) return false;
      frame();
    }
    return true;
  }

  /// Both games in one closed room of their own, as the rooms menu leaves them.
  bool meet(long index) {
    const std::string name = "sim" + std::to_string(index);
    const RoomOptions room{.max_players = RoomsMenu::kMaxPlayers, .player_ttl_ms = RoomsMenu::kPlayerTtl_ms};
    if (!yellow_.rooms().create_room(name, room)) return false;
    if (!run_until([&] { return yellow_.rooms().in_room(); }, kRoomWait_s)) return false;
    if (!red_.rooms().join_room(name)) return false;
    if (!run_until([&] { return red_.rooms().in_room() && yellow_.rooms().player_count() == 2; }, kRoomWait_s))
      return false;
    yellow_.rooms().set_room_open(false);
    yellow_.rooms().set_room_visible(false);
    return yellow_.rooms().is_master_client() && !red_.rooms().is_master_client();
  }

  void leave() {
    // As the game leaves a room: inactive, the slot kept for its time-to-live.
    for (Phone* p : {&yellow_, &red_}) p->rooms().leave_room(true);
    // Waits until both are out, because the next match begins by creating and joining another
    // room.
    run_until([&] { return !yellow_.rooms().in_room() && !red_.rooms().in_room(); }, kRoomWait_s);
  }

  void play_match(long index) {
    if (!meet(index) || !yellow_.open_match() || !red_.open_match()) {
      std::fprintf(stderr, "quorvane-sim: match %ld could not start\n", index);
      ++totals_.unfinished;
      leave();
      return;
    }
    DiceController& m = *yellow_.dice();
    DiceController& o = *red_.dice();
    const std::int32_t ladders_before = yellow_.record().stairsUp;
    const std::int32_t bites_before = yellow_.record().snakeBites;
    std::string seen[2] = {m.CurrentPlayer, o.CurrentPlayer};
    // Each copy's board at each of its hand-overs: the n-th of one device is
    // compared with the n-th of the other, so a device that is already into the
    // next turn when the slower one hands over is not taken for a disagreement.
    std::vector<BoardAtHandOver> boards[2];
    std::size_t compared = 0;
    bool rolled = false, played = false;  // the master's copy of the turn, as last seen

    double t = 0;
    for (; !(m.match_over() && o.match_over()) && t < options_.limit_s; t += options_.frame_s) {
      frame();
      DiceController* both[2] = {&m, &o};
      for (int i = 0; i < 2; ++i) {
        if (both[i]->CurrentPlayer == seen[i]) continue;
        boards[i].push_back(board_after_hand_over(*both[i], seen[i]));
        seen[i] = both[i]->CurrentPlayer;
        if (i == 0 && rolled && !played) ++totals_.lost_rolls;
      }
      const RealtimeTurn& turn = m.turn();
      if (turn.rolled && !rolled) {
        ++totals_.rolls;
        if (turn.roll >= 1 && turn.roll <= 6) ++totals_.faces[static_cast<std::size_t>(turn.roll - 1)];
      }
      rolled = turn.rolled;
      played = turn.played;
      // Once both devices have made a hand-over, their copies must agree.
      for (; compared < std::min(boards[0].size(), boards[1].size()); ++compared)
        if (boards[0][compared] != boards[1][compared]) ++totals_.copies_disagree;
      for (DiceController* d : both)
        if (!d->match_over() && d->local_turn() && d->values().DiceClick) d->OnMouseDown();
    }
    if (!(m.match_over() && o.match_over())) {
      ++totals_.unfinished;
    } else {
      // The finish report and its answer cross the network once each way.
      run_until([] { return false; }, kSettle_s + 2.0 * static_cast<double>(options_.max_delay_ms) / 1000.0);
      const bool yellow_won = m.YellowPin->PinFinalvalue == 100;
      ++(yellow_won ? totals_.yellow_wins : totals_.red_wins);
      Phone& winner = yellow_won ? yellow_ : red_;
      Phone& loser = yellow_won ? red_ : yellow_;
      const bool ends_agree = copies_agree(m, o) && winner.shown("WinPanel") && !winner.shown("LosePanel") &&
                              loser.shown("LosePanel") && !loser.shown("WinPanel") &&
                              winner.record().coins == kStartCoins - kStake + 2 * kPrize &&
                              loser.record().coins == kStartCoins - kStake;
      if (!ends_agree) ++totals_.ends_disagree;
    }
    totals_.verified_rolls += m.unchecked() ? 0 : m.fair().rolls();
    totals_.ladders += yellow_.record().stairsUp - ladders_before;
    totals_.snakes += yellow_.record().snakeBites - bites_before;
    leave();
  }

  RealtimeRunOptions options_;
  // Declared before the phones, whose logs hold references to it.
  RealtimeTotals totals_;
  remote::InProcessRoomHub hub_;  // before the phones: it outlives their transports
  Phone yellow_;                  // the creator: the master client
  Phone red_;
  // Runs on through all the matches, as the hub does.
  double now_ms_ = 0;
};

}  // namespace

RealtimeTotals& operator+=(RealtimeTotals& sum, const RealtimeTotals& more) {
  sum.yellow_wins += more.yellow_wins;
  sum.red_wins += more.red_wins;
  sum.unfinished += more.unfinished;
  sum.rolls += more.rolls;
  for (std::size_t face = 0; face < sum.faces.size(); ++face) sum.faces[face] += more.faces[face];
  sum.verified_rolls += more.verified_rolls;
  sum.lost_rolls += more.lost_rolls;
  sum.ladders += more.ladders;
  sum.snakes += more.snakes;
  sum.copies_disagree += more.copies_disagree;
  sum.ends_disagree += more.ends_disagree;
  sum.repeated_move_requests += more.repeated_move_requests;
  sum.late_move_requests += more.late_move_requests;
  sum.late_hand_overs += more.late_hand_overs;
  sum.late_calls += more.late_calls;
  sum.honest_calls_dropped += more.honest_calls_dropped;
  sum.reconnects += more.reconnects;
  return sum;
}

RealtimeTotals RunRealtimeMatches(const RealtimeRunOptions& options) {
  Run run(options);
  return run.play();
}

}  // namespace qv::sim
