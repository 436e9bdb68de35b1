/*
 * Runs a track of six rewards, each paid after one rewarded ad, and a waiting time once the sixth
 * is taken. The builder wires the page while it is switched off; start then loads the stored
 * count, marks the taken cards and draws the open ones. A click asks for an ad, its answer reaches
 * AdClose, the progress bar fills, and RewardUser pays and stores the new count. The count lives
 * in the run's shared RewardTrackState with a copy in the preferences, and between AdClose and
 * RewardUser the shared one is a step ahead.
 */
#include "economy/reward_manager.h"

#include <cstdio>
#include <optional>

#include "common/config.h"
#include "common/context.h"
#include "engine/assert.h"
#include "common/resources.h"
#include "economy/date_text.h"
#include "common/ui_kit.h"
#include "economy/payout.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "record/data_manager.h"
#include "common/pref_keys.h"
#include "common/ranged_read.h"
#include "services/ads_manager.h"
#include "common/audio_manager.h"

namespace qv {

namespace pal = ui::palette;

namespace {
constexpr const char* kAttentionId = "WatchAdAttention";

/// A number of minutes as the log shows it: up to 15 significant digits, no
/// trailing zeros ("12.5", "0"), as the platform prints a double.
std::string minutes_text(double minutes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", minutes);
  return buf;
}

// The gems flag picks both the type and the icon, so the picture on the card agrees with the
// currency paid. A setting of "coins:100" becomes type Coins, the coin picture and amount 100.
UserReward reward_of(const RewardSetting& setting) {
  const UserRewardType type = setting.gems ? UserRewardType::Gems : UserRewardType::Coins;
  return UserReward{
      .RewardType = type, .Icon = std::string(setting.gems ? res::kGem : res::kCoin), .Amount = setting.amount};
}
}  // namespace

RewardTrackState& RewardTrackOf(Context& ctx) { return ctx.reward_track(); }

std::array<UserReward, 6> ConfiguredTrack(Context& ctx) {
  std::array<UserReward, 6> track;
  // Slots count from 0 and setting names from 1, so slot 0 reads "reward.track1" and slot 5 reads
  // "reward.track6".
  for (std::size_t i = 0; i < track.size(); ++i) {
    // The defaults are the settings table's. Config refuses a value not of the reward form,
    // so the warning below is only for one written into it past that check.
    const std::string key = "reward.track" + std::to_string(i + 1);
    // A key that the settings table does not know gives a null spec, hence the empty fallback
    // instead of a dereference.
    const SettingSpec* spec = find_setting(key);
    const std::string_view fallback = spec ? spec->default_value : std::string_view();
    const std::string text = ctx.config.get_string(key, fallback);
    std::optional<RewardSetting> reward = parse_reward_setting(text);
    if (!reward) {
      ctx.log().warn("setting " + key + " = \"" + text + "\" is not coins:N or gems:N with N > 0; using the default");
      reward = parse_reward_setting(fallback);
    }
    // If the fallback cannot be parsed either, the slot keeps the defaults of UserReward: coins,
    // no picture, amount 0.
    if (reward) track[i] = reward_of(*reward);
  }
  return track;
}

double ConfiguredWaitMinutes(Context& ctx) {
  const double minutes = ctx.config.get_double("reward.wait_minutes", 30.0);
  // Zero is accepted and means no waiting at all. The comparison is also false for NaN, so NaN
  // takes the same path as a negative number and ends as 30.
  if (minutes >= 0) return minutes;
  ctx.log().warn("setting reward.wait_minutes must not be negative; using 30");
  return 30.0;
}

RewardManager::RewardManager(Context& ctx) : ctx_(ctx) {}

// Returns a reference into the run's shared state, not a member, so writing through it changes the
// count for the whole run, and a rebuilt page starts from the same variable.
int& RewardManager::index() { return RewardTrackOf(ctx_).currentRewardIndex; }

// Makes this the instance that receives ad answers. The button's caption is remembered here
// because WatchAdButtonClick overwrites it with "LOADING.." and AdClose has to put it back.
void RewardManager::awake() {
  RewardTrackOf(ctx_).Instance = this;
  if (watchAdButton) watchAdButtonText = ui::Caption(*watchAdButton);
  if (watchAdButtonText) watchAdButtonDefaultText = watchAdButtonText->text;
}

void RewardManager::on_destroy() {
  RewardTrackState& state = RewardTrackOf(ctx_);
  // A newer page may already have registered itself; clearing the pointer without this test would
  // cut that page off from its ad answers.
  if (state.Instance == this) state.Instance = nullptr;
  attention_.kill();
}

bool RewardManager::references_set() const {
  // The page's builder sets every one; the track then uses them unchecked.
  constexpr auto kCards = static_cast<std::size_t>(TOTAL_REWARDS);
  // The whole list is evaluated before all_held looks at it, so one missing part does not stop the
  // checks after it. The child counts matter because cards and check marks are later fetched by
  // index 0 to 5.
  return all_held(
      {QV_ASSERT(rewardsParent && rewardsParent->child_count() == kCards, "six reward cards"),
       QV_ASSERT(rewardsCheckMarksParent && rewardsCheckMarksParent->child_count() == kCards, "six check marks"),
       QV_ASSERT(progressBarFill && progressBarFill->image()), QV_ASSERT(watchAdButton && watchAdButton->button()),
       QV_ASSERT(watchAdButtonText), QV_ASSERT(watchedAdsText && watchedAdsText->text()),
       QV_ASSERT(remainingTimeText && remainingTimeText->text()), QV_ASSERT(noMoreRewardsPanel),
       QV_ASSERT(coinsText && coinsText->text()), QV_ASSERT(gemsText && gemsText->text())});
}

void RewardManager::start() {
  if (!references_set()) {
    node().set_active(false);  // a page built without its parts: logged above, the rest of the game goes on
    return;
  }
  // This has to come first: it loads the count from the preferences, and the drawing calls below
  // work from that count.
  CheckForAvailableRewards();
  DrawRewardsUI();
  UpdateCoinsTextUI();
  UpdateGemsTextUI();
  UpdateWatchedADsTextUI();
}

void RewardManager::on_enable() {
  // The countdown is a routine of this page, stopped whenever the page is
  // switched away from; showing the page again resumes it while the track is closed.
  if (index() == TOTAL_REWARDS && !ctx_.engine.routines().is_running(countdown_) && countdown_) StartCountdown();
  // The balances may have changed while the page was away (a spin, a daily
  // reward, a purchase): the page shows them as they are now.
  UpdateCoinsTextUI();
  UpdateGemsTextUI();
}

// Gives the time since the sixth reward as seconds, so a track closed 12 and a half minutes ago
// yields 750. Both CheckForAvailableRewards and Countdown measure the wait through this method,
// which keeps their answers in step.
double RewardManager::SecondsSinceCompletion() {
  auto done = ReadStoredDate(ctx_, keys::kRewardsCompletionDateTime, DateZone::Local);
  const TimePoint now = EconomyNow(ctx_);
  if (!done) {
    // A closed track without a readable completion time would wait for ever
    // ("now" every time); the wait starts from now instead.
    ctx_.prefs().set_string(keys::kRewardsCompletionDateTime, NowGeneralText(ctx_, DateZone::Local));
    return 0;
  }
  return std::chrono::duration<double>(now - *done).count();
}

// Brings the page in line with the preferences and decides whether a closed track opens again.
// With a wait of 30 minutes and 12.5 passed, the track stays closed and the log says 17.5 minutes
// are left; from 30 minutes on, the stored time is blanked and the count returns to 0. It runs at
// start and again right after the sixth payout.
void RewardManager::CheckForAvailableRewards() {
  Preferences& prefs = ctx_.prefs();
  // The stored count replaces the one in memory, so the preference store has the last word
  // whenever the page starts.
  index() = ReadInRange(prefs, ctx_.log(), keys::kCurrentRewardIndex);
  if (index() == TOTAL_REWARDS) {
    const double minutes = SecondsSinceCompletion() / 60.0;
    ctx_.log().debug("Time Passed Since Last Reward: " + minutes_text(minutes));
    StartCountdown();
    if (minutes >= waitTimeToActivateRewards) {
      prefs.set_string(keys::kRewardsCompletionDateTime, "");
      // The stored count and the one in memory are reset together; if only one were, the next
      // start would bring back the closed track or draw the wrong cards.
      prefs.set_int(keys::kCurrentRewardIndex, 0);
      index() = 0;
      StartAttention();
    } else {
      ctx_.log().debug("wait for " + minutes_text(waitTimeToActivateRewards - minutes) + " Minutes");
    }
  }
  // Marks the rewards already taken: a count of 2 marks cards 0 and 1, and a track just reopened
  // marks none. A count of 6 reaches card 5, which also brings up the closed panel.
  for (int p = 0; p < index() && p < TOTAL_REWARDS; ++p) MarkRewardAsCheked(p);
}

// Draws the cards still to be won, from the current count to the last: a count of 2 refreshes
// cards 2 to 5 and leaves 0 and 1 as MarkRewardAsCheked set them. A closed track has nothing to
// draw and returns at once, keeping its panel and its disabled button.
void RewardManager::DrawRewardsUI() {
  if (index() > 5) return;
  for (int p = std::max(0, index()); p <= 5; ++p) {
    Node& card = rewardsParent->child(static_cast<std::size_t>(p));
    card.set_active(true);
    // Children are found by position, in the order BuildRewardPage adds them: step number 0,
    // picture 1, amount 2. Adding another child before these would send the icon or the amount to
    // the wrong node.
    if (card.child_count() > 1 && card.child(1).image()) card.child(1).image()->path = userRewards[p].Icon;
    if (card.child_count() > 2 && card.child(2).text())
      card.child(2).text()->text = std::to_string(userRewards[p].Amount);
    rewardsCheckMarksParent->child(static_cast<std::size_t>(p)).set_active(false);
  }
  // The cast makes this a float division; two ints would give 0 for each count below 6. A count of
  // 2 fills a third of the bar.
  progressBarFill->image()->fill_amount = static_cast<float>(index()) / TOTAL_REWARDS;
  if (index() < TOTAL_REWARDS) {
    ui::SetActive(noMoreRewardsPanel, false);
    SetButtonUsable(true);
  }
}

void RewardManager::UpdateWatchedADsTextUI() {
  watchedAdsText->text()->text = std::to_string(index()) + "/" + std::to_string(TOTAL_REWARDS);
}

void RewardManager::UpdateCoinsTextUI() {
  if (PlayerData* d = Record(ctx_)) coinsText->text()->text = std::to_string(d->coins);
}

void RewardManager::UpdateGemsTextUI() {
  if (PlayerData* d = Record(ctx_)) gemsText->text()->text = std::to_string(d->gems);
}

// Swaps one card for its check mark and sets the bar from the count, not from p. Index 5 is the
// last card, so marking it also closes the track: button off, panel shown, count forced to 6. An
// index outside 0 to 5 is ignored.
void RewardManager::MarkRewardAsCheked(int p) {
  if (p < 0 || p >= TOTAL_REWARDS) return;
  rewardsParent->child(static_cast<std::size_t>(p)).set_active(false);
  rewardsCheckMarksParent->child(static_cast<std::size_t>(p)).set_active(true);
  progressBarFill->image()->fill_amount = static_cast<float>(index()) / TOTAL_REWARDS;
  if (p == 5) {
    SetButtonUsable(false);
    ui::SetActive(noMoreRewardsPanel, true);
    index() = TOTAL_REWARDS;
    if (attention_.is_active()) {
      attention_.pause();
      // The pulse can be paused at a size between 1.0 and 1.08, so the button is put back to its
      // normal scale by hand.
      watchAdButton->set_scale(1.0f);
    }
  }
}

void RewardManager::SetButtonUsable(bool usable) { watchAdButton->button()->interactable = usable; }

// Pulses the watch-ad button up to 1.08 and back, 0.6 s each way, without end. A pulse that is
// still active, such as one paused when the track closed, is resumed, so two tweens never drive
// the same scale.
void RewardManager::StartAttention() {
  if (attention_.is_active()) {
    attention_.play();
    return;
  }
  attention_ = ctx_.engine.tweens().to(*watchAdButton, TweenProperty::Scale, 1.08f, 0.6);
  attention_.ease(Ease::InOutSine).loops(-1, LoopType::Yoyo).id(kAttentionId);
}

// Starts one ad request. The button stays off from here until AdClose finds nothing to pay or
// RewardUser has begun paying, which keeps a second request from starting in between. Without a
// connection the method returns before it has changed the button.
void RewardManager::WatchAdButtonClick() {
  PlaySfx(ctx_, Sfx::Click);
  AdsManager& ads = ctx_.ads_manager();
  if (!ads.IsInternetConnection()) {
    ctx_.show_toast("No Internet!");
    return;
  }
  // Clears the result of the previous ad, since AdClose decides by this flag whether to pay.
  isAdWatched = false;
  SetButtonUsable(false);
  watchAdButtonText->text = "LOADING..";
  ctx_.log().debug("Reward No is " + std::to_string(index()));
  // The answer goes to the track that is live when it comes (the page may
  // have been rebuilt meanwhile), or nowhere.
  Context& ctx = ctx_;
  ads.LoadRewardedAd(AdType::Simple, [&ctx](bool rewarded) {
    RewardManager* track = ctx.reward_track().Instance;
    if (!track) return;
    if (rewarded) {
      // Must be set before AdClose, which reads it and would otherwise only restore the button.
      track->isAdWatched = true;
      track->AdClose();
    } else {
      track->AdClose();
      track->isAdWatched = false;
    }
  });
}

// Handles the end of an ad. Without a reward it restores the caption and enables the button again
// unless the track is closed. With one, it takes the reward at the current count, moves the count
// on and lets the bar run to its new fill before RewardUser pays.
void RewardManager::AdClose() {
  watchAdButtonText->text = watchAdButtonDefaultText;
  if (!isAdWatched || index() >= TOTAL_REWARDS || index() < 0) {
    SetButtonUsable(index() < TOTAL_REWARDS);
    return;
  }
  RewardTrackState& state = RewardTrackOf(ctx_);
  // Copied before the count moves, because the count is also the index of the next reward. At a
  // count of 2 this takes userRewards[2], the third reward; the count becomes 3 and the bar runs
  // to 0.5.
  state.currentReward = userRewards[static_cast<std::size_t>(index())];
  ++index();
  ctx_.log().debug("Reward No is " + std::to_string(index()));
  const float fill = static_cast<float>(index()) / TOTAL_REWARDS;
  // The payout hangs on the end of this 1.5 s tween. The button is still off from the click, so no
  // further ad can be asked for while the count is ahead of the stored one.
  ctx_.engine.tweens().to(*progressBarFill, TweenProperty::Fill, fill, 1.5).on_complete([this] { RewardUser(); });
}

// Pays the reward that AdClose put aside, shows it and stores the progress.
void RewardManager::RewardUser() {
  // Enabled first, because MarkRewardAsCheked below turns the button off again when this was the
  // sixth reward; in the reverse order a closed track would have a usable button.
  SetButtonUsable(true);
  const UserReward reward = RewardTrackOf(ctx_).currentReward;
  std::string_view picture;
  if (reward.RewardType == UserRewardType::Gems) {
    ctx_.log().debug("<color=green>Gems Reward : +" + std::to_string(reward.Amount) + "</color>");
    PayGems(ctx_, reward.Amount);
    UpdateGemsTextUI();
    RefreshMenuGems(ctx_);  // the menu's top bar on this page tells the same balance
    picture = res::kGem;
  } else {
    ctx_.log().debug("<color=orange>Coins Reward : +" + std::to_string(reward.Amount) + "</color>");
    PayCoins(ctx_, reward.Amount);
    UpdateCoinsTextUI();
    RefreshMenuCoins(ctx_);
    picture = res::kCoin;
  }
  ShowRewardPopup(ctx_, popup, picture, WonAmount(reward.Amount));
  UpdateWatchedADsTextUI();
  // AdClose has already moved the count on, so the card just paid is one below it: a count of 3
  // marks card 2.
  MarkRewardAsCheked(index() - 1);
  // Until this line the store holds the old count, so a game closed while the bar was filling
  // comes back with this reward unpaid and still open.
  ctx_.prefs().set_int(keys::kCurrentRewardIndex, index());
  if (index() == TOTAL_REWARDS) {
    // Written before the check below, which reads this time to measure the wait and start the
    // countdown.
    ctx_.prefs().set_string(keys::kRewardsCompletionDateTime, NowGeneralText(ctx_, DateZone::Local));
    CheckForAvailableRewards();
  }
}

// Stops the previous routine first, so that two countdowns never write to the same label.
void RewardManager::StartCountdown() {
  if (countdown_) ctx_.engine.routines().stop(countdown_);
  countdown_ = ctx_.engine.start_routine(node(), Countdown());
}

// Works out the rest anew each second from the stored completion time and does not count down a
// number of its own, so late ticks add no error. With a wait of 30 minutes and 750 s passed, 1800
// - 750 leaves 1050 s, or 17 minutes 30 seconds. The routine only writes the label; resetting the
// count is the job of CheckForAvailableRewards.
Routine RewardManager::Countdown() {
  for (;;) {
    const double passed = SecondsSinceCompletion();
    const double wait_s = waitTimeToActivateRewards * 60.0;
    if (passed >= wait_s) co_return;
    const auto left =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(wait_s - passed));
    remainingTimeText->text()->text = "Next rewards available in: " + FormatSpanHms(left);
    co_await wait(TimeKind::Game, 1.0);
  }
}

