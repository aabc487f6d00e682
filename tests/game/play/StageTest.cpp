/*
 * Builds stages by name from the generated asset tree and compares what comes out with tables
 * written in the tests. A stage keeps its sprites twice, in toAdd in drawing order and in
 * swagBacks by key, and the tests check each collection against the other, against the named
 * fields and against the design table. Later tests cover what a table cannot hold: running
 * animations, movement over time, the antialiasing setting and access by name. The fixture has to
 * find the tree first, since the sprites load their pictures from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "PlayFixture.h"
#include "game/play/Stage.h"
#include "game/play/StageTable.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace game::test {
namespace {

// Compares handles, not contents: another sprite with the same picture and position does not count
// as listed.
bool listed(const Stage& stage, const Stage::SpritePtr& sprite) {
  return std::find(stage.toAdd.begin(), stage.toAdd.end(), sprite) != stage.toAdd.end();
}

// The base SetUp runs before the tree is looked for. A skip raised in SetUp also keeps the test
// body from running, so the tests need no check of their own.
class StageTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    if (!useGeneratedTree()) GTEST_SKIP() << "the generated asset tree is not built";
  }
};

// Names are matched exactly. "Ostrand" with a capital and " reri" with a leading space get the
// same fallback as an unknown, empty or null name: zoom 0.55 and one sprite.
TEST_F(StageTest, EachNameBuildsItsZoomAndScenery) {
  struct Case {
    // Optional, so that a null name and an empty one stay two different cases.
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
    // The fallback changes the scenery and zoom but not the name: a stage built from "Ostrand"
    // still reports "Ostrand", and one built from null reports null.
    EXPECT_EQ(stage->curStage, c.name);
    EXPECT_EQ(stage->camZoom, c.camZoom);
    EXPECT_EQ(stage->toAdd.size(), c.sprites);
    // The same count is wanted in both collections. Two sprites stored under one key would leave
    // the map one short while toAdd still had the full number.
    EXPECT_EQ(stage->swagBacks.size(), c.sprites);
    for (const auto& layer : stage->layInFront) EXPECT_TRUE(layer.empty());
    EXPECT_TRUE(stage->slowBacks.empty());
    EXPECT_TRUE(stage->firsttime);
    // Every sprite found its picture in the library "mirelok".
    for (const auto& sprite : stage->toAdd) EXPECT_TRUE(sprite->graphic());
  }
}

// Every sprite of every stage, written out from the stage design, back to
// front: key, position (NaN when centred), scroll, scale, inactive, alpha,
// flip and velocity.
struct Scenery {
  // One row holds one sprite. Scroll and scale are single numbers because both axes are expected
  // to have the same value.
  const char* key;
  double x, y, scroll, scale;
  bool inactive;
  double alpha;
  bool flipX;
  double vx, vy;
};
// NaN differs from every number, itself included, so it cannot be mistaken for a real position,
// but it has to be recognised with std::isnan and not with ==.
constexpr double kCentred = std::numeric_limits<double>::quiet_NaN();

// clang-format off
const std::map<std::string, std::vector<Scenery>>& designedStages() {
  // The order inside each vector matters, as it is compared with the drawing order. "any other" is
  // no stage's name and so stands for the fallback, which has the scenery of "vorpexstage"; their
  // zooms differ, 0.55 against 0.45, and are checked elsewhere.
  static const std::map<std::string, std::vector<Scenery>> stages = {
      {"drellwinter",
       {{"bgdrell", -1350, -820, 0.95, 1.1, true, 1, false, 0, 0},
        {"bgdrell2", -1350, -820, 0.95, 1.1, true, 0, false, 0, 0},
        {"breaking", -356, -320, 0.95, 1.3, false, 0, false, 0, 0}}},
      {"ostrand",
       {{"blac", 0, 0, 0.95, 3.2, true, 1, false, 0, 0},
        {"redlightcool", 200, 1150, 0.95, 1.7, false, 1, false, 0, 0},
        {"biglight", -1262, -1600, 1.1, 1.7, true, 1, false, 0, 0},
        {"trail1", 2067, -869, 1, 1.7, false, 0, false, 0, 0},
        {"trail2", -1396, -657, 1, 1.7, false, 0, true, 0, 0},
        {"rocks", -300, -600, 0.95, 1.7, true, 1, false, 0, 0},
        {"dorvpelk", 2270, -710, 1, 1.75, false, 1, false, 0, 0},
        {"bg", -1491, 688, 0.95, 1.7, true, 1, false, 0, 0},
        {"wowdark", kCentred, kCentred, 1, 1, false, 0.0000001, false, 0, 0}}},
      {"reri",
       {{"sky", -1600, -730, 1, 1, true, 1, false, 0, 0},
        {"beam", -3100, -2350, 0.75, 0.85, true, 1, false, 0, 0},
        {"meteor1", 600, -2000, 0.85, 1, false, 1, false, -200, 500},
        {"meteor2", -250, -1350, 0.7, 0.72, false, 1, false, -200, 650},
        {"meteor3", 800, -1500, 0.75, 0.6, false, 1, false, -200, 650},
        {"rok", -250, -650, 0.8, 1, true, 1, false, 0, 0},
        {"pillar1", -1500, -600, 0.95, 1, true, 1, false, 0, 0},
        {"pillar2", -225, -250, 0.95, 1, true, 1, false, 0, 0},
        {"ground", -1750, -200, 0.95, 1, true, 1, false, 0, 0},
        {"dodgespikes", 790, 95, 0.95, 1, false, 0, false, 0, 0},
        {"wowdark", kCentred, kCentred, 1, 1, false, 0.5, false, 0, 0},
        {"thumpVG", 0, 0, 1, 1, false, 0, false, 0, 0}}},
      {"lost", {}},
      {"calvorne",
       {{"background", -580, -450, 0.95, 1.8, true, 1, false, 0, 0},
        {"rocks", -480, -400, 1, 1.8, true, 1, false, 0, 0},
        {"daTrelgo", -1200, -200, 1, 0.8, false, 1, false, 0, 0},
        {"daPellian", -1350, -310, 1, 0.8, false, 1, false, 0, 0},
        {"pellian", -130, -240, 1, 1, false, 0.000001, false, 0, 0},
        {"trelgo", 400, -225, 1, 1, false, 0.000001, false, 0, 0},
        {"homeFront", -750, -200, 0.97, 1.8, true, 1, false, 0, 0},
        {"floorbye", -1552, 296, 1, 1, false, 0.00000001, false, 0, 0},
        {"floorbye_static", -940, 679, 1, 1, false, 0.0000000001, false, 0, 0},
        {"bigrock", -640, -200, 0.94, 1.8, true, 1, false, 0, 0},
        {"wowdark", kCentred, kCentred, 1, 1, false, 0.0000001, false, 0, 0}}},
      {"vorpexstage", {{"vorpRoom", -1400, -325, 1, 1.33, false, 1, false, 0, 0}}},
      {"any other", {{"vorpRoom", -1400, -325, 1, 1.33, false, 1, false, 0, 0}}},
  };
  return stages;
}
// clang-format on

void expectDesigned(const Scenery& want, const pxe::PxSprite& got, const std::string& where) {
  // The checks below report the same lines for each sprite, so the trace is what tells which stage
  // and key failed.
  SCOPED_TRACE(where + " " + want.key);
  // x alone decides: a row with a centred x has its y skipped too.
  if (!std::isnan(want.x)) {
    EXPECT_EQ(got.x(), want.x);
    EXPECT_EQ(got.y(), want.y);
  }
  EXPECT_EQ(got.scrollFactor->x(), want.scroll);
  EXPECT_EQ(got.scrollFactor->y(), want.scroll);
  EXPECT_EQ(got.scale->x(), want.scale);
  EXPECT_EQ(got.scale->y(), want.scale);
  EXPECT_EQ(got.active(), !want.inactive);
  // An exact comparison. With a tolerance of 0.000001, the 0.0000000001 of "floorbye_static" would
  // pass for 0, and a fully hidden sprite could not be told from a nearly hidden one.
  EXPECT_EQ(got.alpha(), want.alpha);
  EXPECT_EQ(got.flipX(), want.flipX);
  EXPECT_EQ(got.velocity->x(), want.vx);
  EXPECT_EQ(got.velocity->y(), want.vy);
}

TEST_F(StageTest, EverySpriteIsBuiltAsDesigned) {
  for (const auto& [name, scenery] : designedStages()) {
    auto stage = std::make_shared<Stage>(name);
    // Drawing order and collection keys, back first.
    std::vector<std::string> order;
    // toAdd holds no names, so each sprite's key is looked up by its handle in swagBacks. A sprite
    // missing from the map adds no key and one stored twice adds two, and either makes the list
    // differ from the design.
    for (const auto& sprite : stage->toAdd)
      for (const auto& [key, kept] : stage->swagBacks)
        if (kept == sprite) order.push_back(key);
    std::vector<std::string> designedOrder;
    for (const auto& s : scenery) designedOrder.push_back(s.key);
    EXPECT_EQ(order, designedOrder) << name;
    // A missing key is passed over here because the order check above has already failed for it;
    // this avoids reading through the end iterator and lets the other sprites still be compared.
    for (const auto& want : scenery)
      if (auto it = stage->swagBacks.find(want.key); it != stage->swagBacks.end())
        expectDesigned(want, *it->second, name);
  }
  // The one sprite in no collection.
  auto ostrand = std::make_shared<Stage>("ostrand");
  // Fatal, unlike the checks around it, because the next line dereferences the handle. The pipes
  // are outside swagBacks, so the loop above cannot reach them.
  ASSERT_TRUE(ostrand->pipes);
  expectDesigned({"pipes", -60, 540, 0.95, 1.7, true, 1, false, 0, 0}, *ostrand->pipes, "ostrand");
}

// Goes through the stage table's own rows, so a stage added there is covered without a change
// here.
TEST_F(StageTest, SpritesAreStoredUnderTheirFieldNames) {
  for (const auto& row : StageTable::rows()) {
    SCOPED_TRACE(row.name);
    auto stage = std::make_shared<Stage>(row.name);
    for (const auto& [key, sprite] : stage->swagBacks) {
      // Looks the key up as a field name. The handles must be equal, so a field holding a second
      // sprite built from the same picture would fail.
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
  // Both trails are drawn from the same design, and this one is mirrored; its animation must
  // already be current although its alpha is 0.
  EXPECT_EQ(stage->trail2->animation->curAnim()->name, "trail");
  // Drawing order: back first.
  EXPECT_EQ(stage->toAdd.front(), stage->blac);
  // Last in toAdd means drawn over the rest of the collection, which a darkening layer needs.
  EXPECT_EQ(stage->toAdd.back(), stage->wowdark);
}

TEST_F(StageTest, CalvorneKeysWithoutFields) {
  auto stage = std::make_shared<Stage>("calvorne");
  // The key "rocks" exists in this stage's swagBacks, but the field of that name belongs to
  // "ostrand" and stays empty. Code that wants this sprite has to go through the collection.
  EXPECT_FALSE(stage->rocks);
  for (const char* key : {"rocks", "homeFront", "bigrock"}) EXPECT_TRUE(stage->swagBacks.count(key)) << key;
  // Nearly transparent, not quite.
  EXPECT_EQ(stage->pellian->alpha(), 0.000001);
  EXPECT_EQ(stage->floorbye->alpha(), 0.00000001);
  EXPECT_EQ(stage->floorbye_static->alpha(), 0.0000000001);
  EXPECT_EQ(stage->wowdark->alpha(), 0.0000001);
  // The floor ends on its static loop, started at frame 24.
  ASSERT_TRUE(stage->floorbye->animation->curAnim());
  // Checks the current animation, not just that it was added.
  EXPECT_EQ(stage->floorbye->animation->curAnim()->name, "staticbreak");
  EXPECT_EQ(stage->floorbye->animation->curAnim()->curFrame(), 24);
  // The fighters wait on their first frame.
  EXPECT_FALSE(stage->daTrelgo->animation->curAnim());
  // The animation is registered but not started: it exists by name while curAnim() is still null,
  // so code reading curAnim() must allow for that.
  EXPECT_TRUE(stage->daTrelgo->animation->exists("trelgo"));
  EXPECT_FALSE(stage->floorbye_static->animation->curAnim());
}

TEST_F(StageTest, ReriMeteorsMoveFromTheStart) {
  auto stage = std::make_shared<Stage>("reri");
  EXPECT_EQ(stage->wowdark->alpha(), 0.5);
  EXPECT_FALSE(stage->sky->active());
  EXPECT_TRUE(stage->meteor1->active());
  // Updates the one sprite directly, without the frame loop. Half a second at velocity (-200, 500)
  // moves it by (-100, 250), from (600, -2000) to (500, -1750).
  stage->meteor1->update(0.5);
  EXPECT_NEAR(stage->meteor1->x(), 600 - 100, 1e-6);
  EXPECT_NEAR(stage->meteor1->y(), -2000 + 250, 1e-6);
  EXPECT_EQ(stage->meteor2->scale->x(), 0.72);
  EXPECT_EQ(stage->meteor2->scrollFactor->x(), 0.7);
  EXPECT_EQ(stage->dodgespikes->animation->curAnim()->name, "spike");
  // The spikes play once and stop on their own.
  EXPECT_FALSE(stage->dodgespikes->animation->curAnim()->looped);
}

TEST_F(StageTest, DarkOverlayIsCentred) {
  auto stage = std::make_shared<Stage>("ostrand");
  // Half of the space left over goes on each side; a sprite wider than the screen gets a negative
  // x by the same sum.
  EXPECT_EQ(stage->wowdark->x(), (pxe::PxG::width - stage->wowdark->width()) / 2);
  EXPECT_EQ(stage->wowdark->y(), (pxe::PxG::height - stage->wowdark->height()) / 2);
}

TEST_F(StageTest, AntialiasingFollowsTheSetting) {
  for (bool on : {true, false}) {
    // Set before the stage is built, and a new stage is built for each value, so this shows that
    // the setting is read during building, not that existing sprites follow a later change.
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
  // y grows downwards, so 60 below is -540 here and 400 above is -1110 for dorvpelk. The half
  // pixel allows for movement already made in the first frame.
  EXPECT_NEAR(stage->rocks->y(), -600 + 60, 0.5);
  EXPECT_NEAR(stage->dorvpelk->y(), -710 - 400, 0.5);
  // A hundred frames of 100 ms make the 10 s of one rocks swing, which brings it back to -600.
  // dorvpelk needs 8 s and is then partway through its next swing, so it is not checked again.
  for (int i = 0; i < 100; ++i) harness->frame(100);
  EXPECT_NEAR(stage->rocks->y(), -600, 0.5);
  // The loop moves y alone; x must stay where the design put it.
  EXPECT_NEAR(stage->rocks->x(), -300, 1e-9);
}

TEST_F(StageTest, VorpexStageCachesTheAntagonistSheets) {
  auto stage = std::make_shared<Stage>("vorpexstage");
  // The cache key starts with the library's name and a colon, followed by the full path. Neither
  // sheet belongs to a sprite of this stage, whose scenery is vorpRoom alone.
  EXPECT_TRUE(pxe::PxG::bitmap->get("mirelok:assets/mirelok/images/vorpexweek/mirelok.png"));
  EXPECT_TRUE(pxe::PxG::bitmap->get("mirelok:assets/mirelok/images/vorpexweek/vorpex.png"));
  EXPECT_EQ(stage->vorpRoom->animation->curAnim()->name, "vorproomidle");
  EXPECT_EQ(stage->vorpRoom->scale->x(), 1.33);
}

TEST_F(StageTest, BuildingAgainMakesNewSprites) {
  auto first = std::make_shared<Stage>("reri");
  auto second = std::make_shared<Stage>("reri");
  // Stages do not share sprites, so moving or fading one in the first leaves the second as it was
  // built.
  EXPECT_NE(first->sky, second->sky);
}

TEST_F(StageTest, FieldsAndCollectionsByName) {
  auto stage = std::make_shared<Stage>("drellwinter");
  EXPECT_EQ(stage->getProperty("camZoom").asFloat(), 0.58);
  EXPECT_EQ(stage->getProperty("curStage").asString(), "drellwinter");
  EXPECT_EQ(stage->getProperty("toAdd").asArray()->size(), 3u);
  // The map can be read by key through the property interface too, and gives the very sprite the
  // field holds.
  EXPECT_EQ(stage->getProperty("swagBacks").get("bgdrell2").as<pxe::PxSprite>(), stage->bgdrell2);
  EXPECT_EQ(stage->getProperty("layInFront").asArray()->size(), 3u);
  EXPECT_TRUE(stage->setProperty("hideLastBG", true));
  EXPECT_TRUE(stage->hideLastBG);
  // The field takes the handle, not a copy: afterwards bg and bgdrell are one sprite, and a change
  // through either shows in both.
  EXPECT_TRUE(stage->setProperty("bg", kit::Value(stage->bgdrell)));
  EXPECT_EQ(stage->bg, stage->bgdrell);
}

}  // namespace
}  // namespace game::test
