// The menu music: a small step sequencer in C major at 120 bpm. The song is four
// eight-bar sections, A A B A (A: C G Am F twice; B: F G Em Am F G C G), voiced by
// an FM lead with a dotted-eighth echo, electric-piano chord stabs over a quiet
// pad, a plucked bass and a kick/snare/hat kit with a fill closing each section.
//
// It loops: every note is mixed with wrap-round, so a tail running past bar 32
// sounds in bar 1, and the echo is run round the loop twice so its repeats are
// periodic too. The last bar (G) leads back into the first (C), musically as well.
#include "sound/music.h"

#include <cmath>
#include <map>
#include <span>
#include <tuple>
#include <vector>

#include "sound/synth.h"

namespace qv::assets {
namespace {

using synth::Biquad;
using synth::Buffer;
using synth::FmVoice;
using synth::midi_hz;

constexpr double kBeat_s = 0.5;  // 120 bpm
constexpr int kBeatsPerBar = 4;
constexpr int kBarsPerSection = 8;
constexpr double kBar_s = kBeat_s * kBeatsPerBar;
constexpr double kPeakDb = -3.0;  // music sits under the effects

struct Chord {
  int bass;      ///< MIDI root of the bass line
  int notes[3];  ///< MIDI notes of the voicing, low to high
};

constexpr Chord kC{36, {60, 64, 67}};
constexpr Chord kG{43, {59, 62, 67}};
constexpr Chord kAm{45, {57, 60, 64}};
constexpr Chord kF{41, {57, 60, 65}};
constexpr Chord kEm{40, {59, 64, 67}};

constexpr Chord kSectionA[kBarsPerSection] = {kC, kG, kAm, kF, kC, kG, kAm, kF};
constexpr Chord kSectionB[kBarsPerSection] = {kF, kG, kEm, kAm, kF, kG, kC, kG};

/// One melody note; midi 0 is a rest. Durations in beats, played back to back.
struct Step {
  int midi;
  double beats;
};

constexpr Step kMelodyA[] = {{76, 1},  {79, 1},  {84, 1}, {79, 1}, {74, 1}, {79, 1}, {83, 2}, {84, 1},
                             {83, .5}, {81, .5}, {76, 2}, {77, 1}, {81, 1}, {79, 1}, {77, 1}, {76, .5},
                             {79, .5}, {84, 1},  {86, 1}, {88, 1}, {86, 1}, {83, 1}, {79, 2}, {81, 1},
                             {84, 1},  {88, 1},  {84, 1}, {81, 1}, {79, 1}, {77, 1}, {74, 1}};
constexpr Step kMelodyB[] = {{81, 2}, {84, 1}, {81, 1}, {83, 2}, {86, 1}, {83, 1}, {79, 1}, {83, 1}, {88, 1},
                             {86, 1}, {84, 3}, {0, 1},  {81, 1}, {77, 1}, {81, 1}, {84, 1}, {86, 1}, {83, 1},
                             {79, 1}, {83, 1}, {84, 2}, {79, 1}, {76, 1}, {86, 1}, {83, 1}, {79, 1}, {74, 1}};

constexpr double beats_of(std::span<const Step> melody) {
  double beats = 0.0;
  for (const Step& s : melody) beats += s.beats;
  return beats;
}
// A melody that does not fill its section exactly would drift against the chords.
static_assert(beats_of(kMelodyA) == kBarsPerSection * kBeatsPerBar);
static_assert(beats_of(kMelodyB) == kBarsPerSection * kBeatsPerBar);

/// A stereo mix bus; every write wraps round the loop.
struct Stereo {
  Buffer left, right;
  /// Mixes a mono note at start_s with gain and an equal-power pan (-1 left .. 1 right).
  void add(const Buffer& note, double start_s, double gain, double pan) {
    const double angle = (pan + 1.0) * 0.25 * 3.14159265358979;
    synth::mix(left, note, start_s, gain * std::cos(angle), true);
    synth::mix(right, note, start_s, gain * std::sin(angle), true);
  }
};

/// Feedback echo run round a loop twice, so the repeats that cross the loop point are there from the start.
Buffer looped_echo(const Buffer& dry, double delay_s, double feedback) {
  const std::size_t n = dry.size();
  const std::size_t d = synth::samples_for(delay_s) % n;
  Buffer wet(n, 0.0f);
  for (int lap = 0; lap < 2; ++lap)
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t from = (i + n - d) % n;
      wet[i] = static_cast<float>(dry[from] + feedback * wet[from]);
    }
  return wet;
}

/// The FM voices of the track, and every note rendered so far: the song repeats its notes a
/// great deal (same chords, same bass figures), so each (voice, pitch, length) is synthesised once.
struct Band {
  enum Id { kBass, kPiano, kPad, kFlute, kPluck, kVoiceCount };
  FmVoice voices[kVoiceCount];
  std::map<std::tuple<int, int, std::size_t>, Buffer> notes;

