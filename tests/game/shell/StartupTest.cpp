/*
 * Follows the program's start from the outside in: the asset libraries named by the manifest, the
 * window attributes and metadata, then the root display object that builds the game once it is
 * added to a stage. The library and window checks call static functions directly, while the
 * fixture further down supplies a stage and a save slot for the root object. Stage size, zoom and
 * saved choices have to be in place before the root is added, since the checks read the finished
 * game straight afterwards. The last checks cover the guard that turns an escaping exception into
 * an alert and an exit status.
 */
#include <iostream>
#include <stdexcept>

#include "ShellFixture.h"
#include "game/shell/ApplicationMain.h"
#include "game/shell/Main.h"
#include "platform/app/Alert.h"
#include "platform/display/Stage.h"
#include "platform/text/FPS.h"
#include "platform/text/FontRegistry.h"

namespace game::test {
namespace {

using StartupTest = ShellTest;

// The macro must come first: besides skipping, it sets the asset root and loads the libraries that
// getLibrary() is asked for below.
TEST_F(StartupTest, EveryLibraryManifestLoadsAndNoListedAssetIsMissing) {
  SKIP_WITHOUT_GENERATED_TREE();
  for (const auto& name : ManifestResources::LIBRARY_NAMES) {
    auto library = kit::AssetLibraries::getLibrary(name);
    ASSERT_TRUE(library) << name;
    // Ids carry their library's folder, so those of "week3" start with "assets/week3/"; the
    // default library has no such prefix, and the empty string lets its ids pass.
    const std::string folder = name == "default" ? "" : "assets/" + name + "/";
    for (const auto& [id, type] : library->types) {
      // Each asset is found under the id the path scheme makes for its library.
      const std::string scheme = name == "default" ? id : name + ":" + id;
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(id.rfind(folder, 0), 0u) << name << ": " << id;
      // This asks the library listing for the id and its type; the next check asks for the file
      // behind it.
      EXPECT_TRUE(kit::AssetLibraries::exists(scheme, type)) << scheme;
      EXPECT_TRUE(kit::Assets::exists(scheme)) << "missing file: " << scheme;
    }
    for (const auto& font : library->fonts) {
      EXPECT_TRUE(kit::FontRegistry::findFamily(font.family)) << font.family;
      for (const auto& alias : font.aliases) EXPECT_TRUE(kit::FontRegistry::findFamily(alias)) << alias;
    }
  }
  EXPECT_TRUE(kit::FontRegistry::findFamily("VCR OSD Mono"));
  EXPECT_TRUE(kit::FontRegistry::findFamily("Pixel Arial 11 Bold"));
  // The shell's own assets by the ids it asks for.
  EXPECT_TRUE(kit::AssetLibraries::exists(Paths::image("loadingScreen1", "mirelok"), "IMAGE"));
  EXPECT_TRUE(kit::AssetLibraries::exists(Paths::sound("complete", "mirelok"), "SOUND"));
  for (const auto& sheet : CachedFrames::SHEETS) {
    EXPECT_TRUE(kit::AssetLibraries::exists(Paths::image(sheet.path, "mirelok"), "IMAGE")) << sheet.path;
    EXPECT_TRUE(kit::AssetLibraries::exists(Paths::file(std::string("images/") + sheet.path + ".xml", "TEXT", "mirelok"),
                                            "TEXT"))
        << sheet.path;
  }
}

// A null configuration falls back to "./". The second init() runs without a reset in between and
// must replace the registered paths: "game/" plus "manifest/songs.json".
TEST_F(StartupTest, ManifestPathsFollowTheRootPath) {
  ManifestResources::init(kit::Value());
  EXPECT_EQ(ManifestResources::rootPath, "./");
  EXPECT_EQ(ManifestResources::preloadLibraryNames, ManifestResources::LIBRARY_NAMES);
  EXPECT_EQ(ManifestResources::LIBRARY_NAMES.front(), "songs");
  EXPECT_EQ(ManifestResources::LIBRARY_NAMES.back(), "default");
  EXPECT_EQ(ManifestResources::LIBRARY_NAMES.size(), 12u);
  EXPECT_EQ(kit::AssetLibraries::libraryPath("week3"), std::optional<std::string>("./manifest/week3.json"));

  kit::Value config = kit::Value::map();
  config.set("rootPath", "game/");
  ManifestResources::init(config);
  EXPECT_EQ(kit::AssetLibraries::libraryPath("songs"), std::optional<std::string>("game/manifest/songs.json"));
}

TEST_F(StartupTest, WindowAttributesAndTheirOverrides) {
  kit::Value attributes = ApplicationMain::windowAttributes(kit::Value());
  kit::WindowConfig window = ApplicationMain::windowConfig(attributes);
  EXPECT_EQ(window.title, "Quenmoor");
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 720);
  EXPECT_TRUE(window.resizable);
  EXPECT_FALSE(window.fullscreen);
  EXPECT_FALSE(window.vsync);
  EXPECT_EQ(window.background, 0xFF000000u);
  EXPECT_TRUE(attributes.get("frameRate").isNull());
  EXPECT_EQ(attributes.get("context").get("colorDepth").asInt(), 32);
  EXPECT_TRUE(attributes.get("context").get("stencil").asBool());

