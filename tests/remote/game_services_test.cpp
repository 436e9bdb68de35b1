// The game's remote game services against the real services core and SQLite
// store, on virtual time through the in-process hub; the device identity file;
// and one flow over a real loopback socket against the embedded server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/remote/device_identity.h"
#include "platform/remote/hub/in_process_room_hub.h"
#include "platform/remote/remote_game_services.h"
#include "room_world.h"
#include "server/services/game_services_core.h"
#include "server/services/sqlite_score_store.h"

#ifdef QV_HAVE_EMBEDDED_SERVER
#include <chrono>
#include <thread>

#include "server/embedded.h"
#include "platform/remote/make_remote_game_services.h"
#endif

namespace qv::remote::testing {
namespace {

// Drives sign-in, score reports, leaderboard loads and profile lookups from the client side and
// checks what comes back. In the fixture tests all games share one store and one server core,
// while each game has its own message queue and log. Answers arrive as callbacks run from a game's
// queue, so the helpers start a request and then alternate between running queues and moving the
// hub's clock until the answer is there. The identity test needs only a folder, and the socket
// test waits on real time because its server does not follow the virtual clock.
const char* kBoard = "quorvane_coins";

// A fresh folder that lives as long as the object. Declare it before anything that keeps files
// open in it, so that it is removed last.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("qv-remote-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The overload with an error code does not throw when removal fails, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Builds ids of 33 characters and secrets of 64, the sizes the identity file test expects of real
// ones. Equal id digits with different secret digits give the same user with the wrong
// credentials.
DeviceIdentity identity(char id_digit, char secret_digit) {
  return {"d" + std::string(32, id_digit), std::string(64, secret_digit)};
}

/// One game: its queue, log and services over a hub transport.
struct Game {
  // The name is the handle by which a test later cuts this game's connection, as in
  // hub_.drop("ann"). An empty id makes a game without an identity.
  Game(InProcessRoomHub& hub, const std::string& name, std::optional<DeviceIdentity> id) {
    RemoteGameServicesSettings settings{"ws://hub", "1.0", std::move(id)};
    // Transport and services get the same queue, so running that one queue delivers everything
    // meant for this game.
    services = std::make_unique<RemoteGameServices>(std::move(settings), hub.make_transport(queue, name), log, queue);
  }
  // The queue and the log are declared before the services that use them, so they are destroyed
  // after them.
  MainThreadQueue queue;
  RecordingLog log;
  std::unique_ptr<RemoteGameServices> services;
};

class RemoteGameServicesTest : public ::testing::Test {
 protected:
  RemoteGameServicesTest()
      : store_(server::SqliteScoreStore::open(dir_.path() / "store.sqlite", nullptr)),
        services_(*store_, server::GameServicesConfig{}, nullptr),
        core_(server::CoreConfig{server::Limits{}, nullptr, nullptr, &services_}),
        hub_(core_) {}

  std::unique_ptr<Game> game(const std::string& name, std::optional<DeviceIdentity> id) {
    // Held by pointer so that the game never moves: its services keep working with the queue and
    // log inside it.
    return std::make_unique<Game>(hub_, name, std::move(id));
  }

  /// Runs virtual time in 10 ms steps until `done` (at most 10 s of it).
  bool pump(const std::vector<Game*>& games, const std::function<bool()>& done) {
    // 1000 steps of 10 ms make the 10 s bound, all of it virtual.
    for (int step = 0; step < 1000; ++step) {
      // Queues run before done() is asked, so an answer that the previous advance put there counts
      // in this round. A game left out of the list gets no callbacks meanwhile.
      for (Game* g : games) g->queue.run_pending();
      if (done()) return true;
      hub_.advance_to(hub_.now_ms() + 10);
    }
    return done();
  }

  SignInStatus sign_in(Game& g) {
    std::optional<SignInStatus> got;
    g.services->sign_in([&got](SignInStatus s) { got = s; });
    // The callback must come later from the queue; a caller may rely on its own code after
    // sign_in() running first.
    EXPECT_FALSE(got) << "answered inside the call";
    EXPECT_TRUE(pump({&g}, [&] { return got.has_value(); }));
    // After a timeout the EXPECT above has already failed the test; the fallback only avoids
    // reading an empty optional. The helpers below do the same.
    return got.value_or(SignInStatus::NotAvailable);
  }
  bool report(Game& g, std::int64_t score) {
    std::optional<bool> ok;
    g.services->report_score(kBoard, score, [&ok](bool r) { ok = r; });
    EXPECT_TRUE(pump({&g}, [&] { return ok.has_value(); }));
    return ok.value_or(false);
  }
  LeaderboardPage load(Game& g) {
    std::optional<LeaderboardPage> page;
    LeaderboardQuery query;
    query.leaderboard_id = kBoard;
    g.services->load_scores(query, [&page](LeaderboardPage p) { page = std::move(p); });
    EXPECT_TRUE(pump({&g}, [&] { return page.has_value(); }));
    return page.value_or(LeaderboardPage{});
  }
  std::vector<UserProfile> users(Game& g, const std::vector<std::string>& ids) {
    std::optional<std::vector<UserProfile>> got;
    g.services->load_users(ids, [&got](std::vector<UserProfile> p) { got = std::move(p); });
    EXPECT_TRUE(pump({&g}, [&] { return got.has_value(); }));
    return got.value_or(std::vector<UserProfile>{});
  }

