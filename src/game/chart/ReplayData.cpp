#include "game/chart/ReplayData.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Value.h"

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
void read(const kit::Value& record, const char* key, double& out) {
  if (kit::Value v = record.get(key); v.isNumber()) out = v.asFloat();
}
void read(const kit::Value& record, const char* key, int32_t& out) {
  kit::Value v = record.get(key);
  if (v.isNumber() && std::fabs(v.asFloat()) < 2147483648.0) out = v.asInt();
}
void read(const kit::Value& record, const char* key, bool& out) {
  if (kit::Value v = record.get(key); v.isBool()) out = v.asBool();
}
void read(const kit::Value& record, const char* key, std::string& out) {
  if (kit::Value v = record.get(key); v.isString()) out = v.stringRef();
}
// Anything but a number in a list of numbers reads 0.
std::vector<double> numbersIn(const kit::ValueArray& list) {
  std::vector<double> out;
  for (const kit::Value& e : list) out.push_back(e.isNumber() ? e.asFloat() : 0.0);
  return out;
}
void read(const kit::Value& record, const char* key, std::vector<double>& out) {
  if (auto list = record.get(key).asArray()) out = numbersIn(*list);
}
void read(const kit::Value& record, const char* key, std::vector<std::string>& out) {
  auto list = record.get(key).asArray();
  if (!list) return;
  out.clear();
  for (const kit::Value& e : *list) out.push_back(e.stringRef());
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
  std::optional<kit::Value> doc = kit::Value::parseJson(text, error);
  if (!doc) return std::nullopt;
  if (!doc->isMap()) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  ReplayData r;
  read(*doc, "timestamp", r.timestamp);
  read(*doc, "noteSpeed", r.noteSpeed);
  read(*doc, "replayGameVer", r.replayGameVer);
  if (auto notes = doc->get("songNotes").asArray()) {
    for (const kit::Value& n : *notes) r.songNotes.push_back(n.isArray() ? numbersIn(*n.asArray()) : std::vector<double>{});
  }
  read(*doc, "sf", r.sf);
  read(*doc, "sm", r.sm);
  if (auto presses = doc->get("ana").get("anaArray").asArray()) {
    for (const kit::Value& a : *presses) {
      if (!a.isMap()) continue;
      Ana press;
      read(a, "hitTime", press.hitTime);
      read(a, "nearestNote", press.nearestNote);
      read(a, "hit", press.hit);
      read(a, "hitJudge", press.hitJudge);
      read(a, "key", press.key);
      r.ana.anaArray.push_back(std::move(press));
    }
  }
  read(*doc, "isDownscroll", r.isDownscroll);
  read(*doc, "chartPath", r.chartPath);
  read(*doc, "songDiff", r.songDiff);
  read(*doc, "songName", r.songName);
  read(*doc, "songJudgements", r.songJudgements);
  return r;
}

}  // namespace game