  Band() {
    FmVoice& bass = voices[kBass];
    bass.ratio = 1.0;
    bass.index = 2.0;
    bass.index_floor = 0.25;
    bass.index_decay_s = 0.07;
    bass.env = {0.004, 0.2, 0.55, 0.05};
    FmVoice& piano = voices[kPiano];  // electric-piano stabs
    piano.ratio = 1.0;
    piano.index = 1.7;
    piano.index_floor = 0.15;
    piano.index_decay_s = 0.25;
    piano.env = {0.003, 0.5, 0.35, 0.15};
    FmVoice& pad = voices[kPad];  // a soft organ-like pad, slow swell
    pad.ratio = 2.0;
    pad.index = 0.5;
    pad.index_floor = 1.0;
    pad.vibrato_hz = 0.3;
    pad.vibrato_cents = 6.0;
    pad.env = {0.35, 0.3, 0.8, 0.5};
    FmVoice& flute = voices[kFlute];  // the melody
    flute.ratio = 1.0;
    flute.index = 1.3;
    flute.index_floor = 0.35;
    flute.index_decay_s = 0.12;
    flute.vibrato_hz = 5.0;
    flute.vibrato_cents = 10.0;
    flute.vibrato_delay_s = 0.25;
    flute.env = {0.012, 0.15, 0.7, 0.08};
    FmVoice& pluck = voices[kPluck];  // the arpeggio
    pluck.ratio = 3.0;
    pluck.index = 1.2;
    pluck.index_floor = 0.1;
    pluck.index_decay_s = 0.03;
    pluck.env = {0.002, 0.12, 0.0, 0.04};
  }

  /// The note midi of voice id held gate_s seconds (rendered on first use).
  const Buffer& note(Id id, int midi, double gate_s) {
    const auto key = std::make_tuple(static_cast<int>(id), midi, synth::samples_for(gate_s));
    auto found = notes.find(key);
    if (found == notes.end()) found = notes.emplace(key, synth::fm_note(voices[id], midi_hz(midi), gate_s)).first;
    return found->second;
  }
};

struct Kit {
  Buffer kick;
  std::vector<Buffer> snares;
  std::vector<Buffer> hats;
};

Kit make_kit(synth::Noise& noise) {
  Kit kit;
  kit.kick = synth::sweep_tone(150.0, 48.0, 0.03, 0.16, 0.4);
  synth::mix(kit.kick, synth::noise_burst(noise, Biquad::bandpass(3000.0, 1.0), 0.006, 0.0002, 0.0015), 0.0, 0.3);
  synth::fade(kit.kick, 0.0, 0.05);
  for (int v = 0; v < 2; ++v) {
    Buffer snare = synth::noise_burst(noise, Biquad::bandpass(2200.0, 0.7), 0.2, 0.0005, 0.05);
    synth::mix(snare, synth::sweep_tone(240.0, 180.0, 0.02, 0.04, 0.12), 0.0, 0.6);
    synth::fade(snare, 0.0, 0.03);
    kit.snares.push_back(std::move(snare));
  }
  for (int v = 0; v < 4; ++v) {
    Buffer hat = synth::noise_burst(noise, Biquad::highpass(8000.0, 0.7), 0.05, 0.0005, 0.011);
    synth::fade(hat, 0.0, 0.01);
    kit.hats.push_back(std::move(hat));
  }
  return kit;
}

void add_drums(Stereo& bus, const Kit& kit, double bar_start_s, bool fill, bool light) {
  for (double beat : {0.0, 2.0}) bus.add(kit.kick, bar_start_s + beat * kBeat_s, 0.75, 0.0);
  if (!fill) bus.add(kit.kick, bar_start_s + 2.5 * kBeat_s, 0.45, 0.0);
  if (!light) {
    bus.add(kit.snares[0], bar_start_s + 1.0 * kBeat_s, 0.32, 0.05);
    if (!fill) bus.add(kit.snares[1], bar_start_s + 3.0 * kBeat_s, 0.32, 0.05);
  }
  if (fill) {
    for (int i = 0; i < 4; ++i)
      bus.add(kit.snares[static_cast<std::size_t>(i % 2)], bar_start_s + (3.0 + 0.25 * i) * kBeat_s, 0.16 + 0.05 * i,
              -0.2 + 0.13 * i);
  }
  for (int e = 0; e < 8; ++e) {
    const bool offbeat = e % 2 == 1;
    bus.add(kit.hats[static_cast<std::size_t>(e % 4)], bar_start_s + 0.5 * e * kBeat_s, offbeat ? 0.18 : 0.1, 0.35);
  }
}

void add_bass(Stereo& bus, Band& band, const Chord& chord, double bar_start_s) {
  struct Hit {
    double beat;
    int interval;  // semitones above the root
    double beats;
  };
  const Hit pattern[] = {{0.0, 0, 0.9}, {1.0, 0, 0.4}, {1.5, 0, 0.4}, {2.0, 7, 0.9}, {3.0, 12, 0.4}, {3.5, 7, 0.4}};
  for (const Hit& h : pattern)
    bus.add(band.note(Band::kBass, chord.bass + h.interval, h.beats * kBeat_s), bar_start_s + h.beat * kBeat_s, 0.42,
            0.0);
}

void add_chords(Stereo& bus, Band& band, const Chord& chord, double bar_start_s) {
  const double pans[3] = {-0.45, 0.0, 0.45};
  const double hits[][2] = {{0.0, 1.2}, {1.5, 1.2}, {3.0, 0.8}};  // beat, length in beats: a 3-3-2 push
  for (int k = 0; k < 3; ++k) {
    for (const auto& hit : hits)
      bus.add(band.note(Band::kPiano, chord.notes[k], hit[1] * kBeat_s), bar_start_s + hit[0] * kBeat_s, 0.1, pans[k]);
    bus.add(band.note(Band::kPad, chord.notes[k], kBar_s - 0.1), bar_start_s, 0.045, -pans[k]);
  }
}

/// Plays a melody from section_start_s into the mono lead bus (which the echo is taken from).
void add_melody(Buffer& lead, Band& band, std::span<const Step> melody, double section_start_s) {
  double beat = 0.0;
  for (const Step& s : melody) {
    if (s.midi > 0)
      synth::mix(lead, band.note(Band::kFlute, s.midi, s.beats * kBeat_s * 0.88), section_start_s + beat * kBeat_s, 1.0,
                 true);
    beat += s.beats;
  }
}

/// A sparkling sixteenth-note arpeggio of the chord an octave and two up, for the repeated A sections.
void add_arpeggio(Stereo& bus, Band& band, const Chord& chord, double bar_start_s) {
  const int order[4] = {0, 1, 2, 1};
  for (int s = 0; s < 16; ++s) {
    const int note = chord.notes[order[s % 4]] + 12 + (s >= 8 ? 12 : 0);
    bus.add(band.note(Band::kPluck, note, 0.1), bar_start_s + 0.25 * s * kBeat_s, 0.05, s % 2 == 0 ? -0.6 : 0.6);
  }
}

}  // namespace