  // The order matters: the store lies in the folder, the services use the store, the core points
  // to the services and the hub drives the core. Construction follows this order and destruction
  // reverses it, so the store is gone before its folder is removed.
  TempDir dir_;
  std::unique_ptr<server::SqliteScoreStore> store_;
  server::GameServicesCore services_;
  server::ServerCore core_;
  InProcessRoomHub hub_;
};

TEST_F(RemoteGameServicesTest, TwoGamesSeeEachOtherOrderedByCoins) {
  auto ann = game("ann", identity('a', '1'));
  auto bob = game("bob", identity('b', '2'));
  // Set before sign-in, so that the server has a name and avatar to give to other players.
  ann->services->set_local_profile("Ann", 3);
  bob->services->set_local_profile("Bob", 7);
  ASSERT_EQ(sign_in(*ann), SignInStatus::Success);
  ASSERT_EQ(sign_in(*bob), SignInStatus::Success);
  EXPECT_TRUE(ann->services->is_signed_in());
  EXPECT_EQ(ann->services->user_name(), "Ann");
  EXPECT_EQ(ann->services->user_id(), identity('a', '1').user_id);
  EXPECT_TRUE(report(*ann, 0));
  EXPECT_TRUE(report(*bob, 0));
  EXPECT_TRUE(report(*ann, 5200));
  EXPECT_TRUE(report(*bob, 6100));

  const LeaderboardPage page = load(*ann);
  ASSERT_TRUE(page.valid);
  ASSERT_EQ(page.scores.size(), 2u);
  EXPECT_EQ(page.scores[0].user_id, bob->services->user_id());
  EXPECT_EQ(page.scores[0].rank, 1);
  EXPECT_EQ(page.scores[0].value, 6100);
  EXPECT_EQ(page.scores[1].rank, 2);
  // The page carries the asking player's own entry beside the list, here Ann's second place with
  // 5200 behind Bob's 6100.
  EXPECT_EQ(page.player.user_id, ann->services->user_id());
  EXPECT_EQ(page.player.rank, 2);
  EXPECT_EQ(page.player.value, 5200);

  // Asked for in rank order, and the answers must keep the order of the request: Bob first, then
  // Ann.
  const auto profiles = users(*ann, {page.scores[0].user_id, page.scores[1].user_id});
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0].name, "Bob");
  EXPECT_EQ(profiles[0].avatar_index, 7);
  EXPECT_EQ(profiles[1].name, "Ann");
  EXPECT_EQ(profiles[1].avatar_index, 3);

  // Ann's higher balance at her next save shows on Bob's next load.
  EXPECT_TRUE(report(*ann, 9000));
  // Ann's 9000 now beats Bob's 6100, so the same board puts Bob second.
  const LeaderboardPage later = load(*bob);
  EXPECT_EQ(later.scores[0].user_id, ann->services->user_id());
  EXPECT_EQ(later.player.rank, 2);
  EXPECT_EQ(ann->services->profile_image(ann->services->user_id()), nullptr);
}

TEST_F(RemoteGameServicesTest, ASecondDeviceWithTheSameIdIsRefusedAndPostsNothing) {
  auto ann = game("ann", identity('a', '1'));
  ASSERT_EQ(sign_in(*ann), SignInStatus::Success);
  EXPECT_TRUE(report(*ann, 5000));
  // Same user id as Ann, but another secret.
  auto thief = game("thief", identity('a', '9'));
  EXPECT_EQ(sign_in(*thief), SignInStatus::Failed);
  EXPECT_FALSE(thief->services->is_signed_in());
  EXPECT_EQ(thief->services->user_id(), "");
  // 99999 would top the board if it were accepted; the last check finds Ann's 5000 as the only
  // score.
  EXPECT_FALSE(report(*thief, 99999));
  EXPECT_FALSE(load(*thief).valid);
  EXPECT_TRUE(thief->log.has_warning("bad_credentials"));
  // Refused for the run: asking again does not try again.
  EXPECT_EQ(sign_in(*thief), SignInStatus::Failed);
  const LeaderboardPage page = load(*ann);
  ASSERT_EQ(page.scores.size(), 1u);
  EXPECT_EQ(page.scores[0].value, 5000);
}

