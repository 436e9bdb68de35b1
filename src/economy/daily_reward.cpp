/*
 * Runs a seven-day reward track in which a claim pays the current day and starts a wait before the
 * next one. BuildDailyRewardPanel makes the nodes, hands their pointers to the component and only
 * then switches the content on. start() loads the saved progress and works out the wait that is
 * left, and update() keeps the buttons, day marks and status line in step with it. ClaimReward
 * pays, saves the progress and restarts the wait. Both it and update() decide by
 * timeUntilNextReward, so that member must be right before either runs.
 */
#include "economy/daily_reward.h"

#include "common/context.h"
#include "engine/assert.h"
#include "common/resources.h"
#include "economy/date_text.h"
#include "common/ui_kit.h"
#include "economy/payout.h"
#include "common/pref_keys.h"
#include "common/audio_manager.h"
#include "common/ranged_read.h"

namespace qv {

namespace pal = ui::palette;

namespace {
constexpr std::string_view kReady = "Your Reward is Ready !!!";
// Ends in a space because the remaining time is appended directly, as in "Come back After:
// 05:12:09".
constexpr std::string_view kComeBack = "Come back After: ";
}  // namespace

std::chrono::nanoseconds Dailyreward::cooldown() const {
  // Going through a double keeps fractions of an hour: 0.5 becomes 1800 seconds, where an integer
  // hour count would drop it to zero.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double, std::ratio<3600>>(cooldownHours));
}

bool Dailyreward::references_set() const {
  // The page's builder sets every one; the reward then uses them unchecked.
  bool days = true;
  // The assertion stands left of && so that it still runs for later days after one has failed; the
  // other way round, the first gap would hide the rest.
  for (std::size_t i = 0; i < claimed.size(); ++i)
    days = QV_ASSERT(claimed[i] && shine[i], "a claimed mark and a shine for each of the seven days") && days;
  return all_held({days, QV_ASSERT(claimBtn), QV_ASSERT(claimedBtn),
                   QV_ASSERT(timeRemainingText && timeRemainingText->text()), QV_ASSERT(timeRemaining)});
}

void Dailyreward::start() {
  if (!references_set()) {
    // Switching the node off matters because update() dereferences timeRemainingText without a
    // check.
    node().set_active(false);  // a page built without its parts: logged above, the rest of the game goes on
    return;
  }
  Preferences& prefs = ctx_.prefs();
  RewardClicked = false;
  keys::CreateIfMissing(prefs, keys::kCurrentDay);
  ReadInRange(prefs, ctx_.log(), keys::kCurrentDay);  // a day outside 0..7 starts the week afresh
  lastClaimTime = ReadStoredDate(ctx_, keys::kLastClaimTime, DateZone::Universal);
  // With no stored claim the wait is zero, so a new player can claim at once. A claim 30 hours old
  // gives 24 - 30 = -6 hours, which the next line raises to zero.
  timeUntilNextReward = lastClaimTime ? (*lastClaimTime + cooldown()) - EconomyNow(ctx_) : std::chrono::nanoseconds{0};
  if (timeUntilNextReward < std::chrono::nanoseconds::zero()) timeUntilNextReward = std::chrono::nanoseconds::zero();
  // Presence of the key counts, not its value: a week that was just cleared stores 0 and still
  // sets the flag.
  RewardClicked = prefs.has_key(keys::kClaimedno);
}

void Dailyreward::update() {
  Preferences& prefs = ctx_.prefs();
  Text& status = *timeRemainingText->text();
  if (CanClaimReward()) {
    status.text = std::string(kReady);
    if (ReadInRange(prefs, ctx_.log(), keys::kCurrentDay) == 7) {
      for (int i = 0; i < 7; ++i) {
        ui::SetActive(timeRemaining, true);
        ui::SetActive(claimed[i], false);
        ui::SetActive(shine[i], false);
      }
      // Both counters go to zero before the code below reads them. A count left at 7 would make
      // the last loop mark all seven days again in this same call.
      prefs.set_int(keys::kClaimedno, 0);
      prefs.set_int(keys::kCurrentDay, 0);
    }
    ui::SetActive(claimedBtn, false);
    ui::SetActive(claimBtn, true);
    const int day = ReadInRange(prefs, ctx_.log(), keys::kCurrentDay);
    // Read again because the week may just have been cleared, in which case day is 0 and the first
    // card lights up. The test also keeps 7 from indexing past the array.
    if (day < 7) ui::SetActive(shine[day], true);
  } else {
    const TimePoint last = lastClaimTime.value_or(EconomyNow(ctx_) - cooldown());
    // Derived from the clock rather than counted down, so time spent with the page closed counts
    // too. When the result first reaches zero, this call still shows the waiting state and the
    // next one takes the claim branch.
    timeUntilNextReward = (last + cooldown()) - EconomyNow(ctx_);
    status.text = std::string(kComeBack) + FormatSpanHms(timeUntilNextReward);
    ui::SetActive(claimedBtn, true);
    ui::SetActive(claimBtn, false);
  }
  if (RewardClicked) {
    // With a count of 3, cards 0 to 2 are marked and unlit, while the shine that the claim branch
    // gave card 3 stays on. The limit of 7 protects the arrays from a larger stored count.
    const int claimed_days = prefs.get_int(keys::kClaimedno);
    for (int i = 0; i < claimed_days && i < 7; ++i) {
      ui::SetActive(claimed[i], true);
      ui::SetActive(shine[i], false);
    }
  }
}

void Dailyreward::ClaimReward() {
  // A second tap right after a claim also ends here, since the first one has set the wait to the
  // full cooldown.
  if (!CanClaimReward()) return;
  Preferences& prefs = ctx_.prefs();
  // The claim's sound is the pop-up's reward sound (11); no click before it.
  const int day = ReadInRange(prefs, ctx_.log(), keys::kCurrentDay);
  std::string_view picture = res::kCoin;
  std::string amount;
  if (day >= 0 && day < 7) {
    const DailyRewardDay& reward = kDailyRewards[static_cast<std::size_t>(day)];
    ui::SetActive(claimed[day], true);
    picture = reward.gem_picture ? res::kGem : res::kCoin;
    if (reward.coins > 0) PayCoins(ctx_, reward.coins);
    if (reward.gems > 0) PayGems(ctx_, reward.gems);
    // The amount of the currency pictured; a day paying both names the other too.
    amount = reward.gem_picture ? WonAmount(reward.gems) : WonAmount(reward.coins);
    // Day 7 holds 500 coins and 500 gems under the coin picture, so the next line adds its gems.
    // Day 2 pays only 20 gems, so neither line adds anything.
    if (reward.gem_picture && reward.coins > 0) amount += "  " + WonAmount(reward.coins) + " coins";
    if (!reward.gem_picture && reward.gems > 0) amount += "  " + WonAmount(reward.gems) + " gems";
  }
  ShowRewardPopup(ctx_, popup, picture, amount);
  for (int i = 0; i <= day && i < 7; ++i) ui::SetActive(shine[i], false);

  const int next = day + 1;  // at most 8 (a claim of the complete week); a later read counts 8 as absent
  // Both keys take the same number: claiming index 2 stores 3, which is the next index to pay and
  // also how many cards to mark.
  prefs.set_int(keys::kCurrentDay, next);
  prefs.set_int(keys::kClaimedno, next);

  lastClaimTime = EconomyNow(ctx_);
  timeUntilNextReward = cooldown();
  // The zero offset must match the Universal zone start() reads with, or the wait would shift by
  // the difference after a restart.
  prefs.set_string(keys::kLastClaimTime, FormatGeneral(*lastClaimTime, std::chrono::seconds{0}));
  prefs.flush();

  ui::SetActive(timeRemaining, true);
  ui::SetActive(claimedBtn, false);
  ui::SetActive(claimBtn, true);
  RefreshMenuCoins(ctx_);
  RefreshMenuGems(ctx_);
}

void Dailyreward::CloseRewardPanel() { CloseRewardPopup(ctx_, popup); }

void BuildDailyRewardPanel(Context& ctx, Node& page) {
  // The content sits in its own node, off until wired, so that the component's
  // enable and start see a finished layout even when the page is built live.
  Node& parent = page.add_child("Dailyreward");
  parent.set_size({1080, 1920});
  parent.set_active(false);
  Node& card = parent;
  Dailyreward& daily = parent.add_component<Dailyreward>(ctx);

  for (int i = 0; i < 7; ++i) {
    const DailyRewardDay& reward = kDailyRewards[static_cast<std::size_t>(i)];
    const bool last = i == 6;
    // The first six cards form two rows of three, relying on integer division: i = 4 lands in
    // column 1, row 1, at (0, 100). The seventh is a wide card centred below them.
    const Vec2 pos =
        last ? Vec2{0, -230}
             : Vec2{-300.0f + 300.0f * static_cast<float>(i % 3), 430.0f - 330.0f * static_cast<float>(i / 3)};
    const Vec2 size = last ? Vec2{860, 280} : Vec2{270, 300};
    Node& day = ui::Panel(card, "Day" + std::to_string(i + 1), pos, size, pal::kCardLight, false);
    ui::TextBox(day, {.name = "DayTitle",
                      .text = "Day " + std::to_string(i + 1),
                      .pos = {0, size.y / 2 - 40},
                      .size = 44,
                      .color = pal::kText,
                      .bold = true,
                      .rect = {size.x, 60}});
    std::string amount;
    if (reward.coins > 0) amount = std::to_string(reward.coins);
    // Joins the two amounts only when both exist: "20" for day 2, "500 + 500" for day 7.
    if (reward.gems > 0) amount += (amount.empty() ? "" : " + ") + std::to_string(reward.gems);
    if (last) {
      ui::Picture(day, "DayCoin", res::kCoin, {-120, 10}, {130, 130});
      ui::Picture(day, "DayGem", res::kGem, {120, 10}, {130, 130});
    } else {
      ui::Picture(day, "DayIcon", reward.gem_picture ? res::kGem : res::kCoin, {0, 10}, {140, 140});
    }
    ui::TextBox(day, {.name = "DayAmount",
                      .text = amount,
                      .pos = {0, -size.y / 2 + 45},
                      .size = 44,
                      .color = pal::kGold,
                      .bold = true,
                      .rect = {size.x, 60}});
    Node& shine = day.add_child("shine" + std::to_string(i));
    // Larger than the card by 24 units each way, 294 x 324 around a 270 x 300 card, so the glow
    // shows as a rim.
    shine.set_size({size.x + 24, size.y + 24});
    Image& glow = shine.add_image(std::string(res::kFrame));
    glow.color = pal::kGold;
    glow.slice_border_px = 64;
    shine.set_active(false);
    daily.shine[static_cast<std::size_t>(i)] = &shine;
    Node& mark = ui::Panel(day, "claimed" + std::to_string(i), {0, 0}, size, Color::hex(0x000000, 0.55f), false);
    ui::Picture(mark, "Tick", res::kIconTick, {0, 0}, {150, 150});
    mark.set_active(false);
    daily.claimed[static_cast<std::size_t>(i)] = &mark;
  }

  Node& status = card.add_child("timeRemaining");
  status.set_local_position({0, -420});
  status.set_size({900, 80});
  daily.timeRemaining = &status;
  daily.timeRemainingText = &ui::TextBox(
      status, {.name = "timeRemainingText", .text = std::string(kReady), .pos = {0, 0}, .size = 46, .rect = {900, 80}});

  // The callback holds the component by reference; the button sits under the node that owns the
  // component, so the two belong to one subtree.
  daily.claimBtn = &ui::TextButton(card, {.name = "claimBtn",
                                          .caption = "CLAIM",
                                          .pos = {0, -560},
                                          .size = {460, 130},
                                          .tint = pal::kGreen,
                                          .on_click = [&daily] { daily.ClaimReward(); },
                                          .look = ui::LightCaption(60)});
  // Shares its position and size with the claim button, so update() must show just one of the two.
  Node& waiting = ui::TextButton(card, {.name = "claimedBtn",
                                        .caption = "CLAIMED",
                                        .pos = {0, -560},
                                        .size = {460, 130},
                                        .tint = pal::kGrey,
                                        .on_click = nullptr,
                                        .look = ui::LightCaption(60)});
  waiting.button()->interactable = false;
  waiting.set_active(false);
  daily.claimedBtn = &waiting;

  daily.popup = BuildRewardPopup(parent, "rewardImg", [&daily] { daily.CloseRewardPanel(); });
  // Has to stay last: if start() ran with references still null, its check would fail and switch
  // this node off again.
  parent.set_active(true);
}

}  // namespace qv
