// The soak run: the whole game, song after song through its menus with bot
// play, under the sanitizers (or in the Release build); the live heap and
// the resident memory after each song, and a failure when a song does not
// come back to the menu, judges another number of notes than its chart
// holds, logs an error or raises an alert it is not known for, or when
// memory keeps growing.
//
//   soak [SONGS] [--short] [--frame-ms MS] [--draw-every N] [--heap-profile] [--heap-profile-all]
//        [--graphics] [--maps] [--from N] [--cycle-only K] [--verdicts-at N,N...] [--tree DIR]
//
// SONGS (100): songs to play, in the order of the plan (see Plan): a short
// cycle of a scripted song and the first story week, three times over, then
// a few songs of the tour of the rest of the game (every song at every
// difficulty, the hidden week) and the cycle again, over and over; with
// --short a short song on the real clock once, then a scripted song and the
// short song again. Most songs run on a stepped clock, faster than real
// time; the real clock runs the sound on its audio thread, on the output
// device. MS (100): game time of a stepped frame
// while the engine runs on a variable time step (from the first song on; the
// menus before it run one fixed update a frame). N (1): the window is drawn
// every N frames, never for 0. --heap-profile: after each song, the places
// that allocated most of the live heap (sanitizer build); --heap-profile-all:
// every place, to compare two songs' profiles. --graphics: after
// each song, the records of the graphic cache. --maps: after each song, the
// resident memory by kind of mapping. --from N: the run starts at the Nth
// launch of the plan's order (0 the first). --cycle-only K: the cycle keeps
// only its Kth launch (0 the first), played over and over, without the tour.
// --verdicts-at N,...: the verdict of the first N songs too, as a run of N
// songs would judge them (but for a week that would not fit at its end).
//
// Memory is judged like for like: each place of the plan played again after
// its first play (which fills caches) is compared with itself, from its
// second play to its last, and from one play to the next where nothing new
// played between (see Verdict.h for the rules and their limits), so a run of
// any length judges the same place of the plan with itself. Resident pages
// of files are left out: they come and go with the machine's other work. So
// is the heap of the graphics driver's own libraries (see DriverHeap.h),
// which a software GL fills and empties on its own schedule; the textures
// the game keeps are judged instead. See docs/soak.md for what each reading
// holds.
//
// Exit status: 0 passed, 1 failed, 2 bad arguments, 77 nothing to run on
// (no asset tree or no window), 130 interrupted.
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DriverHeap.h"
#include "Reading.h"
#include "SoakFlow.h"
#include "SoakGame.h"
#include "Verdict.h"
#include "platform/app/Alert.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundCache.h"
#include "platform/core/HeldBytes.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/GLBackend.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "support/LiveHeap.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's header does not come with every compiler.
extern "C" void __sanitizer_print_memory_profile(size_t top_percent, size_t max_number_of_contexts);
extern "C" void __sanitizer_purge_allocator();
extern "C" size_t __sanitizer_get_heap_size();
extern "C" size_t __sanitizer_get_free_bytes();
extern "C" size_t __sanitizer_get_unmapped_bytes();
extern "C" void __asan_print_accumulated_stats();
extern "C" void __sanitizer_set_report_fd(void* fd);
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

constexpr int kSkip = 77;
// Songs known to log errors or raise alerts as they play (none so far).
const std::set<std::string> kLogsErrors = {};

struct Options {
  int songs = 100;
  int frameMs = 100;
  int drawEvery = 1;
  bool heapProfile = false;
  bool heapProfileAll = false;
  bool graphics = false;
  bool maps = false;
  int from = 0;
  int cycleOnly = -1;
  bool shortPlan = false;
  // Shorter runs judged besides, on the songs this one played first.
  std::vector<int> verdictsAt;
  std::filesystem::path tree = SOAK_DEFAULT_TREE;
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = i + 1 < argc;
    if (arg == "--frame-ms" && valued)
      o.frameMs = std::atoi(argv[++i]);
    else if (arg == "--draw-every" && valued)
      o.drawEvery = std::atoi(argv[++i]);
    else if (arg == "--heap-profile")
      o.heapProfile = true;
    else if (arg == "--heap-profile-all")
      o.heapProfile = o.heapProfileAll = true;
    else if (arg == "--graphics")
      o.graphics = true;
    else if (arg == "--maps")
      o.maps = true;
    else if (arg == "--from" && valued)
      o.from = std::atoi(argv[++i]);
    else if (arg == "--cycle-only" && valued)
      o.cycleOnly = std::max(0, std::atoi(argv[++i]));
    else if (arg == "--verdicts-at" && valued) {
      std::istringstream list(argv[++i]);
      for (std::string n; std::getline(list, n, ',');)
        if (const int songs = std::atoi(n.c_str()); songs > 0) o.verdictsAt.push_back(songs);
    } else if (arg == "--short")
      o.shortPlan = true;
    else if (arg == "--tree" && valued)
      o.tree = argv[++i];
    else if (!arg.empty() && arg[0] != '-')
      o.songs = std::atoi(arg.c_str());
    else
      return std::nullopt;
  }
  // Longer frames than the engine's longest update would slow the game down.
  if (o.songs < 1 || o.from < 0 || o.frameMs < 1 || o.frameMs > 100 || o.drawEvery < 0) return std::nullopt;
  return o;
}

