#include "services/ads_manager.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

#include "common/context.h"
#include "common/ui_kit.h"
#include "engine/assert.h"
#include "engine/engine.h"
#include "platform/ads.h"
#include "platform/null_services.h"
#include "services/house_ads.h"

namespace qv {

namespace pal = ui::palette;

namespace {
constexpr std::string_view kNotAvailable = " Sorry! Ad Not Available!";
}

MemInfoRead ParseMemInfo(std::istream& in) {
  MemInfoRead out;
  // Read a bounded amount first: the path is a setting, and a device there (/dev/zero) is one
  // endless line. Anything longer than the limit is not a memory information file.
  std::string text(kMaxMemInfoBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad() || static_cast<std::size_t>(in.gcount()) > kMaxMemInfoBytes) return out;
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::string packed;
    packed.reserve(line.size());
    for (char c : line)
      if (!std::isspace(static_cast<unsigned char>(c)))
        packed.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (packed.find("memavailable") == std::string::npos) continue;
    const auto first = packed.find_first_of("0123456789");
    if (first == std::string::npos) return out;  // no number: the reading fails
    auto last = packed.find_first_not_of("0123456789", first);
    if (last == std::string::npos) last = packed.size();
    std::int64_t kb = 0;
    auto [p, ec] = std::from_chars(packed.data() + first, packed.data() + last, kb);
    if (ec != std::errc()) return out;  // too large
    out.mem_available_kb = kb;
  }
  out.ok = true;
  return out;
}

AdsManager::AdsManager(Context& ctx) : ctx_(ctx) {}

AdsManager::~AdsManager() { *alive_ = false; }

void AdsManager::Attach(Node& host) {
  if (host_) return;
  host_ = &host;
  // The service starts with the first frame, as a component's start would.
  ctx_.engine.invoke(host, "StartAds", 0, [this] { StartAds(); });
}

void AdsManager::StartAds() {
  if (TestMode) _rewardedAdUnitId = ctx_.config.ad_test_unit_id;
  Ads* ads = ctx_.services.ads;
  if (ads && IsInternetConnection() && !IsLowMemory(NoInitializationBelow)) {
    Log* log = ctx_.services.log;
    ads->initialize([log, alive = alive_](bool ok) {
      if (*alive && log && !ok) log->info("the ads service did not start; rewarded ads will report not available");
    });
  }
}

bool AdsManager::references_set() const {
  // CreateAdsManager sets both before it attaches the node; the countdown then uses them unchecked.
  return all_held({QV_ASSERT(AdLoading), QV_ASSERT(loading && loading->text())});
}

bool AdsManager::ReadyToCount() {
  if (!references_checked_) {
    references_checked_ = true;
    // A waiting panel built without its parts: logged here, at the first
    // request; every request is answered "not rewarded" from then on.
    if (!references_set()) host_->set_active(false);
  }
  return host_->active_self();
}

bool AdsManager::IsInternetConnection() const { return ctx_.online(); }

bool AdsManager::IsLowMemory(int threshold) {
  if (threshold == -1) threshold = memoryThreshHold;
  std::ifstream in(memInfoPath);
  if (!in) return false;  // no memory file: not low
  const MemInfoRead read = ParseMemInfo(in);
  if (!read.ok) {
    ctx_.log().warn("could not read the memory information in " + memInfoPath + "; not counting memory as low");
    return false;
  }
  if (read.mem_available_kb) memoryAvailable = *read.mem_available_kb;
  return static_cast<std::int64_t>(threshold) >= memoryAvailable / 1024;
}

void AdsManager::LoadRewardedAd(AdType adType, Answer on_answer) {
  // A request still waiting (a second feature asking mid-countdown) ends first,
  // without a toast, so that each caller still gets exactly one answer.
  if (request_pending()) {
    NotRewarded(pending_->id, false);
  }
  pending_ = Request{++last_id_, adType, std::move(on_answer)};
  const std::uint64_t id = pending_->id;
  // Without its node (a gateway never attached) every request is answered "not rewarded".
  if (!host_ || !ReadyToCount() || !IsInternetConnection() || IsLowMemory(NoRewardedBelow)) {
    NotRewarded(id, true);
    return;
  }
  timer_ = ctx_.engine.start_routine(*host_, Timer(id));
  _rewardedAd.reset();
  Ads* ads = ctx_.services.ads;
  if (!ads) return;  // shows up as "not available" when the countdown ends
  ads->load_rewarded(_rewardedAdUnitId, [this, id, alive = alive_](RewardedAdLoad load) {
    if (!*alive) return;
    if (!load.ad) {
      ctx_.log().info("rewarded ad did not load: " + load.error);
      return;
    }
    if (!pending_ || pending_->id != id) return;  // a later request owns the slot now
    _rewardedAd = std::move(load.ad);
    _rewardedAd->set_events({
        .on_failed_to_show =
            [this, id, alive = alive_](std::string_view error) {
              if (!*alive) return;
              ctx_.log().info("rewarded ad failed to show: " + std::string(error));
              NotRewarded(id, true);
            },
        .on_closed =
            [this, id, alive = alive_] {
              if (*alive) OnAdClosed(id);
            },
    });
  });
}