  // Overrides are given flat, yet "vsync" has to land in the nested context, from which the window
  // configuration takes it. A key that neither level knows is dropped from both.
  kit::Value config = kit::Value::map();
  config.set("title", "Other");
  config.set("vsync", true);
  config.set("bogus", 1);
  attributes = ApplicationMain::windowAttributes(config);
  EXPECT_EQ(attributes.get("title").asString(), "Other");
  EXPECT_TRUE(attributes.get("context").get("vsync").asBool());
  EXPECT_FALSE(attributes.has("bogus"));
  EXPECT_FALSE(attributes.get("context").has("bogus"));
  EXPECT_TRUE(ApplicationMain::windowConfig(attributes).vsync);

  kit::Value meta = ApplicationMain::meta();
  EXPECT_EQ(meta.get("file").asString(), "Quenmoor");
  EXPECT_EQ(meta.get("packageName").asString(), "com.breldev.brelengine");
  EXPECT_EQ(meta.get("version").asString(), "1.7");
  EXPECT_EQ(meta.get("build").asString(), "173");
}

// The zoom is the smaller of the two stage-to-game ratios, and each side is then the stage side
// divided by it, rounded up. For 1024x768 the ratios are 0.8 and about 1.07, so the height becomes
// 768 / 0.8 = 960. For 2560x1080 the zoom is 1.5 and 2560 / 1.5 = 1706.67 gives 1707.
TEST(MainGameArea, ZoomFitsTheStageAndSidesRoundUp) {
  struct Case {
    int stageWidth, stageHeight, width, height;
    double zoom;
  };
  for (const Case& c : {Case{1280, 720, 1280, 720, 1.0}, Case{1920, 1080, 1280, 720, 1.5},
                        Case{1024, 768, 1280, 960, 0.8}, Case{2560, 1080, 1707, 720, 1.5},
                        Case{1366, 768, 1281, 720, 768.0 / 720}}) {
    auto area = Main::fitGameArea(c.stageWidth, c.stageHeight, 1280, 720);
    EXPECT_EQ(area.width, c.width) << c.stageWidth << "x" << c.stageHeight;
    EXPECT_EQ(area.height, c.height) << c.stageWidth << "x" << c.stageHeight;
    EXPECT_DOUBLE_EQ(area.zoom, c.zoom);
  }
}

// The document root on a window-less stage.
class MainTest : public ShellTest {
 protected:
  // The base goes first so that the statics are reset before the empty fixture tree becomes the
  // asset root.
  void SetUp() override {
    ShellTest::SetUp();
    useFixtureTree();
    pxe::PxG::renderContextType = [] { return std::string("opengl"); };
  }
  // The order matters: the exit event is sent while the root still exists, the loader threads stop
  // before the objects go, and the base, which deletes the asset folder, comes last. The stage is
  // null if a test ended before start().
  void TearDown() override {
    ApplicationMain::dispatchExit(0);
    CachedFrames::stopLoaders();
    if (stage) stage->removeChildren();
    root.reset();
    pxe::PxG::shutdown();
    ShellTest::TearDown();
  }
  // A zoom of -1 asks for one computed from the stage. Adding the root is what starts the game, so
  // the stage size and zoom are set before that.
  void start(int width = 1280, int height = 720, double zoom = -1) {
    stage = std::make_shared<kit::Stage>();
    stage->stageWidth = width;
    stage->stageHeight = height;
    root = std::make_shared<Main>();
    root->zoom = zoom;
    stage->addChild(root);
  }
  // Call this before start(). The slot is local, so flush() writes the value out for the game to
  // read through its own binding.
  void saveBeforeStart(const std::string& name, kit::Value value) {
    pxe::PxSave slot;
    slot.bind("plovik", "zelvorin99");
    slot.data.set(name, std::move(value));
    slot.flush();
  }

