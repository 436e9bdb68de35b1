/*
 * Shows yellow's chance to win as a yellow fill over a red strip, with a percent label. Each
 * update asks the `settled` callback for a resting position, gets the chance from the context's
 * `win_odds` and redraws when it differs from the last one shown. BuildOddsBar creates the nodes,
 * then hands the component the fill and label that update writes to.
 */
#include "match/odds_bar.h"

#include <algorithm>
#include <cmath>

#include "common/context.h"
#include "common/pref_keys.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/node.h"

namespace qv {

namespace {
constexpr Color kYellow = Color::hex(0xfacc15);
constexpr Color kRedSide = Color::hex(0xef4444);
constexpr Vec2 kBarSize{640, 44};
}  // namespace

// Rounds to the nearest whole percent, so 0.506 gives "Yellow 51%" and 0.996 already reads 100%.
std::string OddsText(double yellow_chance) {
  const long percent = std::lround(std::clamp(yellow_chance, 0.0, 1.0) * 100.0);
  return "Yellow " + std::to_string(percent) + "%";
}

OddsBar::OddsBar(Context& ctx, std::function<std::optional<OddsPosition>()> settled)
    : ctx_(ctx), settled_(std::move(settled)) {}

void OddsBar::awake() {
  // Off by default; the bar stays hidden (and idle) unless the player asked for it.
  const bool on = ctx_.prefs().get_int(keys::kOddsBar, keys::kOddsBar.initial) == 1 && ctx_.win_odds;
  // Without `win_odds` the bar stays hidden even when the setting is 1.
  node().set_active(on);
}

void OddsBar::update() {
  if (!ctx_.win_odds || !settled_) return;
  const std::optional<OddsPosition> at = settled_();
  // During a move the last odds stay on display.
  if (!at) return;
  // A token still before the first square counts as on it: 0 becomes 1.
  const int y = std::clamp(at->yellow_square, 1, 100);
  const int r = std::clamp(at->red_square, 1, 100);
  const double chance = ctx_.win_odds->yellow_wins(y, r, at->to_move);
  // `shown_` starts at -1, outside the range of chances, so the first result is drawn.
  if (chance == shown_) return;
  shown_ = chance;
  if (Fill && Fill->image()) Fill->image()->fill_amount = static_cast<float>(chance);
  ui::SetText(Label, OddsText(chance));
}

OddsBar& BuildOddsBar(Context& ctx, Node& parent, Vec2 pos, std::function<std::optional<OddsPosition>()> settled) {
  // Red's colour underneath, yellow's share filled from the left over it.
  Node& bar = ui::Panel(parent, "OddsBar", pos, {kBarSize.x + 16, kBarSize.y + 16}, ui::palette::kPanelDeep, false);
  ui::Sprite(bar, "OddsRed", res::kWhite, {0, 0}, kBarSize, kRedSide);
  Node& fill = ui::Sprite(bar, "OddsFill", res::kWhite, {0, 0}, kBarSize, kYellow);
  fill.image()->fill_method = FillMethod::Horizontal;
  // An even split, matching the label's 50%, stands until the first settled position.
  fill.image()->fill_amount = 0.5f;
  Node& label = ui::Label(bar, {.name = "OddsText",
                                .text = OddsText(0.5),
                                .pos = {0, 0},
                                .size = 30,
                                .color = ui::palette::kTextDark,
                                .bold = true,
                                .rect = kBarSize});
  label.text()->shadow = false;
  OddsBar& odds = bar.add_component<OddsBar>(ctx, std::move(settled));
  odds.Fill = &fill;
  odds.Label = &label;
  return odds;
}

}  // namespace qv
