/*
 * Stands in for the platform services where none exist, so the game runs the same paths and gets
 * negative answers. A request with a callback notes the absence in the log, then posts its answer
 * to the main-thread queue, so the callback never runs inside the call that asked. Room calls that
 * need a connection are refused or dropped at once with a log line of their own.
 */
#include "platform/null_services.h"

#include <utility>

namespace qv {

namespace {
// Serves both as the log text and as the error handed to callbacks.
constexpr const char* kUnavailable = "unavailable in this build";
}

void NullServiceBase::note_unavailable() {
  if (logged_) return;
  // One line per service object, however often the game asks.
  logged_ = true;
  log_.info(name_ + ": " + kUnavailable + "; the game goes on without it");
}

void NullAds::initialize(std::function<void(bool ok)> on_done) {
  note_unavailable();
  // The test for an empty callback has to come before wrapping: the lambda itself is never empty,
  // so the queue's own check would let it through and calling cb would throw.
  if (on_done) queue_.post([cb = std::move(on_done)] { cb(false); });
}

void NullAds::load_rewarded(std::string_view, std::function<void(RewardedAdLoad)> on_done) {
  note_unavailable();
  if (on_done) queue_.post([cb = std::move(on_done)] { cb(RewardedAdLoad{nullptr, kUnavailable}); });
}

void NullGameServices::sign_in(std::function<void(SignInStatus)> on_done) {
  note_unavailable();
  if (on_done) queue_.post([cb = std::move(on_done)] { cb(SignInStatus::NotAvailable); });
}

void NullGameServices::report_score(std::string_view, std::int64_t, std::function<void(bool ok)> on_done) {
  note_unavailable();
  if (on_done) queue_.post([cb = std::move(on_done)] { cb(false); });
}

void NullGameServices::load_scores(const LeaderboardQuery&, std::function<void(LeaderboardPage)> on_done) {
  note_unavailable();
  // A default page has valid set to false, which callers read as not signed in.
  if (on_done) queue_.post([cb = std::move(on_done)] { cb(LeaderboardPage{}); });
}

void NullGameServices::load_users(const std::vector<std::string>&,
                                  std::function<void(std::vector<UserProfile>)> on_done) {
  note_unavailable();
  if (on_done) queue_.post([cb = std::move(on_done)] { cb({}); });
}

void NullGameServices::show_leaderboard_ui(std::string_view) { note_unavailable(); }

void NullRoomService::connect_using_settings() {
  note_unavailable();
  // This task holds the service itself, not just a callback, so the object must still exist when
  // the queue runs. The listeners are notified then, not during the connect call.
  queue_.post([this] { listeners_.notify([](RoomListener& l) { l.on_disconnected(kUnavailable); }); });
}

void NullRoomService::set_local_property(std::string_view key, RpcValue value) {
  // Properties are kept locally even without a connection; setting a key again replaces its value.
  local_.properties.insert_or_assign(std::string(key), std::move(value));
}

bool NullRoomService::create_room(std::string_view name, const RoomOptions&) {
  log_.warn("room service: cannot create room " + std::string(name) + ": not connected");
  return false;
}

bool NullRoomService::join_room(std::string_view name) {
  log_.warn("room service: cannot join room " + std::string(name) + ": not connected");
  return false;
}

void NullRoomService::send_remote_call(std::string_view object_id, std::string_view method, RoomTarget, RpcArgs) {
  log_.debug("room service: call " + std::string(object_id) + "." + std::string(method) + " dropped: not in a room");
}

void NullReview::request_review_flow(std::function<void(ReviewRequest)> on_done) {
  note_unavailable();
  if (on_done) queue_.post([cb = std::move(on_done)] { cb(ReviewRequest{std::nullopt, kUnavailable}); });
}

void NullReview::launch_review_flow(ReviewFlow, std::function<void()> on_done) {
  note_unavailable();
  if (on_done) queue_.post(std::move(on_done));
}

void NullConsent::update_consent_info(const ConsentRequestParameters&,
                                      std::function<void(std::optional<std::string> error)> on_done) {
  note_unavailable();
  if (on_done) queue_.post([cb = std::move(on_done)] { cb(std::string(kUnavailable)); });
}

void NullConsent::load_form(std::function<void(ConsentFormLoad)> on_done) {
  note_unavailable();
  if (on_done) queue_.post([cb = std::move(on_done)] { cb(ConsentFormLoad{nullptr, kUnavailable}); });
}

void NullMessaging::check_and_fix_dependencies(std::function<void(DependencyCheck)> on_done) {
  note_unavailable();
  if (on_done) {
    queue_.post([cb = std::move(on_done)] {
      // The check itself succeeded, so failed stays false and the status carries the bad news; a
      // caller must look at both before subscribing.
      cb(DependencyCheck{.failed = false, .error = {}, .status = DependencyStatus::UnavailableMissing});
    });
  }
}

}  // namespace qv
