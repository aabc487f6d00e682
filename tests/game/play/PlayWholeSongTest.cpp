#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "PlayFixture.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/smTools/SMFile.h"
#include "game/play/Note.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/DiscordClient.h"
#include "platform/audio/Audio.h"
#include "platform/core/MainThread.h"
#include "platform/presence/Presence.h"
#include "pxe/PxState.h"
#include "support/FakeChatServer.h"

namespace game::test {
namespace {

// Where the song end leads while the results and menus are not there.
struct AfterTheSong : pxe::PxState {};

// A play screen that notes every step and beat it is told of.
struct CountingPlayState : PlayState {
  std::vector<int32_t> steps, beats;
  void stepHit() override {
    steps.push_back(curStep);
    PlayState::stepHit();
  }
  void beatHit() override {
    beats.push_back(curBeat);
    PlayState::beatHit();
  }
};

std::vector<int32_t> range(int32_t first, int32_t last) {
  std::vector<int32_t> all(last - first + 1);
  std::iota(all.begin(), all.end(), first);
  return all;
}

std::vector<int32_t> fourTimes(std::initializer_list<int32_t> beats) {
  std::vector<int32_t> all;
  for (int32_t b : beats) all.insert(all.end(), 4, b);
  return all;
}

using Cues = std::map<std::string, std::vector<int32_t>>;

// The scripted rows each song of the tree must run, by block, in order: a
// row on its step (or beat) and once, the rows keyed on a beat of the stage
// lost once for each of its four steps.
const std::map<std::string, Cues>& expectedCues() {
  static const std::map<std::string, Cues> cues = {
      {"calvorne",
       {{"calvorne", {2, 239, 475, 1030, 1044, 1056}},
        {"calvorne-late", {5, 230, 240, 245, 254, 256, 380, 511, 512, 513, 514, 545, 695, 920, 1070, 1216}}}},
      {"drellwinter", {{"drellwinter", {1072, 1088, 1200, 1216, 1344, 1408}}}},
      {"ostrand",
       {{"ostrand", {113, 474, 490, 518, 591, 810, 1164, 1194, 1308, 1551, 1648, 1660, 1772, 1948}},
        {"ostrand-notemove", {112,  121,  162,  210,  226,  242,  302,  370,  712,  737,  761,
                              786,  876,  966,  1020, 1068, 1355, 1404, 1452, 1476, 1500, 1524,
                              1548, 1675, 1740, 1772, 1802, 1858, 1886, 1914, 1930, 1948, 1962}},
        {"ostrand-camera", {23,   76,   130,  170,  210,  250,  290,  370,  386,  392,  458,  511,  518,  618,  863,
                            868,  873,  884,  937,  942,  947,  952,  957,  962,  1069, 1092, 1116, 1140, 1260, 1308,
                            1356, 1452, 1500, 1565, 1581, 1597, 1613, 1620, 1628, 1637, 1645, 1676, 1740, 1772}},
        {"ostrand-shake", range(1772, 1948)}}},
      {"pallowin",
       {{"lost-beat", fourTimes({28, 392})},
        {"lost-scare", {504, 952, 964, 972, 980, 1116, 1144, 1208, 1536}},
        {"lost-grunt", {370,  506,  522,  562,  570,  586,  626,  658,  722,  754,  858,  866,  890,
                        898,  906,  914,  950,  958,  966,  974,  1014, 1046, 1130, 1158, 1162, 1166,
                        1170, 1210, 1218, 1226, 1234, 1254, 1258, 1262, 1264, 1266, 1267, 1268, 1269}}}},
      {"tesvanil",
       {{"vorpexstage", {8,   24,  40,  56,  72,  88,  104, 120, 184, 188,  192,  280,  284,  288,  320,  336,  352,
                         360, 368, 372, 376, 378, 380, 381, 382, 383, 392,  408,  424,  440,  456,  472,  488,  504,
                         648, 664, 680, 696, 712, 728, 744, 760, 1032, 1048, 1064, 1080, 1096, 1112, 1128, 1144}}}},
      {"morquell",
       {{"vorpexstage", {158, 160, 190, 192, 224, 232, 240, 244, 248, 252, 376, 380, 382,
                         383, 384, 448, 480, 488, 496, 500, 504, 508, 928, 952, 956, 960}}}},
      {"yorvane",
       {{"reri", {1088, 1152, 1408, 1728, 2240, 2624, 2687, 2896}},
        {"yorvane-dodge", {4,   56,  64,  80,  130, 144, 160, 220, 236, 252, 272, 282, 290, 306, 336, 364,
                           416, 440, 448, 456, 464, 472, 480, 488, 528, 536, 544, 552, 560, 576, 636, 656}},
        {"yorvane-heartbeat", {432, 433, 440, 441, 448, 449, 456, 457, 460, 461, 464, 465, 472, 473,
                               480, 481, 488, 489, 492, 493, 494, 497, 528, 529, 560, 561, 568, 569,
                               575, 576, 577, 584, 585, 588, 589, 592, 593, 600, 601, 608, 609, 616,
                               617, 624, 625, 632, 633, 640, 641, 648, 649, 656, 657}}}},
  };
  return cues;
}

// The songs of the generated tree (the folders of its charts that hold a
// hard chart), sorted; none when the tree is not built.
std::vector<std::string> treeSongs() {
  std::vector<std::string> folders;
  const auto tree = generatedTree();
  if (!tree) return folders;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(*tree / "assets/data", ec))
    if (entry.is_directory() && std::filesystem::exists(entry.path() / (entry.path().filename().string() + "-hard.json")))
      folders.push_back(entry.path().filename().string());
  std::sort(folders.begin(), folders.end());
  return folders;
}

TEST(PlayWholeSongsTest, TheTreeHasSongsToPlay) {
  if (!generatedTree()) GTEST_SKIP() << "the generated asset tree is not built";
  EXPECT_FALSE(treeSongs().empty());
}

// Every song of the generated tree, opened as a menu opens it and played by
// the game itself from the countdown to its end, on the engine's hand-set
// clock and the audio layer's stepped clock: a few minutes of music run in
// seconds. One test a song, so that the test program's shards share them.
class PlayWholeSongTest : public BotPlayTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void TearDown() override {
    PlayState::cueObserver = nullptr;
    BotPlayTest::TearDown();
  }
};

