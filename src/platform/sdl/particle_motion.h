// Where the particles of a particle effect are at a given moment.
//
// Effects are not simulated step by step: each particle's path is a closed
// formula of the time since the effect was played and of a pseudo-random draw
// from the effect's seed and the particle's index. So a frame can be drawn at
// any moment, twice the same, and a screenshot at 0.3 s always shows the same
// sparks. The renderer turns these sprites into pictures.
#pragma once

#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/parts.h"
#include "engine/vec2.h"

namespace qv {

struct ParticleSprite {
  Vec2 offset;             ///< from the effect's node, design units (before the node's scale), y up
  float size = 0;          ///< edge length of the particle picture, design units
  float rotation_deg = 0;  ///< counter-clockwise
  Color color;             ///< tint and opacity
};

/// The live particles of `effect` at `t_s` seconds of real time after it was
/// played (appended to `out`). A finished one-shot effect yields none.
void particles_at(const Particles& effect, double t_s, std::vector<ParticleSprite>& out);

/// A deterministic value in [0, 1) from a seed, a particle index and a channel.
float particle_random(unsigned seed, int index, int channel);

}  // namespace qv
