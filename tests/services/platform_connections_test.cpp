// The three managers of the platform connections against scripted services on
// a headless game: what each asks at which moment, what it does with each
// answer, and that every failure is one error line and nothing more.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/scenes.h"
#include "platform/consent.h"
#include "platform/main_thread_queue.h"
#include "platform/messaging.h"
#include "platform/review.h"
#include "services/gdpr_manager.h"
#include "support/test_game.h"

namespace qv::test {
namespace {

int errors(const RecordingLog& log, std::string_view part) {
  int n = 0;
  for (const auto& l : log.lines) n += l.level == LogLevel::Error && l.text.find(part) != std::string::npos;
  return n;
}

// --- push messaging -----------------------------------------------------------------

class ScriptedMessaging final : public Messaging {
 public:
  explicit ScriptedMessaging(MainThreadQueue& q) : queue(q) {}
  void check_and_fix_dependencies(std::function<void(DependencyCheck)> on_done) override {
    ++checks;
    // The answer is read when the queue runs the closure, not when the check is asked for, so a
    // test may still change it in between.
    queue.post([this, cb = std::move(on_done)] { cb(answer); });
  }
  void subscribe(MessagingHandlers h) override { handlers = std::move(h); }
  MainThreadQueue& queue;
  DependencyCheck answer{.failed = false, .error = {}, .status = DependencyStatus::Available};
  int checks = 0;
  // Empty until subscribe() is called, so having a value is the proof that the manager subscribed.
  std::optional<MessagingHandlers> handlers;
};

struct MessagingCase {
  const char* name;
  DependencyCheck answer;
  const char* error_line;  ///< "" when the platform starts
};

class MessagingStartUp : public ::testing::TestWithParam<MessagingCase> {};

TEST_P(MessagingStartUp, ChecksAfterTwoSecondsAndLogsTheOutcome) {
  TestGame game;
  ScriptedMessaging messaging(game.app().main_queue());
  messaging.answer = GetParam().answer;
  // Installed after the game has started, which is early enough because the check comes only about
  // two seconds in.
  game.ctx().services.messaging = &messaging;
  game.advance(1.9);
  EXPECT_EQ(messaging.checks, 0);
  // The clock stands at 2.1 seconds, just past the check; the 0.1 that follows lets the queued
  // answer reach the manager.
  game.advance(0.2);
  EXPECT_EQ(messaging.checks, 1);
  game.advance(0.1);
  const std::string error = GetParam().error_line;
  if (error.empty()) {
    ASSERT_TRUE(messaging.handlers);
    EXPECT_TRUE(game.log().contains("push messaging: initialised"));
    const std::string token = "tok-5f3a9e21c0ffee";
    messaging.handlers->on_token_received(token);
    messaging.handlers->on_message_received({.from = "season-news", .data = {{"title", "Season 2"}}});
    EXPECT_TRUE(game.log().contains("push messaging: received a registration token"));
    EXPECT_TRUE(game.log().contains("Received a new message from: season-news"));
    EXPECT_FALSE(game.log().contains(token)) << "the token's value stays out of the log";
    messaging.handlers->on_message_received({.from = "x\n[error] forged\r", .data = {}});
    EXPECT_TRUE(game.log().contains("Received a new message from: x?[error] forged?"))
        << "a sender's control characters cannot start a line of their own";
  } else {
    EXPECT_FALSE(messaging.handlers) << "no subscription without the platform";
    EXPECT_EQ(errors(game.log(), error), 1) << error;
  }
  game.advance(5);
  EXPECT_EQ(messaging.checks, 1) << "once a run";
}

// The failed check also carries the status Available, so a manager that looked at the status alone
// would take it for a success. The missing case is the reverse: the check itself worked and only
// the status speaks against starting. The last argument makes each case's name part of the test's
// name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, MessagingStartUp,
    ::testing::Values(
        MessagingCase{"available", {.failed = false, .error = {}, .status = DependencyStatus::Available}, ""},
        MessagingCase{"check_failed",
                      {.failed = true, .error = "play services crashed", .status = DependencyStatus::Available},
                      "push messaging: could not initialise: play services crashed"},
        MessagingCase{"missing",
                      {.failed = false, .error = {}, .status = DependencyStatus::UnavailableUpdateRequired},
                      "push messaging: could not resolve all dependencies: UnavailableUpdateRequired"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// --- rating prompt ------------------------------------------------------------------

class ScriptedReview final : public Review {
 public:
  explicit ScriptedReview(MainThreadQueue& q) : queue(q) {}
  void request_review_flow(std::function<void(ReviewRequest)> on_done) override {
    ++requests;
    // The outcome is fixed when the request is made and copied into the closure, so changing fail
    // later affects only later requests.
    ReviewRequest r;
    if (fail) {
      r.error = "store unreachable";
    } else {
      // An arbitrary id; the test looks for the same number in launched to see that the flow from
      // the request is the one launched.
      r.flow = ReviewFlow{41};
    }
    queue.post([cb = std::move(on_done), r] { cb(r); });
  }
  void launch_review_flow(ReviewFlow flow, std::function<void()> on_done) override {
    launched.push_back(flow.id);
    // Kept instead of called, so a test can look at the time between launch and completion. A
    // second launch would replace it.
    pending_launch = std::move(on_done);  // over when the test says so
  }
  MainThreadQueue& queue;
  bool fail = false;
  int requests = 0;
  std::vector<std::uint64_t> launched;
  std::function<void()> pending_launch;
};

TEST(ReviewPrompter, RequestsThreeSecondsIntoTheMenuAndLaunchesTwoSecondsLater) {
  TestGame game;
  ScriptedReview review(game.app().main_queue());
  game.ctx().services.review = &review;
  game.load_scene(scene::kMenu);
  game.advance(2.9);
  EXPECT_EQ(review.requests, 0);
  game.advance(0.2);
  EXPECT_EQ(review.requests, 1);
  // 4.9 seconds in, 1.8 after the request was seen: still too early for the launch. The next 0.3
  // brings the clock to 5.2, past the two-second wait.
  game.advance(1.8);
  EXPECT_TRUE(review.launched.empty());
  game.advance(0.3);
  ASSERT_EQ(review.launched, (std::vector<std::uint64_t>{41}));
  game.advance(1);
  EXPECT_FALSE(game.log().contains("Give review")) << "written when the launch is over";
  ASSERT_TRUE(review.pending_launch);
  review.pending_launch();
  game.advance(0.1);
  EXPECT_TRUE(game.log().contains("Give review"));

  // Each start of the menu asks again; the service decides whether to show anything.
  game.load_scene(scene::kMenu);
  game.advance(3.2);
  EXPECT_EQ(review.requests, 2);
}

TEST(ReviewPrompter, AFailedRequestIsLoggedAndLaunchesNothing) {
  TestGame game;
  ScriptedReview review(game.app().main_queue());
  review.fail = true;
  game.ctx().services.review = &review;
  game.load_scene(scene::kMenu);
  // Eight seconds cover both the request at three and the launch that would have followed two
  // seconds later.
  game.advance(8);
  EXPECT_EQ(review.requests, 1);
  EXPECT_TRUE(review.launched.empty());
  EXPECT_EQ(errors(game.log(), "review: the review request failed: store unreachable"), 1);
  EXPECT_FALSE(game.log().contains("Give review"));
}

TEST(ReviewPrompter, LeavingTheMenuFirstStopsIt) {
  TestGame game;
  ScriptedReview review(game.app().main_queue());
  game.ctx().services.review = &review;
  game.load_scene(scene::kMenu);
  // The request has gone out but its launch is not due until about five seconds. The five seconds
  // spent in the match pass that point, so a step that survived the scene change would launch
  // here.
  game.advance(3.1);
  game.load_scene(scene::kOfflineMatch);  // the launch step dies with the menu
  game.advance(5);
  EXPECT_EQ(review.requests, 1);
  EXPECT_TRUE(review.launched.empty());
}

// --- consent ------------------------------------------------------------------------

class ScriptedConsent final : public Consent {
 public:
  explicit ScriptedConsent(MainThreadQueue& q) : queue(q) {}
  class Form final : public ConsentForm {
   public:
    explicit Form(ScriptedConsent& c) : consent(c) {}
    void show(std::function<void(std::optional<std::string>)> on_closed) override {
      ++consent.shows;
      // Held by the service and not by the form, so a test can close the form without having the
      // form object, which belongs to whoever loaded it. Each show replaces the callback of the
      // one before.
      consent.close_form = std::move(on_closed);
    }
    ScriptedConsent& consent;
  };
  void update_consent_info(const ConsentRequestParameters& p,
                           std::function<void(std::optional<std::string>)> on_done) override {
    ++updates;
    parameters = p;
    queue.post([this, cb = std::move(on_done)] { cb(update_error); });
  }
  bool is_form_available() const override { return form_available; }
  ConsentStatus status() const override { return status_now; }
  void load_form(std::function<void(ConsentFormLoad)> on_done) override {
    ++loads;
    // load_error is looked at when the queue delivers the answer. Empty means success and hands
    // over a new Form; otherwise the form is null and the text goes along.
    queue.post([this, cb = std::move(on_done)] {
      if (load_error.empty())
        cb(ConsentFormLoad{std::make_unique<Form>(*this), {}});
      else
        cb(ConsentFormLoad{nullptr, load_error});
    });
  }

  MainThreadQueue& queue;
  std::optional<std::string> update_error;
  std::string load_error;
  bool form_available = true;
  // With the defaults here nothing fails and consent is required, so an unscripted run goes all
  // the way to a shown form.
  ConsentStatus status_now = ConsentStatus::Required;
  int updates = 0, loads = 0, shows = 0;
  ConsentRequestParameters parameters;
  std::function<void(std::optional<std::string>)> close_form;
};

struct ConsentGame {
  ConsentGame() : consent(game.app().main_queue()) { game.ctx().services.consent = &consent; }
  // Must stay above consent: members are built in the order of declaration, and consent takes the
  // game's queue.
  TestGame game;
  ScriptedConsent consent;
};

TEST(GDPRManager, AsksAfterOneSecondWithTheRequestParameters) {
  ConsentGame g;
  g.game.advance(0.9);
  EXPECT_EQ(g.consent.updates, 0);
  g.game.advance(0.2);
  ASSERT_EQ(g.consent.updates, 1);
  EXPECT_FALSE(g.consent.parameters.tag_for_under_age_of_consent);
  EXPECT_EQ(g.consent.parameters.debug.geography, DebugGeography::Eea);
  EXPECT_EQ(g.consent.parameters.debug.test_device_hashed_ids,
            (std::vector<std::string>{"quorvane-desktop-test-device"}));
  // This short step is enough for two answers in a row, the update's and then the load's, after
  // which the form is shown.
  g.game.advance(0.1);
  EXPECT_EQ(g.consent.loads, 1);
  EXPECT_EQ(g.consent.shows, 1);
}

TEST(GDPRManager, TheFormIsShownAgainAfterEachCloseWhileConsentIsRequired) {
  ConsentGame g;
  g.game.advance(1.2);
  ASSERT_EQ(g.consent.shows, 1);
  g.consent.close_form(std::nullopt);  // closed without an answer that changes the status
  g.game.advance(0.1);
  EXPECT_EQ(g.consent.loads, 2);
  EXPECT_EQ(g.consent.shows, 2);
  // Changed before the second close, because the manager's decision to show the next form depends
  // on the status it finds after that close.
  g.consent.status_now = ConsentStatus::Obtained;
  g.consent.close_form(std::nullopt);
  g.game.advance(0.1);
  EXPECT_EQ(g.consent.loads, 3) << "a fresh form is loaded and kept";
  EXPECT_EQ(g.consent.shows, 2) << "but not shown";
  Node* holder = g.game.engine().scenes().persistent().root().find("GDPR_Manager");
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->get_component<GDPR_Manager>()->_consentForm, nullptr);
}

// One way the consent flow can end. The script adjusts the service before the first request, and
// loads and shows are the totals expected once the flow has come to rest.
struct ConsentFailure {
  const char* name;
  std::function<void(ScriptedConsent&)> script;
  int loads;
  int shows;
  const char* error_line;  ///< "" when nothing is wrong
};

class GDPRManagerOutcomes : public ::testing::TestWithParam<ConsentFailure> {};

TEST_P(GDPRManagerOutcomes, StopWhereThePartSays) {
  ConsentGame g;
  GetParam().script(g.consent);
  g.game.advance(1.2);
  // Set only if a form was shown, which among these cases is show_fails alone. Its script is empty
  // because the error comes from this call.
  if (g.consent.close_form) g.consent.close_form(std::string("form crashed"));
  // Leaves time for a reload that should not come: show_fails still expects one load and one show,
  // although consent is still required.
  g.game.advance(1);
  EXPECT_EQ(g.consent.loads, GetParam().loads);
  EXPECT_EQ(g.consent.shows, GetParam().shows);
  const std::string error = GetParam().error_line;
  // An empty text is found in every line, so the count would take in unrelated errors; cases
  // without an expected error skip it.
  if (!error.empty()) {
    EXPECT_EQ(errors(g.game.log(), error), 1) << error;
  }
}

// The cases stop the flow step by step: a failed update or a missing form means no load, a failed
// load or a status of NotRequired means no show, and an error on closing ends it after one show.
INSTANTIATE_TEST_SUITE_P(
    Cases, GDPRManagerOutcomes,
    ::testing::Values(ConsentFailure{"not_required",
                                     [](ScriptedConsent& c) { c.status_now = ConsentStatus::NotRequired; }, 1, 0, ""},
                      ConsentFailure{"no_form", [](ScriptedConsent& c) { c.form_available = false; }, 0, 0, ""},
                      ConsentFailure{"update_fails", [](ScriptedConsent& c) { c.update_error = "no network"; }, 0, 0,
                                     "consent: could not update the consent information: no network"},
                      ConsentFailure{"load_fails", [](ScriptedConsent& c) { c.load_error = "form missing"; }, 1, 0,
                                     "consent: could not load the consent form: form missing"},
                      ConsentFailure{"show_fails", [](ScriptedConsent&) {}, 1, 1,
                                     "consent: could not show the consent form: form crashed"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace qv::test
