/*
 * Serves rewarded ads drawn by the game itself. A load request waits out its latency in real time
 * and then hands over an ad object; showing that ad passes its callbacks to the service, which
 * runs the countdown in update() and posts the reward and the closing. Ads reach the service
 * through a shared Core whose pointer is cleared when the service goes, and each ad's alive flag
 * lets posted tasks skip an ad that has been destroyed.
 */
#include "services/house_ads.h"

#include <cmath>

#include "common/context.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "platform/main_thread_queue.h"

namespace qv {

namespace pal = ui::palette;

struct HouseAds::Core {
  HouseAds* house = nullptr;  ///< cleared when the service goes
};

/// One loaded house ad.
class HouseRewardedAd final : public RewardedAd {
 public:
  explicit HouseRewardedAd(std::shared_ptr<HouseAds::Core> core) : core_(std::move(core)) {}
  // The flag is cleared first so tasks already posted for this ad do nothing when they run. Then
  // the panel is hidden if this ad is the one on it.
  ~HouseRewardedAd() override {
    *alive_ = false;
    if (core_->house) core_->house->withdraw(alive_);
  }
  bool can_show() const override { return core_->house != nullptr && !shown_; }
  void set_events(RewardedAdEvents events) override { events_ = std::move(events); }
  void show(std::function<void(const AdReward&)> on_reward) override {
    HouseAds* house = core_->house;
    if (!house) return;
    // Builds the task that reports a failure. It may run after the ad is gone, so it tests its own
    // copy of the alive flag before it touches `this`.
    auto failed = [this, alive = alive_](std::string why) {
      return [this, alive, why] {
        if (*alive && events_.on_failed_to_show) events_.on_failed_to_show(why);
      };
    };
    if (shown_) {
      house->post(failed("the ad was shown already"));
      return;
    }
    if (!house->ReadyToShow()) {
      house->post(failed("the house ad's panel is not built whole"));
      return;
    }
    // Set before the failure draw, so an ad that fails there is spent too and a new one must be
    // loaded.
    shown_ = true;
    // The draw runs from 0 to 99: with 30, the values 0 to 29 fail. At 0 percent no number is
    // drawn, which leaves the shared random sequence untouched.
    if (house->show_fail_percent > 0 && house->engine().random().range(0, 100) < house->show_fail_percent) {
      house->post(failed("the house ad could not be shown"));
      return;
    }
    house->present(
        alive_,
        [on_reward = std::move(on_reward)] {
          if (on_reward) on_reward(AdReward{"spin", 1.0});
        },
        [this, alive = alive_] {
          if (*alive && events_.on_closed) events_.on_closed();
        });
  }