TEST_P(PlayWholeSongTest, PlaysByBotToItsEnd) {
  SKIP_WITHOUT_GENERATED_TREE();
  const std::string& folder = GetParam();
  PlayState::SONG = Song::loadFromJson(folder + "-hard", folder);
  ASSERT_TRUE(PlayState::SONG);
  PlayState::storyDifficulty = 2;
  PlayState::returnState = [] { return std::make_shared<AfterTheSong>(); };
  Cues cues;
  PlayState::cueObserver = [&cues](const std::string& block, int32_t at) { cues[block].push_back(at); };
  auto screen = openHidden(std::make_shared<CountingPlayState>());

  // The countdown, the song and a margin, in the engine's longest frames.
  const double limitMs = 5000 + screen->songLength * 1000 + 10000;
  int32_t playerNotes = 0;
  for (const auto& n : screen->unspawnNotes) playerNotes += n->mustPress && !n->isSustainNote && n->noteType != 2;
  for (int i = 0; i < screen->notes->length; ++i)
    if (auto n = screen->notes->at(i)) playerNotes += n->mustPress && !n->isSustainNote && n->noteType != 2;
  double elapsed = 0;
  while (!std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state()) && elapsed < limitMs) {
    tick(100);
    elapsed += 100;
  }
  EXPECT_TRUE(std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state())) << "the song did not end";
  EXPECT_TRUE(screen->songStarted);
  EXPECT_EQ(PlayState::misses, 0);
  EXPECT_EQ(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits, playerNotes);
  EXPECT_GT(screen->health, 0);
  EXPECT_FALSE(screen->listening());

  // Every step after the first and every beat is handled once, in order,
  // however many of them one 100 ms frame passes.
  ASSERT_FALSE(screen->steps.empty());
  EXPECT_EQ(screen->steps, range(1, screen->steps.back()));
  EXPECT_EQ(screen->beats, range(1, screen->steps.back() / 4));

  auto expected = expectedCues().find(folder);
  EXPECT_EQ(cues, expected == expectedCues().end() ? Cues{} : expected->second);
}

