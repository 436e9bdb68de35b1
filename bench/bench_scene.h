// The busy screen the drawing benchmarks draw: a match board with its tokens,
// a hundred square markers, forty labels (a few of them changing every frame,
// as a turn timer does), a panel, a slider and running particle effects.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/engine.h"
#include "engine/node.h"

namespace qv::bench {

inline std::filesystem::path resources_dir() {
  if (const char* dir = std::getenv("QV_RESOURCES")) return dir;
#ifdef QV_BENCH_RESOURCES
  return QV_BENCH_RESOURCES;
#else
  return "resources";
#endif
}

/// Builds the busy screen under `root`; `engine` supplies picture sizes.
inline void build_busy_screen(Engine& engine, Node& root) {
  Node& bg = root.add_child("Background");
  bg.add_image(std::string(res::kSplashTile)).tile_px = 256;
  bg.set_size({1080, 1920});
  Node& board = root.add_child("Board");
  board.add_image(res::board(0));
  engine.set_native_size(board);
  board.set_local_position({0, 150});
  const Vec2 b = board.size();
  for (int i = 0; i < 100; ++i) {
    Node& marker = board.add_child("Marker" + std::to_string(i + 1));
    marker.add_image(std::string(res::kCircle)).color = Color::hex(i % 2 ? 0xffc83d : 0x4dd4ff, 0.35f);
    marker.set_size({40, 40});
    const int row = i / 10, col = row % 2 ? 9 - i % 10 : i % 10;
    marker.set_local_position({-b.x / 2 + (col + 0.5f) * b.x / 10, -b.y / 2 + (row + 0.5f) * b.y / 10});
  }
  for (std::string_view pin : {res::kPinYellow, res::kPinRed}) {
    Node& token = board.add_child(std::string(pin));
    token.add_image(std::string(pin));
    engine.set_native_size(token);
  }
  Node& panel = root.add_child("Panel");
  auto& pi = panel.add_image(std::string(res::kPanel));
  pi.slice_border_px = 64;
  pi.color = Color::hex(0xffffff, 0.92f);
  panel.set_size({1000, 520});
  panel.set_local_position({0, -620});
  for (int i = 0; i < 40; ++i) {
    Node& label = panel.add_child("Label" + std::to_string(i));
    Text& t = label.add_text(i % 3 ? "Coins <color=#e03030>" + std::to_string(1000 + i) + "</color>"
                                   : "Player " + std::to_string(i));
    t.size = 28 + (i % 4) * 6;
    t.color = Color::hex(0x1d1b3a);
    t.bold = i % 5 == 0;
    label.set_size({240, 50});
    label.set_local_position({-375.0f + (i % 4) * 250, 200.0f - (i / 4) * 40});
  }
  Node& slider = panel.add_child("Volume");
  ui::SliderPart(slider).value = 0.4f;
  slider.set_size({600, 50});
  slider.set_local_position({0, -230});
  for (int i = 0; i < 3; ++i) {
    Node& fx = root.add_child("Fx" + std::to_string(i));
    Particles& p = fx.add_particles();
    p.style = i == 0 ? ParticleStyle::Confetti : (i == 1 ? ParticleStyle::Sparkle : ParticleStyle::Burst);
    p.picture = std::string(ui::DefaultParticlePicture(p.style));
    p.count = 40;
    p.loop = true;
    p.playing = true;
    p.radius = 250;
    p.seed = 3 + i;
    fx.set_local_position({-300.0f + 300 * i, 400});
  }
}

/// What changes in a frame of a live match: the timer labels and a token's glide.
inline void animate_busy_screen(Engine& engine, int frame) {
  for (int i = 0; i < 4; ++i)
    if (Node* label = engine.find_active("Label" + std::to_string(i * 4 + 1)))
      label->text()->text = std::to_string((frame / 6 + i) % 100);
  if (Node* token = engine.find_active(res::kPinYellow)) token->set_local_x(static_cast<float>(frame % 600) - 300);
}

}  // namespace qv::bench
