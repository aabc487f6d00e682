#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "ScriptedSongFixture.h"
#include "game/lua/ScriptBudget.h"
#include "game/menus/GameOverSubstate.h"
#include "game/play/Character.h"
#include "game/play/Stage.h"
#include "platform/app/Alert.h"
#include "pxe/addons/transition/PxTransitionableState.h"
#include "pxe/addons/transition/TransitionData.h"

// Named apart: the test programs compile several files as one.
namespace game::test::hostile_calls {
namespace {

// A song script whose calls make the game load, build or log on its behalf.
// The script must end in a Lua error whose text holds `expect` (one of its
// texts between "|"), and the error must not hold `refuse`: a refusal that
// comes only after the work it guards shows there. `counted`, when given,
// names a global the script counts up in the hook the row is about: the
// hook must have run for the row to mean anything.
struct GameCallRow {
  const char* name;
  const char* script;
  const char* expect;
  const char* refuse;
  const char* counted;
  // The script's own work before the game call (making a 64 MB name) may
  // take longer than its time budget on a busy machine, and so may the
  // loads of characters and stages in a sanitizer build, which a frame's
  // real-time bound would cut: the row gives them the time, so that what
  // it tests is the game call's own limit, or that the game call is safe.
  bool unhurried = false;
};

// Makes logo sprites until the cap, then asks for `picture` every frame.
#define PAST_THE_SPRITE_CAP(picture)                                                 \
  "function update()\n"                                                              \
  "  made = made or 0\n"                                                             \
  "  for i = 1, 20 do\n"                                                             \
  "    made = made + 1\n"                                                            \
  "    makeSprite(made > 128 and '" picture "' or 'logo', 's' .. made, false)\n"     \
  "  end\n"                                                                          \
  "end\n"

// Makes a name of 64 MB on one frame (work of the script's own, which its
// time budget may end on a busy machine: the rows give it the time), and
// runs `call` with it on a later one.
#define LATER_WITH_A_64_MB_NAME(call)                                       \
  "function update()\n"                                                     \
  "  if not name then name = string.rep('n', 2^26) elseif not fired then\n" \
  "    fired = true " call "\n"                                             \
  "  end\n"                                                                 \
  "end\n"

const GameCallRow kRows[] = {
    // Caps checked before the work they guard.
    {"sprites past the cap on a picture that does not decode", PAST_THE_SPRITE_CAP("broken"), "at most 128 sprites",
     "cannot read", nullptr},
    {"sprites past the cap on a picture of 2048 x 2048", PAST_THE_SPRITE_CAP("big"), "at most 128 sprites",
     "cannot read", nullptr},
    {"a picture header of 0xFFFFFFFF x 0x80000001",
     "function update() if not fired then fired = true makeSprite('overflow', 'o', false) end end\n",
     "cannot read the picture", nullptr, nullptr},
    {"a picture followed by megabytes of padding",
     "function update() if not fired then fired = true makeSprite('padded', 'p', false) end end\n",
     "cannot read the picture", nullptr, nullptr},
    // Loads capped per song, names capped.
    {"changeCharacter a thousand times a frame",
     "function update() for i = 1, 1000 do dad:changeCharacter('dad', 100, 100) end end\n",
     "characters and stages", nullptr, nullptr},
    {"changeStage a thousand times a frame", "function update() for i = 1, 1000 do Game:changeStage('stage') end end\n",
     "characters and stages", nullptr, nullptr},
    {"a 64 MB character name", LATER_WITH_A_64_MB_NAME("dad:changeCharacter(name, 0, 0)"), "bytes long", nullptr,
     nullptr, true},
    {"a 64 MB stage name", LATER_WITH_A_64_MB_NAME("Game:changeStage(name)"), "bytes long", nullptr, nullptr, true},
    {"a long unknown character name every frame",
     "function update() dad:changeCharacter(string.rep('x', 150) .. math.random(), 0, 0) end\n",
     "characters and stages", nullptr, nullptr},
    {"a long unknown stage name every frame",
     "function update() Game:changeStage(string.rep('x', 150) .. math.random()) end\n", "characters and stages",
     nullptr, nullptr},
    // Game objects replaced inside the hooks of the camera step.
    {"the opponent swapped inside playerTwoTurn",
     "function playerTwoTurn()\n"
     "  turns = (turns or 0) + 1\n"
     "  if turns <= 30 then dad:changeCharacter(turns % 2 == 0 and 'dad' or 'mevk', 100, 100) end\n"
     "end\n",
     nullptr, nullptr, "turns", true},
    {"the stage and the opponent swapped inside playerOneTurn",
     "function playerOneTurn()\n"
     "  turns = (turns or 0) + 1\n"
     "  if turns <= 15 then\n"
     "    Game:changeStage(turns % 2 == 0 and 'stage' or 'drellwinter')\n"
     "    dad:changeCharacter('dad', 100, 100)\n"
     "  end\n"
     "end\n",
     nullptr, nullptr, "turns", true},
    {"the opponent swapped inside playerTwoTurn on the stage lost",
     "function start() Game:changeStage('lost') end\n"
     "function playerTwoTurn()\n"
     "  turns = (turns or 0) + 1\n"
     "  if turns <= 30 then dad:changeCharacter(turns % 2 == 0 and 'dad' or 'hellmirk', 100, 100) end\n"
     "end\n",
     nullptr, nullptr, "turns", true},
    {"the partner and the player swapped in every hook",
     "local function swap() n = (n or 0) + 1 if n <= 30 then\n"
     "  gf:changeCharacter('gf', 400, 130) boyfriend:changeCharacter('bf', 770, 450) end end\n"
     "playerOneTurn = swap playerTwoTurn = swap stepHit = swap beatHit = swap\n"
     "function update() turns = n or 0 end\n",
     "characters and stages", nullptr, "turns"},
};

#undef PAST_THE_SPRITE_CAP
#undef LATER_WITH_A_64_MB_NAME

// What one row measured, printed for the record (never asserted: a busy
// machine would break any figure).
struct Figures {
  double longestFrameMs = 0;
  double longestAfterStopMs = 0;
  double msUntilStop = -1;
  int logLines = 0;
  size_t logBytes = 0;
};

constexpr int kEscape = 27;

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A PNG signature and image header chunk of the given size, nothing after.
std::string pngHeader(uint32_t width, uint32_t height) {
  std::string bytes = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t word : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += char((word >> shift) & 0xFF);
  bytes += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
  return bytes;
}

class HostileGameCallsTest : public ScriptedSongFixture {
 protected:
  void SetUp() override {
    ScriptedSongFixture::SetUp();
    if (IsSkipped()) return;
    std::vector<uint8_t> rgba(16 * 16 * 4, 255);
    ASSERT_NE(stbi_write_png((folder() / "logo.png").string().c_str(), 16, 16, 4, rgba.data(), 16 * 4), 0);
    writeFile(folder() / "broken.png", pngHeader(16, 16) + std::string(64, 'x'));
    writeFile(folder() / "overflow.png", pngHeader(0xFFFFFFFFu, 0x80000001u));
    // A whole picture of 16 x 16 with 4 MB after its end, which a decoder
    // would read past.
    std::ifstream logo(folder() / "logo.png", std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(logo)), std::istreambuf_iterator<char>());
    writeFile(folder() / "padded.png", picture + std::string(size_t(4) << 20, 'x'));
    previousAlert_ = kit::setAlertHandler([this](const std::string&, const std::string& message) { alerts.push_back(message); });
  }
  void TearDown() override {
    kit::setAlertHandler(previousAlert_);
    pxe::PxTransitionableState::defaultTransIn = pxe::PxTransitionableState::defaultTransOut = nullptr;
    ScriptedSongFixture::TearDown();
  }

