// Honest stand-ins for the platform services this build has no real version of.
//
// Each answers the way the real service answers when it is not available on the
// device: sign-in "not available", scores "not valid", no room connection, no ad,
// review and consent requests failing with "unavailable", messaging dependencies
// missing. The game then takes its usual failure paths. Answers go through the
// MainThreadQueue like a real service's, never inside the asking call; the first
// request of each service writes one log line, so a run shows once what is off.
#pragma once

#include <string>

#include "platform/ads.h"
#include "platform/consent.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/messaging.h"
#include "platform/review.h"
#include "platform/room_listeners.h"
#include "platform/room_service.h"

namespace qv {

/// Logs `what` once per instance; the base of the stand-ins.
class NullServiceBase {
 protected:
  NullServiceBase(Log& log, MainThreadQueue& queue, std::string name)
      : log_(log), queue_(queue), name_(std::move(name)) {}
  void note_unavailable();

  Log& log_;
  MainThreadQueue& queue_;

 private:
  std::string name_;
  bool logged_ = false;
};

/// No ads: initialise fails, every load answers with an error.
class NullAds final : public Ads, private NullServiceBase {
 public:
  NullAds(Log& log, MainThreadQueue& queue) : NullServiceBase(log, queue, "ads") {}
  void initialize(std::function<void(bool ok)> on_done) override;
  void load_rewarded(std::string_view unit_id, std::function<void(RewardedAdLoad)> on_done) override;
};

/// Never signed in: sign-in answers NotAvailable, pages are invalid, reports fail.
class NullGameServices final : public GameServices, private NullServiceBase {
 public:
  NullGameServices(Log& log, MainThreadQueue& queue) : NullServiceBase(log, queue, "game services") {}
  void sign_in(std::function<void(SignInStatus)> on_done) override;
  bool is_signed_in() const override { return false; }
  std::string user_id() const override { return {}; }
  std::string user_name() const override { return {}; }
  std::shared_ptr<const ProfileImage> profile_image(std::string_view) override { return nullptr; }
  void report_score(std::string_view leaderboard_id, std::int64_t score, std::function<void(bool ok)> on_done) override;
  void load_scores(const LeaderboardQuery& query, std::function<void(LeaderboardPage)> on_done) override;
  void load_users(const std::vector<std::string>& user_ids,
                  std::function<void(std::vector<UserProfile>)> on_done) override;
  void show_leaderboard_ui(std::string_view leaderboard_id) override;
};

/// Never connected: a connect attempt ends in `on_disconnected`; room operations are
/// refused. The local nickname and properties are kept, as a real service keeps them
/// before connecting.
class NullRoomService final : public RoomService, private NullServiceBase {
 public:
  NullRoomService(Log& log, MainThreadQueue& queue) : NullServiceBase(log, queue, "room service") {
    local_.is_local = true;
  }
  void add_listener(RoomListener* listener) override { listeners_.add(listener); }
  void remove_listener(RoomListener* listener) override { listeners_.remove(listener); }
  void connect_using_settings() override;
  void disconnect() override {}
  ConnectionState state() const override { return ConnectionState::Disconnected; }
  void set_automatically_sync_scene(bool) override {}
  void set_message_queue_running(bool) override {}
  void set_local_nickname(std::string_view nickname) override { local_.nickname = nickname; }
  void set_local_property(std::string_view key, RpcValue value) override;
  RoomPlayer local_player() const override { return local_; }
  bool create_room(std::string_view name, const RoomOptions& options) override;
  bool join_room(std::string_view name) override;
  bool leave_room(bool) override { return false; }
  std::string room_name() const override { return {}; }
  std::vector<RoomPlayer> players() const override { return {}; }
  std::int32_t player_count() const override { return 0; }
  bool is_master_client() const override { return false; }
  void set_room_open(bool) override {}
  void set_room_visible(bool) override {}
  void load_level(std::string_view) override {}
  void send_remote_call(std::string_view object_id, std::string_view method, RoomTarget target, RpcArgs args) override;

 private:
  RoomListenerList listeners_;
  RoomPlayer local_;
};

/// Every review request fails with "unavailable".
class NullReview final : public Review, private NullServiceBase {
 public:
  NullReview(Log& log, MainThreadQueue& queue) : NullServiceBase(log, queue, "review") {}
  void request_review_flow(std::function<void(ReviewRequest)> on_done) override;
  void launch_review_flow(ReviewFlow flow, std::function<void()> on_done) override;
};

/// Consent information cannot be updated: status stays Unknown, no form.
class NullConsent final : public Consent, private NullServiceBase {
 public:
  NullConsent(Log& log, MainThreadQueue& queue) : NullServiceBase(log, queue, "consent") {}
  void update_consent_info(const ConsentRequestParameters& parameters,
                           std::function<void(std::optional<std::string> error)> on_done) override;
  bool is_form_available() const override { return false; }
  ConsentStatus status() const override { return ConsentStatus::Unknown; }
  void load_form(std::function<void(ConsentFormLoad)> on_done) override;
};

/// Dependencies are reported missing; subscribing delivers nothing.
class NullMessaging final : public Messaging, private NullServiceBase {
 public:
  NullMessaging(Log& log, MainThreadQueue& queue) : NullServiceBase(log, queue, "push messaging") {}
  void check_and_fix_dependencies(std::function<void(DependencyCheck)> on_done) override;
  void subscribe(MessagingHandlers) override {}
};

}  // namespace qv
