#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PlayFlowFixture.h"
#include "game/chart/Song.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/KeyBinds.h"
#include "platform/storage/SharedObject.h"

namespace game::test {
namespace {

// One way a slot can be damaged: every option of the slot holds the same
// JSON text. A binding is a text, so a text stays there (a name that no key
// has binds nothing); everywhere else it is refused.
struct Damage {
  const char* name;
  const char* json;
  bool bindingsKeepIt = false;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

const Damage kDamages[] = {
    {"NaN", R"({"__float__": "NaN"})"},
    {"Infinity", R"({"__float__": "Infinity"})"},
    {"MinusInfinity", R"({"__float__": "-Infinity"})"},
    {"HugePositive", "1e308"},
    {"HugeNegative", "-1e308"},
    {"Int32Max", "2147483647"},
    {"Int32Min", "-2147483648"},
    {"Text", R"("abc")", true},
    {"List", "[68]"},
    {"Map", R"({"key": 1})"},
};

// What the slot holds besides its options: it must come back as it went.
const std::map<std::string, std::string> kOtherEntries = {
    {"songScores", R"({"quarryclash-hard": 4200})"},
    {"songCombos", R"({"quarryclash-hard": "FC"})"},
    {"autosave", R"("{\"song\": {}}")"},
    {"somethingElse", R"([1, "two", {"three": 3}])"},
};

// The settings the test itself sets after the slot is read.
const std::set<std::string> kTestSettings = {"botplay", "missSounds", "optimize"};

// Every option of the slot, the key bindings included.
std::vector<BrelEngineData::Setting> everyOption() {
  std::vector<BrelEngineData::Setting> all = BrelEngineData::settings();
  for (const auto& binding : KeyBinds::BINDINGS) all.push_back(*BrelEngineData::find(binding.key));
  return all;
}

bool isBinding(const std::string& key) {
  for (const auto& binding : KeyBinds::BINDINGS)
    if (key == binding.key) return true;
  return false;
}

// What one play of the song leaves behind.
struct Played {
  std::vector<std::string> judgements;
  int32_t misses = 0;
  int32_t safeFrames = 0;
  double safeZoneOffset = 0;
  double scrollSpeed = 0;
  double zoom = 0;
  double hudZoom = 0;
  double firstNoteTime = 0;
};

// A song played by the game itself after its save slot was put in place on
// disk and read by the game's own reader, as at start-up.
class DamagedSlotTest : public PlayClockTest {
 protected:
  void SetUp() override {
    PlayClockTest::SetUp();
    frameMs = 16;
  }
  void TearDown() override {
    screen.reset();
    PlayClockTest::TearDown();
  }

  std::string slotFile() const { return pxe::PxG::save->_sharedObject->file(); }

  // Writes the slot's file, then has the game read it afresh and start up
  // on it.
  void startOn(const std::string& text) {
    const std::string file = slotFile();
    kit::SharedObject::closeAll();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_TRUE(pxe::PxG::save->bind("plovik", "zelvorin99"));
    BrelEngineData::initSave();
    setSetting("botplay", true);
    setSetting("missSounds", false);
    setSetting("optimize", true);
  }

  // The first sections of the tree's song, enough for a dozen of the
  // player's notes, played by the bot until every one of them is judged.
  Played play() {
    Played out;
    PlayState::SONG = Song::loadFromJson("quarryclash", "quarryclash");
    EXPECT_TRUE(PlayState::SONG);
    if (!PlayState::SONG) return out;
    auto sections = PlayState::SONG.get("notes").asArray();
    size_t playerNotes = 0, kept = 0;
    while (kept < sections->size() && playerNotes < 12) {
      SectionData section((*sections)[kept++]);
      for (const NoteEntry& e : section.sectionNotes()) playerNotes += (e.lane() > 3) != section.mustHitSection();
    }
    sections->resize(kept);
    screen = std::make_shared<PlayState>();
    pxe::PxG::switchState(screen);
    tick(frameMs);
    size_t taps = 0;
    double first = 1e18;
    auto count = [&](const std::shared_ptr<Note>& n) {
      if (!n->mustPress || n->isSustainNote) return;
      ++taps;
      first = std::min(first, n->strumTime);
    };
    for (const auto& n : screen->unspawnNotes) count(n);
    if (screen->notes) screen->notes->forEachAlive(count);
    EXPECT_GE(taps, 12u);
    out.firstNoteTime = first;

    // However busy the machine, a few seconds of song are played well
    // within this.
    auto judged = [] {
      return static_cast<size_t>(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits +
                                 PlayState::misses);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!ended && !playerDied() && judged() < taps && std::chrono::steady_clock::now() < deadline) tick(frameMs);
    EXPECT_FALSE(playerDied()) << whereThePlayStands();
    EXPECT_EQ(judged(), taps) << "not every note was judged within three minutes, " << whereThePlayStands();
    out.judgements = screen->saveJudge;
    out.misses = PlayState::misses;
    out.safeFrames = PlayStateChangeables::safeFrames;
    out.safeZoneOffset = Conductor::safeZoneOffset;
    out.scrollSpeed = PlayStateChangeables::scrollSpeed;
    out.zoom = PlayStateChangeables::zoom;
    out.hudZoom = screen->camHUD ? screen->camHUD->zoom() : 0;
    return out;
  }

  // The play on the slot every new player starts with; the game is then
  // made afresh for the play that is compared with it.
  Played withDefaults() {
    startOn(R"({"resetallsetting": false})");
    Played played = play();
    screen.reset();
    TearDown();
    SetUp();
    useGeneratedTree();
    return played;
  }

  std::shared_ptr<PlayState> screen;
};

class DamagedSlotPlayTest : public DamagedSlotTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSlotPlayTest, EveryOptionReadsAsItsDefaultAndTheSongPlaysAsWithThem) {
  SKIP_WITHOUT_GENERATED_TREE();
  const Damage& damage = GetParam();
  const Played expected = withDefaults();
  ASSERT_FALSE(expected.judgements.empty());