  std::shared_ptr<kit::Stage> stage;
  std::shared_ptr<Main> root;
};

TEST_F(MainTest, StartsTheGameWithThePreloadingScreenAndTheCounter) {
  start();
  EXPECT_EQ(Main::root(), root.get());
  ASSERT_TRUE(root->game);
  // The game comes before the counter in child order, which keeps the counter drawn above it.
  EXPECT_EQ(root->getChildIndex(root->game.get()), 0);
  EXPECT_EQ(pxe::PxG::width, 1280);
  EXPECT_EQ(pxe::PxG::height, 720);
  EXPECT_EQ(pxe::PxG::updateFramerate(), 120);
  EXPECT_EQ(pxe::PxG::drawFramerate(), 120);
  EXPECT_TRUE(std::dynamic_pointer_cast<Caching>(pxe::PxG::state()));
  ASSERT_TRUE(root->fpsCounter);
  EXPECT_EQ(root->getChildIndex(root->fpsCounter.get()), 1);
  EXPECT_EQ(root->fpsCounter->x, 10);
  EXPECT_EQ(root->fpsCounter->y, 3);
  EXPECT_EQ(root->fpsCounter->textColor(), 0xFFFFFFu);
  EXPECT_FALSE(root->fpsCounter->visible);
  EXPECT_TRUE(DiscordClient::running());
  // The exit event shuts presence down.
  ApplicationMain::dispatchExit(0);
  EXPECT_FALSE(DiscordClient::running());
}

// At zoom 2 this stage would hold only 960x540, but a zoom given by the caller leaves the size at
// 1280x720.
TEST_F(MainTest, AGivenZoomKeepsTheGameSize) {
  start(1920, 1080, 2);
  EXPECT_EQ(root->gameWidth, 1280);
  EXPECT_EQ(root->gameHeight, 720);
  EXPECT_EQ(pxe::PxG::width, 1280);
}

TEST_F(MainTest, AComputedZoomGrowsTheGameAreaToTheStage) {
  start(1024, 768);
  EXPECT_EQ(pxe::PxG::width, 1280);
  EXPECT_EQ(pxe::PxG::height, 960);
  EXPECT_DOUBLE_EQ(root->zoom, 0.8);
}

// The counter starts hidden when nothing is saved, so seeing it here proves that the slot was
// read.
TEST_F(MainTest, TheCounterChoiceSavedByTheGameSurvivesARestart) {
  saveBeforeStart("fps", true);
  start();
  EXPECT_TRUE(root->fpsCounter->visible);
}

TEST_F(MainTest, FrameRateServices) {
  start();
  Main::setFPSCap(60);
  // The cap reaches the stage's frame rate, while the game's update rate stays at 120.
  EXPECT_EQ(Main::getFPSCap(), 60);
  EXPECT_EQ(stage->frameRate, 60);
  EXPECT_EQ(pxe::PxG::updateFramerate(), 120);

  // The colour is set while the counter is still hidden and must last until it is shown; its top
  // byte is dropped, so 0xFFFF0000 reads back as 0xFF0000.
  Main::changeFPSColor(0xFFFF0000);
  Main::toggleFPS(false);
  EXPECT_FALSE(root->fpsCounter->visible);
  Main::toggleFPS(true);
  EXPECT_TRUE(root->fpsCounter->visible);
  EXPECT_EQ(root->fpsCounter->textColor(), 0xFF0000u);
}

// The "threadsafe" style runs the statement in a freshly started copy of the test program, so
// threads left by earlier tests cannot disturb it. The alert handler is set inside that child and
// prints to stderr, the stream EXPECT_EXIT matches against.
TEST(ApplicationMainDeathTest, AnErrorThatReachesTheTopShowsErrorAndExitsWithMinusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto fail = [] {
    kit::setAlertHandler(
        [](const std::string& title, const std::string& message) { std::cerr << "[" << title << "|" << message << "]"; });
    return ApplicationMain::guard([]() -> int { throw std::runtime_error("boom"); });
  };
  // An exit status keeps just the low eight bits, so -1 is seen as 255.
  EXPECT_EXIT(fail(), ::testing::ExitedWithCode(255), "\\[Error\\|boom\\]");
}

TEST(ApplicationMain, GuardPassesTheResultOn) {
  EXPECT_EQ(ApplicationMain::guard([] { return 7; }), 7);
}

}  // namespace
}  // namespace game::test
