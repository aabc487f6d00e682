/*
 * Checks how asset names become paths and how small text files and numbers are read. Path lookups
 * depend on the current level and the registered libraries, both global, so their order in a test
 * matters: a library must be registered before a search can find it. Song names get a closer look,
 * since they become folder names and a refused one must give no track path. The rest covers text
 * lists with their size bound, difficulty names, rounding and the choice between cached and
 * library pictures.
 */
#include <cmath>
#include <limits>
#include <set>

#include "ShellFixture.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/HelperFunctions.h"
#include "platform/core/Log.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxRandom.h"

namespace game::test {
namespace {

using PathsTest = ShellTest;

// Only lists the ids as images; no files are needed, because the path search looks at the listed
// types.
std::shared_ptr<kit::AssetLibrary> library(const std::string& name, const std::vector<std::string>& images) {
  auto lib = std::make_shared<kit::AssetLibrary>();
  lib->name = name;
  for (const auto& id : images) lib->types[id] = "IMAGE";
  return lib;
}

TEST_F(PathsTest, LibraryPathsOfEachLibrary) {
  EXPECT_EQ(Paths::getLibraryPath("images/healthBar.png"), "assets/images/healthBar.png");
  EXPECT_EQ(Paths::getLibraryPath("images/healthBar.png", std::nullopt), "assets/images/healthBar.png");
  EXPECT_EQ(Paths::getLibraryPath("images/healthBar.png", "default"), "assets/images/healthBar.png");
  EXPECT_EQ(Paths::getLibraryPath("images/healthBar.png", "mirelok"), "mirelok:assets/mirelok/images/healthBar.png");
}

TEST_F(PathsTest, WithoutALibraryTheLevelThenSharedThenDefault) {
  const std::string file = "images/healthBar.png";
  // Both libraries list healthBar and only shared lists x.png, so the result tells which one was
  // searched first.
  kit::AssetLibraries::addLibrary(library("week2", {"assets/week2/images/healthBar.png"}));
  kit::AssetLibraries::addLibrary(library("shared", {"assets/shared/images/healthBar.png", "assets/shared/images/x.png"}));

  // No level yet: the default tree, whatever the libraries hold.
  EXPECT_EQ(Paths::getPath(file, "IMAGE", std::nullopt), "assets/images/healthBar.png");

  // The level is stored in lower case, which is how it matches the library registered as week2.
  Paths::setCurrentLevel("WeeK2");
  EXPECT_EQ(Paths::currentLevel, std::optional<std::string>("week2"));
  EXPECT_EQ(Paths::getPath(file, "IMAGE", std::nullopt), "week2:assets/week2/images/healthBar.png");
  // Listed with another type: not found there.
  EXPECT_EQ(Paths::getPath(file, "TEXT", std::nullopt), "assets/images/healthBar.png");
  EXPECT_EQ(Paths::getPath("images/x.png", "IMAGE", std::nullopt), "shared:assets/shared/images/x.png");
  EXPECT_EQ(Paths::getPath("images/none.png", "IMAGE", std::nullopt), "assets/images/none.png");
  // A given library skips the search.
  EXPECT_EQ(Paths::getPath(file, "IMAGE", "default"), "assets/images/healthBar.png");
  // The week3 library was not registered: a named library goes into the path without a check that
  // it has the file.
  EXPECT_EQ(Paths::image("healthBar", "week3"), "week3:assets/week3/images/healthBar.png");
}

TEST_F(PathsTest, TemplatesOfEveryKind) {
  struct Case {
    std::string id, expected;
  };
  // Song folders come from the whole name. \"Quarry Clash\" and \"quarry-clash\" share one folder,
  // and \"Lumen Fair\" is shortened to lumen, but \"Lumen-Fair-Two\" keeps its full name because a
  // matching start is not enough.
  const std::vector<Case> cases = {
      {Paths::image("logo"), "assets/images/logo.png"},
      {Paths::file("images/logo.xml"), "assets/images/logo.xml"},
      {Paths::txt("introText"), "assets/data/introText.txt"},
      {Paths::json("calvorne/calvorne-hard"), "assets/data/calvorne/calvorne-hard.json"},
      {Paths::lua("calvorne/modchart"), "assets/data/calvorne/modchart.lua"},
      {Paths::music("freakyMenu"), "assets/music/freakyMenu.ogg"},
      {Paths::sound("confirmMenu"), "assets/sounds/confirmMenu.ogg"},
      {Paths::sound("complete", "mirelok"), "mirelok:assets/mirelok/sounds/complete.ogg"},
      {Paths::video("cut1"), "assets/videos/cut1.mp4"},
      {Paths::inst("Lumen Fair"), "songs:assets/songs/lumen/Inst.ogg"},
      {Paths::voices("quarry-clash"), "songs:assets/songs/quarryclash/Voices.ogg"},
      {Paths::voices("Quarry Clash"), "songs:assets/songs/quarryclash/Voices.ogg"},
      {Paths::inst("Calvorne"), "songs:assets/songs/calvorne/Inst.ogg"},
      {Paths::inst("Lumen-Fair-Two"), "songs:assets/songs/lumen-fair-two/Inst.ogg"},
      {Paths::font("vcr.ttf"), "assets/fonts/vcr.ttf"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.id, c.expected);
}

// A song's name becomes its folder and file names: at most 200 bytes, room
// left for "-hard.json" and the like within the system's 255.
TEST_F(PathsTest, SongNamesFitAFileNameAndNameNoOtherPlace) {
  struct Case {
    std::string name;
    std::string problem;  // empty when the name is taken
    bool title = true;    // a title may be what a name may not
  };
  // The cases sit on the edges of each rule: 200 and 201 bytes, 0x1f just below the space, 0x7f
  // just above the tilde, and 0x80, which is allowed. The name with a NUL gives its length, since
  // a plain C string would end at the NUL.
  const std::vector<Case> cases = {
      {std::string(200, 'a'), ""},
      {std::string(201, 'a'), "it is longer than 200 bytes"},
      {"a", ""},
      {"", "it is empty"},
      {".", "it is \".\" or \"..\"", false},
      {"..", "it is \".\" or \"..\"", false},
      {"...", ""},
      {std::string("a\0b", 3), "it holds a NUL character"},
      {"a\x1f", "it holds a control character"},
      {"a\x7f", "it holds a control character"},
      {"a ~", ""},
      {"a\x80", ""},
      {"week/song", "it holds a path separator", false},
      {"week\\song", "it holds a path separator", false},
      {"songs:song", "it holds a library prefix (\":\")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name.size() << " bytes: " << kit::logQuote(c.name));
    EXPECT_EQ(Paths::nameProblem(c.name).value_or(""), c.problem);
    // A title is refused for its length, for being empty and for control characters, but may hold
    // dots, separators or a colon, as it is not used as a path.
    EXPECT_EQ(Paths::titleProblem(c.name).has_value(), !c.problem.empty() && c.title);
    // The tracks of a song that names no folder are no file at all.
    const std::string folder = Paths::songFolder(c.name);
    // The folder is judged after the song name has been turned into it, and the three lookups
    // below must agree with that: no folder means an empty path for both tracks.
    const bool named = !Paths::nameProblem(folder);
    EXPECT_EQ(Paths::checkedSongFolder(c.name).has_value(), named);
    EXPECT_EQ(Paths::inst(c.name).empty(), !named);
    EXPECT_EQ(Paths::voices(c.name).empty(), !named);
  }
}

TEST_F(PathsTest, RandomSoundsStayWithinTheirRange) {
  startGame();
  // A fixed seed makes the 200 draws the same on each run. Comparing the whole set shows that both
  // ends of the range are included and nothing outside it is drawn.
  pxe::PxG::random->set_initialSeed(42);
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(Paths::soundRandom("missnote", 1, 3));
  EXPECT_EQ(seen, (std::set<std::string>{"assets/sounds/missnote1.ogg", "assets/sounds/missnote2.ogg",
                                         "assets/sounds/missnote3.ogg"}));
}

TEST_F(PathsTest, TextListsAreTrimmedLineByLine) {
  useFixtureTree();
  // Trimming also removes the carriage return. The blank line in the middle stays as an empty
  // entry, but the newline at the end adds none.
  write("assets/data/list.txt", "a\r\n b \n\nc\n");
  write("assets/data/one.txt", "  single  ");
  EXPECT_EQ(CoolUtil::coolTextFile("assets/data/list.txt"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(CoolUtil::coolTextFile("assets/data/one.txt"), (std::vector<std::string>{"single"}));
  // Cleared so that the count below holds only the one message about the file that does not exist.
  slots.logged.clear();
  EXPECT_TRUE(CoolUtil::coolTextFile("assets/data/none.txt").empty());
  EXPECT_EQ(slots.logged.size(), 1u);
}

// A text list is read up to its largest size, the last byte included.
TEST_F(PathsTest, ATextListOfTheLargestSizeIsReadAndOneByteMoreIsRefused) {
  useFixtureTree();
  for (const size_t size : {CoolUtil::MAX_TEXT_LIST_BYTES, CoolUtil::MAX_TEXT_LIST_BYTES + 1}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    // \"first\" and its newline take 6 bytes, so the file is exactly the wanted size.
    write("assets/data/big.txt", "first\n" + std::string(size - 6, 'x'));
    slots.logged.clear();
    const auto lines = CoolUtil::coolTextFile("assets/data/big.txt");
    if (size <= CoolUtil::MAX_TEXT_LIST_BYTES) {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], "first");
      EXPECT_EQ(lines[1].size(), size - 6);
      EXPECT_TRUE(slots.logged.empty());
    } else {
      // A file over the bound gives no lines at all, not the part that would have fitted.
      EXPECT_TRUE(lines.empty());
      ASSERT_FALSE(slots.logged.empty());
      EXPECT_NE(slots.logged[0].find("larger than 4194304 bytes"), std::string::npos) << slots.logged[0];
    }
  }
}

TEST_F(PathsTest, DifficultyNames) {
  EXPECT_EQ(CoolUtil::difficultyFromInt(0), std::optional<std::string>("Easy"));
  EXPECT_EQ(CoolUtil::difficultyFromInt(1), std::optional<std::string>("Normal"));
  EXPECT_EQ(CoolUtil::difficultyFromInt(2), std::optional<std::string>("Hard"));
  EXPECT_EQ(CoolUtil::difficultyFromInt(3), std::nullopt);
  EXPECT_EQ(CoolUtil::difficultyFromInt(-1), std::nullopt);
}

// Scales by a power of ten, rounds and scales back, with halves going towards positive infinity:
// 2.5 gives 3 but -2.5 gives -2. The scaled double decides, not the decimal as written: 1.005 *
// 100 comes out just under 100.5, so the result is 1.0.
TEST(HelperFunctions, TruncateFloatRoundsHalvesUpInDoubles) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double number;
    int precision;
    double expected;
  };
  const std::vector<Case> cases = {
      {8.333333, 2, 8.33},  {2.345, 2, 2.35},    {1.005, 2, 1.0},   {-1.235, 2, -1.24}, {2.5, 0, 3},
      {-2.5, 0, -2},        {200.0 / 3, 2, 66.67}, {100, 2, 100},   {1e10, 2, 1e10},    {inf, 1, inf},
      {-inf, 1, -inf},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HelperFunctions::truncateFloat(c.number, c.precision), c.expected) << c.number << " " << c.precision;
  // Checked apart from the table because NaN is not equal to itself.
  EXPECT_TRUE(std::isnan(HelperFunctions::truncateFloat(std::nan(""), 2)));
}

TEST_F(PathsTest, CharacterAtlasesFallBackWhenTheImageMapHasNothing) {
  SKIP_WITHOUT_GENERATED_TREE();
  startGame();
  pxe::PxG::save->bind("plovik", "zelvorin99");
  // With image caching on, the map is asked first. It has no BOYFRIEND yet, so the picture must
  // come from the shared library's characters folder.
  SaveSlotData::set("cacheImages", true);
  auto frames = Paths::getSparrowAtlas("BOYFRIEND", "shared", true);
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->parent()->key, "shared:assets/shared/images/characters/BOYFRIEND.png");

  // A picture in the map is taken instead of the library's.
  auto stand = pxe::PxGraphic::fromAssetKey("shared:assets/shared/images/characters/GF_assets.png");
  // The map is keyed by the bare name, without library or folder. Another character's picture is
  // stored under it, so the atlas's parent shows clearly which source was used.
  Caching::bitmapData["BOYFRIEND"] = stand;
  auto cached = Paths::getSparrowAtlas("BOYFRIEND", "shared", true);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->parent(), stand);
}

}  // namespace
}  // namespace game::test