TEST_F(RemoteGameServicesTest, WithoutSignInOrIdentityEveryRequestFailsAtOnce) {
  auto none = game("none", std::nullopt);
  EXPECT_EQ(sign_in(*none), SignInStatus::NotAvailable);
  // Has an identity but never signs in before its requests, unlike the game above, which has none
  // and gets NotAvailable.
  auto early = game("early", identity('e', '5'));
  std::optional<bool> ok;
  early->services->report_score(kBoard, 10, [&ok](bool r) { ok = r; });
  EXPECT_FALSE(ok);  // not inside the call
  // One run of the queue is enough, with no hub time passing, because the failure does not wait
  // for a server.
  early->queue.run_pending();
  // Compares with a stored false. The EXPECT_FALSE(ok) above means something else: that no answer
  // had come yet.
  EXPECT_EQ(ok, false);
  EXPECT_FALSE(load(*early).valid);
  EXPECT_TRUE(users(*early, {"x"}).empty());
  // None of the failures so far may have cost a connection attempt.
  EXPECT_EQ(hub_.connect_attempts(), 0u);

  hub_.set_reachable(false);
  EXPECT_EQ(sign_in(*early), SignInStatus::Failed);
}

TEST_F(RemoteGameServicesTest, ADroppedConnectionSignsInAgainForTheNextRequest) {
  auto ann = game("ann", identity('a', '1'));
  ann->services->set_local_profile("Ann", 1);
  ASSERT_EQ(sign_in(*ann), SignInStatus::Success);
  // A report in flight when the connection drops fails.
  std::optional<bool> lost;
  ann->services->report_score(kBoard, 700, [&lost](bool r) { lost = r; });
  // No virtual time has passed since the report was made, so it cannot have been answered yet.
  hub_.drop("ann");
  // The loss has to be reported to the caller; a callback that never came would run into the
  // pump's limit.
  ASSERT_TRUE(pump({ann.get()}, [&] { return lost.has_value(); }));
  EXPECT_EQ(lost, false);
  // The next one reconnects, signs in with the new name, and goes through.
  ann->services->set_local_profile("Annie", 2);
  // There is no sign_in() call here: the report itself has to bring the connection and the sign-in
  // back.
  EXPECT_TRUE(report(*ann, 800));
  EXPECT_EQ(load(*ann).player.value, 800);
  const auto profiles = users(*ann, {ann->services->user_id()});
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].name, "Annie");
  EXPECT_EQ(profiles[0].avatar_index, 2);
}

TEST_F(RemoteGameServicesTest, ARenameRidesOnTheNextReport) {
  auto ann = game("ann", identity('a', '1'));
  ann->services->set_local_profile("Ann", 1);
  ASSERT_EQ(sign_in(*ann), SignInStatus::Success);
  ann->services->set_local_profile(std::string(80, 'x'), 4);  // cut to the server's 64 bytes
  // The score is beside the point. No new sign-in happens after the rename, so this report has to
  // carry the name.
  EXPECT_TRUE(report(*ann, 1));
  const auto profiles = users(*ann, {ann->services->user_id()});
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].name, std::string(64, 'x'));
  EXPECT_EQ(profiles[0].avatar_index, 4);
}

// --- the identity file ------------------------------------------------------

unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  // Keeps the nine permission bits and drops the file type, so the result compares directly with
  // 0600.
  return st.st_mode & 0777;
}

TEST(DeviceIdentity, MadeOnceReadableByItsOwnerOnlyAndNeverLogged) {
  TempDir dir;
  const auto path = dir.path() / kDeviceIdentityFileName;
  RecordingLog log;
  const auto first = LoadOrCreateDeviceIdentity(path, log);
  ASSERT_TRUE(first);
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(first->user_id.size(), 33u);
  EXPECT_EQ(first->secret.size(), 64u);
  // The second call finds the file and must return the same pair, or the player would become a new
  // user at each start.
  const auto again = LoadOrCreateDeviceIdentity(path, log);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->user_id, first->user_id);
  EXPECT_EQ(again->secret, first->secret);
  // Another path gets another secret, so the value is made per file and is not a constant.
  EXPECT_NE(LoadOrCreateDeviceIdentity(dir.path() / "other", log)->secret, first->secret);

  // A file others can read is narrowed; one that holds no identity is replaced.
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(LoadOrCreateDeviceIdentity(path, log)->secret, first->secret);
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_TRUE(log.has_warning("readable by others"));
  { std::ofstream(path) << "not an identity\n"; }
  // The stream above is a temporary in its own block, so its text is written and the file closed
  // before this call reads it.
  const auto fresh = LoadOrCreateDeviceIdentity(path, log);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh->secret, first->secret);
  // By now the log holds the warning about the readable file; no warning may quote the secret.
  for (const std::string& line : log.warnings) EXPECT_EQ(line.find(first->secret), std::string::npos) << line;

  // A folder that cannot hold it: no identity, said once.
  EXPECT_FALSE(LoadOrCreateDeviceIdentity(dir.path() / "missing-folder" / "id", log));
  EXPECT_TRUE(log.has_warning("without the leaderboard"));
}

