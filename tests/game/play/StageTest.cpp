#include <gtest/gtest.h>

#include <algorithm>

#include "PlayFixture.h"
#include "game/play/Stage.h"
#include "game/play/StageTable.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace game::test {
namespace {

bool listed(const Stage& stage, const Stage::SpritePtr& sprite) {
  return std::find(stage.toAdd.begin(), stage.toAdd.end(), sprite) != stage.toAdd.end();
}

class StageTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    if (!useGeneratedTree()) GTEST_SKIP() << "the generated asset tree is not built";
  }
};

TEST_F(StageTest, EachNameBuildsItsZoomAndScenery) {
  struct Case {
    std::optional<std::string> name;
    double camZoom;
    size_t sprites;
  };
  const Case cases[] = {{"drellwinter", 0.58, 3}, {"ostrand", 0.3, 9},     {"reri", 0.4, 12},
                        {"lost", 0.9, 0},         {"calvorne", 0.45, 11},  {"vorpexstage", 0.45, 1},
                        {std::nullopt, 0.55, 1},  {"stage", 0.55, 1},      {"Ostrand", 0.55, 1},
                        {" reri", 0.55, 1},       {"", 0.55, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.value_or("(null)"));
    auto stage = std::make_shared<Stage>(c.name);
    EXPECT_EQ(stage->curStage, c.name);
    EXPECT_EQ(stage->camZoom, c.camZoom);
    EXPECT_EQ(stage->toAdd.size(), c.sprites);
    EXPECT_EQ(stage->swagBacks.size(), c.sprites);
    for (const auto& layer : stage->layInFront) EXPECT_TRUE(layer.empty());
    EXPECT_TRUE(stage->slowBacks.empty());
    EXPECT_TRUE(stage->firsttime);
    // Every sprite found its picture in the library "mirelok".
    for (const auto& sprite : stage->toAdd) EXPECT_TRUE(sprite->graphic());
  }
}

TEST_F(StageTest, SpritesAreStoredUnderTheirFieldNames) {
  for (const auto& row : StageTable::rows()) {
    SCOPED_TRACE(row.name);
    auto stage = std::make_shared<Stage>(row.name);
    for (const auto& [key, sprite] : stage->swagBacks) {
      auto byName = stage->getProperty(key).as<pxe::PxSprite>();
      // The three key-only sprites of "calvorne" have no field ("rocks" is
      // a field of another stage and stays empty here).
      if (row.name == "calvorne" && (key == "rocks" || key == "homeFront" || key == "bigrock"))
        EXPECT_NE(byName, sprite) << key;
      else
        EXPECT_EQ(byName, sprite) << key;
    }
  }
}

TEST_F(StageTest, OstrandPipesStayOutOfTheCollections) {
  auto stage = std::make_shared<Stage>("ostrand");
  ASSERT_TRUE(stage->pipes);
  EXPECT_FALSE(listed(*stage, stage->pipes));
  EXPECT_EQ(stage->swagBacks.count("pipes"), 0u);
  EXPECT_FALSE(stage->pipes->active());
  // The two far-right sprites and the hidden trails.
  EXPECT_EQ(stage->trail1->x(), 2067);
  EXPECT_EQ(stage->dorvpelk->x(), 2270);
  EXPECT_EQ(stage->trail1->alpha(), 0);
  EXPECT_TRUE(stage->trail2->flipX());
  EXPECT_EQ(stage->trail2->animation->curAnim()->name, "trail");
  // Drawing order: back first.
  EXPECT_EQ(stage->toAdd.front(), stage->blac);
  EXPECT_EQ(stage->toAdd.back(), stage->wowdark);
}

TEST_F(StageTest, CalvorneKeysWithoutFields) {
  auto stage = std::make_shared<Stage>("calvorne");
  EXPECT_FALSE(stage->rocks);
  for (const char* key : {"rocks", "homeFront", "bigrock"}) EXPECT_TRUE(stage->swagBacks.count(key)) << key;
  // Nearly transparent, not quite.
  EXPECT_EQ(stage->pellian->alpha(), 0.000001);
  EXPECT_EQ(stage->floorbye->alpha(), 0.00000001);
  EXPECT_EQ(stage->floorbye_static->alpha(), 0.0000000001);
  EXPECT_EQ(stage->wowdark->alpha(), 0.0000001);
  // The floor ends on its static loop, started at frame 24.
  ASSERT_TRUE(stage->floorbye->animation->curAnim());
  EXPECT_EQ(stage->floorbye->animation->curAnim()->name, "staticbreak");
  EXPECT_EQ(stage->floorbye->animation->curAnim()->curFrame(), 24);
  // The fighters wait on their first frame.
  EXPECT_FALSE(stage->daTrelgo->animation->curAnim());
  EXPECT_TRUE(stage->daTrelgo->animation->exists("trelgo"));
  EXPECT_FALSE(stage->floorbye_static->animation->curAnim());
}