 private:
  std::shared_ptr<HouseAds::Core> core_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  RewardedAdEvents events_;
  bool shown_ = false;
};

HouseAds::HouseAds(Context& ctx) : ctx_(ctx), core_(std::make_shared<Core>()) { core_->house = this; }

HouseAds::~HouseAds() { core_->house = nullptr; }

// The pointer in the services is cleared only if it still names this object, so a replacement
// stays in place.
void HouseAds::on_destroy() {
  core_->house = nullptr;
  if (ctx_.services.ads == this) ctx_.services.ads = nullptr;
}

bool HouseAds::references_set() const {
  // CreateHouseAds sets every one; a shown ad then uses them unchecked.
  return all_held(
      {QV_ASSERT(HouseAd), QV_ASSERT(countdown && countdown->text()), QV_ASSERT(closeButton && closeButton->button())});
}

bool HouseAds::ReadyToShow() {
  if (!references_checked_) {
    references_checked_ = true;
    // A panel built without its parts: logged here, at the first ad shown; no
    // ad is shown from then on (each answers "failed to show"), the game goes on.
    if (!references_set()) node().set_active(false);
  }
  return node().active_self();
}

// Without a queue the task runs inside this call, so callers finish changing their own state
// before they post.
void HouseAds::post(std::function<void()> task) {
  if (ctx_.services.main_queue)
    ctx_.services.main_queue->post(std::move(task));
  else
    task();
}

void HouseAds::initialize(std::function<void(bool ok)> on_done) {
  const bool ok = init_ok;
  if (on_done) post([on_done = std::move(on_done), ok] { on_done(ok); });
}

void HouseAds::load_rewarded(std::string_view unit_id, std::function<void(RewardedAdLoad)> on_done) {
  ++loads_requested;
  ctx_.log().debug("house ad requested for unit " + std::string(unit_id));
  // Decided at request time, so a seeded run gives the same answers.
  const bool filled = fill_percent >= 100 || (fill_percent > 0 && engine().random().range(0, 100) < fill_percent);
  // A weak reference, so a waiting load does not keep the Core alive. If the service has gone by
  // then, the request is dropped and on_done is not called.
  std::weak_ptr<Core> weak = core_;
  auto answer = [this, weak, filled, on_done = std::move(on_done)]() mutable {
    auto core = weak.lock();
    if (!core || !core->house) return;
    RewardedAdLoad load;
    if (filled)
      load.ad = std::make_unique<HouseRewardedAd>(core);
    else
      load.error = "no fill";
    // The result owns a move-only ad, while std::function needs a copyable callable; the shared
    // pointer makes the task copyable, and the ad is moved out when it runs.
    auto shared = std::make_shared<RewardedAdLoad>(std::move(load));
    post([on_done = std::move(on_done), shared] { on_done(std::move(*shared)); });
  };
  engine().invoke(node(), "HouseAdLoad" + std::to_string(loads_requested), std::max(0.0, load_latency_s),
                  std::move(answer), TimeKind::Real);
}

void HouseAds::present(std::shared_ptr<bool> ad_alive, std::function<void()> on_reward,
                       std::function<void()> on_closed) {
  shown_alive_ = std::move(ad_alive);
  shown_on_reward_ = std::move(on_reward);
  shown_on_closed_ = std::move(on_closed);
  shown_since_real_s_ = engine().clock().now_s(TimeKind::Real);
  shown_rewarded_ = false;
  node().set_as_last_sibling();
  HouseAd->set_active(true);
  // Writes the first countdown text at once, so the panel does not open with the label of the ad
  // before.
  update();
}

// Compares which flag it is, not its value: an ad that is not on screen must not hide another
// one's panel. No closing is reported.
void HouseAds::withdraw(const std::shared_ptr<bool>& ad_alive) {
  if (shown_alive_ != ad_alive) return;
  shown_alive_.reset();
  shown_on_reward_ = nullptr;
  shown_on_closed_ = nullptr;
  HouseAd->set_active(false);
}

void HouseAds::update() {
  if (!shown_alive_ || !HouseAd->active_self()) return;
  // Seconds left, rounded up for the label: with a length of 5 and 3.2 s gone, 1.8 is left and the
  // label says 2.
  const double left = length_s - (engine().clock().now_s(TimeKind::Real) - shown_since_real_s_);
  Text& label = *countdown->text();
  if (left > 0) {
    label.text = "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
    return;
  }
  // Pays once per showing; the panel then stays open until it is closed. The task holds its own
  // copies of the callback and flag, so a Close() before it runs does not cancel an earned reward.
  if (!shown_rewarded_) {
    shown_rewarded_ = true;
    label.text = "Reward earned! Close the ad.";
    if (auto reward = shown_on_reward_)
      post([reward, alive = shown_alive_] {
        if (*alive) reward();
      });
  }
}

std::int64_t HouseAds::idle_frames(double /*game_dt_s*/, std::int64_t max) const {
  return !shown_alive_ || !HouseAd->active_self() ? max : 0;
}

// Letting go of the flag first makes a second tap do nothing. Dropping the reward callback here is
// what leaves an early closing unpaid, while the closing is still reported.
void HouseAds::Close() {
  if (!shown_alive_) return;
  auto closed = std::move(shown_on_closed_);
  auto alive = shown_alive_;
  shown_alive_.reset();
  shown_on_reward_ = nullptr;
  HouseAd->set_active(false);
  if (closed)
    post([closed, alive] {
      if (*alive) closed();
    });
}

HouseAds& CreateHouseAds(Context& ctx, Node& parent) {
  Node& holder = parent.add_child("HouseAds");
  holder.set_size({0, 0});
  ctx.engine.dont_destroy_on_load(holder);  // lives as long as the gateway that uses it
  HouseAds& house = holder.add_component<HouseAds>(ctx);
  house.fill_percent = ctx.config.get_int("ads.house.fill_percent", 100);
  house.load_latency_s = ctx.config.get_double("ads.house.load_latency_s", 1.5);
  house.length_s = ctx.config.get_double("ads.house.length_s", 5.0);
  house.show_fail_percent = ctx.config.get_int("ads.house.show_fail_percent", 0);
  house.init_ok = ctx.config.get_int("ads.house.init_ok", 1) != 0;

  Node& panel = ui::Screen(holder, "HouseAd", Color::hex(0x140f2e, 1.0f));
  ui::Picture(panel, "HouseAdLogo", res::kLogo, {0, 380}, {900, 420});
  ui::TextBox(panel, {.name = "HouseAdSlogan",
                      .text = "Climb the ladders, dodge the snakes!",
                      .pos = {0, 60},
                      .size = 64,
                      .color = pal::kGold,
                      .bold = true,
                      .rect = {960, 200}});
  ui::Picture(panel, "HouseAdWheel", res::kWheel, {0, -330}, {420, 420});
  house.countdown = &ui::TextBox(panel, {.name = "HouseAdCountdown", .pos = {0, -680}, .size = 56, .rect = {900, 100}});
  house.closeButton = &ui::TextButton(panel, {.name = "HouseAdClose",
                                              .caption = "X",
                                              .pos = {430, 850},
                                              .size = {120, 120},
                                              .tint = pal::kRed,
                                              .on_click = [&house] { house.Close(); },
                                              .look = ui::LightCaption(60)});
  // Only the panel is hidden; the holder stays active, since ReadyToShow() takes an inactive
  // holder as a refusal.
  panel.set_active(false);
  house.HouseAd = &panel;
  return house;
}

}  // namespace qv
