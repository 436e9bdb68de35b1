/*
 * Builds the strip shown during playback and keeps it in step with the replay. Data flows in two
 * directions: each late update polls the driver for its progress and the host's controls for the
 * speed, while taps and drags only call the host's callbacks. The widgets hold no playback state
 * of their own, so a request shows once the driver or host reports the change. The controls and
 * driver are held by reference and must outlive the strip.
 */
#include "match/replay_overlay.h"

#include <cmath>
#include <string>

#include "common/ui_kit.h"
#include "engine/node.h"
#include "match/replay_player.h"

namespace qv {

namespace {
namespace pal = ui::palette;
constexpr float kStripY = -884;  // below the yellow card, over the odds bar's place
constexpr Vec2 kStripSize{1060, 144};
}  // namespace

void ReplayOverlayView::start() {
  // The playback holds its scene still once played out; the strip goes on showing and taking taps.
  set_updates_while_paused(true);
  // Fills the label, bar and lit button at once, replacing the values they were built with.
  late_update();
}

void ReplayOverlayView::late_update() {
  const int done = driver_.turns_done(), count = driver_.turn_count();
  ui::SetText(TurnLabel, "REPLAY  " + std::to_string(done) + " / " + std::to_string(count));
  // The silent setter keeps this refresh from firing on_value_changed, which would ask the host to
  // seek every frame. With 3 of 12 turns done the bar stands at 0.25; a replay without turns stays
  // at 0 and avoids dividing by zero.
  if (Seek && Seek->slider())
    Seek->slider()->set_value_silently(count > 0 ? static_cast<float>(done) / static_cast<float>(count) : 0.0f);
  const int speed = controls_.speed ? controls_.speed() : 1;
  for (int i = 0; i < 3; ++i)
    if (Node* b = SpeedButtons[i]; b && b->image())
      b->image()->color = ReplaySpeedOf(i) == speed ? pal::kGold : pal::kCardLight;
}

Node& BuildReplayOverlay(Node& root, ReplayDriver& driver, ReplayControls& controls) {
  Node& strip = ui::Panel(root, "ReplayOverlay", {0, kStripY}, kStripSize, pal::kPanelDeep, true);
  ReplayOverlayView& view = strip.add_component<ReplayOverlayView>(driver, controls);
  view.TurnLabel = &ui::Label(strip, {.name = "ReplayTurn",
                                      .text = "REPLAY",
                                      .pos = {-250, 38},
                                      .size = 36,
                                      .color = pal::kGold,
                                      .bold = true,
                                      .rect = {500, 50}});
  for (int i = 0; i < 3; ++i) {
    const int speed = ReplaySpeedOf(i);
    view.SpeedButtons[i] = &ui::TextButton(strip, {.name = "ReplaySpeed" + std::to_string(speed),
                                                   .caption = std::to_string(speed) + "x",
                                                   .pos = {-440.0f + 120.0f * static_cast<float>(i), -28},
                                                   .size = {104, 72},
                                                   .tint = pal::kCardLight,
                                                   .on_click = [&controls, speed] {
                                                     if (controls.set_speed) controls.set_speed(speed);
                                                   }});
  }
  Node& seek = ui::Group(strip, "ReplaySeek", {140, -28}, {460, 64});
  Slider& bar = ui::SliderPart(seek);
  bar.min_value = 0;
  bar.max_value = 1;
  // Rounds to the nearest turn, so 0.3 of 12 turns (3.6) seeks to turn 4, and a fraction written
  // by late_update maps back to its own turn.
  bar.on_value_changed = [&driver, &controls](float v) {
    if (controls.seek) controls.seek(static_cast<int>(std::lround(v * static_cast<float>(driver.turn_count()))));
  };
  view.Seek = &seek;
  ui::TextButton(strip, {.name = "ReplayMenu",
                         .caption = "Menu",
                         .pos = {440, 0},
                         .size = {150, 100},
                         .tint = pal::kCoral,
                         .on_click = [&controls] {
                           if (controls.back_to_menu) controls.back_to_menu();
                         }});
  return strip;
}

}  // namespace qv