#ifdef QV_HAVE_EMBEDDED_SERVER
// --- over a real socket -----------------------------------------------------

bool pump_real(MainThreadQueue& queue, const std::function<bool()>& done) {
  // A steady clock, so a change of the system time cannot shorten or stretch the 20 s limit.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    // The callbacks run here, on the test's own thread, so the optionals they fill need no lock.
    queue.run_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(RemoteGameServicesSocket, TheEmbeddedServerKeepsScoresInItsDataFolderAcrossARestart) {
  TempDir host_dir;
  TempDir game_dir;
  // Port 0 lets the system choose a free port, so the real one has to be asked for with port().
  auto server = server::start_embedded_server("127.0.0.1", 0, nullptr, server::Limits{}, host_dir.path());
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(std::filesystem::exists(host_dir.path() / "game_services.sqlite"));
  const std::string address = "ws://127.0.0.1:" + std::to_string(server->port());
  MainThreadQueue queue;
  RecordingLog log;
  {
    // Scoped so that the first client is gone before the server stops.
    auto services = MakeRemoteGameServices(address, "1.0", game_dir.path(), log, queue);
    services->set_local_profile("Ann", 2);
    std::optional<SignInStatus> status;
    services->sign_in([&status](SignInStatus s) { status = s; });
    ASSERT_TRUE(pump_real(queue, [&] { return status.has_value(); }));
    ASSERT_EQ(*status, SignInStatus::Success);
    std::optional<bool> ok;
    services->report_score(kBoard, 4321, [&ok](bool r) { ok = r; });
    ASSERT_TRUE(pump_real(queue, [&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
  }
  // The old server must be destroyed before the next one starts, because the store cannot be had
  // by two servers at once.
  server.reset();
  server = server::start_embedded_server("127.0.0.1", 0, nullptr, server::Limits{}, host_dir.path());
  ASSERT_NE(server, nullptr);
  // The port may differ after the restart, so the address is built again. The game folder is the
  // same, so the identity file made by the first client is used.
  auto services =
      MakeRemoteGameServices("ws://127.0.0.1:" + std::to_string(server->port()), "1.0", game_dir.path(), log, queue);
  std::optional<SignInStatus> status;
  services->sign_in([&status](SignInStatus s) { status = s; });
  ASSERT_TRUE(pump_real(queue, [&] { return status.has_value(); }));
  ASSERT_EQ(*status, SignInStatus::Success);  // the same identity, still registered
  std::optional<LeaderboardPage> page;
  LeaderboardQuery query;
  query.leaderboard_id = kBoard;
  services->load_scores(query, [&page](LeaderboardPage p) { page = std::move(p); });
  ASSERT_TRUE(pump_real(queue, [&] { return page.has_value(); }));
  ASSERT_TRUE(page->valid);
  // Nothing was reported since the restart, so 4321 can only come from the data folder.
  EXPECT_EQ(page->player.value, 4321);
  EXPECT_EQ(page->player.rank, 1);

  // A second server on the same data folder cannot have the store: it serves
  // rooms only, and a sign-in there fails instead of hanging.
  auto second = server::start_embedded_server("127.0.0.1", 0, nullptr, server::Limits{}, host_dir.path());
  ASSERT_NE(second, nullptr);
  // A folder of its own gives this game a new identity, so the failed sign-in cannot be blamed on
  // a clash with the first one.
  TempDir other_game;
  auto refused =
      MakeRemoteGameServices("ws://127.0.0.1:" + std::to_string(second->port()), "1.0", other_game.path(), log, queue);
  std::optional<SignInStatus> second_status;
  refused->sign_in([&second_status](SignInStatus s) { second_status = s; });
  ASSERT_TRUE(pump_real(queue, [&] { return second_status.has_value(); }));
  EXPECT_EQ(*second_status, SignInStatus::Failed);
}
#endif

}  // namespace
}  // namespace qv::remote::testing