  std::string text = R"({"resetallsetting": false)";
  for (const auto& option : everyOption())
    if (std::string(option.key) != "resetallsetting") text += ",\n\"" + std::string(option.key) + "\": " + damage.json;
  for (const auto& [key, json] : kOtherEntries) text += ",\n\"" + key + "\": " + json;
  text += "}";

  audiotest::LogCapture log;
  startOn(text);
  const std::vector<std::string> lines = log.lines();

  // One line for each refused option, naming it.
  for (const auto& option : everyOption()) {
    const std::string key = option.key;
    if (key == "resetallsetting") continue;
    const bool kept = damage.bindingsKeepIt && isBinding(key);
    size_t naming = 0;
    for (const auto& line : lines) naming += line.find("\"" + key + "\"") != std::string::npos;
    EXPECT_EQ(naming, kept ? 0u : 1u) << key;
  }

  const Played played = play();
  EXPECT_EQ(played.judgements, expected.judgements);
  EXPECT_EQ(played.misses, expected.misses);
  EXPECT_EQ(played.safeFrames, expected.safeFrames);
  EXPECT_EQ(played.safeZoneOffset, expected.safeZoneOffset);
  EXPECT_EQ(played.scrollSpeed, expected.scrollSpeed);
  EXPECT_EQ(played.zoom, expected.zoom);
  EXPECT_NEAR(played.hudZoom, expected.hudZoom, 1e-9);
  EXPECT_EQ(played.firstNoteTime, expected.firstNoteTime);

  // The slot saved afterwards holds the defaults in place of the damage,
  // and everything else as it was.
  ASSERT_TRUE(pxe::PxG::save->flush());
  std::ifstream in(slotFile(), std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<kit::Value> onDisk = kit::SharedObject::decode(saved);
  ASSERT_TRUE(onDisk);
  const std::optional<kit::Value> damaged = kit::SharedObject::decode(text);
  ASSERT_TRUE(damaged);
  for (const auto& option : everyOption()) {
    const std::string key = option.key;
    if (kTestSettings.count(key) || key == "resetallsetting") continue;
    const bool kept = damage.bindingsKeepIt && isBinding(key);
    EXPECT_TRUE(onDisk->get(key).deepEquals(kept ? damaged->get(key) : option.fallback))
        << key << " is saved as " << onDisk->get(key).toJsonText();
  }
  for (const auto& [key, json] : kOtherEntries)
    EXPECT_TRUE(onDisk->get(key).deepEquals(damaged->get(key))) << key << " is saved as " << onDisk->get(key).toJsonText();
}

INSTANTIATE_TEST_SUITE_P(Slots, DamagedSlotPlayTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
