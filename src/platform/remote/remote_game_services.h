// The game services of quorvane-server (docs/protocol.md §12) behind the game's
// GameServices interface: sign-in with the device identity, score reports,
// score and profile loads.
//
// It keeps a connection of its own to the server (not the rooms'): the rooms
// connect only for a friends' match and rejoin on their own schedule, while
// these sign in once at start and report at each save.
//
// Rules:
// - Answers are matched to requests in order (the server answers each services
//   message once, in order). Every callback runs on the main thread, from the
//   queue, never inside the call that asked.
// - Before the first successful sign-in every request fails at once ("not
//   signed in"). When the connection drops after it, the next request opens a
//   new one and signs in again before it is sent; requests whose connection
//   drops fail (reports false, pages invalid, no profiles) and are logged.
// - Pictures: the server has none; a profile's picture is the game's avatar
//   picture of its avatar index, so `profile_image` is always null.
// - The secret is never logged.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/remote/device_identity.h"
#include "platform/remote/room_transport.h"

namespace qv::remote {

struct RemoteGameServicesSettings {
  std::string server_address;  ///< "ws://HOST:PORT"
  std::string app_version;
  /// Who this device is; nullopt: no identity could be kept (sign-in answers NotAvailable).
  std::optional<DeviceIdentity> identity;
};

class RemoteGameServices final : public GameServices {
 public:
  /// `log` and `queue` must outlive the service; the transport posts to `queue`.
  RemoteGameServices(RemoteGameServicesSettings settings, std::unique_ptr<RoomTransport> transport, Log& log,
                     MainThreadQueue& queue);
  ~RemoteGameServices() override;

  void sign_in(std::function<void(SignInStatus)> on_done) override;
  bool is_signed_in() const override { return signed_in_; }
  void set_local_profile(std::string_view name, std::int32_t avatar_index) override;
  std::string user_id() const override { return signed_in_ ? settings_.identity->user_id : std::string(); }
  std::string user_name() const override { return signed_in_ ? name_ : std::string(); }
  std::shared_ptr<const ProfileImage> profile_image(std::string_view) override { return nullptr; }
  void report_score(std::string_view leaderboard_id, std::int64_t score, std::function<void(bool ok)> on_done) override;
  void load_scores(const LeaderboardQuery& query, std::function<void(LeaderboardPage)> on_done) override;
  void load_users(const std::vector<std::string>& user_ids,
                  std::function<void(std::vector<UserProfile>)> on_done) override;
  void show_leaderboard_ui(std::string_view) override {}

 private:
  struct SignInWait {};
  struct ReportWait {
    std::function<void(bool)> done;
  };
  struct ScoresWait {
    std::function<void(LeaderboardPage)> done;
  };
  struct UsersWait {
    std::function<void(std::vector<UserProfile>)> done;
  };
  using Wait = std::variant<SignInWait, ReportWait, ScoresWait, UsersWait>;
  /// A request and what waits for its answer.
  struct Request {
    std::string message;  ///< one JSON object
    Wait wait;
  };

  enum class State { Idle, Connecting, SigningIn, Ready, Refused };

  void connect();
  void on_opened();
  void on_frame(std::string_view frame);
  void on_closed(std::string_view cause);
  void send_or_queue(Request request);
  void fail(Wait& wait);
  void fail_all(std::deque<Request>& requests);
  void finish_sign_in(SignInStatus status);
  std::string sign_in_message() const;

  RemoteGameServicesSettings settings_;
  std::unique_ptr<RoomTransport> transport_;
  Log& log_;
  MainThreadQueue& queue_;
  State state_ = State::Idle;
  bool signed_in_ = false;
  std::string name_;
  std::int32_t avatar_ = -1;
  bool profile_unsent_ = false;  ///< a rename to send with the next report
  std::vector<std::function<void(SignInStatus)>> sign_in_waiters_;
  std::deque<Request> in_flight_;  ///< sent, in order; each gets one answer
  std::deque<Request> waiting_;    ///< to send once signed in again
};

}  // namespace qv::remote