  std::filesystem::path folder() const { return root.path / "assets/data/tovel"; }

  void writeScript(const std::string& script) { writeFile(folder() / "modchart.lua", script); }

  // A picture that takes the decoder a while: a gradient, which does not
  // compress to nothing.
  void writeBigPicture() {
    constexpr int side = 2048;
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 7) ^ (i >> 11));
    ASSERT_NE(stbi_write_png((folder() / "big.png").string().c_str(), side, side, 4, rgba.data(), side * 4), 0);
  }

  // Frames until the song reaches `ms`; the wall time of each frame.
  std::vector<double> timedRunTo(double ms, const ModchartState& host, double& msUntilStop) {
    std::vector<double> frames;
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 100000 && Conductor::songPosition < ms && !ended(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      const bool failedBefore = host.errorCount() > 0 || host.stopped();
      tick(20);
      const auto end = std::chrono::steady_clock::now();
      frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      if (!failedBefore && (host.errorCount() > 0 || host.stopped()))
        msUntilStop = std::chrono::duration<double, std::milli>(end - began).count();
    }
    return frames;
  }

  // The song and the log bound after a row; then a plain song plays.
  void expectBoundedLogAndAPlainSong(const char* row, size_t logBefore, Figures& figures) {
    for (size_t i = logBefore; i < slots.logged.size(); ++i) {
      ++figures.logLines;
      figures.logBytes += slots.logged[i].size();
      EXPECT_LE(slots.logged[i].size(), 1100u) << row << ": " << slots.logged[i].substr(0, 200);
    }
    EXPECT_LE(figures.logLines, ModchartState::kLoggedErrors + 4) << row;
    EXPECT_LE(figures.logBytes, size_t(8) << 10) << row;
    pxe::PxTransitionableState::defaultTransIn = pxe::PxTransitionableState::defaultTransOut = nullptr;
    auto plain = open("quarryclash");
    EXPECT_EQ(PlayState::luaModchart, nullptr);
    EXPECT_EQ(ModchartState::lua, nullptr);
    runTo(plain, 1500);
    EXPECT_GE(Conductor::songPosition, 1500) << row;
    EXPECT_EQ(pxe::PxG::state(), plain) << row;
  }

  // Transitions as the game has them, so that a switch the play screen's
  // entrance would undo shows.
  static void useTransitions() {
    pxe::PxTransitionableState::defaultTransIn = std::make_shared<pxe::TransitionData>("fade", 0xFF000000, 0.1);
    pxe::PxTransitionableState::defaultTransOut = std::make_shared<pxe::TransitionData>("fade", 0xFF000000, 0.1);
  }

  // Frames until the screen is no longer on, within a bound that fails;
  // the wall time of each.
  std::vector<double> runUntilLeft(const std::shared_ptr<PlayState>& screen) {
    std::vector<double> frames;
    for (int i = 0; i < 500 && pxe::PxG::state() == screen; ++i) {
      const auto start = std::chrono::steady_clock::now();
      tick(20);
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return frames;
  }

  static void measureFrames(const std::vector<double>& frames, Figures& figures) {
    bool stalled = false;
    for (double ms : frames) {
      if (stalled) figures.longestAfterStopMs = std::max(figures.longestAfterStopMs, ms);
      if (ms > 50) stalled = true;
      figures.longestFrameMs = std::max(figures.longestFrameMs, ms);
    }
  }

  static void print(const char* row, const Figures& figures, const char* until, const char* extra = "") {
    std::printf("[ figures  ] %-56s longest frame %7.1f ms, after the first stall %7.1f ms, until %s %7.1f ms, "
                "%d log lines (%zu bytes)%s\n",
                row, figures.longestFrameMs, figures.longestAfterStopMs, until, figures.msUntilStop, figures.logLines,
                figures.logBytes, extra);
  }

  std::vector<std::string> alerts;
  kit::AlertHandler previousAlert_;
};

