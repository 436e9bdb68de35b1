// The desktop's review, consent and messaging stand-ins: when the rating
// prompt is due and what is kept of it, the consent status before and after
// the form is answered, and the local push inbox with its bad lines.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_consent.h"
#include "platform/desktop/desktop_review.h"
#include "platform/desktop/local_messaging.h"
#include "platform/desktop/sqlite_preferences.h"
#include "platform/desktop/utc_time.h"
#include "platform/main_thread_queue.h"
#include "platform_test_support.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// Text and time point must survive the trip both ways. The 123 milliseconds in the sample catch a
// formatter or parser that works only in whole seconds.
TEST(UtcTime, ParsesWhatItFormatsAndRefusesOtherText) {
  const Clock::time_point t = Clock::time_point{} + 1'766'620'737'123ms;
  const std::string text = format_utc_iso8601(t);
  ASSERT_EQ(parse_utc_iso8601(text), t) << text;
  EXPECT_EQ(parse_utc_iso8601("2026-12-24T23:58:57Z"), parse_utc_iso8601("2026-12-24T23:58:57.000Z"));
  // A leap day is accepted here while 30 February is refused below, so the day is checked against
  // the real length of its month. The input has no fraction, and the output still carries ".000".
  EXPECT_EQ(format_utc_iso8601(*parse_utc_iso8601("2024-02-29T00:00:00Z")), "2024-02-29T00:00:00.000Z");
  for (const char* edge : {"1970-01-01T00:00:00.000Z", "2200-12-31T23:59:59.999Z"})
    EXPECT_EQ(format_utc_iso8601(*parse_utc_iso8601(edge)), edge);
  // Each text breaks a rule of the format: a space in place of the T, a day or hour that does not
  // exist, a fraction of two digits, no closing Z, text after the Z, a year out of range, or a
  // sign or space where a digit belongs. Refusal is an empty optional, not an exception or a
  // clamped time.
  for (const char* bad : {"", "yesterday", "2026-12-24 23:58:57Z", "2026-02-30T10:00:00Z", "2026-12-24T24:00:00Z",
                          "2026-12-24T23:58:57.12Z", "2026-12-24T23:58:57.123", "2026-12-24T23:58:57.123Zx",
                          // Out of range (2300 wrapped to 1715 before) or not plain digits.
                          "2300-01-01T00:00:00Z", "1969-12-31T23:59:59Z", "+202-12-25T10:00:00Z",
                          " 202-12-25T10:00:00Z", "2026-+1-25T10:00:00Z", "2026-12-25T10:00:00.-12Z"})
    EXPECT_EQ(parse_utc_iso8601(bad), std::nullopt) << bad;
}

// Drives DesktopReview with a clock, a prompt and a queue the test controls. The review borrows
// the preferences, log and queue by reference, so it is declared after them and destroyed before
// them.
class DesktopReviewTest : public ::testing::Test {
 protected:
  // The interval's cases run in a later session and wait for no events; the
  // first session and the events have cases of their own.
  DesktopReviewTest() {
    prefs_ = SqlitePreferences::open_in_memory(log_);
    // Each new DesktopReview adds one to this count, so a stored 1 makes the review built below
    // run number 2, past the rule that keeps the prompt out of the first session.
    prefs_->set_int(kReviewSessionsKey, 1);
    make_review(30);
  }
  /// A new run of the game over the same preferences.
  void make_review(int days, int events_before_prompt = 0) {
    // The old run is destroyed first. Assigning the new object directly would build it while the
    // old one still lived, and two runs would share the preferences.
    review_.reset();
    // The clock is a callback that reads now_ at each call, so a test moves time for a living
    // review just by changing now_.
    review_ = std::make_unique<DesktopReview>(
        *prefs_, log_, queue_, [this] { return now_; },
        ReviewRules{.interval_days = days, .events_before_prompt = events_before_prompt},
        [this](std::function<void(int)> answer) {
          // Showing the prompt only counts it and keeps its callback. Nothing is answered until
          // the helper below or the test calls answer_, which leaves time to check the state while
          // the prompt is open.
          ++shown_;
          answer_ = std::move(answer);
        });
  }
  /// A request and a launch, as the game makes them; true when the launch was reported over.
  bool request_and_launch() {
    std::optional<ReviewRequest> request;
    // The answer is posted to the queue rather than given inside the call, so request stays empty
    // until run_pending.
    review_->request_review_flow([&](ReviewRequest r) { request = std::move(r); });
    queue_.run_pending();
    EXPECT_TRUE(request && request->flow);
    bool over = false;
    // EXPECT_TRUE does not stop the function, so the flow is tested again before it is
    // dereferenced.
    if (request && request->flow) review_->launch_review_flow(*request->flow, [&] { over = true; });
    queue_.run_pending();
    // answer_ is set only if this launch showed the prompt. With no prompt, the launch has already
    // been reported over by the run_pending above.
    if (answer_) {
      EXPECT_FALSE(over) << "the launch is over only when the prompt is answered";
      // The exchange empties answer_ before the call, so the next request_and_launch cannot take
      // an old prompt for a new one.
      std::exchange(answer_, nullptr)(5);
      queue_.run_pending();
    }
    return over;
  }

