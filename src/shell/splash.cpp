/*
 * Shows the start screen and moves on to the menu when its bar is full. BuildSplashScene makes the
 * nodes and passes them to SplashManger, whose start() tweens the slider; the tween's completion
 * starts the OpenMenu routine, which loads the menu. Meanwhile update() scrolls the background,
 * independently of the bar.
 */
#include "shell/splash.h"

#include "common/context.h"
#include "common/resources.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "common/ui_kit.h"
#include "engine/tween.h"

namespace qv {

void SplashManger::start() {
  // The network state is read once here; a later change does not alter the fill time.
  slidingTime = ctx_.online() ? 12.0f : 4.0f;
  engine().tweens().to(*slider, TweenProperty::SliderValue, 1.0f, slidingTime).on_complete([this] {
    engine().start_routine(node(), OpenMenu());
  });
}

Routine SplashManger::OpenMenu() {
  ui::SetText(Loading, "Loading...");
  co_await wait(TimeKind::Game, 0.5);
  co_await wait(TimeKind::Game, 0.3);
  engine().scenes().load("MenuScene");
}

void SplashManger::update() {
  newXOffset -= 3.0f * static_cast<float>(engine().clock().delta_s(TimeKind::Game));
  // Keep the offset small; the tile repeats every whole width anyway.
  if (newXOffset < -1000.0f) newXOffset += 1000.0f;
  // The offset still advances when the node has no image.
  if (Image* img = tileImage->image()) img->uv_offset_x = newXOffset;
}

void SplashManger::on_disable() {
  // Resets the picture but not newXOffset, so a later update() carries on from the old offset.
  if (Image* img = tileImage->image()) img->uv_offset_x = 0;
}

void BuildSplashScene(Context& ctx, Scene& scene) {
  // The hook is optional, and runs before this scene gets its first node.
  if (ctx.create_long_lived) ctx.create_long_lived(scene);
  Node& root = scene.root();

  Node& tile = ui::Group(root, "tileImage", {0, 0}, {1080, 1920});
  Image& bg = tile.add_image(std::string(res::kSplashTile));
  bg.tile_px = 256;
  bg.color = Color::hex(0x6c5ce7);

  ui::Picture(root, "Logo", res::kLogo, {0, 320}, {900, 420});
  ui::Label(root, {.name = "Tagline",
                   .text = "Snakes & Ladders",
                   .pos = {0, 40},
                   .size = 56,
                   .color = ui::palette::kText,
                   .bold = true});

  ui::Panel(root, "SliderFrame", {0, -560}, {860, 96}, ui::palette::kPanelDeep, false);
  Node& slider = ui::Group(root, "slider", {0, -560}, {800, 44});
  Slider& s = ui::SliderPart(slider);
  s.value = 0;
  // The bar shows progress and is moved by the tween, so the player must not be able to drag it.
  s.interactable = false;
  s.show_knob = false;
  s.fill_color = ui::palette::kGold;

  Node& loading =
      ui::Label(root, {.name = "Loading", .pos = {0, -660}, .size = 44, .color = ui::palette::kText, .bold = true});

  Node& manager = ui::Group(root, "SplashManger", {0, 0});
  manager.add_component<SplashManger>(ctx, slider, tile, loading);
}

}  // namespace qv