class HostileGameCallRows : public HostileGameCallsTest, public ::testing::WithParamInterface<GameCallRow> {};

TEST_P(HostileGameCallRows, TheScriptGetsItsErrorTheGameStaysFastAndTheNextSongPlays) {
  const GameCallRow& row = GetParam();
  const ScriptLimits savedLimits = ScriptBudget::limits;
  struct RestoreLimits {
    ScriptLimits saved;
    ~RestoreLimits() { ScriptBudget::limits = saved; }
  } restoreLimits{savedLimits};
  if (row.unhurried) {
    auto& limits = ScriptBudget::limits;
    limits.callSeconds = limits.frameSeconds = limits.stallSeconds = 60;
    limits.windowShare = 1000;
  }
  if (std::string(row.script).find("'big'") != std::string::npos) writeBigPicture();
  writeScript(row.script);
  const size_t logBefore = slots.logged.size();

  auto screen = open("tovel");
  ASSERT_TRUE(PlayState::luaModchart) << "the script did not load";
  const std::shared_ptr<ModchartState> host = PlayState::luaModchart;
  Figures figures;
  const std::vector<double> frames = timedRunTo(2000, *host, figures.msUntilStop);
  EXPECT_GE(Conductor::songPosition, 2000) << row.name;
  EXPECT_EQ(pxe::PxG::state(), screen) << row.name;
  EXPECT_EQ(alerts.size(), 0u) << row.name;

  const std::string error = host->lastError();
  if (row.expect) {
    bool found = false;
    const std::string expect = row.expect;
    for (size_t at = 0; at <= expect.size();) {
      const size_t bar = std::min(expect.find('|', at), expect.size());
      found = found || error.find(expect.substr(at, bar - at)) != std::string::npos;
      at = bar + 1;
    }
    EXPECT_TRUE(found) << row.name << ": " << error;
  } else {
    EXPECT_EQ(host->errorCount(), 0) << row.name << ": " << error;
  }
  if (row.refuse) {
    EXPECT_EQ(error.find(row.refuse), std::string::npos) << row.name << ": " << error;
  }
  if (row.counted) {
    EXPECT_GT(host->getVar(row.counted, "float").asFloat(0), 0) << row.name;
  }
  // What the script left in place is whole.
  ASSERT_TRUE(PlayState::dad && PlayState::boyfriend && PlayState::gf) << row.name;
  if (PlayState::Stage && PlayState::Stage->curStage) {
    EXPECT_LE(PlayState::Stage->curStage->size(), 200u) << row.name;
  }
  EXPECT_LE(PlayState::dad->curCharacter.size(), 200u) << row.name;

  measureFrames(frames, figures);
  const bool stopped = host->stopped();
  host->die();
  screen.reset();
  expectBoundedLogAndAPlainSong(row.name, logBefore, figures);
  print(row.name, figures, "the error", stopped ? ", stopped" : "");
}

