/*
 * Turns manifest entries into independent jobs, runs them on a thread pool and keeps the output
 * tree equal to the manifest. jobsFor() only describes the work, as closures with a cost;
 * runJobs() executes them and gathers failures. run() fixes the order: old stamp removed, jobs,
 * library manifests, stale files, new stamp. upToDate() relies on that order, since a stamp is
 * present only after a run that got to its end.
 */
#include "Generator.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "AudioTracks.h"
#include "ChartBuilder.h"
#include "Hash.h"
#include "LibraryManifests.h"
#include "OggVorbis.h"
#include "Pictures.h"
#include "Synth.h"
#include "VideoMaker.h"

namespace assetgen {

namespace {

// Puts a newline after each line, the last included unless "finalNewline" is false: lines a and b
// give "a\nb\n", or "a\nb" without it.
std::string joinLines(const nlohmann::json& entry) {
  std::string out;
  const auto& lines = entry.at("lines");
  for (size_t i = 0; i < lines.size(); ++i) {
    out += lines[i].get<std::string>();
    if (i + 1 < lines.size() || entry.value("finalNewline", true)) out += "\n";
  }
  return out;
}

// The last argument comes from the path and not from chance, so a file gets the same value on
// every run.
std::vector<uint8_t> ogg(const std::string& path, const std::vector<float>& samples) {
  return encodeOggVorbis(samples, Synth::kRate, static_cast<uint32_t>(hashOf(path)));
}

// Megapixels, the cost unit for pictures: 1280 by 720 gives about 0.92.
double pixels(int w, int h) { return static_cast<double>(w) * h / 1e6; }

}  // namespace

// sink_ and outputs_ are built from the members, because the parameters have already been moved
// from. This needs manifest_ and options_ declared first.
Generator::Generator(Manifest manifest, Options options)
    : manifest_(std::move(manifest)), options_(std::move(options)), sink_(options_.out),
      outputs_(manifest_.allOutputs()) {}

// hardware_concurrency() may return 0 when the count is unknown, hence the floor of one thread.
unsigned Generator::threadsUsed() const {
  return options_.threads ? options_.threads : std::max(1u, std::thread::hardware_concurrency());
}

std::string Generator::stamp() const {
  // The generator's sources stand for its version, so every build of the
  // same sources (debug, sanitised, release) shares one stamp; without them
  // the program's own bytes do.
  uint64_t h = hashOf(manifest_.text());
  // A source folder that cannot be opened yields no files instead of throwing, which leads to the
  // fallback below.
  std::error_code ec;
  std::vector<std::filesystem::path> sources;
  if (!options_.sourceDir.empty())
    for (const auto& f : std::filesystem::directory_iterator(options_.sourceDir, ec))
      if (f.is_regular_file()) sources.push_back(f.path());
  // Directory order is unspecified and the chained hash depends on order.
  std::sort(sources.begin(), sources.end());
  if (sources.empty()) sources.push_back("/proc/self/exe");
  // Each hash feeds the next. The bare file name goes in, so a rename changes the stamp but moving
  // the source folder does not.
  for (const auto& f : sources) h = hashOf(f.filename().string() + "\n" + readFile(f), h);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
  return buffer;
}

bool Generator::upToDate() const {
  std::error_code ec;
  if (!std::filesystem::exists(sink_.pathOf(kStampFile), ec)) return false;
  std::string current;
  try {
    current = readFile(sink_.pathOf(kStampFile));
  } catch (const std::exception&) {
    return false;
  }
  // The newline matches what run() writes. Below, outputs are checked for existence only, not for
  // content.
  if (current != stamp() + "\n") return false;
  for (const std::string& f : outputs_)
    if (!std::filesystem::exists(sink_.pathOf(f), ec)) return false;
  return true;
}

// The closures run later on other threads, so they copy the entry and paths they use; the sink is
// held by reference and the Generator must outlive them. Costs only decide the order of work. An
// exception thrown here, such as for a missing key, leaves run() at once and is not gathered with
// the job failures.
std::vector<Generator::Job> Generator::jobsFor(const nlohmann::json& e) const {
  const std::string kind = e.at("kind");
  const FileSink& sink = sink_;
  if (kind == "image" || kind == "grid") {
    const std::string path = e.at("path");
    double cost = kind == "image" ? pixels(e["size"][0], e["size"][1]) : 0.1;
    return {{cost, path, [e, path, kind, &sink] {
               Canvas picture = kind == "image" ? Pictures::image(e) : Pictures::grid(e);
               sink.write(path, picture.png(e.value("alpha", true)));
             }}};
  }
  if (kind == "sparrow" || kind == "packer") {
    const std::string path = e.at("path");
    double cost = 0;
    // Total frames times frame area: 10 frames of 100 by 100 cost 0.1.
    for (const auto& a : e.at("anims")) cost += a.at("count").get<int>();
    cost *= pixels(e["frame"][0], e["frame"][1]);
    return {{cost, path, [e, path, kind, &sink] {
               AtlasSheet sheet = Pictures::atlas(e);
               sink.write(path + ".png", sheet.picture.png());
               // The file name without its folder; with no slash, npos + 1 wraps to 0 and the
               // whole path is kept.
               const std::string image = path.substr(path.rfind('/') + 1) + ".png";
               if (kind == "sparrow")
                 sink.write(path + ".xml", Pictures::sparrowXml(image, sheet.frames));
               else
                 sink.write(path + ".txt", Pictures::packerText(sheet.frames));
             }}};
  }
  if (kind == "sound") {
    const std::string path = e.at("path");
    return {{0.05, path, [e, path, &sink] {
               sink.write(path, ogg(path, AudioTracks::oneShot(path, AudioTracks::lengthOf(e))));
             }}};
  }
  if (kind == "music") {
    const std::string path = e.at("path");
    return {{AudioTracks::lengthOf(e) / 10, path,
             [e, path, &sink] { sink.write(path, ogg(path, AudioTracks::music(path, e))); }}};
  }
  if (kind == "song") {
    const std::string folder = e.at("folder");
    const std::string data = "assets/data/" + folder + "/", songs = "assets/songs/" + folder + "/";
    // Built here just for the length. Each job below makes its own ChartBuilder from the same
    // entry, so the jobs share no state and their timing still agrees.
    const double seconds = ChartBuilder(e).lengthMs() / 1000.0;
    std::vector<Job> jobs;
    jobs.push_back({0.5, data, [e, data, &sink] {
                      ChartBuilder charts(e);
                      // File names and the entry's "charts" are paired by position.
                      const auto files = Manifest::chartFiles(e);
                      for (size_t i = 0; i < files.size(); ++i)
                        sink.write(data + files[i] + ".json",
                                   charts.chart(e.at("charts")[i].get<std::string>()).dump(1, '\t') + "\n");
                      sink.write(data + "0.offset", std::string_view());
                    }});
    jobs.push_back({seconds / 10, songs + "Inst.ogg", [e, songs, &sink] {
                      sink.write(songs + "Inst.ogg",
                                 ogg(songs + "Inst.ogg", AudioTracks::instrumental(songs, ChartBuilder(e))));
                    }});
    jobs.push_back({seconds / 10, songs + "Voices.ogg", [e, songs, &sink] {
                      // The voice track follows the hardest regular chart.
                      std::string difficulty = "hard";
                      const auto& charts = e.at("charts");
                      // Without a "hard" chart the last one listed is used, so the order in the
                      // manifest matters.
                      if (std::find(charts.begin(), charts.end(), "hard") == charts.end()) difficulty = charts.back();
                      sink.write(songs + "Voices.ogg",
                                 ogg(songs + "Voices.ogg", AudioTracks::voices(ChartBuilder(e), difficulty)));
                    }});
    return jobs;
  }
  if (kind == "text") {
    const std::string path = e.at("path");
    return {{0.0, path, [e, path, &sink] { sink.write(path, joinLines(e)); }}};
  }
  if (kind == "offsets") {
    const std::string path = e.at("path");
    return {{0.0, path, [e, path, &sink] {
               std::string text;
               for (const auto& a : e.at("animations")) text += a.get<std::string>() + " 0 0\n";
               sink.write(path, text);
             }}};
  }
  if (kind == "font") {
    const std::string path = e.at("path");
    return {{0.01, path, [e, path, &sink] {
               // The first source that exists as a regular file wins; later ones are not looked
               // at.
               for (const auto& source : e.at("sources")) {
                 std::error_code ec;
                 if (!std::filesystem::is_regular_file(source.get<std::string>(), ec)) continue;
                 sink.write(path, readFile(source.get<std::string>()));
                 return;
               }
               throw std::runtime_error("none of the font files is installed (see scripts/setup)");
             }}};
  }
  if (kind == "video") {
    const std::string path = e.at("path");
    return {{5.0, path, [e, &sink] { VideoMaker::make(e, sink); }}};
  }
  throw std::runtime_error("no generator for kind " + kind);
}

void Generator::runJobs(std::vector<Job> jobs) {
  // Longest first, so one long song does not finish alone at the end.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });
  std::atomic<size_t> next{0};
  std::mutex failuresLock;
  std::vector<std::string> failures;
  auto worker = [&] {
    // The atomic counter hands each index to exactly one worker; a worker stops once its index is
    // past the end.
    for (size_t i = next++; i < jobs.size(); i = next++) {
      // An exception escaping a thread would end the program. Caught here, it costs one job and
      // the others go on.
      try {
        jobs[i].work();
      } catch (const std::exception& ex) {
        std::lock_guard<std::mutex> lock(failuresLock);
        failures.push_back(jobs[i].name + ": " + ex.what());
      }
    }
  };
  std::vector<std::thread> pool;
  // No more threads than jobs, so an empty list starts none.
  const unsigned n = std::min<unsigned>(threadsUsed(), static_cast<unsigned>(jobs.size()));
  for (unsigned t = 0; t < n; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  if (!failures.empty()) {
    // Failures arrive in whatever order threads finish; sorting keeps the message stable.
    std::sort(failures.begin(), failures.end());
    std::string message = std::to_string(failures.size()) + " asset(s) failed:";
    for (const std::string& f : failures) message += "\n  " + f;
    throw std::runtime_error(message);
  }
}

void Generator::removeStaleFiles() const {
  // Files the game writes at run time (replays) are kept; anything else that
  // the manifest no longer lists goes, so the tree matches the manifest (the
  // song folder listing, for one, must hold only songs).
  const std::set<std::string> keep(outputs_.begin(), outputs_.end());
  for (const char* top : {"assets", "manifest", "pxe"}) {
    std::error_code ec;
    const auto dir = sink_.pathOf(top);
    if (!std::filesystem::is_directory(dir, ec)) continue;
    // Collected first and deleted after the walk, so the iterator never runs over a folder that is
    // being changed by this loop.
    std::vector<std::filesystem::path> stale;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      // Relative with forward slashes, the form in which the outputs are compared.
      const std::string rel = std::filesystem::relative(it->path(), sink_.root()).generic_string();
      if (rel.rfind("assets/replays", 0) == 0) {
        // Keeps the walk from descending into the replays.
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      // Names starting with ".tmp-" come from FileSink::scratch() and may belong to another
      // generator still writing. Directories are skipped too, so emptied ones stay.
      if (!it->is_regular_file() || it->path().filename().string().rfind(".tmp-", 0) == 0) continue;
      if (!keep.count(rel)) stale.push_back(it->path());
    }
    for (const auto& p : stale) std::filesystem::remove(p, ec);
  }
}

void Generator::run() {
  std::filesystem::create_directories(options_.out);
  std::error_code ec;
  // Removed before any work, so an interrupted or failed run leaves no stamp and upToDate()
  // reports false.
  std::filesystem::remove(sink_.pathOf(kStampFile), ec);
  std::vector<Job> jobs;
  for (const auto& e : manifest_.entries())
    for (Job& j : jobsFor(e)) jobs.push_back(std::move(j));
  // Throws if any job failed, in which case nothing below happens and no stale file is deleted.
  runJobs(std::move(jobs));
  for (const auto& [path, text] : LibraryManifests::build(manifest_, outputs_)) sink_.write(path, text);
  removeStaleFiles();
  // The folder the game writes its replays in is part of the tree, so that a
  // game started in the tree finds it there and changes nothing.
  std::filesystem::create_directories(sink_.pathOf("assets/replays"), ec);
  // Must stay last: the stamp declares everything above finished.
  sink_.write(kStampFile, stamp() + "\n");
}

}  // namespace assetgen