// The sanitizer's address ranges on x86-64: the allocator's space, and the
// shadow memory.
bool inAllocatorSpace(unsigned long long address) { return address >= 0x600000000000ULL && address < 0x640000000000ULL; }
bool inShadow(unsigned long long address) { return address >= 0x7fff8000ULL && address < 0x10007fff8000ULL; }

// Calls `mapping(start, line)` with the start address of each mapping of
// /proc/self/smaps and each of its lines (the header line included).
template <typename F>
void forEachSmapsLine(F&& mapping) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  unsigned long long start = 0;
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
        line.find(':') > line.find(' '))
      start = std::stoull(line.substr(0, line.find('-')), nullptr, 16);
    mapping(start, line);
  }
}

// The resident set in kB: all of it (VmRSS of /proc/self/status) and its
// anonymous part (RssAnon), without the pages of files (libraries, mapped
// assets), which come and go as the machine's other work needs memory; and
// of the anonymous part, the sanitizer's own: its allocator's space (which
// keeps pages that held freed blocks, more or fewer as the heap's history
// scattered what is live over them) and its shadow of the memory in use.
// The threads running besides: one left behind by each song would hold its
// stack.
soak::RawReading resident() {
  // The frames the driver still has queued hold memory of their own, more
  // or less of it as the machine's load lets the driver keep up.
  kit::GLBackend::finishDrawing();
#if defined(__SANITIZE_ADDRESS__)
  // Freed memory waits in the sanitizer's quarantine and its allocator's
  // caches, filled to a different level at any moment: emptied first, the
  // figure is what the program holds.
  __sanitizer_purge_allocator();
#else
  // The C library's allocator keeps freed pages in its arenas likewise.
  malloc_trim(0);
#endif
  soak::RawReading r;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) r.totalKb = std::strtol(line.c_str() + 6, nullptr, 10);
    if (line.rfind("RssAnon:", 0) == 0) r.anonymousKb = std::strtol(line.c_str() + 8, nullptr, 10);
    if (line.rfind("Threads:", 0) == 0) r.threads = std::atoi(line.c_str() + 8);
  }
  forEachSmapsLine([&](unsigned long long start, const std::string& field) {
    if ((inAllocatorSpace(start) || inShadow(start)) && field.rfind("Anonymous:", 0) == 0)
      r.sanitizerKb += std::strtol(field.c_str() + 10, nullptr, 10);
  });
  return r;
}

// The places that allocated most of what is live, to stderr.
// With `all`, every place, so that two songs' profiles can be compared for
// what grows by a few hundred bytes.
void printHeapProfile(bool all) {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_print_memory_profile(all ? 100 : 90, all ? 1000000 : 12);
#else
  (void)all;
  std::cerr << "soak: --heap-profile needs the sanitizer build\n";
#endif
}

// The cached graphics, largest first: key, size, users, whether persistent
// and whether the pixels are held (besides the texture), to stderr.
void printGraphics() {
  if (!pxe::PxG::bitmap) return;
  std::vector<std::shared_ptr<pxe::PxGraphic>> graphics;
  for (const std::string& key : pxe::PxG::bitmap->keys())
    if (auto graphic = pxe::PxG::bitmap->get(key)) graphics.push_back(graphic);
  std::sort(graphics.begin(), graphics.end(),
            [](const auto& a, const auto& b) { return int64_t{a->width} * a->height > int64_t{b->width} * b->height; });
  for (const auto& g : graphics) {
    const bool pixels = g->bitmap() && !g->bitmap()->pixelsReleased();
    std::fprintf(stderr, "soak: graphic %5d x %-5d users %2d%s%s  %s\n", g->width, g->height, g->useCount(),
                 g->persist ? "  persistent" : "", pixels ? "  pixels" : "", g->key.c_str());
  }
}