std::string rowName(const ::testing::TestParamInfo<GameCallRow>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileGameCallRows, ::testing::ValuesIn(kRows), rowName);

// What the game logs for the script's calls falls under the script's bound:
// each line cut short, a few per song, then a count when the script closes.
TEST_F(HostileGameCallsTest, WhatTheGameLogsForTheScriptIsBoundedCutAndCounted) {
  writeScript(
      "function update()\n"
      "  n = (n or 0) + 1\n"
      "  if n <= 20 then dad:changeCharacter(n .. string.rep('u', 190), 100, 100) end\n"
      "end\n");
  const size_t logBefore = slots.logged.size();
  auto screen = open("tovel");
  ASSERT_TRUE(PlayState::luaModchart);
  runTo(screen, 1500);
  PlayState::luaModchart->die();
  std::vector<std::string> lines(slots.logged.begin() + std::ptrdiff_t(logBefore), slots.logged.end());
  const auto unknown = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("is not known") != std::string::npos;
  });
  EXPECT_EQ(unknown, ModchartState::kLoggedErrors);
  for (const auto& line : lines) EXPECT_LE(line.size(), 400u) << line.substr(0, 400);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("15 more lines were not logged") != std::string::npos;
  })) << "the count of the lines left out";
}

// A script that fails to load shows one alert and the play screen leaves for
// the menu, as a song that cannot go on does; the game's own entrance does
// not undo the leave.
TEST_F(HostileGameCallsTest, AScriptThatFailsToLoadLeavesForTheMenuWithOneAlert) {
  useTransitions();
  const size_t logBefore = slots.logged.size();
  Figures figures;
  for (const char* script : {"function start( end\n", "error(string.rep('e', 1e6))\n"}) {
    SCOPED_TRACE(script);
    alerts.clear();
    writeScript(script);
    const auto start = std::chrono::steady_clock::now();
    auto screen = open("tovel");
    measureFrames(runUntilLeft(screen), figures);
    figures.msUntilStop = std::max(
        figures.msUntilStop, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    EXPECT_TRUE(std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state())) << "the play screen did not leave";
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_LT(Conductor::songPosition, 0) << "the song began to play";
    EXPECT_EQ(ModchartState::lua, nullptr);
  }
  expectBoundedLogAndAPlainSong("fails to load", logBefore, figures);
  print("a script that fails to load (two of them)", figures, "the menu");
}

// A script that kills the player: the game over opens once, without an
// alert, and leaving it brings the menu back.
TEST_F(HostileGameCallsTest, AScriptThatKillsThePlayerEndsInTheGameOverAndTheMenu) {
  useTransitions();
  setSetting("InstantRespawn", false);
  writeScript("function update() Game.health = 0 end\n");
  const size_t logBefore = slots.logged.size();
  auto screen = open("tovel");
  for (int i = 0; i < 2000 && !std::dynamic_pointer_cast<GameOverSubstate>(screen->subState); ++i) tick(20);
  ASSERT_TRUE(std::dynamic_pointer_cast<GameOverSubstate>(screen->subState)) << "the player did not die";
  for (int i = 0; i < 20; ++i) tick(20);
  key("keyDown", kEscape);
  tick(20);
  key("keyUp", kEscape);
  Figures figures;
  const std::vector<double> frames = runUntilLeft(screen);
  measureFrames(frames, figures);
  figures.msUntilStop = std::accumulate(frames.begin(), frames.end(), 0.0);
  EXPECT_NE(pxe::PxG::state(), screen) << "the game over did not leave";
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(PlayState::luaModchart, nullptr);
  screen.reset();
  expectBoundedLogAndAPlainSong("kills the player", logBefore, figures);
  print("a script that kills the player, then back from the game over", figures, "the menu");
}

}  // namespace
}  // namespace game::test::hostile_calls