// Builds the nodes first, then adds the component and hands it their addresses, and switches the
// content on last. The order in which a card's children are added is part of the contract with
// DrawRewardsUI.
void BuildRewardPage(Context& ctx, Node& page) {
  // The content sits in its own node, off until wired (see the daily reward).
  Node& parent = page.add_child("RewardManager");
  parent.set_size({1080, 1920});
  parent.set_active(false);
  Node& balances = parent.add_child("Balances");
  balances.set_local_position({0, 545});
  ui::Picture(balances, "CoinIcon", res::kCoin, {-300, 0}, {80, 80});
  Node& coins = ui::TextBox(balances, {.name = "coinsText",
                                       .text = "0",
                                       .pos = {-160, 0},
                                       .size = 52,
                                       .color = pal::kText,
                                       .bold = true,
                                       .rect = {220, 80}});
  ui::Picture(balances, "GemIcon", res::kGem, {100, 0}, {80, 80});
  Node& gems = ui::TextBox(balances, {.name = "gemsText",
                                      .text = "0",
                                      .pos = {240, 0},
                                      .size = 52,
                                      .color = pal::kText,
                                      .bold = true,
                                      .rect = {220, 80}});

  Node& cards = parent.add_child("rewardsParent");
  Node& checks = parent.add_child("rewardsCheckMarksParent");
  const std::array<UserReward, 6> track = ConfiguredTrack(ctx);
  for (int i = 0; i < 6; ++i) {
    // Lays the cards out in two rows of three: the remainder gives the column, the integer
    // division the row. Card 4 has column 1 and row 1, so it sits at x = -300 + 300 = 0 and y =
    // 300 - 370 = -70. Its check mark uses the same position and index.
    const Vec2 pos{-300.0f + 300.0f * static_cast<float>(i % 3), 300.0f - 370.0f * static_cast<float>(i / 3)};
    Node& card = ui::Panel(cards, "Reward" + std::to_string(i + 1), pos, {270, 340}, pal::kCardLight, false);
    ui::TextBox(
        card,
        {.name = "RewardStep", .text = "#" + std::to_string(i + 1), .pos = {0, 125}, .size = 40, .rect = {250, 60}});
    ui::Picture(card, "RewardIcon", track[static_cast<std::size_t>(i)].Icon, {0, 10}, {150, 150});
    ui::TextBox(card, {.name = "RewardAmount",
                       .text = std::to_string(track[static_cast<std::size_t>(i)].Amount),
                       .pos = {0, -120},
                       .size = 52,
                       .color = pal::kGold,
                       .bold = true,
                       .rect = {250, 70}});
    Node& check = ui::Panel(checks, "CheckMark" + std::to_string(i + 1), pos, {270, 340}, Color::hex(0x1f6b3a), false);
    ui::Picture(check, "Tick", res::kIconTick, {0, 0}, {170, 170});
    check.set_active(false);
  }

  Node& bar = ui::Panel(parent, "ProgressBar", {0, -300}, {860, 60}, pal::kTextDark, false);
  Node& fill = bar.add_child("progressBarFill");
  fill.set_size({840, 44});
  Image& fill_img = fill.add_image(std::string(res::kSliderFill));
  fill_img.color = pal::kGreen;
  fill_img.slice_border_px = 24;
  fill_img.fill_method = FillMethod::Horizontal;
  fill_img.fill_amount = 0;
  Node& counter = ui::TextBox(parent, {.name = "watchedAdsText",
                                       .text = "0/6",
                                       .pos = {0, -380},
                                       .size = 52,
                                       .color = pal::kText,
                                       .bold = true,
                                       .rect = {400, 80}});

  Node& button = ui::TextButton(parent, {.name = "watchAdButton",
                                         .caption = "WATCH AD",
                                         .pos = {0, -520},
                                         .size = {560, 150},
                                         .tint = pal::kGreen,
                                         .on_click = nullptr,
                                         .look = ui::LightCaption(60)});
  // The caption sits right of the ad badge, so the two never overlap.
  button.child(0).set_local_x(45);
  button.child(0).set_size({440, 150});
  ui::Picture(button, "AdBadge", res::kIconAd, {-220, 0}, {90, 90});
  Node& remaining =
      ui::TextBox(parent, {.name = "remainingTimeText", .pos = {0, -650}, .size = 44, .rect = {1000, 80}});
  Node& closed = ui::Panel(parent, "noMoreRewardsPanel", {0, 115}, {940, 740}, Color::hex(0x000000, 0.7f), true);
  ui::TextBox(closed, {.name = "NoMoreRewardsText",
                       .text = "All rewards collected!\nCome back later for more.",
                       .pos = {0, 0},
                       .size = 60,
                       .color = pal::kText,
                       .bold = true,
                       .rect = {880, 300}});
  closed.set_active(false);

  RewardManager& rm = parent.add_component<RewardManager>(ctx);
  // Bound here and not in the button's description, because the button is built before the
  // component that the handler needs.
  button.button()->on_click = [&rm] { rm.WatchAdButtonClick(); };
  rm.userRewards = track;
  rm.waitTimeToActivateRewards = ConfiguredWaitMinutes(ctx);
  rm.rewardsParent = &cards;
  rm.rewardsCheckMarksParent = &checks;
  rm.progressBarFill = &fill;
  rm.watchAdButton = &button;
  rm.watchedAdsText = &counter;
  rm.remainingTimeText = &remaining;
  rm.noMoreRewardsPanel = &closed;
  rm.coinsText = &coins;
  rm.gemsText = &gems;
  // The handler reads rm.popup when it is pressed, by which time the result of this call has been
  // stored there.
  rm.popup = BuildRewardPopup(parent, "rewardImg", [&ctx, &rm] { CloseRewardPopup(ctx, rm.popup); });
  rm.watchAdButtonText = ui::Caption(button);
  rm.watchAdButtonDefaultText = rm.watchAdButtonText ? rm.watchAdButtonText->text : std::string();
  // Only now are the references in place that start checks; switched on earlier, the page could
  // fail that check and turn itself off.
  parent.set_active(true);
}

}  // namespace qv