  RecordingLog log_;
  MainThreadQueue queue_;
  std::unique_ptr<Preferences> prefs_;
  Clock::time_point now_ = Clock::time_point{} + 1'766'620'737s;
  std::unique_ptr<DesktopReview> review_;
  int shown_ = 0;
  std::function<void(int)> answer_;
};

TEST_F(DesktopReviewTest, ShowsThePromptOnceInTheIntervalAndAgainAfterIt) {
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(prefs_->get_string(kReviewShownKey), format_utc_iso8601(now_));
  EXPECT_TRUE(log_.any_contains("review: rated 5 of 5"));

  // One second short of 30 days is still inside the interval. The next step adds that second, and
  // at exactly 30 days the prompt is due, so the limit itself counts as over.
  now_ += 24h * 30 - 1s;
  EXPECT_TRUE(request_and_launch()) << "a launch that shows nothing is still reported over";
  EXPECT_EQ(shown_, 1);
  now_ += 1s;
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 2);
}

// What is kept is the date of the showing, not the date the next one is due. The first run's 30
// days therefore do not bind the second: after 2 days its 3-day interval still holds the prompt
// back, after 3 it does not.
TEST_F(DesktopReviewTest, TheKeptDateHoldsForANewRunWithItsOwnInterval) {
  EXPECT_TRUE(request_and_launch());
  now_ += 24h * 2;
  make_review(3);  // the next run, configured for three days
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 1);
  now_ += 24h;
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 2);
}

TEST_F(DesktopReviewTest, ADamagedDateIsLoggedAndTheClockSetBackWaits) {
  // A date that cannot be parsed counts as no showing at all, so the prompt comes up and a valid
  // date takes the place of the bad one.
  prefs_->set_string(kReviewShownKey, "last Tuesday");
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 1);
  EXPECT_TRUE(log_.any_contains("\"last Tuesday\" is not a date"));
  EXPECT_EQ(prefs_->get_string(kReviewShownKey), format_utc_iso8601(now_)) << "replaced at the showing";

  // The last showing now lies 100 days in the future. That counts as not yet due, so a clock set
  // back cannot bring the prompt up again early.
  now_ -= 24h * 100;  // the machine's clock set back before the last showing
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 1);
}

TEST_F(DesktopReviewTest, NeverInTheFirstSessionWhateverHappensInIt) {
  prefs_->delete_key(kReviewSessionsKey);  // a data folder the game never ran on
  make_review(30, 3);
  // Five events are more than the three required, which leaves the first-session rule as the only
  // thing holding the prompt back.
  for (int i = 0; i < 5; ++i) review_->note_significant_event();
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 0);
  EXPECT_TRUE(log_.any_contains("review: this is the first session; not shown now"));
  // Asking for a review does not raise the session count; only building a new DesktopReview does.
  EXPECT_EQ(prefs_->get_int(kReviewSessionsKey), 1);

  make_review(30, 3);  // the second run: the first run's events count
  EXPECT_EQ(prefs_->get_int(kReviewSessionsKey), 2);
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 1);
}

