/*
 * Turns a replay record into JSON text and back, checking values against replaylimits on the way
 * in. There are two ways in: fromText parses the whole text and builds the whole record, while
 * headerFrom streams a file through HeaderScan, which gathers the header's values and then ends
 * the parse. Both pass what they found to readHeader, so a header field meets the same bounds
 * either way. A Reader remembers the first refusal in `problem`, and the callers drop the record
 * when it is set.
 */
#include "game/chart/ReplayData.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/core/Parse.h"
#include "platform/core/Value.h"

namespace game {

namespace {

using ordered = nlohmann::ordered_json;
using nlohmann::json;

// Whole numbers are written without a fraction, as the rest of the game
// writes numbers.
ordered number(double d) {
  // Below 9.0e15 a whole double is exact and fits int64_t, so the cast loses nothing: 1500.0 is
  // written as 1500, while 1500.5 stays a fraction. NaN and infinity fall through to the last
  // line, and the JSON library writes them as null.
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return static_cast<int64_t>(d);
  return d;
}

ordered numbers(const std::vector<double>& list) {
  ordered out = ordered::array();
  for (double d : list) out.push_back(number(d));
  return out;
}

// A replay's reader: a value of the wrong kind leaves its field as it was
// (older replays wrote some fields differently); a number or a text out of
// its range refuses the whole file, with the first such value named.
class Reader {
 public:
  // Set by the first refusal and never cleared, so one Reader serves one record. The methods that
  // read a single field do not report a refusal; callers must test this before they use the
  // record.
  std::optional<std::string> problem;

  void number(const kit::Value& record, const char* key, const chartlimits::Range& range, double& out,
              const std::string& where = "") {
    if (kit::Value v = record.get(key); v.isNumber() && holds(range, v.asFloat(), where, false)) out = v.asFloat();
  }
  // A fraction is refused, not rounded: a songDiff of 2.5 refuses the file, 2.0 reads as 2, and
  // the string "2" leaves `out` alone.
  void whole(const kit::Value& record, const char* key, const chartlimits::Range& range, int32_t& out,
             const std::string& where = "") {
    // The ranges of whole numbers lie inside 32 bits: asInt is exact there.
    if (kit::Value v = record.get(key); v.isNumber() && holds(range, v.asFloat(), where, true)) out = v.asInt();
  }
  void truth(const kit::Value& record, const char* key, bool& out) {
    if (kit::Value v = record.get(key); v.isBool()) out = v.asBool();
  }
  void text(const kit::Value& record, const char* key, size_t most, std::string& out, const std::string& where = "") {
    if (kit::Value v = record.get(key); v.isString() && fits(key, v.stringRef(), most, where)) out = v.stringRef();
  }
  // A list of numbers, each in the range of its place; anything but a
  // number reads 0.
  std::vector<double> numbers(const kit::Value& list, const std::vector<const chartlimits::Range*>& places,
                              const std::string& where) {
    std::vector<double> out;
    auto elements = list.asArray();
    if (!elements) return out;
    // Only a longer list is refused, as places[i] below would run past its end. A shorter one
    // passes and keeps its own length.
    if (elements->size() > places.size()) {
      refuse("the list" + where + " holds " + std::to_string(elements->size()) + " numbers, more than " +
             std::to_string(places.size()));
      return out;
    }
    for (size_t i = 0; i < elements->size(); ++i) {
      const kit::Value& e = (*elements)[i];
      const double d = e.isNumber() ? e.asFloat() : 0.0;
      // The lane is recognised by address, so `places` must point at chartlimits::kLane itself; a
      // copy of that range would let fractions through.
      const bool wholeOnly = places[i] == &chartlimits::kLane;
      out.push_back(holds(*places[i], d, where, wholeOnly) ? d : 0.0);
    }
    return out;
  }
  bool fits(const char* what, const std::string& value, size_t most, const std::string& where) {
    if (value.size() <= most) return true;
    refuse(std::string(what) + where + " is " + std::to_string(value.size()) + " bytes long, more than " +
           std::to_string(most));
    return false;
  }

