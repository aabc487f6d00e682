/*
 * Builds sample buffers from names, manifest entries and charts. The track functions size a Synth
 * for the full length in seconds, add clicks, tones and pads at start times in seconds, and return
 * what take() hands over. Pitches come from a hash of the name, the section number or the note's
 * lane, and nothing is shared between calls.
 */
#include "AudioTracks.h"

#include <cmath>

#include "Hash.h"
#include "Synth.h"

namespace assetgen::AudioTracks {

namespace {

double semitones(double base, int steps) { return base * std::pow(2.0, steps / 12.0); }

// Pentatonic degrees give each section a tone that is easy to tell apart.
double sectionPitch(int section) {
  // Section 10 sounds like section 0 again; section 5, degree 12, gives 330 * 2 = 660 Hz.
  static const int kDegrees[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  return semitones(330.0, kDegrees[section % 10]);
}

}  // namespace

double lengthOf(const nlohmann::json& entry) {
  // A tempo wins over a stated length: 8 beats at 120 bpm give 8 * 60 / 120 = 4 seconds.
  if (entry.contains("bpm")) return entry.at("beats").get<double>() * 60.0 / entry.at("bpm").get<double>();
  return entry.at("seconds").get<double>();
}

std::vector<float> oneShot(const std::string& name, double seconds) {
  uint64_t h = hashOf(name);
  Synth synth(Synth::samplesFor(seconds));
  double hz = 280.0 + static_cast<double>(h % 900);
  synth.tone(0.0, seconds, hz, 0.5f);
  // A second tone a fifth or an octave up makes neighbours easier to tell apart.
  synth.tone(seconds * 0.25, seconds * 0.75, hz * ((h >> 12) % 2 ? 1.5 : 2.0), 0.25f);
  synth.click(0.0, 0.3f, h);
  return synth.take();
}

std::vector<float> music(const std::string& name, const nlohmann::json& entry) {
  const double seconds = lengthOf(entry);
  const uint64_t h = hashOf(name);
  Synth synth(Synth::samplesFor(seconds));
  const double root = 110.0 * std::pow(2.0, static_cast<double>(h % 12) / 12.0);
  const double beat = entry.contains("bpm") ? 60.0 / entry.at("bpm").get<double>() : 0.5;
  // Rounded, so a quotient just under a whole number keeps its last beat.
  const int beats = static_cast<int>(std::llround(seconds / beat));
  static const int kChord[] = {0, 5, 7, 3};
  for (int b = 0; b < beats; ++b) {
    const double at = b * beat;
    const bool accent = b % 4 == 0;
    synth.click(at, accent ? 0.6f : 0.35f, h + b);
    synth.tone(at, std::min(0.12, beat * 0.8), semitones(root * 4, accent ? 12 : 7), accent ? 0.3f : 0.15f);
    if (accent) {
      // The last bar may be short: with 6 beats at 120 bpm, the pad from beat 4 gets 1 second, not
      // 2.
      double bar = std::min(4 * beat, seconds - at);
      synth.pad(at, bar, semitones(root, kChord[(b / 4) % 4]), 0.18f);
    }
  }
  return synth.take();
}

std::vector<float> instrumental(const std::string& name, const ChartBuilder& charts) {
  const uint64_t h = hashOf(name);
  Synth synth(Synth::samplesFor(charts.lengthMs() / 1000.0));
  const TempoMap& tempo = charts.tempo();
  for (int s = 0; s < charts.sections(); ++s) {
    for (int b = 0; b < 4; ++b) {
      const double beat = 4.0 * s + b;
      const double at = tempo.msAtBeat(beat) / 1000.0;
      // Measured between neighbouring beats, so it follows the tempo map.
      const double length = (tempo.msAtBeat(beat + 1) - tempo.msAtBeat(beat)) / 1000.0;
      if (b == 0) {
        synth.click(at, 0.7f, h + static_cast<uint64_t>(beat));
        synth.tone(at, std::min(0.25, length), sectionPitch(s), 0.35f);
        synth.pad(at, 4 * length, sectionPitch(s) / 4, 0.12f);
      } else {
        synth.click(at, 0.4f, h + static_cast<uint64_t>(beat));
        synth.tone(at, std::min(0.08, length), sectionPitch(s) * 2, 0.15f);
      }
    }
  }
  return synth.take();
}

std::vector<float> voices(const ChartBuilder& charts, const std::string& difficulty) {
  static const double kLanePitch[] = {523.25, 587.33, 659.25, 783.99};
  Synth synth(Synth::samplesFor(charts.lengthMs() / 1000.0));
  for (const auto& section : charts.notes(difficulty)) {
    for (const ChartNote& n : section) {
      // Lanes 4 to 7 repeat the pitches an octave lower. A negative lane would index outside the
      // table.
      double pitch = kLanePitch[n.lane % 4] * (n.lane >= 4 ? 0.5 : 1.0);
      // A sustain under 60 ms, or none, still sounds for 60 ms.
      double length = std::max(0.06, n.sustainMs / 1000.0);
      synth.tone(n.ms / 1000.0, length, pitch, 0.3f);
    }
  }
  return synth.take();
}

}  // namespace assetgen::AudioTracks
