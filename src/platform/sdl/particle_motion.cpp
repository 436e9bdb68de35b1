/*
 * Works out the sprites of an effect in one loop: each particle gets a life fraction u from the
 * time and its random draws, its style's formulas turn u into offset, size, rotation and colour,
 * and sprites too faint to see are dropped. Variety comes from particle_random() alone, so nothing
 * is stored between calls. Distances grow with the radius and speeds with radius over duration, so
 * another duration changes the pace but not the shape of the paths.
 */
#include "platform/sdl/particle_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

constexpr float kPi = 3.14159265f;

float frac(double x) { return static_cast<float>(x - std::floor(x)); }
float ease_out(float u) { return 1 - (1 - u) * (1 - u); }

Color with_alpha(Color c, float alpha01) {
  c.a *= std::clamp(alpha01, 0.0f, 1.0f);
  return c;
}

// The confetti palette, multiplied by the effect's colour (white keeps it as is).
constexpr Color kConfettiColors[] = {Color::hex(0xff4d6d), Color::hex(0xffc83d), Color::hex(0x4dd4ff),
                                     Color::hex(0x6dff8a), Color::hex(0xb27dff), Color::hex(0xff8a3d)};

}  // namespace

float particle_random(unsigned seed, int index, int channel) {
  // SplitMix-style finaliser over (seed, index, channel).
  std::uint64_t z = (std::uint64_t{seed} << 32) ^ (static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ull) ^
                    (static_cast<std::uint64_t>(channel) * 0xD1B54A32D192ED03ull);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and rounding
  // cannot reach 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
}

void particles_at(const Particles& effect, double t_s, std::vector<ParticleSprite>& out) {
  if (!effect.playing || effect.count <= 0 || t_s < 0) return;
  // The floor of 0.05 s keeps the divisions by d below finite when the duration is zero or
  // negative.
  const float d = std::max(effect.duration_s, 0.05f);
  if (!effect.loop && t_s >= d) return;
  const float R = effect.radius;
  const float base = std::clamp(R * 0.18f, 16.0f, 72.0f);
  const unsigned seed = effect.seed;

  for (int i = 0; i < effect.count; ++i) {
    // Channel 7 is kept for the phase or birth in all styles; reusing a channel within one style
    // would tie two properties together.
    auto rnd = [&](int channel) { return particle_random(seed, i, channel); };
    // Life of particle i as a fraction u in [0, 1). One-shot effects start every
    // particle in the first 40 % of the duration; looping ones spread them evenly
    // over the period so the effect never pulses.
    float u;
    if (effect.style == ParticleStyle::Burst || effect.style == ParticleStyle::Ring) {
      u = effect.loop ? frac(t_s / d + rnd(7)) : static_cast<float>(t_s / d);
    } else {
      if (effect.loop) {
        u = frac(t_s / d + rnd(7));
      } else {
        // Birth falls before 0.4 d and life lasts 0.6 d, so all are gone by d: with d = 2, the
        // latest starts just before 0.8 s and lives 1.2 s.
        const float birth = rnd(7) * 0.4f * d;
        const float life = 0.6f * d;
        if (t_s < birth) continue;
        u = static_cast<float>((t_s - birth) / life);
        if (u >= 1) continue;
      }
    }

    ParticleSprite p;
    switch (effect.style) {
      case ParticleStyle::Burst: {
        // Jitter stays within 0.6 of a particle's own slot, so the order around the circle holds:
        // 10 particles have 36 degree slots and stray under 21.6.
        const float a = 2 * kPi * (i + rnd(0) * 0.6f) / effect.count;
        const float dist = R * (0.55f + 0.45f * rnd(1)) * ease_out(u);
        p.offset = {std::cos(a) * dist, std::sin(a) * dist};
        p.size = base * (1 - 0.6f * u) * (0.7f + 0.6f * rnd(3));
        p.rotation_deg = rnd(4) * 360;
        p.color = with_alpha(effect.color, 1 - u * u);
        break;
      }
      case ParticleStyle::Confetti: {
        const float t = u * d;
        const float vx = (rnd(0) - 0.5f) * 2.4f * R / d;
        const float vy = (0.9f + 0.7f * rnd(1)) * 2 * R / d;
        // In terms of u the height is (1.8 to 3.2) R u - 2.5 R u², so the slowest piece peaks at u
        // = 0.36 and ends 0.7 R below its start.
        const float g = 5 * R / (d * d);
        p.offset = {vx * t, vy * t - 0.5f * g * t * t};
        p.size = 30 * (0.7f + 0.6f * rnd(3));
        p.rotation_deg = rnd(2) * 360 + t * (rnd(4) - 0.5f) * 900;
        const Color c = kConfettiColors[static_cast<int>(rnd(5) * 6) % 6];
        p.color = with_alpha({c.r * effect.color.r, c.g * effect.color.g, c.b * effect.color.b, effect.color.a},
                             u < 0.75f ? 1 : (1 - u) * 4);
        break;
      }
      case ParticleStyle::Sparkle: {
        const float a = rnd(0) * 2 * kPi;
        // The square root spreads the points evenly over the disc's area; a plain draw would crowd
        // the centre.
        const float dist = std::sqrt(rnd(1)) * R;
        p.offset = {std::cos(a) * dist, std::sin(a) * dist};
        const float twinkle = std::sin(kPi * u);
        p.size = base * (0.4f + 0.8f * twinkle) * (0.7f + 0.6f * rnd(3));
        p.rotation_deg = rnd(4) * 90 + u * 90;
        p.color = with_alpha(effect.color, twinkle);
        break;
      }
      case ParticleStyle::Ring: {
        const float a = 2 * kPi * i / effect.count;
        const float dist = R * ease_out(u);
        p.offset = {std::cos(a) * dist, std::sin(a) * dist};
        p.size = base * (1 - 0.5f * u);
        p.rotation_deg = a * 180 / kPi;
        p.color = with_alpha(effect.color, 1 - u);
        break;
      }
      case ParticleStyle::Smoke: {
        const float t = u * d;
        const Vec2 start{(rnd(0) - 0.5f) * 0.4f * R, (rnd(1) - 0.5f) * 0.2f * R};
        const float vy = (0.6f + 0.4f * rnd(2)) * R / d;
        const float drift = (rnd(3) - 0.5f) * 0.6f * R / d;
        p.offset = {start.x + drift * t, start.y + vy * t};
        p.size = base * 1.5f * (1 + 2 * u) * (0.8f + 0.4f * rnd(4));
        p.rotation_deg = rnd(5) * 360 + u * 60;
        const float grey = 0.55f + 0.25f * rnd(6);
        // Opacity rises over the first eighth of the life, so puffs do not pop in, then falls to
        // zero.
        p.color = with_alpha({grey * effect.color.r, grey * effect.color.g, grey * effect.color.b, effect.color.a},
                             0.55f * (1 - u) * std::min(1.0f, u * 8));
        break;
      }
    }
    if (p.size > 0 && p.color.a > 0.003f) out.push_back(p);
  }
}

}  // namespace qv