// The resident memory by kind of mapping, from /proc/self/smaps, to stderr:
// the sanitizer allocator's space and its shadow (x86-64 layout), anonymous
// executable memory (code compiled at run time: the software GL's shaders),
// other anonymous memory (large blocks, thread stacks, the graphics
// driver's) and files.
void printMaps() {
  std::string file;
  bool executable = false;
  long heap = 0, shadow = 0, code = 0, anonymous = 0, files = 0;
  // Private pages written in mappings of files (a library's data, a file
  // mapped copy-on-write) count as anonymous memory too: by file.
  std::map<std::string, long> written;
  forEachSmapsLine([&](unsigned long long start, const std::string& line) {
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find(':') > line.find(' ')) {
      // The sixth field, when there is one, names the file.
      std::istringstream fields(line);
      std::string field;
      for (int i = 0; i < 5; ++i) {
        fields >> field;
        if (i == 1) executable = field.find('x') != std::string::npos;
      }
      file.clear();
      std::getline(fields >> std::ws, file);
      return;
    }
    const bool named = !file.empty() && file[0] != '[';
    if (named && line.rfind("Anonymous:", 0) == 0) {
      if (const long kb = std::strtol(line.c_str() + 10, nullptr, 10)) written[file] += kb;
      return;
    }
    if (line.rfind("Rss:", 0) != 0) return;
    const long kb = std::strtol(line.c_str() + 4, nullptr, 10);
    if (inAllocatorSpace(start))
      heap += kb;
    else if (inShadow(start))
      shadow += kb;
    else if (!named && executable && file != "[vdso]" && file != "[vsyscall]")
      code += kb;
    else if (!named)
      anonymous += kb;
    else
      files += kb;
  });
  std::vector<std::pair<long, std::string>> byFile;
  long writtenKb = 0;
  for (const auto& [name, kb] : written) byFile.emplace_back(kb, name), writtenKb += kb;
  std::sort(byFile.rbegin(), byFile.rend());
  std::fprintf(stderr,
               "soak: RSS kB: allocator %ld, shadow %ld, code made at run time %ld, other anonymous %ld, files %ld "
               "(of them written %ld)\n",
               heap, shadow, code, anonymous, files, writtenKb);
  for (size_t i = 0; i < std::min<size_t>(byFile.size(), 4); ++i)
    std::fprintf(stderr, "soak:   written %ld kB in %s\n", byFile[i].first, byFile[i].second.c_str());
#if defined(__SANITIZE_ADDRESS__)
  // The allocator's own view: what it has mapped, what of that is free, and
  // the blocks of the driver the count above could not keep.
  std::fprintf(stderr, "soak: allocator kB: mapped %zu, free %zu, unmapped %zu; driver blocks not counted %ld\n",
               __sanitizer_get_heap_size() / 1024, __sanitizer_get_free_bytes() / 1024,
               __sanitizer_get_unmapped_bytes() / 1024, driverHeap::missedBlocks());
  // Its bookkeeping besides: the stack depot (every distinct allocation and
  // free stack, kept for the run) among the rest.
  __asan_print_accumulated_stats();
#endif
}

// The sanitizer's stack depot: every distinct stack that allocated or freed
// a block, kept for the whole run, in memory the sanitizer maps for itself
// outside its allocator and shadow. A run that keeps meeting new stacks
// (a song not played before, a thread's first call of a path) fills it by a
// little at a time; what the game holds leaves it out. Read from the
// sanitizer's own statistics, which it prints to the report's descriptor:
// the stacks it holds and its size in whole MB.
void readStackDepot([[maybe_unused]] soak::RawReading& raw) {
#if defined(__SANITIZE_ADDRESS__)
  // A report path of the user's own would not be restored.
  const char* asan = std::getenv("ASAN_OPTIONS");
  if (asan && std::strstr(asan, "log_path")) return;
  const int fd = memfd_create("soak-sanitizer-stats", 0);
  if (fd < 0) return;
  std::fflush(stderr);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<uintptr_t>(fd)));
  __asan_print_accumulated_stats();
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<uintptr_t>(STDERR_FILENO)));
  std::string text;
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, chunk, sizeof chunk, at);
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
    at += n;
  }
  close(fd);
  const size_t line = text.find("StackDepot:");
  if (line != std::string::npos)
    std::sscanf(text.c_str() + line, "StackDepot: %ld ids; %ldM allocated", &raw.depotStacks, &raw.depotMb);