Routine AdsManager::Timer(std::uint64_t id) {
  AdLoading->set_active(true);
  AdLoading->set_as_last_sibling();
  // Each second is counted from the request, so frame lengths do not add up
  // to a late show: the show comes 7 s after the request.
  const double start_s = ctx_.engine.clock().now_s(TimeKind::Real);
  int counter = 6;
  for (int ticks = 1;; ++ticks) {
    loading->text()->text = std::to_string(counter);
    if (counter < 0) {
      ShowRewardedAd(id);
      co_return;
    }
    co_await wait(TimeKind::Real, start_s + ticks - ctx_.engine.clock().now_s(TimeKind::Real));
    --counter;
  }
}

void AdsManager::ShowRewardedAd(std::uint64_t id) {
  if (!current(id)) return;
  if (_rewardedAd && _rewardedAd->can_show()) {
    _rewardedAd->show([this, id, alive = alive_](const AdReward&) {
      if (*alive) Reward(id);
    });
    return;
  }
  NotRewarded(id, true);
}

void AdsManager::Reward(std::uint64_t id) {
  if (!current(id)) return;
  pending_->rewarded = true;
  AdLoading->set_active(false);
  answer(true);
}

void AdsManager::OnAdClosed(std::uint64_t id) {
  if (!current(id)) return;  // rewarded already, or over
  NotRewarded(id, false);
}

void AdsManager::NotRewarded(std::uint64_t id, bool toast) {
  if (!current(id)) return;
  if (timer_) ctx_.engine.routines().stop(timer_);
  timer_ = {};
  ui::SetActive(AdLoading, false);  // a gateway without its node has no panel either
  answer(false);
  if (toast) ctx_.show_toast(kNotAvailable);
}

void AdsManager::answer(bool rewarded) {
  const AdType type = pending_->type;
  pending_->answered = true;
  // Moved out first: the answer may ask for the next ad at once.
  const Answer on_answer = std::move(pending_->on_answer);
  if (on_answer) on_answer(rewarded);
  OnAnswered.raise(type, rewarded);
}

void CreateAdsManager(Context& ctx, Node& parent) {
  AdsManager& ads = ctx.ads_manager();
  if (ads.attached()) return;  // one gateway per run
  const std::string network = ctx.config.get_string("ads.network", "house");
  if (network == "house" && (!ctx.services.ads || dynamic_cast<NullAds*>(ctx.services.ads)))
    ctx.services.ads = &CreateHouseAds(ctx, parent);

  // The start scene makes the gateway's node; it must outlive that scene's unload.
  // Moved before the gateway uses it, so its routines belong to the persistent scene.
  Node& holder = parent.add_child("AdsManager");
  holder.set_size({0, 0});
  ctx.engine.dont_destroy_on_load(holder);
  ads.TestMode = ctx.config.ads_test_mode;
  ads._rewardedAdUnitId = ctx.config.ad_unit_id;
  ads.memInfoPath = ctx.config.get_string("ads.meminfo_path", "/proc/meminfo");
  ads.NoInitializationBelow = ctx.config.get_int("ads.no_initialization_below_mb", 350);
  ads.NoRewardedBelow = ctx.config.get_int("ads.no_rewarded_below_mb", 350);

  Node& panel = ui::Screen(holder, "AdLoading", Color::hex(0x000000, 0.8f));
  Node& card = ui::Panel(panel, "AdLoadingCard", {0, 0}, {760, 520}, pal::kCard, false);
  ui::TextBox(card, {.name = "AdLoadingTitle",
                     .text = "Loading ad...",
                     .pos = {0, 140},
                     .size = 60,
                     .color = pal::kText,
                     .bold = true,
                     .rect = {700, 100}});
  ads.loading = &ui::TextBox(card, {.name = "loading",
                                    .text = "6",
                                    .pos = {0, -60},
                                    .size = 140,
                                    .color = pal::kGold,
                                    .bold = true,
                                    .rect = {400, 200}});
  panel.set_active(false);
  ads.AdLoading = &panel;
  ads.Attach(holder);
}

}  // namespace qv