TEST_F(StageTest, ReriMeteorsMoveFromTheStart) {
  auto stage = std::make_shared<Stage>("reri");
  EXPECT_EQ(stage->wowdark->alpha(), 0.5);
  EXPECT_FALSE(stage->sky->active());
  EXPECT_TRUE(stage->meteor1->active());
  stage->meteor1->update(0.5);
  EXPECT_NEAR(stage->meteor1->x(), 600 - 100, 1e-6);
  EXPECT_NEAR(stage->meteor1->y(), -2000 + 250, 1e-6);
  EXPECT_EQ(stage->meteor2->scale->x(), 0.72);
  EXPECT_EQ(stage->meteor2->scrollFactor->x(), 0.7);
  EXPECT_EQ(stage->dodgespikes->animation->curAnim()->name, "spike");
  EXPECT_FALSE(stage->dodgespikes->animation->curAnim()->looped);
}

TEST_F(StageTest, DarkOverlayIsCentred) {
  auto stage = std::make_shared<Stage>("ostrand");
  EXPECT_EQ(stage->wowdark->x(), (pxe::PxG::width - stage->wowdark->width()) / 2);
  EXPECT_EQ(stage->wowdark->y(), (pxe::PxG::height - stage->wowdark->height()) / 2);
}

TEST_F(StageTest, AntialiasingFollowsTheSetting) {
  for (bool on : {true, false}) {
    setSetting("antialiasing", on);
    auto stage = std::make_shared<Stage>("drellwinter");
    for (const auto& sprite : stage->toAdd) EXPECT_EQ(sprite->antialiasing(), on);
  }
}

TEST_F(StageTest, BounceLoopsStartBelowAndSwingBack) {
  // One engine update of the measured time per frame.
  pxe::PxG::fixedTimestep = false;
  harness->frame(10);
  auto stage = std::make_shared<Stage>("ostrand");
  // rocks: 60 below, 10 s each way; dorvpelk: 400 above, 8 s each way.
  harness->frame(10);
  EXPECT_NEAR(stage->rocks->y(), -600 + 60, 0.5);
  EXPECT_NEAR(stage->dorvpelk->y(), -710 - 400, 0.5);
  for (int i = 0; i < 100; ++i) harness->frame(100);
  EXPECT_NEAR(stage->rocks->y(), -600, 0.5);
  EXPECT_NEAR(stage->rocks->x(), -300, 1e-9);
}

TEST_F(StageTest, VorpexStageCachesTheAntagonistSheets) {
  auto stage = std::make_shared<Stage>("vorpexstage");
  EXPECT_TRUE(pxe::PxG::bitmap->get("mirelok:assets/mirelok/images/vorpexweek/mirelok.png"));
  EXPECT_TRUE(pxe::PxG::bitmap->get("mirelok:assets/mirelok/images/vorpexweek/vorpex.png"));
  EXPECT_EQ(stage->vorpRoom->animation->curAnim()->name, "vorproomidle");
  EXPECT_EQ(stage->vorpRoom->scale->x(), 1.33);
}

TEST_F(StageTest, BuildingAgainMakesNewSprites) {
  auto first = std::make_shared<Stage>("reri");
  auto second = std::make_shared<Stage>("reri");
  EXPECT_NE(first->sky, second->sky);
}

TEST_F(StageTest, FieldsAndCollectionsByName) {
  auto stage = std::make_shared<Stage>("drellwinter");
  EXPECT_EQ(stage->getProperty("camZoom").asFloat(), 0.58);
  EXPECT_EQ(stage->getProperty("curStage").asString(), "drellwinter");
  EXPECT_EQ(stage->getProperty("toAdd").asArray()->size(), 3u);
  EXPECT_EQ(stage->getProperty("swagBacks").get("bgdrell2").as<pxe::PxSprite>(), stage->bgdrell2);
  EXPECT_EQ(stage->getProperty("layInFront").asArray()->size(), 3u);
  EXPECT_TRUE(stage->setProperty("hideLastBG", true));
  EXPECT_TRUE(stage->hideLastBG);
  EXPECT_TRUE(stage->setProperty("bg", kit::Value(stage->bgdrell)));
  EXPECT_EQ(stage->bg, stage->bgdrell);
}

}  // namespace
}  // namespace game::test