 private:
  // Any failure here refuses the whole file, not just the one value.
  bool holds(const chartlimits::Range& range, double value, const std::string& where, bool wholeOnly) {
    if (range.holds(value) && (!wholeOnly || chartlimits::whole(value))) return true;
    const std::string bound = range.text();
    // substr(2) drops the first two characters of the range's text, whose place "a whole " takes.
    refuse(std::string(range.field) + " " + kit::numberText(value) + where + " is not " +
           (wholeOnly ? "a whole " + bound.substr(2) : bound));
    return false;
  }
  void refuse(const std::string& why) {
    if (!problem) problem = why;
  }
};

// The texts of a replay's header, with their bounds.
struct HeaderText {
  const char* key;
  std::string ReplayData::Header::*field;
  size_t most;
};
// Shared by readHeader and HeaderScan: a text added here is read by both and raises the number of
// keys the scan waits for. toText must then write it near the top too, or the scan runs through
// the whole file.
constexpr HeaderText kHeaderTexts[] = {
    {"timestamp", &ReplayData::Header::timestamp, replaylimits::kMaxNameBytes},
    {"replayGameVer", &ReplayData::Header::replayGameVer, replaylimits::kMaxNameBytes},
    {"songName", &ReplayData::Header::songName, replaylimits::kMaxPathBytes}};

// `doc` is the whole record for fromText and HeaderScan's small map for headerFrom. A missing key
// leaves the default in `out`.
void readHeader(Reader& in, const kit::Value& doc, ReplayData::Header& out) {
  for (const HeaderText& t : kHeaderTexts) in.text(doc, t.key, t.most, out.*t.field);
  in.whole(doc, "songDiff", replaylimits::kDifficulty, out.songDiff);
}

kit::JsonOptions replayJson() {
  kit::JsonOptions options;
  // A replay nests five deep (the record, the analysis, its presses, a
  // press, its note).
  options.maxDepth = 16;
  options.maxValues = replaylimits::kMaxValues;
  const std::string holds = "a replay may hold";
  // These caps by key work beside the cap on the total number of values. The one for nearestNote
  // covers the presses together, 40000 * 3 = 120000 numbers; Reader::numbers later holds each
  // single list to 3.
  options.counts = {{"songNotes", replaylimits::kMaxJudged, "judged notes", holds},
                    {"songJudgements", replaylimits::kMaxJudged, "judgements", holds},
                    {"anaArray", replaylimits::kMaxPresses, "key presses", holds},
                    {"nearestNote", replaylimits::kMaxPresses * replaylimits::kNearestNumbers,
                     "numbers of the presses' notes", holds}};
  return options;
}

// Reads the header's fields of the whole record at its top, skipping
// whatever else it holds without keeping it, and stops once it has them.
class HeaderScan : public nlohmann::json_sax<json> {
 public:
  kit::Value found = kit::Value::map();
  // Returning false from a handler ends the parse and makes it report failure, so this flag is
  // what tells a finished header from a broken file.
  bool complete = false;
  bool notAnObject = false;
  std::string error;

  bool null() override { return scalar(kit::Value()); }
  bool boolean(bool b) override { return scalar(kit::Value(b)); }
  bool number_integer(number_integer_t n) override { return scalar(kit::Value(static_cast<double>(n))); }
  bool number_unsigned(number_unsigned_t n) override { return scalar(kit::Value(static_cast<double>(n))); }
  bool number_float(number_float_t d, const string_t&) override { return scalar(kit::Value(d)); }
  bool string(string_t& s) override { return scalar(kit::Value(std::move(s))); }
  bool binary(binary_t&) override { return scalar(kit::Value()); }
  bool start_object(std::size_t) override { return open(); }
  // A record is an object, so an array at the top ends the scan at once. Depth 1 is therefore the
  // inside of the top object, where a key has come before each value.
  bool start_array(std::size_t) override { return depth_ == 0 ? refuseTop() : open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    // Keys of nested objects are passed over, so a press's "key" or "hit" cannot replace the
    // header key being read.
    if (depth_ == 1) key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = std::string("not valid JSON (") + e.what() + ")";
    return false;
  }