TEST_F(DesktopReviewTest, WaitsForTheEventsBeforeEachShowing) {
  make_review(2, 3);
  review_->note_significant_event();
  review_->note_significant_event();
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 0);
  EXPECT_TRUE(log_.any_contains("review: 2 of the 3 significant events it waits for have happened; not shown now"));
  // The third event meets the requirement exactly, so the same run that was refused at 2 of 3 now
  // shows the prompt.
  review_->note_significant_event();
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(prefs_->get_int(kReviewEventsKey), 0) << "counted afresh after a showing";

  // Interval and events must both be satisfied. Two days have passed, but the showing set the
  // event count back to 0, so the prompt stays away.
  now_ += 24h * 2;  // the interval is over, but nothing happened since
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 1);
  for (int i = 0; i < 3; ++i) review_->note_significant_event();
  make_review(2, 3);  // kept across runs
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 2);
}

// Negative counts are read as 0 before one is added: -4 sessions become 1, not -3, and -9 events
// become 1, not -8. Without that, a damaged value could hold the prompt back for many runs.
TEST_F(DesktopReviewTest, DamagedCountsStartAgainFromNone) {
  prefs_->set_int(kReviewSessionsKey, -4);
  prefs_->set_int(kReviewEventsKey, -9);
  make_review(30, 1);
  EXPECT_EQ(prefs_->get_int(kReviewSessionsKey), 1) << "counted as the first session";
  review_->note_significant_event();
  EXPECT_EQ(prefs_->get_int(kReviewEventsKey), 1);
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 0);
  // The second run has one event of the one required, kept from the run before, so nothing holds
  // the prompt back any more.
  make_review(30, 1);
  EXPECT_TRUE(request_and_launch());
  EXPECT_EQ(shown_, 1);
}

TEST_F(DesktopReviewTest, AFlowIsGoodForOneLaunch) {
  std::optional<ReviewRequest> request;
  review_->request_review_flow([&](ReviewRequest r) { request = std::move(r); });
  EXPECT_FALSE(request) << "answers come through the main-thread queue";
  queue_.run_pending();
  ASSERT_TRUE(request && request->flow);
  int over = 0;
  review_->launch_review_flow(*request->flow, [&] { ++over; });
  queue_.run_pending();
  // Calling an empty std::function throws, so the test stops here if no prompt came up.
  ASSERT_TRUE(answer_);
  // An answer of 0 means the player chose not to rate; it ends the launch just as a rating does.
  answer_(0);
  answer_(3);  // a second answer from the same panel changes nothing
  queue_.run_pending();
  EXPECT_EQ(over, 1);
  EXPECT_TRUE(log_.any_contains("review: the player chose not to rate now"));
  EXPECT_FALSE(log_.any_contains("rated 3"));

  // With the date gone, only the used flow can stop a second prompt. The launch is still reported
  // over, so a caller waiting for that callback is not left hanging.
  prefs_->delete_key(kReviewShownKey);  // due again, but the flow is spent
  review_->launch_review_flow(*request->flow, [&] { ++over; });
  queue_.run_pending();
  EXPECT_EQ(over, 2);
  EXPECT_EQ(shown_, 1);
  EXPECT_TRUE(log_.any_contains("is used up"));
}

// Consent objects made by one test share its preferences, so a second make() plays the part of a
// later run that finds the earlier answer.
class DesktopConsentTest : public ::testing::Test {
 protected:
  DesktopConsentTest() { prefs_ = SqlitePreferences::open_in_memory(log_); }
  std::unique_ptr<DesktopConsent> make(bool with_window = true) {
    // An empty presenter stands for a desktop with no window to show the form in.
    ConsentFormPresenter present;
    if (with_window)
      present = [this](std::function<void(bool)> answer) {
        ++shown_;
        answer_ = std::move(answer);
      };
    return std::make_unique<DesktopConsent>(*prefs_, log_, queue_, std::move(present));
  }
  static ConsentRequestParameters eea() {
    ConsentRequestParameters p;
    p.debug.geography = DebugGeography::Eea;
    p.debug.test_device_hashed_ids = {"device"};
    return p;
  }
  std::optional<std::string> update(DesktopConsent& consent, const ConsentRequestParameters& p) {
    // The error starts as a text because an empty optional means success. If the callback never
    // came, "no answer" would remain and the caller's comparison with nullopt would fail.
    std::optional<std::string> error = "no answer";
    consent.update_consent_info(p, [&](std::optional<std::string> e) { error = std::move(e); });
    queue_.run_pending();
    return error;
  }
  std::unique_ptr<ConsentForm> load(DesktopConsent& consent, std::string* error = nullptr) {
    ConsentFormLoad load;
    consent.load_form([&](ConsentFormLoad l) { load = std::move(l); });
    queue_.run_pending();
    if (error) *error = load.error;
    return std::move(load.form);
  }

