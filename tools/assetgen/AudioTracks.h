#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChartBuilder.h"

namespace assetgen {

// The signals of every placeholder sound. Lengths are exact sample counts of
// what the manifest states, so loops restart on the beat.
namespace AudioTracks {

// Seconds of a "sound" or "music" entry.
double lengthOf(const nlohmann::json& entry);

// A short distinct tone whose pitch comes from the name.
std::vector<float> oneShot(const std::string& name, double seconds);
// A loop: a click on every beat, accented on every fourth, over a pad whose
// chord moves each bar; entries without a tempo tick every half second.
std::vector<float> music(const std::string& name, const nlohmann::json& entry);
// Click track over the whole chart: accented click and a section tone at
// each section start, plain click and tone on every beat, tone pitch
// stepping with the section so a seek is audible.
std::vector<float> instrumental(const std::string& name, const ChartBuilder& charts);
// Blips at the note times of the given chart, held through sustains.
std::vector<float> voices(const ChartBuilder& charts, const std::string& difficulty);

}  // namespace AudioTracks

}  // namespace assetgen
