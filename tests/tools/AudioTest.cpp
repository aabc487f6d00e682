/*
 * Decodes the generated Ogg files and measures their length, tempo and loudness against the
 * manifest, the charts and a small table of loops. decode turns a file into float samples, and
 * peak and the length checks then work on sample positions from samplesFor, which assumes 44100
 * samples a second; the first test asserts that rate. Song lengths are worked out from the chart's
 * tempo events, so a change to a chart's sections or tempo must be matched by its audio.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vorbis/vorbisfile.h>

#include "GeneratedTree.h"

namespace {

namespace fs = std::filesystem;
using generated_tree::readAll;
using generated_tree::root;
using nlohmann::json;

// ok turns true only after the stream was read to its end; when it is false, samples may still
// hold the part decoded before the error.
struct Decoded {
  bool ok = false;
  int channels = 0;
  long rate = 0;
  int64_t declared = 0;  // total samples the stream states
  std::vector<float> samples;
};

Decoded decode(const fs::path& file) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return d;
  vorbis_info* info = ov_info(&vf, -1);
  d.channels = info->channels;
  d.rate = info->rate;
  d.declared = ov_pcm_total(&vf, -1);
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    // n counts samples per channel, is 0 at the end and negative on an error or a gap in the data.
    // The buffers belong to the decoder, so the first channel is copied out before the next read.
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return d;
    }
    if (n == 0) break;
    d.samples.insert(d.samples.end(), pcm[0], pcm[0] + n);
  }
  ov_clear(&vf);
  d.ok = true;
  return d;
}

// The shared rounding lets the tests compare lengths exactly: 0.5 seconds is 22050 samples.
int64_t samplesFor(double seconds) { return std::llround(seconds * 44100); }

// Takes the largest absolute value from the first time up to, but not including, the second. A
// window past the end of the data gives 0, so a track that stops early fails the loudness checks.
float peak(const std::vector<float>& s, double fromSeconds, double toSeconds) {
  float p = 0;
  for (int64_t i = samplesFor(fromSeconds); i < samplesFor(toSeconds) && i < static_cast<int64_t>(s.size()); ++i)
    p = std::max(p, std::fabs(s[i]));
  return p;
}

// Length of a song: the end of its last section on the chart's tempo map.
double songSeconds(const json& song) {
  // With 120 bpm from beat 0, 150 bpm from beat 64 and 32 sections, the first 64 beats take 32000
  // ms and the other 64 take 25600 ms, 57.6 seconds in all. The events must come in order of
  // position.
  double beat = 0, ms = 0, bpm = 0;
  const double end = 4.0 * song["notes"].size();
  for (const auto& e : song["eventObjects"]) {
    if (e["type"] != "BPM Change") continue;
    double at = e["position"];
    // At the first tempo event bpm is still 0: no earlier stretch is there to add, and dividing by
    // it must be avoided.
    if (bpm > 0) ms += (at - beat) * 60000.0 / bpm;
    beat = at;
    bpm = e["value"];
  }
  return (ms + (end - beat) * 60000.0 / bpm) / 1000.0;
}

TEST(GeneratedAudio, EveryOggDecodesToItsStatedLength) {
  for (const auto& e : generated_tree::manifest().at("assets")) {
    std::vector<std::pair<std::string, double>> files;
    if (e["kind"] == "sound") files.push_back({e["path"], e["seconds"]});
    // Music with a tempo states its length in beats: 64 beats at 120 bpm make 32 seconds.
    if (e["kind"] == "music")
      files.push_back({e["path"], e.contains("bpm") ? e["beats"].get<double>() * 60 / e["bpm"].get<double>()
                                                    : e["seconds"].get<double>()});
    if (e["kind"] == "song") {
      const std::string folder = e["folder"];
      // The chart without a difficulty suffix sets the length for both tracks.
      const json chart = json::parse(readAll(root() / ("assets/data/" + folder + "/" + folder + ".json")))["song"];
      for (const char* track : {"Inst.ogg", "Voices.ogg"})
        files.push_back({"assets/songs/" + folder + "/" + track, songSeconds(chart)});
    }
    for (const auto& [path, seconds] : files) {
      SCOPED_TRACE(path);
      const Decoded d = decode(root() / path);
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.channels, 1);
      EXPECT_EQ(d.rate, 44100);
      EXPECT_EQ(d.declared, samplesFor(seconds));
      EXPECT_EQ(static_cast<int64_t>(d.samples.size()), samplesFor(seconds));
      EXPECT_GT(peak(d.samples, 0, seconds), 0.05f) << "silent";
    }
  }
}

TEST(GeneratedAudio, LoopsAreWholeBeatsAtTheTempoTheScreensAssume) {
  const struct {
    const char* path;
    double bpm;
    double minBeats;
  } cases[] = {
      {"assets/mirelok/music/Varnoselle.ogg", 231, 65},  // the title intro counts to beat 64
      {"assets/mirelok/music/mirelokskip.ogg", 231, 1},
      {"assets/mirelok/music/nexus_engi.ogg", 165, 1},
      {"assets/mirelok/music/gameOver.ogg", 10, 1},
      {"assets/music/breakfast.ogg", 100, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Decoded d = decode(root() / c.path);
    ASSERT_TRUE(d.ok);
    // At 231 bpm a beat is about 11454.5 samples, so a whole number of beats need not be a whole
    // number of samples; the tolerance of a thousandth of a beat takes up that rounding.
    const double beats = d.samples.size() / 44100.0 * c.bpm / 60.0;
    EXPECT_NEAR(beats, std::round(beats), 1e-3);
    EXPECT_GE(beats, c.minBeats);
  }
}

TEST(GeneratedAudio, InstrumentalClicksOnEveryBeatAndVoicesSingOnTheNotes) {
  const json song = json::parse(readAll(root() / "assets/data/calvorne/calvorne-hard.json"))["song"];
  const double beat = 60.0 / song["bpm"].get<double>();
  const Decoded inst = decode(root() / "assets/songs/calvorne/Inst.ogg");
  ASSERT_TRUE(inst.ok);
  for (int b = 0; b < 16; ++b) {
    const double at = b * beat;
    // The tick right after each beat stands out from the end of the beat.
    EXPECT_GT(peak(inst.samples, at, at + 0.015), 1.5f * peak(inst.samples, at + 0.8 * beat, at + 0.95 * beat))
        << "beat " << b;
  }

  const Decoded voices = decode(root() / "assets/songs/calvorne/Voices.ogg");
  ASSERT_TRUE(voices.ok);
  // The first section has no notes and the voices stay quiet there.
  EXPECT_LT(peak(voices.samples, 0, 4 * beat - 0.01), 0.02f);
  for (const json& note : song["notes"][5]["sectionNotes"]) {
    const double at = note[0].get<double>() / 1000.0;
    // The voice must rise within 30 ms of the note, to five times the level allowed in the silent
    // section.
    EXPECT_GT(peak(voices.samples, at, at + 0.03), 0.1f) << note;
  }
}

}  // namespace
