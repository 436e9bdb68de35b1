// The sound effects, one small recipe each. They are short and meant to be
// heard over the music and each other's cut-offs (an effect cuts the previous
// one off), so each has a clear attack and a tail that has died out before the
// end of the file, and a fade at both ends so a cut never clicks. The search
// sound (12) is played looped, so it is built on a wrapping buffer with no fades.
#include "sound/effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sound/synth.h"

namespace qv::assets {
namespace {

using synth::Biquad;
using synth::Buffer;
using synth::FmVoice;
using synth::midi_hz;
using synth::mix;
using synth::Noise;
using synth::Partial;

constexpr double kPeakDb = -1.0;

Buffer silence(double length_s) { return Buffer(synth::samples_for(length_s)); }

/// Struck-metal partials (glockenspiel-like: slightly inharmonic uppers that die first).
std::vector<Partial> bell(double decay_s, double brightness) {
  return {{1.0, 1.0, decay_s},
          {2.0, 0.40 * brightness, decay_s * 0.55},
          {2.76, 0.30 * brightness, decay_s * 0.35},
          {4.07, 0.18 * brightness, decay_s * 0.25},
          {5.40, 0.12 * brightness, decay_s * 0.18},
          {8.93, 0.06 * brightness, decay_s * 0.10}};
}

/// Marimba bar: strong fundamental, the tuned fourth harmonic (3.93) decaying much faster.
std::vector<Partial> marimba(double decay_s) {
  return {{1.0, 1.0, decay_s}, {3.93, 0.35, decay_s * 0.25}, {9.2, 0.08, decay_s * 0.08}};
}

/// Hard, small, short modes: dice, ratchets, wooden taps.
std::vector<Partial> knock(double decay_s) {
  return {{1.0, 1.0, decay_s}, {1.58, 0.7, decay_s * 0.8}, {2.31, 0.5, decay_s * 0.6}, {3.7, 0.3, decay_s * 0.4}};
}

// 0: a soft pop: a quick downward blip with a breath of noise on the attack.
Buffer button_click() {
  Noise noise{0x1234567ull};
  Buffer out = silence(0.06);
  mix(out, synth::sweep_tone(1600.0, 650.0, 0.006, 0.011, 0.06), 0.0, 1.0);
  mix(out, synth::noise_burst(noise, Biquad::bandpass(3500.0, 1.5), 0.012, 0.0005, 0.002), 0.0, 0.35);
  return out;
}

// 1: two dice rattling on a board: clacks that come ever slower and softer, the odd
// thud of a die landing on the board underneath.
Buffer die_rolled() {
  Noise noise{0xD1CEull};
  Buffer out = silence(0.9);
  for (int die = 0; die < 2; ++die) {
    double t = die * 0.017;
    double interval_s = 0.034 + die * 0.006;
    int hit = 0;
    while (t < 0.78) {
      const double level = std::exp(-t / 0.45) * noise.uniform(0.55, 1.0);
      const double base_hz = die == 0 ? noise.uniform(1500.0, 2300.0) : noise.uniform(2000.0, 2900.0);
      mix(out, synth::partials_note(knock(noise.uniform(0.006, 0.011)), base_hz, 0.0003), t, 0.8 * level);
      mix(out, synth::noise_burst(noise, Biquad::highpass(2500.0, 0.7), 0.012, 0.0002, 0.0018), t, 0.5 * level);
      if (hit % 3 == 0) mix(out, synth::sweep_tone(240.0, 120.0, 0.008, 0.025, 0.09), t, 0.45 * level);
      t += interval_s * noise.uniform(0.75, 1.25);
      interval_s *= 1.12;
      ++hit;
    }
  }
  return out;
}

// 2: a light wooden tap of the token on its square.
Buffer token_step() {
  Noise noise{0x57E9ull};
  Buffer out = silence(0.08);
  const std::vector<Partial> wood = {{1.0, 1.0, 0.016}, {2.68, 0.5, 0.008}, {4.9, 0.22, 0.005}};
  mix(out, synth::partials_note(wood, 950.0, 0.0005), 0.0, 1.0);
  mix(out, synth::sweep_tone(320.0, 180.0, 0.01, 0.014, 0.06), 0.0, 0.35);
  mix(out, synth::noise_burst(noise, Biquad::bandpass(2600.0, 2.0), 0.01, 0.0003, 0.0015), 0.0, 0.3);
  return out;
}

// 3: the snake hisses (tremolo on bright noise), then snaps shut with a crunch and a thump.
Buffer snake_bite() {
  Noise noise{0x5A4Eull};
  Buffer out = silence(0.5);
  constexpr double kHissEnd_s = 0.3;
  Buffer hiss = synth::noise_burst(noise, Biquad::highpass(3800.0, 0.8), kHissEnd_s, 0.0, 10.0);
  Buffer sss = synth::noise_burst(noise, Biquad::bandpass(6500.0, 2.5), kHissEnd_s, 0.0, 10.0);
  for (std::size_t i = 0; i < hiss.size(); ++i) {
    const double t = static_cast<double>(i) / synth::kRateHz;
    const double swell = std::min(1.0, t / 0.08) * std::min(1.0, (kHissEnd_s - t) / 0.04);
    const double tremolo = 0.7 + 0.3 * synth::sin_cycles(24.0 * t);
    hiss[i] = static_cast<float>((0.6 * hiss[i] + 0.8 * sss[i]) * swell * tremolo);
  }
  mix(out, hiss, 0.0, 0.45);
  constexpr double kSnap_s = 0.29;
  mix(out, synth::partials_note(knock(0.012), 1250.0, 0.0002), kSnap_s, 0.7);  // the jaws clacking shut
  mix(out, synth::noise_burst(noise, Biquad::bandpass(1800.0, 0.8), 0.05, 0.0003, 0.007), kSnap_s, 1.0);
  mix(out, synth::noise_burst(noise, Biquad::bandpass(900.0, 1.0), 0.1, 0.002, 0.025), kSnap_s + 0.004, 0.6);
  mix(out, synth::sweep_tone(420.0, 85.0, 0.02, 0.06, 0.2), kSnap_s, 0.9);
  return out;
}

// 4: a bright rising arpeggio up the major chord over a soft glissando: up the ladder.
Buffer ladder_climb() {
  Buffer out = silence(0.7);
  FmVoice pluck;
  pluck.ratio = 2.0;
  pluck.index = 2.2;
  pluck.index_floor = 0.15;
  pluck.index_decay_s = 0.05;
  pluck.env = {0.002, 0.16, 0.0, 0.05};
  const double notes[] = {72, 76, 79, 84, 88, 91};  // C5 E5 G5 C6 E6 G6
  for (int i = 0; i < 6; ++i) {
    const bool last = i == 5;
    mix(out, synth::fm_note(pluck, midi_hz(notes[i]), last ? 0.22 : 0.14), 0.075 * i, last ? 0.5 : 0.38);
  }
  Buffer glide = silence(0.55);
  double phase = 0.0;
  for (std::size_t i = 0; i < glide.size(); ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(glide.size());
    glide[i] = static_cast<float>(std::sin(3.14159265 * u) * synth::sin_cycles(phase));
    phase += midi_hz(60.0 + 24.0 * u) / synth::kRateHz;
  }
  mix(out, glide, 0.0, 0.12);
  return out;
}

// 5: the end-of-game fanfare: a brassy pickup "ta-ta-ta-taa, ta-taaa" onto a C major
// chord with a bell on top.
Buffer game_over() {
  Buffer out = silence(1.5);
  FmVoice brass;
  brass.ratio = 1.0;
  brass.index = 3.2;
  brass.index_floor = 0.55;
  brass.index_decay_s = 0.09;
  brass.vibrato_hz = 5.5;
  brass.vibrato_cents = 14.0;
  brass.vibrato_delay_s = 0.25;
  brass.env = {0.018, 0.1, 0.8, 0.12};
  struct Note {
    double at_s, midi, gate_s;
  };
  const Note lead[] = {{0.00, 67, 0.10}, {0.13, 72, 0.10}, {0.26, 76, 0.10}, {0.39, 79, 0.26}, {0.68, 76, 0.09}};
  for (const Note& n : lead) mix(out, synth::fm_note(brass, midi_hz(n.midi), n.gate_s), n.at_s, 0.3);
  constexpr double kChord_s = 0.8;
  for (double m : {72.0, 76.0, 79.0, 84.0}) mix(out, synth::fm_note(brass, midi_hz(m), 0.52), kChord_s, 0.2);
  mix(out, synth::fm_note(brass, midi_hz(48.0), 0.52), kChord_s, 0.25);
  mix(out, synth::partials_note(bell(0.5, 0.8), midi_hz(96.0)), kChord_s, 0.12);
  return out;
}

// 6: a two-note rising chime: your turn.
Buffer turn_passes() {
  Buffer out = silence(0.3);
  mix(out, synth::partials_note(bell(0.1, 0.6), midi_hz(79.0)), 0.0, 0.5);
  mix(out, synth::partials_note(bell(0.12, 0.6), midi_hz(84.0)), 0.1, 0.55);
  return out;
}

// 7: not played by the game; a neutral soft blip so the slot still holds a sound.
Buffer soft_blip() {
  Buffer out = silence(0.12);
  mix(out, synth::sweep_tone(720.0, 560.0, 0.03, 0.035, 0.12), 0.0, 1.0);
  return out;
}

// 8: a mark on the tic-tac-toe grid: a dry marimba tick with a touch of chalk.
Buffer mark_placed() {
  Noise noise{0x77A8ull};
  Buffer out = silence(0.15);
  mix(out, synth::partials_note(marimba(0.045), midi_hz(76.0), 0.001), 0.0, 1.0);
  mix(out, synth::noise_burst(noise, Biquad::bandpass(5200.0, 1.2), 0.07, 0.006, 0.02), 0.0, 0.3);
  return out;
}

// 9: the combo banner: a whoosh (noise through a band-pass sweeping upwards) and a
// shimmer of high bell sparkles on a pentatonic scale.
Buffer combo_banner() {
  Noise noise{0xC0B0ull};
  Buffer out = silence(0.8);
  Buffer whoosh = silence(0.7);
  Biquad band = Biquad::bandpass(500.0, 1.4);
  for (std::size_t i = 0; i < whoosh.size(); ++i) {
    const double t = static_cast<double>(i) / synth::kRateHz;
    if (i % 32 == 0) band.retune(Biquad::bandpass(500.0 * std::pow(12.0, std::min(1.0, t / 0.5)), 1.4));
    const double swell = t < 0.3 ? std::sin(1.5707963 * t / 0.3) : std::max(0.0, 1.0 - (t - 0.3) / 0.4);
    whoosh[i] = static_cast<float>(swell * swell * band.process(noise.next()));
  }
  mix(out, whoosh, 0.0, 1.6);
  const double pentatonic[] = {0, 2, 4, 7, 9};
  for (int i = 0; i < 14; ++i) {
    const double at_s = 0.12 + 0.045 * i + noise.uniform(-0.015, 0.015);
    // random notes of the C pentatonic, an octave higher in the second half
    const double note = 84.0 + pentatonic[static_cast<int>(noise.uniform(0.0, 4.999))] + (i > 6 ? 12.0 : 0.0);
    mix(out, synth::partials_note(bell(0.12, 0.5), midi_hz(note)), at_s, noise.uniform(0.12, 0.22));
  }
  return out;
}

// 10: the spin wheel's pointer ratcheting over the pegs, slowing to a stop.
Buffer wheel_spinning() {
  Noise noise{0x3E31ull};
  Buffer out = silence(2.0);
  double t = 0.0;
  double interval_s = 0.028;
  while (t < 1.9) {
    const double level = noise.uniform(0.85, 1.0);
    mix(out, synth::partials_note(knock(0.004), 2800.0, 0.0002), t, 0.6 * level);
    mix(out, synth::partials_note(knock(0.008), 1150.0, 0.0003), t, 0.4 * level);
    mix(out, synth::noise_burst(noise, Biquad::highpass(3000.0, 0.7), 0.01, 0.0002, 0.0015), t, 0.5 * level);
    t += interval_s;
    interval_s *= 1.1;
  }
  return out;
}

// 11: a reward: the two-note coin "ka-ching" and a run of bright sparkles.
Buffer reward_received() {
  Noise noise{0x601Dull};
  Buffer out = silence(1.0);
  mix(out, synth::partials_note(bell(0.35, 1.0), midi_hz(83.0)), 0.0, 0.45);
  mix(out, synth::partials_note(bell(0.3, 1.0), midi_hz(88.0)), 0.08, 0.55);
  const double major_pentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  for (int i = 0; i < 10; ++i) {
    const double at_s = 0.16 + 0.055 * i + noise.uniform(-0.01, 0.01);
    const double note = 88.0 + major_pentatonic[i];
    mix(out, synth::partials_note(bell(0.16, 0.4), midi_hz(note)), at_s, 0.22 * std::exp(-i / 8.0));
  }
  return out;
}

// 12: waiting for an opponent, played looped: a sonar ping each second with its echoes
// and a quieter answering note in between, over a soft drone. Everything is mixed with
// wrap-round, and the drone's frequencies and its swell repeat exactly every 2 s, so the
// loop point is inaudible.
Buffer searching_loop() {
  constexpr double kLoop_s = 2.0;
  Buffer out = silence(kLoop_s);
  const std::vector<Partial> ping = {{1.0, 1.0, 0.3}, {2.0, 0.12, 0.1}, {3.01, 0.05, 0.05}};
  const std::vector<Partial> answer = {{1.0, 1.0, 0.18}, {2.0, 0.1, 0.06}};
  for (double at_s : {0.0, 1.0}) {
    const Buffer p = synth::partials_note(ping, midi_hz(81.0), 0.008);
    mix(out, p, at_s, 0.6, true);
    mix(out, p, at_s + 0.3, 0.2, true);
    mix(out, p, at_s + 0.6, 0.07, true);
    mix(out, synth::partials_note(answer, midi_hz(76.0), 0.01), at_s + 0.5, 0.22, true);
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / synth::kRateHz;  // 110 and 165 Hz: whole cycles per loop
    const double swell = 0.5 - 0.5 * synth::sin_cycles(t / kLoop_s + 0.25);
    out[i] += static_cast<float>(0.05 * (0.6 + 0.4 * swell) *
                                 (synth::sin_cycles(110.0 * t) + 0.5 * synth::sin_cycles(165.0 * t)));
  }
  return out;
}

// 13: the opponent is found: a bright rising "ding-ding".
Buffer opponent_found() {
  Buffer out = silence(0.6);
  mix(out, synth::partials_note(bell(0.16, 0.9), midi_hz(88.0)), 0.0, 0.5);
  mix(out, synth::partials_note(bell(0.2, 0.9), midi_hz(93.0)), 0.13, 0.55);
  return out;
}

}  // namespace

PcmSound make_effect(int index) {
  Buffer samples;
  bool loop = false;
  switch (index) {
    case 0:
      samples = button_click();
      break;
    case 1:
      samples = die_rolled();
      break;
    case 2:
      samples = token_step();
      break;
    case 3:
      samples = snake_bite();
      break;
    case 4:
      samples = ladder_climb();
      break;
    case 5:
      samples = game_over();
      break;
    case 6:
      samples = turn_passes();
      break;
    case 7:
      samples = soft_blip();
      break;
    case 8:
      samples = mark_placed();
      break;
    case 9:
      samples = combo_banner();
      break;
    case 10:
      samples = wheel_spinning();
      break;
    case 11:
      samples = reward_received();
      break;
    case 12:
      samples = searching_loop();
      loop = true;
      break;
    case 13:
      samples = opponent_found();
      break;
    default:
      return {};
  }
  if (!loop) {
    // The last quarter (5 to 150 ms) tapers off, so ringing tails end smoothly at the file's end.
    const double length_s = static_cast<double>(samples.size()) / synth::kRateHz;
    synth::fade(samples, 0.0005, std::clamp(0.25 * length_s, 0.005, 0.15));
  }
  synth::normalise(samples, kPeakDb);
  PcmSound sound;
  sound.sample_rate_hz = synth::kRateHz;
  sound.channels = 1;
  sound.samples = std::move(samples);
  return sound;
}

}  // namespace qv::assets
