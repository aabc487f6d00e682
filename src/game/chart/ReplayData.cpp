#include "game/chart/ReplayData.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace game {

namespace {

using ordered = nlohmann::ordered_json;
using nlohmann::json;

// Whole numbers are written without a fraction, as the rest of the game
// writes numbers.
ordered number(double d) {
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return static_cast<int64_t>(d);
  return d;
}

ordered numbers(const std::vector<double>& list) {
  ordered out = ordered::array();
  for (double d : list) out.push_back(number(d));
  return out;
}

// Lenient readers: a value of the wrong kind leaves the field as it was.
void read(const json& j, const char* key, double& out) {
  if (j.contains(key) && j[key].is_number()) out = j[key].get<double>();
}
void read(const json& j, const char* key, int32_t& out) {
  if (!j.contains(key) || !j[key].is_number()) return;
  double d = j[key].get<double>();
  if (std::fabs(d) < 2147483648.0) out = static_cast<int32_t>(d);
}
void read(const json& j, const char* key, bool& out) {
  if (j.contains(key) && j[key].is_boolean()) out = j[key].get<bool>();
}
void read(const json& j, const char* key, std::string& out) {
  if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
}
// Anything but a number in a list of numbers reads 0.
std::vector<double> numbersIn(const json& list) {
  std::vector<double> out;
  for (const json& e : list) out.push_back(e.is_number() ? e.get<double>() : 0.0);
  return out;
}
void read(const json& j, const char* key, std::vector<double>& out) {
  if (j.contains(key) && j[key].is_array()) out = numbersIn(j[key]);
}
void read(const json& j, const char* key, std::vector<std::string>& out) {
  if (!j.contains(key) || !j[key].is_array()) return;
  out.clear();
  for (const json& e : j[key]) out.push_back(e.is_string() ? e.get<std::string>() : std::string());
}

}  // namespace

std::string ReplayData::toText() const {
  ordered notes = ordered::array();
  for (const auto& n : songNotes) notes.push_back(numbers(n));
  ordered presses = ordered::array();
  for (const Ana& a : ana.anaArray) {
    presses.push_back({{"hitTime", number(a.hitTime)},
                       {"nearestNote", numbers(a.nearestNote)},
                       {"hit", a.hit},
                       {"hitJudge", a.hitJudge},
                       {"key", a.key}});
  }
  ordered doc = {{"timestamp", timestamp},
                 {"noteSpeed", number(noteSpeed)},
                 {"replayGameVer", replayGameVer},
                 {"songNotes", notes},
                 {"sf", sf},
                 {"sm", sm},
                 {"ana", {{"anaArray", presses}}},
                 {"isDownscroll", isDownscroll},
                 {"chartPath", chartPath},
                 {"songDiff", songDiff},
                 {"songName", songName},
                 {"songJudgements", songJudgements}};
  return doc.dump(0, ' ', false, json::error_handler_t::replace);
}

std::optional<ReplayData> ReplayData::fromText(const std::string& text, std::string* error) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = doc.is_discarded() ? "not JSON" : "not a JSON object";
    return std::nullopt;
  }
  ReplayData r;
  read(doc, "timestamp", r.timestamp);
  read(doc, "noteSpeed", r.noteSpeed);
  read(doc, "replayGameVer", r.replayGameVer);
  if (doc.contains("songNotes") && doc["songNotes"].is_array()) {
    for (const json& n : doc["songNotes"]) r.songNotes.push_back(n.is_array() ? numbersIn(n) : std::vector<double>{});
  }
  read(doc, "sf", r.sf);
  read(doc, "sm", r.sm);
  if (doc.contains("ana") && doc["ana"].is_object() && doc["ana"].contains("anaArray") &&
      doc["ana"]["anaArray"].is_array()) {
    for (const json& a : doc["ana"]["anaArray"]) {
      if (!a.is_object()) continue;
      Ana press;
      read(a, "hitTime", press.hitTime);
      read(a, "nearestNote", press.nearestNote);
      read(a, "hit", press.hit);
      read(a, "hitJudge", press.hitJudge);
      read(a, "key", press.key);
      r.ana.anaArray.push_back(std::move(press));
    }
  }
  read(doc, "isDownscroll", r.isDownscroll);
  read(doc, "chartPath", r.chartPath);
  read(doc, "songDiff", r.songDiff);
  read(doc, "songName", r.songName);
  read(doc, "songJudgements", r.songJudgements);
  return r;
}

}  // namespace game