  RecordingLog log_;
  MainThreadQueue queue_;
  std::unique_ptr<Preferences> prefs_;
  int shown_ = 0;
  std::function<void(bool)> answer_;
};

TEST_F(DesktopConsentTest, RequiredUntilAnsweredThenObtainedInEveryLaterRun) {
  // Declining is an answer too: both choices must end in Obtained and be remembered, and only the
  // stored text differs.
  for (bool consented : {true, false}) {
    SCOPED_TRACE(consented ? "consented" : "declined");
    prefs_->delete_key(kConsentAnswerKey);
    auto consent = make();
    EXPECT_FALSE(consent->is_form_available()) << "known only after an update";
    EXPECT_EQ(update(*consent, eea()), std::nullopt);
    EXPECT_TRUE(consent->is_form_available());
    EXPECT_EQ(consent->status(), ConsentStatus::Required);
    auto form = load(*consent);
    ASSERT_NE(form, nullptr);
    // Two levels keep two facts apart: the outer optional is empty until the form closes, the
    // inner one is empty if it closed without an error.
    std::optional<std::optional<std::string>> closed;
    form->show([&](std::optional<std::string> e) { closed = std::move(e); });
    ASSERT_TRUE(answer_);
    EXPECT_FALSE(closed) << "open until answered";
    answer_(consented);
    queue_.run_pending();
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, std::nullopt);
    EXPECT_EQ(consent->status(), ConsentStatus::Obtained);
    EXPECT_EQ(prefs_->get_string(kConsentAnswerKey), consented ? kConsented : kDeclined);

    // A fresh object has only the stored answer to go by, and after its own update it reports
    // Obtained without showing a form.
    auto next_run = make();
    EXPECT_EQ(update(*next_run, eea()), std::nullopt);
    EXPECT_EQ(next_run->status(), ConsentStatus::Obtained);
  }
}

TEST_F(DesktopConsentTest, OutsideTheRegionNothingIsRequired) {
  auto consent = make();
  ConsentRequestParameters p = eea();
  p.debug.geography = DebugGeography::NotEea;
  EXPECT_EQ(update(*consent, p), std::nullopt);
  EXPECT_EQ(consent->status(), ConsentStatus::NotRequired);
}

// A stored text that is neither of the two known answers is not taken as consent or refusal. The
// status goes back to Required and the odd text is named in the log.
TEST_F(DesktopConsentTest, AnUnknownStoredAnswerAsksAgain) {
  prefs_->set_string(kConsentAnswerKey, "maybe");
  auto consent = make();
  EXPECT_EQ(update(*consent, eea()), std::nullopt);
  EXPECT_EQ(consent->status(), ConsentStatus::Required);
  EXPECT_TRUE(log_.any_contains("\"maybe\""));
}

TEST_F(DesktopConsentTest, FormErrorsAreAnswersNotSilence) {
  auto consent = make(false);
  std::string error;
  EXPECT_EQ(load(*consent, &error), nullptr) << "a load before the update";
  EXPECT_NE(error.find("not updated"), std::string::npos) << error;

  ASSERT_EQ(update(*consent, eea()), std::nullopt);
  // Loading succeeds without a window; only showing the form needs one.
  auto form = load(*consent);
  ASSERT_NE(form, nullptr);
  std::vector<std::optional<std::string>> closes;
  auto record = [&](std::optional<std::string> e) { closes.push_back(std::move(e)); };
  form->show(record);  // no window to show it in
  // The failed first attempt already used the form up, so the second show reports a different
  // error. Each call must get its own closing callback, hence the count of 2.
  form->show(record);  // and a form is shown once
  queue_.run_pending();
  ASSERT_EQ(closes.size(), 2u);
  ASSERT_TRUE(closes[0] && closes[1]);
  EXPECT_NE(closes[0]->find("no window"), std::string::npos) << *closes[0];
  EXPECT_NE(closes[1]->find("shown already"), std::string::npos) << *closes[1];
  EXPECT_EQ(consent->status(), ConsentStatus::Required) << "nothing was answered";
}