#endif
}

const char* difficultyName(int d) {
  static const char* names[] = {"easy", "normal", "hard", "hell"};
  return d >= 0 && d <= 3 ? names[d] : "-";
}

const char* wayName(Way w) { return w == Way::FreePlay ? "free-play" : w == Way::Week ? "week" : "title-keys"; }

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the game reported during the current song (the sink outlives main).
int warnings = 0;
int errors = 0;

void countReports() {
  kit::setLogSink([](kit::LogLevel level, std::string_view line) {
    if (level == kit::LogLevel::Warning) ++warnings;
    if (level == kit::LogLevel::Error) ++errors;
    std::cerr << line << '\n';
  });
  kit::setAlertHandler([](const std::string& title, const std::string& message) {
    ++errors;
    std::cerr << "alert: " << title << ": " << message << '\n';
  });
}

#if defined(__SANITIZE_ADDRESS__)
constexpr soak::HeapForm kHeapForm = soak::HeapForm::Sanitizer;
#else
constexpr soak::HeapForm kHeapForm = soak::HeapForm::CLibrary;
#endif

// What the process holds, each figure in the unit its source gives it; the
// resident memory first, which empties what the driver and the allocators
// hold only for a while.
soak::RawReading readProcess() {
  soak::RawReading raw = resident();
  readStackDepot(raw);
  raw.heapBytes = heapCount::liveBytes();
  // Of that, the graphics driver's own blocks (see DriverHeap.h), and the
  // blocks mapped one by one, the game's and the driver's.
  raw.driverBytes = driverHeap::liveBytes();
  raw.largeBytes = driverHeap::largeBytes();
  raw.soundSources = kit::AudioDevice::liveSources();
  raw.soundBuffers = kit::AudioDevice::liveBuffers();
  raw.cachedSoundBuffers = kit::SoundCache::shared().deviceBuffers();
  raw.glTextures = kit::GLBackend::bitmapTextureCount();
  raw.glPrograms = kit::GLBackend::programCount();
  raw.graphics = pxe::PxG::bitmap ? pxe::PxG::bitmap->size() : 0;
  raw.pixelBytes = kit::HeldBytes::get(kit::Held::Pixels);
  raw.textureBytes = kit::HeldBytes::get(kit::Held::Textures);
  raw.glBufferBytes = kit::HeldBytes::get(kit::Held::GLBuffers);
  return raw;
}

// The state of the process after one song; `launch` and `song` are its
// place in the plan, the same each time it comes.
struct Sample {
  size_t launch = 0;
  size_t song = 0;
  // The launch's earlier plays in the run: the first (0) fills caches.
  int play = 0;
  soak::RawReading raw = readProcess();
  soak::Figures figures() const { return soak::figures(raw, kHeapForm); }
};

// Plays songs until the count is reached or one fails; a sample per song.
class Run {
 public:
  Run(SoakGame& game, const Options& options) : game_(game), options_(options), flow_(game) {}

  bool play() {
    Plan plan = options_.shortPlan ? shortPlan() : wholeGame();
    if (options_.cycleOnly >= 0) {
      if (static_cast<size_t>(options_.cycleOnly) >= plan.cycle.size()) {
        std::printf("soak: the cycle has %zu launches, none at %d\n", plan.cycle.size(), options_.cycleOnly);
        return false;
      }
      plan.cycle = {plan.cycle[static_cast<size_t>(options_.cycleOnly)]};
      plan.tour.clear();
    }
    if (plan.cycle.empty()) {
      std::printf("soak: the asset tree has no songs to play\n");
      return false;
    }
    // Room for every reading from the start: the heap they are read from
    // holds them.
    samples.reserve(static_cast<size_t>(options_.songs));
    const std::vector<Launch> launches = plan.launches();
    for (const Launch& launch : launches)
      names.push_back(launch.songs.front() + (launch.songs.size() > 1 ? " (week)" : "") + " " +
                      difficultyName(launch.difficulty));
    std::vector<int> plays(launches.size(), 0);
    printCoverage(plan);
    for (size_t place : plan.order(static_cast<size_t>(options_.from), options_.songs)) {
      if (static_cast<int>(samples.size()) >= options_.songs || failed || game_.interrupted()) break;
      const Launch& launch = launches[place];
      // A week that would run past the count gives its place to the next launch.
      if (samples.size() + launch.songs.size() > static_cast<size_t>(options_.songs)) continue;
      // A launch plays the same each time it comes round.
      flow_.seed = static_cast<int>(100003 * (1 + place) % 2147483646);
      size_t song = 0;  // of the launch, which plays fewer than 16
      const int play = plays[place]++;
      flow_.play(launch, [&](const std::string& name, const SongOutcome& outcome) {
        record(launch, place, song++, play, name, outcome);
      });
    }
    return !failed;
  }

