#pragma once

#include <cstddef>
#include <string>

namespace game::test {

// The text of a chart made to sit at the reader's counts (tests and
// benchmarks): `notes` notes one a step at 1000 bpm (15 ms apart from 2 s,
// on the eight lanes of both sides, all in the player's sections), every
// tenth held for 20 steps; at least as many sections of 16 steps as the
// notes need, their tempo alternating between 1000 and 500 bpm when asked;
// and its events: the tempo, `tempoChanges` more tempo changes, and
// `scrolls` scroll speed changes, either half a beat apart from beat 1 (the
// last of them doubling the speed, the others keeping it: a frame that
// passes several applies the last) or all at beat 8 (the last of them
// tripling it). No song of that name has music: the chart plays in
// silence, to its own end.
struct LimitChart {
  size_t notes = 0;
  size_t sections = 0;
  bool alternateTempo = false;
  size_t scrolls = 0;
  bool scrollsAtOneBeat = false;
  size_t tempoChanges = 0;

  std::string text() const {
    std::string t = R"({"song": {"song": "limits", "bpm": 1000, "speed": 2, "needsVoices": false,)"
                    R"( "player1": "bf", "player2": "dad", "gfVersion": "gf", "stage": "stage", "notes": [)";
    const size_t perSection = 16;
    for (size_t s = 0; s < sections || s * perSection < notes; ++s) {
      t += s ? ", " : "";
      t += R"({"mustHitSection": true, "lengthInSteps": 16)";
      if (alternateTempo) t += R"(, "changeBPM": true, "bpm": )" + std::string(s % 2 ? "500" : "1000");
      t += R"(, "sectionNotes": [)";
      for (size_t i = 0; i < perSection && s * perSection + i < notes; ++i) {
        const size_t n = s * perSection + i;
        t += (i ? ", [" : "[") + std::to_string(2000 + 15 * n) + ", " + std::to_string(n % 8) + ", " +
             (n % 10 == 0 ? "300" : "0") + "]";
      }
      t += "]}";
    }
    t += R"(], "eventObjects": [{"name": "Init BPM", "position": 0, "value": 1000, "type": "BPM Change"})";
    for (size_t i = 0; i < scrolls || i < tempoChanges; ++i) {
      const double step = 0.5 * static_cast<double>(i);
      if (i < scrolls) {
        const std::string beat = scrollsAtOneBeat ? "8" : std::to_string(1 + step);
        const std::string value = scrollsAtOneBeat ? (i + 1 == scrolls ? "3" : "2") : (i + 1 == scrolls ? "2" : "1");
        t += R"(, {"name": "scroll )" + std::to_string(i) + R"(", "position": )" + beat + R"(, "value": )" + value +
             R"(, "type": "Scroll Speed Change"})";
      }
      if (i < tempoChanges)
        t += R"(, {"name": "tempo )" + std::to_string(i) + R"(", "position": )" + std::to_string(1.25 + step) +
             R"(, "value": )" + (i % 2 ? "1000" : "500") + R"(, "type": "BPM Change"})";
    }
    return t + "]}}";
  }
};

}  // namespace game::test