class LocalMessagingTest : public ::testing::Test {
 protected:
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // LocalMessaging opens the inbox.
  void write_inbox(const std::string& text) { std::ofstream(dir_ / kMessagingInboxFileName) << text; }
  /// Subscribes and runs the queue; what arrived.
  void subscribe(LocalMessaging& m) {
    MessagingHandlers h;
    // The token arrives as a view, so it is copied into a string that outlives the callback.
    h.on_token_received = [this](std::string_view t) { tokens_.emplace_back(t); };
    h.on_message_received = [this](const PushMessage& msg) { messages_.push_back(msg); };
    m.subscribe(std::move(h));
    queue_.run_pending();
  }

  TempDir dir_;
  RecordingLog log_;
  MainThreadQueue queue_;
  std::vector<std::string> tokens_;
  std::vector<PushMessage> messages_;
};

TEST_F(LocalMessagingTest, AvailableWithAFreshTokenPerRun) {
  LocalMessaging first(dir_ / kMessagingInboxFileName, log_, queue_);
  std::optional<DependencyCheck> check;
  first.check_and_fix_dependencies([&](DependencyCheck c) { check = c; });
  EXPECT_FALSE(check);
  queue_.run_pending();
  ASSERT_TRUE(check);
  EXPECT_FALSE(check->failed);
  EXPECT_EQ(check->status, DependencyStatus::Available);
  subscribe(first);
  ASSERT_EQ(tokens_.size(), 1u);
  EXPECT_EQ(tokens_[0], first.token());
  EXPECT_EQ(tokens_[0].size(), 64u);
  LocalMessaging second(dir_ / kMessagingInboxFileName, log_, queue_);
  EXPECT_NE(second.token(), first.token());
  // The token must not appear in the log, not even as part of a longer line.
  EXPECT_FALSE(log_.any_contains(first.token()));
}

// Of six lines, two are delivered, three are reported and kept, and the blank one is dropped
// without a report. The blank line still counts in the numbering, so the later bad lines are 4 and
// 6. A message without "data" is accepted; one without "from" is not.
TEST_F(LocalMessagingTest, TheInboxIsDeliveredOnceAndItsBadLinesAreKept) {
  write_inbox(
      "{\"from\":\"news\",\"data\":{\"title\":\"Season 2\"}}\n"
      "not json\n"
      "\n"
      "{\"data\":{}}\n"
      "{\"from\":\"friends\"}\n"
      "{\"from\":\"shop\",\"data\":{\"price\":3}}\n");
  {
    LocalMessaging m(dir_ / kMessagingInboxFileName, log_, queue_);
    subscribe(m);
  }
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].from, "news");
  EXPECT_EQ(messages_[0].data.at("title"), "Season 2");
  EXPECT_EQ(messages_[1].from, "friends");
  EXPECT_TRUE(log_.any_contains("line 2 is not a message (not a JSON object)"));
  EXPECT_TRUE(log_.any_contains("line 4 is not a message (no \"from\" text)"));
  EXPECT_TRUE(log_.any_contains("line 6 is not a message (\"data\" value of \"price\" is not text)"));
  EXPECT_EQ(read_bytes(dir_ / kMessagingInboxFileName),
            "not json\n{\"data\":{}}\n{\"from\":\"shop\",\"data\":{\"price\":3}}\n");

  messages_.clear();
  // The inbox now holds only the three bad lines, so the next run finds nothing to deliver.
  LocalMessaging next_run(dir_ / kMessagingInboxFileName, log_, queue_);
  subscribe(next_run);
  EXPECT_TRUE(messages_.empty()) << "delivered messages left the inbox";
}

TEST_F(LocalMessagingTest, DeliveriesReachOnlyTheLatestSubscriber) {
  LocalMessaging m(dir_ / kMessagingInboxFileName, log_, queue_);
  // A message delivered with no subscriber is logged and dropped, not saved up: "early" is missing
  // from what the later subscriber receives.
  m.deliver({.from = "early", .data = {}});
  EXPECT_TRUE(log_.any_contains("before anyone subscribed"));
  subscribe(m);
  // The queue is not run before the handlers are replaced, so "first" is still waiting and goes to
  // the new subscriber, ahead of "second".
  m.deliver({.from = "first", .data = {}});
  std::vector<std::string> later;
  MessagingHandlers h;
  h.on_message_received = [&](const PushMessage& msg) { later.push_back(msg.from); };
  m.subscribe(std::move(h));  // replaces the first handlers, even for what is queued
  m.deliver({.from = "second", .data = {}});
  queue_.run_pending();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(later, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace qv::test
