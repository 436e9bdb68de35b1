// Small synthesis toolkit for the build-time sounds: oscillators, envelopes,
// deterministic noise, biquad filters and a few ready voices (FM notes, damped
// partials for bells and wood, filtered noise bursts, pitch sweeps).
//
// Every voice renders one note into its own buffer, starting at sample 0; a
// sound is then assembled by mixing those notes in at their start times. A mix
// may wrap round the end of the target, which is how loops (the search sound
// and the music) stay seamless: a tail that runs past the loop point sounds at
// the start instead of being cut. Noise comes from a seeded generator owned by
// the caller, so every build writes the same bytes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::assets::synth {

inline constexpr int kRateHz = 44100;  ///< sample rate of every generated sound
inline constexpr double kTwoPi = 6.283185307179586;

/// Mono samples at kRateHz, nominally in [-1, 1].
using Buffer = std::vector<float>;

/// Number of samples in duration_s seconds (rounded, never negative).
std::size_t samples_for(double duration_s);
/// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz); fractional notes bend.
double midi_hz(double note);
/// Linear gain of a level in dB (0 dB = 1).
double db_gain(double level_db);
/// sin(2*pi*phase) for a phase in cycles, by a polynomial (error below 1e-5). It is the inner
/// loop of every voice, so it is inline and branch-free (FM phases make branches unpredictable).
inline float sin_cycles(double phase) {
  double x = phase - static_cast<double>(static_cast<std::int64_t>(phase));  // (-1, 1)
  x -= static_cast<double>(static_cast<std::int64_t>(2.0 * x));              // [-0.5, 0.5]
  const double folded = 0.25 - std::abs(0.25 - std::abs(x));                 // sin(pi - a) = sin(a): onto [0, 0.25]
  const double a = kTwoPi * folded;
  const double a2 = a * a;
  // Taylor series to a^9, Horner form with multiplications only (divisions would dominate the cost).
  constexpr double c3 = -1.0 / 6.0, c5 = 1.0 / 120.0, c7 = -1.0 / 5040.0, c9 = 1.0 / 362880.0;
  const double s = a * (1.0 + a2 * (c3 + a2 * (c5 + a2 * (c7 + a2 * c9))));
  return static_cast<float>(std::copysign(s, x));
}

/// Seeded white noise (xorshift64*); the same seed gives the same sequence.
struct Noise {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;  ///< never 0
  /// Next value, uniform in [-1, 1).
  float next();
  /// Uniform value in [lo, hi).
  double uniform(double lo, double hi);
};

/// Attack-decay-sustain-release envelope; times in seconds, sustain as a level 0..1.
struct Adsr {
  double attack_s = 0.005;
  double decay_s = 0.1;
  double sustain = 0.7;
  double release_s = 0.1;
  /// Level at time t_s after note on, for a key held gate_s seconds (0 after the release).
  double level(double t_s, double gate_s) const;
  /// Sounding length of a note held gate_s seconds (gate plus release).
  double length_s(double gate_s) const { return gate_s + release_s; }
};

/// Second-order IIR filter (RBJ cookbook). Coefficients can be swapped while the
/// state is kept, for swept filters.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  ///< normalised coefficients (a0 = 1)
  double z1 = 0, z2 = 0;                          ///< state (transposed direct form II)
  /// Low-pass with cutoff_hz and resonance q (0.707 = Butterworth).
  static Biquad lowpass(double cutoff_hz, double q);
  /// High-pass with cutoff_hz and resonance q.
  static Biquad highpass(double cutoff_hz, double q);
  /// Band-pass (0 dB peak) around centre_hz with bandwidth set by q.
  static Biquad bandpass(double centre_hz, double q);
  /// Takes other's coefficients, keeping this filter's state.
  void retune(const Biquad& other);
  /// Filters one sample.
  float process(float x);
};

/// Frequency-modulation voice: a sine carrier modulated by a sine at ratio x the
/// note frequency; the modulation index falls from index to index * index_floor
/// with time constant index_decay_s, which gives the bright-attack, mellow-tail
/// character of plucks, electric pianos and bells.
struct FmVoice {
  double ratio = 1.0;             ///< modulator frequency / carrier frequency
  double index = 1.0;             ///< peak modulation index (radians)
  double index_floor = 0.2;       ///< fraction of the index that remains after the decay
  double index_decay_s = 0.2;     ///< time constant of the index decay
  double vibrato_hz = 0.0;        ///< vibrato rate (0 = none)
  double vibrato_cents = 0.0;     ///< vibrato depth
  double vibrato_delay_s = 0.15;  ///< vibrato fades in over this time
  Adsr env{};                     ///< amplitude envelope
};

/// One damped sine partial of an additive voice.
struct Partial {
  double ratio = 1.0;    ///< frequency / note frequency
  double gain = 1.0;     ///< starting amplitude
  double decay_s = 0.5;  ///< exponential time constant
};

/// An FM note held gate_s seconds, of length env.length_s(gate_s).
Buffer fm_note(const FmVoice& voice, double freq_hz, double gate_s);
/// A sum of damped partials (bell, marimba, wood block) with a short linear attack;
/// it lasts until every partial has died away below -80 dB, or max_length_s.
Buffer partials_note(std::span<const Partial> partials, double freq_hz, double attack_s = 0.002,
                     double max_length_s = 4.0);
/// Filtered white noise length_s long with a linear attack and an exponential decay of
/// time constant decay_s (use a large decay_s for a flat body).
Buffer noise_burst(Noise& noise, Biquad filter, double length_s, double attack_s, double decay_s);
/// A sine whose pitch glides exponentially from start_hz toward end_hz (time constant glide_s),
/// with an exponential amplitude decay decay_s; kicks, pops and thumps.
Buffer sweep_tone(double start_hz, double end_hz, double glide_s, double decay_s, double length_s);

/// Adds gain * src into dst from start_s on. With wrap, samples past the end of dst continue
/// at its start (loops); without, they are dropped.
void mix(Buffer& dst, const Buffer& src, double start_s, double gain, bool wrap = false);
/// Multiplies every sample by gain.
void scale(Buffer& buffer, double gain);
/// Smooth (raised-cosine) fades over the first fade_in_s and the last fade_out_s seconds, against clicks.
void fade(Buffer& buffer, double fade_in_s, double fade_out_s);
/// Largest absolute sample value.
float peak(std::span<const float> samples);
/// Scales so the peak sits at peak_db dBFS (nothing happens to silence).
void normalise(std::span<float> samples, double peak_db);

}  // namespace qv::assets::synth