  std::vector<Sample> samples;
  // The launches of the plan by place, for the verdict's lines.
  std::vector<std::string> names;
  bool failed = false;

 private:
  void record(const Launch& launch, size_t place, size_t index, int play, const std::string& song,
              const SongOutcome& outcome) {
    if (game_.interrupted()) return;  // cut short, not failed
    Sample s;
    s.launch = place;
    s.song = index;
    s.play = play;
    samples.push_back(s);
    std::string failure = outcome.failure;
    if (outcome.ok && outcome.chartNotes == 0)
      failure = "the chart holds no notes for the player";
    else if (outcome.ok && outcome.judged != outcome.chartNotes)
      failure = "notes judged differ from the chart's";
    else if (outcome.ok && errors > 0 && !kLogsErrors.contains(song))
      failure = "errors were logged or alerts raised";
    const bool ok = failure.empty();
    const soak::Figures f = s.figures();
    std::printf(
        "song %3zu/%d  %-12s %-6s %-10s %-7s %-4s  RSS %8ld kB (anonymous %8ld kB, sanitizer's %8ld kB)  heap %8.2f MB "
        "(driver %7.2f MB, large blocks %7.2f MB)  outside the heap %8.0f kB  held by the game %8.0f kB  "
        "pixels %6.1f MB  textures %6.1f MB  GL buffers %5.1f MB  sources/buffers %zu/%zu (cached %zu)  "
        "GL textures %d  GL programs %d  "
        "graphics %zu  threads %d  stack depot %ld stacks %ld MB  game %6.1f s  frames %5lld  wall %6.1f s  notes %d/%d  "
        "missed %d  shit %d  warnings %d  errors %d%s%s\n",
        samples.size(), options_.songs, song.c_str(), difficultyName(launch.difficulty), wayName(launch.way),
        launch.realClock ? "real" : "stepped", ok ? "ok" : "FAIL", s.raw.totalKb, s.raw.anonymousKb, s.raw.sanitizerKb,
        f.heapMb, f.driverMb, f.largeMb, f.outsideKb, f.heldKb, f.pixelsMb, f.textureMb, f.glBufferMb, s.raw.soundSources, s.raw.soundBuffers,
        s.raw.cachedSoundBuffers, s.raw.glTextures, s.raw.glPrograms, s.raw.graphics, s.raw.threads, s.raw.depotStacks, s.raw.depotMb, (game_.clockMs() - songClock_) / 1000.0, static_cast<long long>(game_.frames() - songFrames_),
        secondsSince(songStart_), outcome.judged, outcome.chartNotes, outcome.missed, outcome.shits, warnings, errors,
        ok ? "" : ": ", failure.c_str());
    std::fflush(stdout);
    songStart_ = std::chrono::steady_clock::now();
    songClock_ = game_.clockMs();
    songFrames_ = game_.frames();
    warnings = errors = 0;
    if (!ok) failed = true;
    if (options_.heapProfile) printHeapProfile(options_.heapProfileAll);
    if (options_.graphics) printGraphics();
    if (options_.maps) printMaps();
  }