 private:
  bool open() {
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  bool refuseTop() {
    notAnObject = true;
    return false;
  }
  bool scalar(kit::Value v) {
    if (depth_ == 0) return refuseTop();
    // Values inside nested arrays and objects arrive at depth 2 or more and are dropped. A header
    // key that holds an array or object is thus not found, and its field keeps the default.
    if (depth_ != 1) return true;
    const bool wanted = key_ == "songDiff" || std::any_of(std::begin(kHeaderTexts), std::end(kHeaderTexts),
                                                          [&](const HeaderText& t) { return key_ == t.key; });
    // The first of several equal keys wins; a repeat neither replaces it nor adds to the count.
    if (wanted && !found.has(key_)) found.set(key_, std::move(v));
    // Stop at the header's end: the rest of the file is not read.
    complete = found.asMap()->size() == std::size(kHeaderTexts) + 1;
    return !complete;
  }

  size_t depth_ = 0;
  std::string key_;
};

}  // namespace

// The ordered JSON type keeps members as they are inserted. The plain one sorts its keys, which
// would put "ana" with all its presses ahead of the header and make headerFrom read through them.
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
  // The header first, as the replay menu reads no more of a file.
  ordered doc = {{"timestamp", timestamp},
                 {"replayGameVer", replayGameVer},
                 {"songName", songName},
                 {"songDiff", songDiff},
                 {"noteSpeed", number(noteSpeed)},
                 {"songNotes", notes},
                 {"sf", sf},
                 {"sm", sm},
                 {"ana", {{"anaArray", presses}}},
                 {"isDownscroll", isDownscroll},
                 {"chartPath", chartPath},
                 {"songJudgements", songJudgements}};
  // An indent of 0 still breaks lines but adds no blanks. With `replace`, bytes that are not valid
  // UTF-8, say in a song name, become the replacement character; the default handler would throw
  // and the replay would not be written.
  return doc.dump(0, ' ', false, json::error_handler_t::replace);
}

std::optional<ReplayData> ReplayData::fromText(const std::string& text, std::string* error) {
  std::optional<kit::Value> doc = kit::Value::parseJson(text, error, replayJson());
  if (!doc) return std::nullopt;
  if (!doc->isMap()) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  using namespace replaylimits;
  Reader in;
  ReplayData r;
  Header header;
  readHeader(in, *doc, header);
  // Header's defaults equal ReplayData's (songDiff 1, songName "No Song Found"), so copying
  // without a check is right for missing keys too. Keep the two sets of defaults the same.
  r.timestamp = header.timestamp;
  r.replayGameVer = header.replayGameVer;
  r.songName = header.songName;
  r.songDiff = header.songDiff;
  in.number(*doc, "noteSpeed", chartlimits::kScrollSpeed, r.noteSpeed);
  // The fifth number, which the game does not use, within the widest range.
  const std::vector<const chartlimits::Range*> entry = {&kPosition, &kEntryHold, &chartlimits::kLane, &kTiming,
                                                        &kPosition};
  // `entry` has to list one range per number; this stops the build when the constant changes and
  // the list above may no longer match.
  static_assert(kEntryNumbers == 5);
  // The loop ends at the first refusal, since the record is lost by then. An element that is not
  // an array still adds an empty entry, so later entries keep their index, which songJudgements
  // shares.
  if (auto notes = doc->get("songNotes").asArray()) {
    r.songNotes.reserve(notes->size());
    for (size_t i = 0; i < notes->size() && !in.problem; ++i)
      r.songNotes.push_back(in.numbers((*notes)[i], entry, " of judged note " + std::to_string(i)));
  }
  in.whole(*doc, "sf", kSafeFrames, r.sf);
  in.truth(*doc, "sm", r.sm);
  const std::vector<const chartlimits::Range*> nearest = {&kPosition, &chartlimits::kLane, &chartlimits::kHoldLength};
  if (auto presses = doc->get("ana").get("anaArray").asArray()) {
    r.ana.anaArray.reserve(presses->size());
    for (size_t i = 0; i < presses->size() && !in.problem; ++i) {
      const kit::Value& a = (*presses)[i];
      // An element that is not an object is skipped and later presses move up, while `where` goes
      // on naming the index in the file.
      if (!a.isMap()) continue;
      const std::string where = " of key press " + std::to_string(i);
      Ana press;
      in.number(a, "hitTime", kPosition, press.hitTime, where);
      press.nearestNote = in.numbers(a.get("nearestNote"), nearest, where + "'s note");
      in.truth(a, "hit", press.hit);
      in.text(a, "hitJudge", kMaxNameBytes, press.hitJudge, where);
      in.whole(a, "key", kKey, press.key, where);
      r.ana.anaArray.push_back(std::move(press));
    }
  }
  in.truth(*doc, "isDownscroll", r.isDownscroll);
  in.text(*doc, "chartPath", kMaxPathBytes, r.chartPath);
  if (auto list = doc->get("songJudgements").asArray()) {
    r.songJudgements.reserve(list->size());
    for (size_t i = 0; i < list->size() && !in.problem; ++i) {
      const std::string& judgement = (*list)[i].stringRef();
      if (in.fits("judgement", judgement, kMaxNameBytes, " " + std::to_string(i))) r.songJudgements.push_back(judgement);
    }
  }
  // One test covers the reads above: either the whole record is returned or none of it.
  if (in.problem) {
    if (error) *error = *in.problem;
    return std::nullopt;
  }
  return r;
}

std::optional<ReplayData::Header> ReplayData::headerFrom(std::FILE* file, std::string* error) {
  HeaderScan scan;
  // False also when the scan stopped early on purpose, hence the second test below. What follows
  // the header is checked as JSON only when the scan has to go on to the end.
  const bool readToEnd = json::sax_parse(file, &scan);
  if (!readToEnd && !scan.complete) {
    if (error) *error = scan.notAnObject ? "not a JSON object" : scan.error.empty() ? "not valid JSON" : scan.error;
    return std::nullopt;
  }
  Reader in;
  Header header;
  readHeader(in, scan.found, header);
  if (in.problem) {
    if (error) *error = *in.problem;
    return std::nullopt;
  }
  return header;
}

}  // namespace game
