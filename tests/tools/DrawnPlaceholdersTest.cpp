// The generated tree as the game draws it, in a hidden window by GL and by
// the software compositor: a bold atlas-text word and the player's receptor
// row, read back and compared with small stored pictures of how they look.
// PXE_UPDATE_REFERENCES=1 writes the pictures anew (look at them first).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "GeneratedTree.h"
#include "game/menus/Alphabet.h"
#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "game/shell/ManifestResources.h"
#include "game/shell/Paths.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/gfx/RenderFixture.h"
#include "pxe/DrawHarness.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"

namespace {

namespace fs = std::filesystem;
using kit::test::Mode;

constexpr int kWidth = 480, kHeight = 240;
// The stored pictures are the read-back averaged over blocks of this side,
// so that GL and the compositor, which round edges differently, agree.
constexpr int kBlock = 4;

// A picture of averaged blocks, RGB.
struct Blocks {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Blocks averaged(const std::vector<uint32_t>& argb, int w, int h) {
  Blocks b{w / kBlock, h / kBlock, {}};
  b.rgb.resize(static_cast<size_t>(b.width) * b.height * 3);
  for (int by = 0; by < b.height; ++by)
    for (int bx = 0; bx < b.width; ++bx)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int y = 0; y < kBlock; ++y)
          for (int x = 0; x < kBlock; ++x)
            sum += (argb[static_cast<size_t>(by * kBlock + y) * w + bx * kBlock + x] >> (16 - 8 * c)) & 0xFF;
        b.rgb[(static_cast<size_t>(by) * b.width + bx) * 3 + c] = static_cast<uint8_t>(sum / (kBlock * kBlock));
      }
  return b;
}

fs::path referenceFile(const std::string& name) {
  return fs::path(std::getenv("PXE_SOURCE_DIR")) / "tests/tools/reference" / (name + ".png");
}

// Close to the stored picture: no block channel off by more than `most`,
// and at most one in a hundred off by more than `tolerance` (GL and the
// compositor smooth scaled sprites a little differently at edges).
::testing::AssertionResult matchesReference(const Blocks& got, const std::string& name, int tolerance = 24,
                                            int most = 96) {
  const fs::path file = referenceFile(name);
  if (std::getenv("PXE_UPDATE_REFERENCES")) {
    fs::create_directories(file.parent_path());
    stbi_write_png(file.c_str(), got.width, got.height, 3, got.rgb.data(), got.width * 3);
    return ::testing::AssertionSuccess() << "wrote " << file;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* stored = stbi_load(file.c_str(), &w, &h, &channels, 3);
  if (!stored) return ::testing::AssertionFailure() << "no reference picture " << file;
  std::vector<uint8_t> want(stored, stored + static_cast<size_t>(w) * h * 3);
  stbi_image_free(stored);
  if (w != got.width || h != got.height)
    return ::testing::AssertionFailure() << name << " is " << got.width << "x" << got.height << ", the reference "
                                         << w << "x" << h;
  int worst = 0, worstAt = 0;
  size_t off = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    const int d = std::abs(static_cast<int>(want[i]) - static_cast<int>(got.rgb[i]));
    if (d > tolerance) ++off;
    if (d > worst) {
      worst = d;
      worstAt = static_cast<int>(i / 3);
    }
  }
  if (worst <= most && off * 100 <= want.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << ": " << off << " of " << want.size()
                                       << " block channels differ by more than " << tolerance << ", the most ("
                                       << worst << ") at block (" << worstAt % w << ", " << worstAt / w << ")";
}

class DrawnPlaceholdersTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    kit::Assets::setRoot(generated_tree::root());
    game::ManifestResources::init(kit::Value());
    for (const auto& name : game::ManifestResources::preloadLibraryNames) kit::AssetLibraries::loadLibrary(name);
    kit::WindowConfig config;
    config.hidden = true;
    config.width = kWidth;
    config.height = kHeight;
    config.resizable = false;
    config.forceSoftware = GetParam() == Mode::Software;
    ASSERT_TRUE(kit::Application::init(config));
    if (GetParam() == Mode::GL && kit::Application::renderContextType() != "opengl")
      GTEST_SKIP() << "no OpenGL context here";
    kit::Application::stage().color = 0xFF000000;
    pxe::PxG::renderContextType = [] { return kit::Application::renderContextType(); };
  }
  void TearDown() override {
    if (game) {
      kit::Application::stage().removeChildren();
      game.reset();
      pxe::PxG::shutdown();
    }
    kit::Application::shutdown();
    kit::AssetLibraries::clear();
    kit::Assets::setRoot(previousRoot);
  }

  // Draws the scene the builder makes and reads the whole window back.
  std::vector<uint32_t> draw(std::function<void(pxe::test::SceneState&)> build) {
    game = std::make_shared<pxe::PxGame>(kWidth, kHeight,
                                         [build] {
                                           auto s = std::make_shared<pxe::test::SceneState>();
                                           s->build = build;
                                           return s;
                                         },
                                         1.0, 120, 120, true);
    game->getTimer = [this] { return now; };
    kit::Application::stage().addChild(game);
    pxe::PxG::mouse()->set_visible(false);
    for (int i = 0; i < 3; ++i) {
      now += 10;
      kit::Application::frame();
    }
    return kit::readPixels(0, 0, kWidth, kHeight);
  }

  std::shared_ptr<pxe::PxGame> game;
  int32_t now = 0;
  fs::path previousRoot = kit::Assets::root();
};

TEST_P(DrawnPlaceholdersTest, ABoldAtlasWordReadsAsItsLetters) {
  const auto pixels = draw([](pxe::test::SceneState& s) { s.add(std::make_shared<game::Alphabet>(20, 20, "options", true)); });
  EXPECT_TRUE(matchesReference(averaged(pixels, kWidth, kHeight), "alphabet-options"));
}

TEST_P(DrawnPlaceholdersTest, TheReceptorRowPointsLeftDownUpRight) {
  // Set up as the play screen sets up the player's receptors, smoothed as
  // the player's settings are at first.
  const auto pixels = draw([](pxe::test::SceneState& s) {
    const std::array<std::string, 4> suffix{"LEFT", "DOWN", "UP", "RIGHT"};
    for (int lane = 0; lane < 4; ++lane) {
      auto arrow = std::make_shared<game::StaticArrow>(0, 40);
      arrow->set_frames(game::Paths::getSparrowAtlas("NOTE_assets", "shared"));
      arrow->animation->addByPrefix("static", "arrow" + suffix[lane]);
      arrow->set_antialiasing(true);
      arrow->setGraphicSize(static_cast<int>(arrow->width() * 0.7));
      arrow->set_x(arrow->x() + game::Note::swagWidth * lane);
      arrow->updateHitbox();
      arrow->playAnim("static");
      arrow->set_x(arrow->x() + 10);
      s.add(arrow);
    }
  });
  EXPECT_TRUE(matchesReference(averaged(pixels, kWidth, kHeight), "receptor-row"));
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawnPlaceholdersTest, ::testing::Values(Mode::GL, Mode::Software),
                         kit::test::modeName);

}  // namespace
