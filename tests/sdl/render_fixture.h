// A small engine scene drawn offscreen at 1080 x 1920 (one window pixel per
// design unit), with helpers to read the colour at a design point.
//
// QV_RESOURCES must name the generated resources (CTest sets it). With
// QV_SHOT_DIR set, every drawn frame is also saved there as
// <test name>.png, so a failing case can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/resources.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "platform/log.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/picture_sizes.h"
#include "platform/sdl/screen_notices.h"

namespace qv::test {

inline std::filesystem::path sdl_test_resources() {
  const char* dir = std::getenv("QV_RESOURCES");
  return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

/// Selects SDL's dummy video and audio drivers unless the environment names
/// others, so the window and mixer tests run on machines without a display or
/// sound card. Call before the SDL subsystems start.
inline void use_dummy_sdl_drivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

inline float luma(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

inline bool near_color(Color a, Color b, float tolerance = 0.1f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr Color kBackground = Color::hex(0x2040c0);  // a blue no test draws with

  void SetUp() override {
    resources_ = sdl_test_resources();
    ASSERT_TRUE(std::filesystem::exists(resources_ / "UI/White.png"))
        << "QV_RESOURCES must point at the generated resources (build target 'resources')";
    engine_.set_picture_size_provider(make_picture_size_provider(resources_, log_));
  }

  /// Builds scene 1 with a full-screen background, then `build` on its root;
  /// loads it and runs one frame.
  void show(const std::function<void(Node& root)>& build, Vec2 output_px = {kDesignWidth, kDesignHeight}) {
    engine_.scenes().register_scene(1, "RenderTest", [build](Scene& scene) {
      Node& bg = scene.root().add_child("Background");
      bg.add_image(std::string(res::kWhite)).color = kBackground;
      bg.set_size({kDesignWidth, kDesignHeight});
      build(scene.root());
    });
    ASSERT_TRUE(engine_.scenes().load(1));
    engine_.step(1.0 / 60);
    offscreen_ = std::make_unique<OffscreenRenderer>(resources_, log_, static_cast<int>(output_px.x),
                                                     static_cast<int>(output_px.y));
    ASSERT_TRUE(offscreen_->ok());
    offscreen_->renderer()->set_toast_panel(std::string(res::kPanel));
  }

  /// Draws the current state (with `notices` if given) and keeps the picture.
  void draw(ScreenNotices* notices = nullptr) {
    offscreen_->draw(engine_, notices);
    if (const char* dir = std::getenv("QV_SHOT_DIR")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(info->test_suite_name()) + "." + info->name();
      for (char& c : name)
        if (c == '/') c = '_';
      offscreen_->save_png(std::filesystem::path(dir) / (name + ".png"));
    }
  }

  /// Colour drawn at a design point in the last frame.
  Color at(Vec2 design) const {
    const Vec2 px = Letterbox::fit(offscreen_->width_px(), offscreen_->height_px()).to_window(design);
    return offscreen_->pixel(static_cast<int>(std::floor(px.x)), static_cast<int>(std::floor(px.y)));
  }
  /// Colour at a window pixel of the last frame.
  Color at_px(int x, int y) const { return offscreen_->pixel(x, y); }

  /// A plain coloured rectangle (the white picture, tinted).
  static Node& rect(Node& parent, const std::string& name, Vec2 position, Vec2 size, Color color) {
    Node& n = parent.add_child(name);
    n.add_image(std::string(res::kWhite)).color = color;
    n.set_local_position(position);
    n.set_size(size);
    return n;
  }

  /// How many pixels of the design rect (centre, size) satisfy `pred`, sampled every `step` pixels.
  int count_in(Vec2 centre, Vec2 size, const std::function<bool(Color)>& pred, int step = 1) const {
    int n = 0;
    for (float y = centre.y - size.y / 2 + 0.5f; y < centre.y + size.y / 2; y += step)
      for (float x = centre.x - size.x / 2 + 0.5f; x < centre.x + size.x / 2; x += step) n += pred(at({x, y}));
    return n;
  }

  std::filesystem::path resources_;
  StderrLog log_{LogLevel::Warning};
  Engine engine_;
  std::unique_ptr<OffscreenRenderer> offscreen_;
};

}  // namespace qv::test