  // How long a run must be to judge each launch of the tour at its second
  // play (weeks that would not fit at the end aside).
  void printCoverage(const Plan& plan) const {
    if (plan.tour.empty()) return;
    const size_t tourFrom = plan.prelude.size() + plan.cycle.size();
    const std::vector<Launch> all = plan.launches();
    std::vector<int> plays(all.size(), 0);
    size_t judged = 0;
    int songs = 0;
    const int round = 2 * Plan::songs(all) * Plan::kTourPlays;
    for (size_t place : plan.order(static_cast<size_t>(options_.from), round)) {
      songs += static_cast<int>(all[place].songs.size());
      if (place >= tourFrom && ++plays[place] == Plan::kTourPlays && ++judged == plan.tour.size()) break;
    }
    std::printf("soak: the tour: %zu launches of %d songs, each played %d times in a row; a run of %d songs judges "
                "them all at their second plays\n",
                plan.tour.size(), Plan::songs(plan.tour), Plan::kTourPlays, songs);
  }

  SoakGame& game_;
  const Options& options_;
  SoakFlow flow_;
  std::chrono::steady_clock::time_point songStart_ = std::chrono::steady_clock::now();
  int64_t songClock_ = game_.clockMs();
  int64_t songFrames_ = game_.frames();
};

// The readings of a song as the verdict takes them, in kB and objects.
soak::Reading reading(const Sample& s) {
  soak::Reading r = soak::reading(s.raw, kHeapForm);
  r.launch = s.launch;
  r.song = s.song;
  r.play = s.play;
  return r;
}

const char* ruleName(soak::Rule rule) {
  switch (rule) {
    case soak::Rule::LikeForLike: return "like for like";
    case soak::Rule::NothingNew: return "nothing new between";
    case soak::Rule::Counts: return "counts";
    case soak::Rule::WholeRun: return "whole run";
  }
  return "-";
}

std::string placeName(size_t launch, size_t song, const std::vector<std::string>& launches) {
  if (launch == soak::Judgement::npos) return "the run";
  std::string name = launch < launches.size() ? launches[launch] : "launch " + std::to_string(launch);
  if (song != soak::Judgement::npos) name += ", song " + std::to_string(song + 1);
  return name;
}

void printJudgement(const char* lead, const soak::Judgement& j, const std::vector<std::string>& launches) {
  const char* weight = j.rule == soak::Rule::LikeForLike ? "songs between" : "plays again";
  std::printf("soak: %s %s, %s: %+.2f %s (limit %.1f, margin %.2f) at %s (%d %s)\n", lead, ruleName(j.rule),
              j.what.c_str(), j.value, j.unit.c_str(), j.limit, j.limit - j.value,
              placeName(j.launch, j.song, launches).c_str(), j.weight, weight);
}

// Each rule at the place that came closest to its limit, and every failure.
void printVerdict(const soak::Verdict& verdict, const std::vector<std::string>& launches, const char* indent) {
  // Every place where nothing new played between two of its plays: the
  // tour's launches one by one.
  std::map<std::pair<size_t, size_t>, std::string> replayed;
  for (const soak::Judgement& j : verdict.judgements)
    if (j.rule == soak::Rule::NothingNew) {
      char figure[64];
      std::snprintf(figure, sizeof figure, "%s %+.1f%s", j.what.c_str(), j.value,
                    j.unit.rfind("kB", 0) == 0 ? " kB" : "");
      std::string& line = replayed[{j.launch, j.song}];
      line += (line.empty() ? "" : ", ") + std::string(figure);
    }
  for (const auto& [place, line] : replayed)
    std::printf("soak: %snothing new between at %s (per play again): %s\n", indent,
                placeName(place.first, place.second, launches).c_str(),
                line.c_str());
  std::set<std::pair<soak::Rule, std::string>> rules;
  const std::string worst = std::string(indent) + "worst";
  const std::string fail = std::string(indent) + "FAIL";
  for (const soak::Judgement& j : verdict.judgements)
    if (rules.emplace(j.rule, j.what).second) printJudgement(worst.c_str(), *verdict.worst(j.rule, j.what), launches);
  for (const soak::Judgement* j : verdict.failures()) printJudgement(fail.c_str(), *j, launches);
}