PcmSound make_music() {
  constexpr int kSections = 4;
  const Chord* const sections[kSections] = {kSectionA, kSectionA, kSectionB, kSectionA};
  const std::span<const Step> melodies[kSections] = {kMelodyA, kMelodyA, kMelodyB, kMelodyA};
  const double length_s = kSections * kBarsPerSection * kBar_s;

  synth::Noise noise{0x0E1Dull};
  const Kit kit = make_kit(noise);
  Band band;
  Stereo bus{Buffer(synth::samples_for(length_s)), Buffer(synth::samples_for(length_s))};
  Buffer lead(synth::samples_for(length_s));

  for (int s = 0; s < kSections; ++s) {
    const double section_start_s = s * kBarsPerSection * kBar_s;
    add_melody(lead, band, melodies[s], section_start_s);
    for (int b = 0; b < kBarsPerSection; ++b) {
      const double bar_start_s = section_start_s + b * kBar_s;
      const Chord& chord = sections[s][b];
      add_bass(bus, band, chord, bar_start_s);
      add_chords(bus, band, chord, bar_start_s);
      add_drums(bus, kit, bar_start_s, b == kBarsPerSection - 1, s == 0 && b < 4);
      if (s == 1 || s == 3) add_arpeggio(bus, band, chord, bar_start_s);
    }
  }

  const Buffer echo = looped_echo(lead, 0.75 * kBeat_s, 0.32);
  bus.add(lead, 0.0, 0.36, 0.1);
  bus.add(echo, 0.0, 0.1, -0.5);

  PcmSound sound;
  sound.sample_rate_hz = synth::kRateHz;
  sound.channels = 2;
  sound.samples.resize(bus.left.size() * 2);
  for (std::size_t i = 0; i < bus.left.size(); ++i) {
    sound.samples[2 * i] = bus.left[i];
    sound.samples[2 * i + 1] = bus.right[i];
  }
  synth::normalise(sound.samples, kPeakDb);
  return sound;
}

}  // namespace qv::assets