INSTANTIATE_TEST_SUITE_P(Tree, PlayWholeSongTest, ::testing::ValuesIn(treeSongs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PlayWholeSongTest);

// A StepMania song plays the music its file names (the chart converted from
// it names none) and ends when that music does, every note judged.
using StepManiaSongTest = BotPlayTest;

TEST_F(StepManiaSongTest, AStepManiaSongPlaysItsFilesMusicToTheEnd) {
  SKIP_WITHOUT_GENERATED_TREE();
  const std::string folder = "assets/sm/smsample";
  // A song without an offset file gets one ("0.offset") in its folder; the
  // generated tree is left as it was found.
  struct RemoveIfNew {
    std::filesystem::path path;
    bool existed = std::filesystem::exists(path);
    ~RemoveIfNew() {
      std::error_code ignored;
      if (!existed) std::filesystem::remove(path, ignored);
    }
  } offsetFile{kit::Assets::root() / folder / "0.offset"};
  auto file = SMFile::loadFile(folder + "/smsample.sm");
  ASSERT_TRUE(file && file->header);
  const auto converted = file->convertToQVX(slots.file("converted.json").string());
  ASSERT_TRUE(converted);
  PlayState::SONG = Song::loadFromJsonRAW(*converted);
  ASSERT_TRUE(PlayState::SONG);
  PlayState::isSM = true;
  PlayState::sm = file;
  PlayState::pathToSm = folder;
  PlayState::returnState = [] { return std::make_shared<AfterTheSong>(); };
  auto screen = openHidden(std::make_shared<PlayState>());

  EXPECT_NEAR(screen->songLength, 8, 0.1) << "the file's eight seconds of music";
  for (int ms = 0; ms < 60000 && !std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state()); ms += 100) tick(100);
  ASSERT_TRUE(std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state())) << "the song did not end";
  EXPECT_GE(Conductor::songPosition, 7000);
  EXPECT_EQ(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits, 6);
  EXPECT_EQ(PlayState::misses, 0);
}

// A song as the game plays it, every thread at work: the music and vocals
// stream on the audio thread and end the song from there, the presence
// thread reports to a stand-in chat client, and the frame loop follows the
// music on the real clock. tools/tsan runs it under ThreadSanitizer.
class RealClockSongTest : public PlayTest {
 protected:
  void SetUp() override {
    kit::Audio::useManualTime(false);
    PlayTest::SetUp();
    playByBot();
    DiscordClient::shutdown();
    kit::Presence::reset();
    DiscordClient::serviceInterval = std::chrono::milliseconds(10);
  }
  void TearDown() override {
    DiscordClient::shutdown();
    DiscordClient::serviceInterval = DiscordClient::SERVICE_INTERVAL;
    kit::Presence::reset();
    PlayTest::TearDown();
    kit::runMainThreadTasks();
    TimingStruct::clearTimings();
  }
  support::FakeChatServer chat;
};

TEST_F(RealClockSongTest, AShortSongPlaysToItsEndWhileItsPresenceReachesTheChatClient) {
  SKIP_WITHOUT_GENERATED_TREE();
  DiscordClient::initialize();
  ASSERT_TRUE(chat.acceptAndGreet());

  // The tree's shortest song: half a minute of music.
  PlayState::SONG = Song::loadFromJson("gastrel-hard", "gastrel");
  ASSERT_TRUE(PlayState::SONG);
  PlayState::returnState = [] { return std::make_shared<AfterTheSong>(); };
  auto screen = openHidden(std::make_shared<PlayState>());

  // Frames as the platform gives them, each as long as the time it took.
  // The limit only keeps a broken song from running for ever.
  using Clock = std::chrono::steady_clock;
  const auto limit = Clock::now() + std::chrono::minutes(5);
  auto last = Clock::now();
  while (!std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state()) && Clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    const auto now = Clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
    last += ms;
    kit::runMainThreadTasks();
    harness->frame(static_cast<int32_t>(ms.count()));
  }
  ASSERT_TRUE(std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state())) << "the song did not end";
  EXPECT_TRUE(screen->songStarted);
  EXPECT_GT(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits, 0);

  // The menu's presence, then the song's, in the order they were given.
  bool songReported = false;
  while (!songReported) {
    auto message = chat.read();
    if (!message) break;
    const auto details = message->body["args"]["activity"].value("details", std::string());
    songReported = details.find(PlayState::SONG.song()) != std::string::npos;
  }
  EXPECT_TRUE(songReported);
}

}  // namespace
}  // namespace game::test