// The memory curve (every tenth song), the driver's share of the heap and
// the verdict; false when it failed.
bool summarize(const std::vector<Sample>& samples, const std::vector<std::string>& launches,
               const std::vector<int>& verdictsAt) {
  const int n = static_cast<int>(samples.size());
  std::printf(
      "soak: song     RSS kB   anonymous kB   heap MB   driver MB   game heap MB   game anonymous kB   sanitizer kB   "
      "depot MB   outside the heap kB   textures MB   game held kB\n");
  for (int song = 1; song <= n; ++song)
    if (song == 1 || song % 10 == 0 || song == n) {
      const Sample& s = samples[song - 1];
      const soak::Figures f = s.figures();
      std::printf("soak: %4d  %9ld  %13ld  %8.2f  %10.2f  %13.2f  %18.0f  %13ld  %9ld  %20.0f  %12.1f  %13.0f\n",
                  song, s.raw.totalKb, s.raw.anonymousKb, f.heapMb, f.driverMb, f.gameHeapMb, f.gameAnonymousKb,
                  s.raw.sanitizerKb, s.raw.depotMb, f.outsideKb, f.textureMb, f.heldKb);
    }
  if (!samples.empty()) {
    auto [least, most] = std::minmax_element(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
      return a.raw.driverBytes < b.raw.driverBytes;
    });
    const soak::Figures last = samples.back().figures();
    std::printf(
        "soak: the driver's share of the heap, left out: %.2f to %.2f MB over the run, %.2f MB (%.1f %%) at the last "
        "song\n",
        least->figures().driverMb, most->figures().driverMb, last.driverMb,
        last.heapMb > 0 ? last.driverMb / last.heapMb * 100 : 0);
  }
  std::vector<soak::Reading> readings;
  for (const Sample& s : samples) readings.push_back(reading(s));
  for (int at : verdictsAt) {
    if (at >= n) continue;
    const soak::Verdict shorter = soak::judge({readings.begin(), readings.begin() + at});
    std::printf("soak: the first %d songs: %s\n", at, shorter.passed() ? "passed" : "FAILED");
    printVerdict(shorter, launches, "  ");
  }
  const soak::Verdict verdict = soak::judge(readings);
  std::set<size_t> played;
  for (const Sample& s : samples) played.insert(s.launch);
  std::set<size_t> replayed;
  for (const soak::Judgement& j : verdict.judgements)
    if (j.rule == soak::Rule::NothingNew) replayed.insert(j.launch);
  std::printf("soak: %d places compared like for like, %d with nothing new between (%zu of the %zu launches played)\n",
              verdict.places, verdict.replayed, replayed.size(), played.size());
  if (verdict.judgements.empty()) {
    std::printf("soak: no launch played twice: memory not judged\n");
    return true;
  }
  printVerdict(verdict, launches, "");
  return verdict.passed();
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::cerr << "usage: soak [SONGS>=1] [--short] [--frame-ms 1..100] [--draw-every N>=0] [--heap-profile] "
                 "[--heap-profile-all] [--graphics] [--maps] [--from N] [--cycle-only K] [--verdicts-at N,N...] "
                 "[--tree DIR]\n";
    return 2;
  }
  if (!std::filesystem::exists(options->tree / "manifest/default.json")) {
    std::cout << "soak: no generated asset tree at " << options->tree << " (build the target assets)\n";
    return kSkip;
  }
  countReports();
  const auto start = std::chrono::steady_clock::now();
  std::vector<Sample> samples;
  std::vector<std::string> names;
  bool passed = false;
  bool interrupted = false;
  {
    SoakGame game(options->tree, options->frameMs, options->drawEvery);
    if (!game.started()) {
      std::cout << "soak: no window can be made here\n";
      return kSkip;
    }
    if (!SoakFlow(game).reachMainMenu()) {
      std::cout << "soak: the main menu did not come after the start (" << game.where() << ")\n";
      return 1;
    }
    std::printf(
        "soak: %d songs, frames of %d ms on a variable time step, drawn every %d; start-up %.1f s, RSS %ld kB\n",
        options->songs, options->frameMs, options->drawEvery, secondsSince(start), resident().totalKb);
    Run run(game, *options);
    passed = run.play();
    samples = std::move(run.samples);
    names = std::move(run.names);
    interrupted = game.interrupted();
    if (interrupted) std::printf("soak: interrupted after %zu songs\n", samples.size());
    std::printf("soak: game time %.1f s in %lld frames\n", game.clockMs() / 1000.0,
                static_cast<long long>(game.frames()));
  }
  std::printf("soak: %zu songs in %.1f s wall time\n", samples.size(), secondsSince(start));
  // A run cut short still judges the songs it played.
  passed = summarize(samples, names, options->verdictsAt) && passed;
  std::printf("soak: %s%s\n", passed ? "passed" : "FAILED", interrupted ? " (as far as it went)" : "");
  if (interrupted) return 130;
  return passed ? 0 : 1;
}
