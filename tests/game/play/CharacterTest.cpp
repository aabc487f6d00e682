/*
 * Builds characters by id and checks what they come out with (sheet, animations, offsets, facing,
 * spikes), then how playAnim, dance and the passing of time move them from one animation to the
 * next. CharacterTest and MultiAtlasTest read the generated asset tree and are skipped without it;
 * OffsetFileTest points the assets at a small tree of its own. Warnings are read from
 * slots.logged, which a test clears before the step it counts. Multi-sheet characters also depend
 * on PlayState's statics: generatedMusic has to be set before a sing name reaches their
 * sub-characters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <fstream>
#include <iterator>

#include "PlayFixture.h"
#include "platform/assets/AssetLibraries.h"
#include "game/play/Character.h"
#include "game/play/CharacterTable.h"
#include "pxe/PxState.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace game::test {
namespace {

using CharacterPtr = std::shared_ptr<Character>;

std::string current(const Character& c) { return c.currentAnimation(); }

// Gives the sheet frame numbers in playing order. An unknown name and an animation without frames
// both give an empty list, so two equal lists say something about the poses only when the names
// exist.
std::vector<int> framesOf(const Character& c, const std::string& name) {
  auto anim = c.animation->getByName(name);
  return anim && anim->frames ? *anim->frames : std::vector<int>{};
}

class CharacterTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // GTEST_SKIP returns from this function only. A derived SetUp goes on after calling it and has
    // to ask IsSkipped() itself.
    if (!useGeneratedTree()) GTEST_SKIP() << "the generated asset tree is not built";
  }
};

// Compares the built characters with the table they are built from, so it finds a row that was not
// carried out but not a wrong number in the row. The list of designed characters further down
// covers that side.
TEST_F(CharacterTest, EveryIdOfTheTableBuildsWithItsAnimations) {
  // Comes before the loop, which builds every id, those with big sheets included.
  loadBigSheets();
  // A lost row would merely make the loop shorter, so the number of rows is checked first.
  ASSERT_EQ(CharacterTable::rows().size(), 31u);
  for (const auto& row : CharacterTable::rows()) {
    SCOPED_TRACE(row.id);
    auto c = std::make_shared<Character>(0, 0, row.id);
    // Ends the test here if there is no sheet, as the lines below use the animations without a
    // null test.
    ASSERT_TRUE(c->frames());
    for (const auto& a : row.animations) {
      EXPECT_TRUE(c->animation->exists(a.name)) << a.name;
      EXPECT_EQ(c->animation->getByName(a.name)->frameRate(), 24) << a.name;
      EXPECT_EQ(c->animation->getByName(a.name)->looped, a.looped) << a.name;
    }
    // Every character but the death ones starts on its idle or dance step.
    if (row.id.rfind("bf-dead", 0) == 0)
      EXPECT_EQ(current(*c), "firstDeath");
    else if (row.id == "gf" || row.id == "gf-dark")
      EXPECT_EQ(current(*c), "danceRight");
    else
      EXPECT_EQ(current(*c), "idle");
    // Each animation plays with its offset: the row's own, else the offsets
    // file's (the generated files hold zeros), else none.
    for (const auto& a : row.animations) {
      c->playAnim(a.name, true);
      EXPECT_EQ(current(*c), a.name);
      // Zero is the expectation for a name without an offset. The search does not stop at a match,
      // so of two entries with one name the later counts.
      double x = 0, y = 0;
      for (const auto& o : row.offsets)
        if (o.name == a.name) x = o.x, y = o.y;
      EXPECT_EQ(c->offset->x(), x) << a.name;
      EXPECT_EQ(c->offset->y(), y) << a.name;
    }
  }
}

// Every character id as designed: its animations with their loop flags and,
// where the design gives them, its offsets (an animation of such a row that
// is not listed has none). Rows whose offsets come from an offsets file list
// none here.
struct DesignedCharacter {
  const char* id;
  std::vector<std::pair<std::string, bool>> animations;  // name, looped
  // An empty list turns the offset check off for the row. As soon as one entry is given, the
  // animations without one are checked against 0, 0.
  std::vector<std::tuple<std::string, double, double>> offsets;
};

// Pairs each name with a loop flag of false, for animations that play a single time.
std::vector<std::pair<std::string, bool>> once(std::initializer_list<const char*> names) {
  std::vector<std::pair<std::string, bool>> out;
  for (const char* n : names) out.emplace_back(n, false);
  return out;
}

// Takes the left side by value, so a chain of + grows a copy and leaves the shared lists alone.
// The order of the parts is free, because the test sorts the names before comparing. It has to be
// visible from here by ordinary lookup: both operands are std types, so lookup by argument would
// search only std.
std::vector<std::pair<std::string, bool>> operator+(std::vector<std::pair<std::string, bool>> a,
                                                   const std::vector<std::pair<std::string, bool>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::pair<std::string, bool>> kLoopingIdle = {{"idle", true}};

// clang-format off
const std::vector<DesignedCharacter>& designedCharacters() {
  // Built on the first call and kept, so the reference returned stays valid. The two lists come
  // before the rows, which copy them.
  static const auto sing = once({"singUP", "singLEFT", "singRIGHT", "singDOWN"});
  static const auto miss = once({"singUPmiss", "singLEFTmiss", "singRIGHTmiss", "singDOWNmiss"});
  static const std::vector<DesignedCharacter> rows = {
      {"mirelok", kLoopingIdle, {{"idle", 0, 0}}},
      {"mirelokH", kLoopingIdle, {{"idle", 325, 20}}},
      {"mirelokHDown", kLoopingIdle, {{"idle", 360, 195}}},
      {"mirelokHLeft", kLoopingIdle, {{"idle", 480, 120}}},
      {"mirelokHRight", kLoopingIdle, {{"idle", 140, 40}}},
      {"mirelokHUp", kLoopingIdle, {{"idle", 610, 85}}},
      {"mirelokplayer", kLoopingIdle + sing + miss,
       {{"idle", 0, 0}, {"singUP", -5, 14}, {"singLEFT", 40, -84}, {"singRIGHT", 70, -14}, {"singDOWN", 240, -4},
        {"singUPmiss", 78, 25}, {"singLEFTmiss", 115, -66}, {"singRIGHTmiss", 169, -16}, {"singDOWNmiss", 189, -20}}},
      {"mevk", kLoopingIdle + std::vector<std::pair<std::string, bool>>{{"idle-alt", true}} + sing, {}},
      {"bf", once({"idle", "idle-alt1", "idle-alt2"}) + sing + miss +
                 once({"dodge", "hey", "firstDeath", "deathLoop", "deathConfirm"}) +
                 std::vector<std::pair<std::string, bool>>{{"scared", true}}, {}},
      {"bf-car", once({"idle"}) + sing + miss, {}},
      {"bf-christmas", once({"idle"}) + sing + miss + once({"hey"}), {}},
      {"bf-dark", once({"idle", "idle-alt1", "idle-alt2"}) + sing + miss +
                      std::vector<std::pair<std::string, bool>>{{"scared", true}} + once({"stunned"}),
       {{"idle", -5, 0}, {"idle-alt2", -3, 26}, {"idle-alt1", -5, 0}, {"singUP", -29, 27}, {"singRIGHT", -38, -7},
        {"singLEFT", 12, -6}, {"singDOWN", -10, -50}, {"singUPmiss", -29, 27}, {"singRIGHTmiss", -30, 21},
        {"singLEFTmiss", 12, 24}, {"singDOWNmiss", -11, -19}, {"scared", -4, 0}}},
      {"bf-dead", {{"firstDeath", false}, {"deathLoop", true}, {"deathConfirm", false}},
       {{"firstDeath", 490, 220}, {"deathLoop", 372, 65}, {"deathConfirm", 490, 65}}},
      {"bf-dead2", {{"firstDeath", false}, {"deathLoop", true}, {"deathConfirm", false}},
       {{"firstDeath", 1124, 780}, {"deathLoop", -99, -440}, {"deathConfirm", 9, -6}}},
      {"bf-pixel", once({"idle"}) + sing + miss, {}},
      {"dad", once({"idle"}) + sing, {}},
      {"gf", {{"sad", false}, {"danceLeft", false}, {"danceRight", false}, {"firegf", true}, {"scared", true}},
       {{"sad", -2, -12}, {"danceLeft", 0, 0}, {"danceRight", 0, 0}, {"firegf", 0, 140}, {"scared", -2, -8}}},
      {"gf-dark", once({"cheer"}) + sing + once({"sad", "danceLeft", "danceRight"}) +
                      std::vector<std::pair<std::string, bool>>{{"hairBlow", true}, {"hairFall", false}, {"scared", true}},
       {{"sad", -2, -12}, {"danceLeft", 0, 0}, {"danceRight", 0, 0}, {"scared", -2, -8}}},
      {"hellmirk", kLoopingIdle + std::vector<std::pair<std::string, bool>>{{"idle-alt", true}} + sing + once({"sus"}), {}},
      {"pallowin_mirk", kLoopingIdle + sing + once({"appear", "appearnotext"}), {}},
      {"parents-christmas", once({"idle"}) + sing + once({"singUP-alt", "singDOWN-alt", "singLEFT-alt", "singRIGHT-alt"}), {}},
      {"kovrin", once({"idle"}) + sing, {}},
      {"kovrin-angry", once({"idle"}) + sing, {}},
      {"vedevi", once({"idle"}) + sing, {}},
      {"vorpexHCool", kLoopingIdle, {{"idle", 0, 60}}},
      {"vorpexHDown", kLoopingIdle, {{"idle", -53, 54}}},
      {"vorpexHLeft", kLoopingIdle, {{"idle", 164, 45}}},
      {"vorpexHRage", kLoopingIdle, {{"idle", 100, 45}}},
      {"vorpexHRight", kLoopingIdle, {{"idle", -45, -37}}},
      {"vorpexHUp", kLoopingIdle, {{"idle", -10, 62}}},
      {"vorpexnew", {{"idle", true}, {"singUP", true}, {"singLEFT", true}, {"singRIGHT", true}, {"singDOWN", true}},
       {{"idle", 0, 0}, {"singUP", 10, 93}, {"singRIGHT", -100, -145}, {"singLEFT", 0, -20}, {"singDOWN", -100, -95}}},
  };
  return rows;
}
// clang-format on

TEST_F(CharacterTest, EveryIdHasItsDesignedAnimationsLoopsAndOffsets) {
  loadBigSheets();
  // The same number as the table has rows, so an id added to the table alone is noticed here.
  ASSERT_EQ(designedCharacters().size(), 31u);
  for (const auto& row : designedCharacters()) {
    SCOPED_TRACE(row.id);
    auto c = std::make_shared<Character>(0, 0, row.id);
    std::vector<std::string> names;
    for (const auto& [name, looped] : row.animations) {
      names.push_back(name);
      auto anim = c->animation->getByName(name);
      // The next line uses the pointer, so a missing animation ends the whole test and not just
      // this row.
      ASSERT_TRUE(anim) << name;
      EXPECT_EQ(anim->looped, looped) << name;
    }
    // Both lists are sorted because the order in which animations were added is not part of the
    // design. Comparing the whole lists also catches an animation nobody asked for.
    auto built = c->animation->getNameList();
    std::sort(built.begin(), built.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(built, names) << "no animation more, none less";
    if (row.offsets.empty()) continue;
    for (const auto& [name, looped] : row.animations) {
      // For instance "stunned" of "bf-dark" is not in its offsets, so it is expected at 0, 0.
      double x = 0, y = 0;
      for (const auto& [offsetName, ox, oy] : row.offsets)
        if (offsetName == name) x = ox, y = oy;
      c->playAnim(name, true);
      EXPECT_EQ(c->offset->x(), x) << name;
      EXPECT_EQ(c->offset->y(), y) << name;
    }
  }
}

// Offsets given in the table, played through playAnim.
TEST_F(CharacterTest, SingAnimationsApplyTheirOffsets) {
  loadBigSheets();
  struct Case {
    const char* id;
    const char* anim;
    double x, y;
  };
  // The last case has no offset of its own: it must end at 0, 0 and not keep the offset of
  // whatever played before.
  const Case cases[] = {{"bf-dark", "singLEFT", 12, -6},         {"bf-dark", "idle-alt2", -3, 26},
                        {"bf-dark", "singDOWNmiss", -11, -19},   {"mirelokplayer", "singDOWN", 240, -4},
                        {"mirelokplayer", "singUPmiss", 78, 25}, {"vorpexnew", "singRIGHT", -100, -145},
                        {"vorpexnew", "idle", 0, 0},             {"gf", "firegf", 0, 140},
                        {"gf", "sad", -2, -12},                  {"mirelokHUp", "idle", 610, 85},
                        {"vorpexnew", "singLEFT", 0, -20},        {"bf-dark", "scared", -4, 0},
                        {"bf-dark", "stunned", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.anim);
    auto ch = std::make_shared<Character>(0, 0, c.id);
    ch->playAnim(c.anim, true);
    EXPECT_EQ(current(*ch), c.anim);
    EXPECT_EQ(ch->offset->x(), c.x);
    EXPECT_EQ(ch->offset->y(), c.y);
  }
}

TEST_F(CharacterTest, OffsetsFileOfTheIdIsReadFromShared) {
  // The generated files hold one "name 0 0" line per animation.
  auto bf = std::make_shared<Character>(0, 0, "bf");
  // Three idles, four sing and four miss animations, five single ones from "dodge" to
  // "deathConfirm", and "scared" make 17.
  EXPECT_EQ(bf->animOffsets.size(), 17u);
  EXPECT_EQ(bf->animOffsets.count("singLEFTmiss"), 1u);
  auto angry = std::make_shared<Character>(0, 0, "kovrin-angry");
  EXPECT_EQ(angry->animOffsets.count("idle"), 1u);
}

TEST_F(CharacterTest, UnknownIdsAndOtherLetterCasesGetNoFrames) {
  // Ids are matched letter for letter, so "BF" is as unknown as "nobody".
  for (const char* id : {"BF", "Dad", "nobody", ""}) {
    slots.logged.clear();
    // Built for the player's side, which would mirror a "dad"; without a row no flip is applied.
    auto c = std::make_shared<Character>(0, 0, id, true);
    EXPECT_EQ(slots.logged.size(), 1u) << id;
    EXPECT_FALSE(c->frames()) << id;
    EXPECT_FALSE(c->flipX()) << id;
    // Playing a name without a sheet has to pass quietly and leave the offset at zero.
    c->playAnim("singLEFT");
    EXPECT_EQ(c->offset->x(), 0);
  }
}

// The name comes from a chart or a song's script: its warning is one line,
// control characters shown escaped, a long name cut at 64 bytes.
TEST_F(CharacterTest, AnUnknownNameIsLoggedOnOneLineCutShort) {
  // The longest name shown whole. At 64 bytes the closing quote and the sentence follow directly;
  // with one more, the first 64 are shown with the full length of 65 after them.
  const std::string longest(64, 'n');
  // The name with a zero byte is given its length of 8, since a string made from the bare literal
  // would end at "nul".
  const std::pair<std::string, std::string> cases[] = {
      {"dad\nwarning: a line of the game", "\"dad\\nwarning: a line of the game\""},
      {"\x1b[2Jdad\r", "\"\\x1b[2Jdad\\r\""},
      {std::string("nul\0here", 8), "\"nul\\x00here\""},
      {longest, "\"" + longest + "\" is"},
      {longest + "x", "\"" + longest + "... (65 bytes)\""},
  };
  for (const auto& [name, shown] : cases) {
    slots.logged.clear();
    auto c = std::make_shared<Character>(0, 0, name);
    ASSERT_EQ(slots.logged.size(), 1u) << shown;
    const std::string& line = slots.logged[0];
    EXPECT_NE(line.find(shown), std::string::npos) << line;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as control characters.
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) { return (unsigned char)ch < 0x20; })) << shown;
  }
}

TEST_F(CharacterTest, PlayerSideFlipsAndSwapsLeftAndRightOfOtherSheets) {
  auto opponent = std::make_shared<Character>(0, 0, "dad", false);
  auto player = std::make_shared<Character>(0, 0, "dad", true);
  EXPECT_FALSE(opponent->flipX());
  EXPECT_TRUE(player->flipX());
  // Mirroring turns a pose that points right into one that points left. The frames change places
  // under the names, so that "singLEFT" still points left on the player's side.
  EXPECT_EQ(framesOf(*player, "singLEFT"), framesOf(*opponent, "singRIGHT"));
  EXPECT_EQ(framesOf(*player, "singRIGHT"), framesOf(*opponent, "singLEFT"));
  EXPECT_EQ(framesOf(*player, "singUP"), framesOf(*opponent, "singUP"));

  // Misses change places too when the sheet has them.
  auto mirelokOpp = std::make_shared<Character>(0, 0, "mirelokplayer", false);
  auto mirelok = std::make_shared<Character>(0, 0, "mirelokplayer", true);
  EXPECT_EQ(framesOf(*mirelok, "singLEFTmiss"), framesOf(*mirelokOpp, "singRIGHTmiss"));
  // Names keep their offsets.
  mirelok->playAnim("singLEFT");
  // 40 is the x of "singLEFT" itself; had the offsets changed places with the frames, it would be
  // the 70 of "singRIGHT".
  EXPECT_EQ(mirelok->offset->x(), 40);

  // "bf" sheets face the right way already: flipped back, frames kept.
  auto bf = std::make_shared<Boyfriend>(0, 0);
  auto bfOpp = std::make_shared<Character>(0, 0, "bf", false);
  EXPECT_FALSE(bf->flipX());
  EXPECT_TRUE(bfOpp->flipX());
  EXPECT_EQ(framesOf(*bf, "singLEFT"), framesOf(*bfOpp, "singLEFT"));
}

TEST_F(CharacterTest, SingersDanceBackAfterTheirHoldSteps) {
  // 100 beats per minute: a step is 150 ms.
  struct Case {
    const char* id;
    double stillSinging, dancing;
  };
  // In steps of 150 ms, "dad" still sings after 6 and dances before 6.14 have passed; for "mevk"
  // the change lies between 3.87 and 4.07 steps.
  for (const Case& c : {Case{"dad", 0.9, 0.92}, Case{"mevk", 0.58, 0.61}}) {
    SCOPED_TRACE(c.id);
    auto ch = std::make_shared<Character>(0, 0, c.id);
    ch->playAnim("singUP");
    run(*ch, c.stillSinging, 0.01);
    EXPECT_EQ(current(*ch), "singUP");
    // Only the rest of the time is run, so the total since the sing is c.dancing seconds.
    run(*ch, c.dancing - c.stillSinging, 0.01);
    EXPECT_EQ(current(*ch), "idle");
    // Going back to the dance also clears the timer, so the next sing counts from zero.
    EXPECT_EQ(ch->holdTimer, 0);
  }
  // The player's own timer never sends it back; the play screen does.
  auto bf = std::make_shared<Boyfriend>(0, 0);
  bf->playAnim("singUP");
  run(*bf, 1.0, 0.01);
  EXPECT_EQ(current(*bf), "singUP");
  // The timer still counts for the player, past the limit that sent "dad" back, for the play
  // screen to use.
  EXPECT_NEAR(bf->holdTimer, 1.0, 1e-6);
}

TEST_F(CharacterTest, PartnerDanceFollowsItsLastSingDirection) {
  auto gf = std::make_shared<Character>(100, 100, "gf");
  EXPECT_TRUE(gf->danced);
  // "gf" has no sing animations in its designed list. The call still matters: the direction is
  // remembered and decides the side of the next dance.
  gf->playAnim("singLEFT");
  gf->dance();
  EXPECT_EQ(current(*gf), "danceLeft");
  gf->playAnim("singRIGHT");
  gf->dance();
  EXPECT_EQ(current(*gf), "danceRight");
  // Up and down have no side of their own: the dance that follows repeats the last pose,
  // danceRight, both here and after "singDOWN".
  gf->playAnim("singUP");
  gf->dance();
  EXPECT_EQ(current(*gf), "danceRight");
  gf->playAnim("singDOWN");
  gf->dance();
  EXPECT_EQ(current(*gf), "danceRight");
  // Scared or sad, no dance.
  gf->playAnim("scared");
  gf->dance();
  EXPECT_EQ(current(*gf), "scared");
  gf->playAnim("firegf");
  gf->dance();
  EXPECT_EQ(current(*gf), "firegf");
}

TEST_F(CharacterTest, DanceLeavesDodgesAndDebugCharactersAlone) {
  auto bf = std::make_shared<Boyfriend>(0, 0);
  bf->playAnim("dodge");
  bf->dance();
  EXPECT_EQ(current(*bf), "dodge");

  auto dad = std::make_shared<Character>(0, 0, "dad");
  // Without debug mode a dance would take the singer back to "idle"; with it the chosen animation
  // stays up for inspection.
  dad->debugMode = true;
  dad->playAnim("singUP");
  dad->dance();
  EXPECT_EQ(current(*dad), "singUP");
}

TEST_F(CharacterTest, FinishedMissRestartsTheIdleAtItsTenthFrame) {
  auto bf = std::make_shared<Boyfriend>(0, 0);
  bf->playAnim("singDOWNmiss");
  run(*bf, 1.0);
  ASSERT_EQ(current(*bf), "idle");
  // Restarted at frame 10 less than a second ago: 24 frames per second from 10.
  EXPECT_GE(bf->animation->curAnim()->curFrame(), 10);

  // Two seconds outlast the first death animation, and its end leads into the loop without another
  // call.
  bf->playAnim("firstDeath");
  run(*bf, 2.0);
  EXPECT_EQ(current(*bf), "deathLoop");
}

TEST_F(CharacterTest, DeathPlayersWaitOnTheirFirstFrame) {
  auto dead = std::make_shared<Boyfriend>(0, 0, "bf-dead");
  ASSERT_EQ(current(*dead), "firstDeath");
  // A new death character is held on its first frame at offset zero. The row's 490, 220 and the
  // movement come only with the explicit playAnim below.
  EXPECT_TRUE(dead->animation->curAnim()->paused);
  EXPECT_EQ(dead->offset->x(), 0);
  EXPECT_EQ(dead->offset->y(), 0);
  // Flipped by the row, and again for the player side.
  EXPECT_FALSE(dead->flipX());
  dead->playAnim("firstDeath");
  EXPECT_EQ(dead->offset->x(), 490);
  EXPECT_EQ(dead->offset->y(), 220);
  // Shows that playing the animation by name also lifted the pause: the frame number moves on.
  run(*dead, 0.5);
  EXPECT_GT(dead->animation->curAnim()->curFrame(), 0);
}

TEST_F(CharacterTest, PixelPlayerIsSixTimesLargerWithASmallerHitbox) {
  auto pixel = std::make_shared<Boyfriend>(0, 0, "bf-pixel");
  EXPECT_EQ(pixel->scale->x(), pixel->scale->y());
  EXPECT_NEAR(pixel->scale->x(), 6, 0.05);
  // Smoothing is off so that the enlarged pixels keep hard edges.
  EXPECT_FALSE(pixel->antialiasing());
  // The hitbox is the drawn size less 100 pixels in each direction, while the frame size itself
  // stays as in the sheet.
  EXPECT_NEAR(pixel->width(), pixel->frameWidth * pixel->scale->x() - 100, 1e-9);
  EXPECT_NEAR(pixel->height(), pixel->frameHeight * pixel->scale->y() - 100, 1e-9);
}

TEST_F(CharacterTest, SpikesFollowTheSingDirections) {
  for (const char* id : {"mevk", "hellmirk"}) {
    SCOPED_TRACE(id);
    auto c = std::make_shared<Character>(500, 500, id);
    ASSERT_TRUE(c->spikes1 && c->spikes2 && c->spikes3 && c->spikes4);
    // Fixed stage positions, wherever the character stands.
    EXPECT_EQ(c->spikes1->x(), -725);
    EXPECT_EQ(c->spikes4->y(), -90);
    EXPECT_EQ(c->spikes2->scale->x(), -1);
    // Hidden first, so that full alpha below is the work of playAnim.
    c->spikes2->set_alpha(0);
    c->playAnim("singUP");
    EXPECT_EQ(c->spikes2->alpha(), 1);
    ASSERT_TRUE(c->spikes2->animation->curAnim());
    EXPECT_EQ(c->spikes2->animation->curAnim()->name, "spike");
    // Takes the spike off frame 0. A restart by the second sing would then show as a different
    // frame number.
    run(*c->spikes2, 0.1);
    const int frame = c->spikes2->animation->curAnim()->curFrame();
    EXPECT_GT(frame, 0);
    // A second sing does not restart a running spike.
    c->playAnim("singUP");
    EXPECT_EQ(c->spikes2->animation->curAnim()->curFrame(), frame);
  }
}

class MultiAtlasTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    // A skip in the base SetUp does not stop this one; without the return, the sheets would be
    // loaded with no tree to load them from.
    if (IsSkipped()) return;
    loadBigSheets();
    PlayState::dad = std::make_shared<Character>(0, 0, "dad");
  }
};

TEST_F(MultiAtlasTest, BeforeTheNotesExistTheAntagonistIdlesInPerson) {
  auto m = std::make_shared<Character>(200, 300, "mirelok");
  // Building the antagonist builds its sub-characters too, one for each sheet it can change to.
  ASSERT_EQ(m->otherFrames.size(), 6u);
  m->playAnim("singLEFT");
  EXPECT_TRUE(m->visible());
  // Its own sheet has "idle" alone, so while generatedMusic is false a sing name falls back to
  // that.
  EXPECT_EQ(current(*m), "idle");
}

TEST_F(MultiAtlasTest, SingingShowsOneSubCharacter) {
  auto m = std::make_shared<Character>(200, 300, "mirelok");
  // From here on a sing name hides the antagonist and shows a sub-character in its place.
  PlayState::generatedMusic = true;
  m->playAnim("singLEFT");
  EXPECT_FALSE(m->visible());
  // Places in the list are fixed by direction: 0 answers "singLEFT" and, further down, 2 answers
  // "singUP".
  const auto& left = m->otherFrames[0];
  EXPECT_EQ(left->curCharacter, "vorpexHLeft");
  EXPECT_TRUE(left->visible());
  EXPECT_EQ(left->x(), 200);
  // Each sub-character has its own shift from the antagonist's position: 300 + 60 here, and 300 +
  // 80 for the one shown by "singUP".
  EXPECT_EQ(left->y(), 360);
  // The pose is a sheet of its own whose one animation is called "idle", so the sing name is not
  // what plays.
  EXPECT_EQ(left->currentAnimation(), "idle");
  for (size_t i = 1; i < m->otherFrames.size(); ++i) EXPECT_FALSE(m->otherFrames[i]->visible()) << i;

  m->playAnim("singUP");
  EXPECT_FALSE(left->visible());
  EXPECT_TRUE(m->otherFrames[2]->visible());
  EXPECT_EQ(m->otherFrames[2]->y(), 380);

  // Any other name shows the antagonist again.
  m->playAnim("idle");
  EXPECT_TRUE(m->visible());
}

TEST_F(MultiAtlasTest, FourPieceAntagonistPlaysRageAndCoolAsPlainNames) {
  auto m = std::make_shared<Character>(0, 0, "mirelokH");
  ASSERT_EQ(m->otherFrames.size(), 4u);
  PlayState::generatedMusic = true;
  // With four sub-characters there is none for rage or cool, so the antagonist itself stays in
  // view and the four remain hidden.
  m->playAnim("singRAGE");
  EXPECT_TRUE(m->visible());
  for (const auto& sub : m->otherFrames) EXPECT_FALSE(sub->visible());
  m->playAnim("singCOOL");
  EXPECT_TRUE(m->visible());
}

TEST_F(MultiAtlasTest, SubCharactersJoinThePlayStateHidden) {
  auto state = std::make_shared<pxe::PxState>();
  PlayState::staticVar = state;
  auto m = std::make_shared<Character>(0, 0, "mirelok");
  // The sub-characters go into the state held by PlayState::staticVar, which is why it is set
  // before this call.
  m->addOtherFrames();
  EXPECT_EQ(state->length, 6);
  for (const auto& sub : m->otherFrames) EXPECT_FALSE(sub->visible());
  state->destroy();
}

TEST_F(MultiAtlasTest, BigSheetsOutliveStateSwitches) {
  auto m = std::make_shared<Character>(0, 0, "mirelok");
  ASSERT_TRUE(m->graphic());
  // Two separate ways to lose a sheet are ruled out: persist keeps it through a state switch, and
  // the flag below keeps it when the last sprite using it is gone.
  EXPECT_TRUE(m->graphic()->persist);
  EXPECT_FALSE(m->graphic()->destroyOnNoUse());
  // Sub-characters never dance back by the hold rule.
  const auto& sub = m->otherFrames[0];
  sub->playAnim("idle");
  // Far beyond the hold limits of the singers above. Were the rule applied, the update would dance
  // and put the timer back to 0.
  sub->holdTimer = 10;
  sub->update(0.01);
  EXPECT_EQ(sub->holdTimer, 10);
}

TEST_F(MultiAtlasTest, DebugModeFreezesTheAntagonist) {
  auto m = std::make_shared<Character>(0, 0, "mirelok");
  PlayState::generatedMusic = true;
  m->playAnim("singLEFT");
  // Set while the left pose is showing: neither the idle nor the other direction asked for
  // afterwards changes what is visible.
  m->debugMode = true;
  m->playAnim("idle");
  m->playAnim("singRIGHT");
  EXPECT_FALSE(m->visible());
  EXPECT_TRUE(m->otherFrames[0]->visible());
  EXPECT_FALSE(m->otherFrames[1]->visible());
}

// "cacheImages" asks for the preloading screen's copies, which nothing
// makes: the characters still get their sheets.
TEST_F(CharacterTest, CachedImagesSettingStillGivesFrames) {
  setSetting("cacheImages", true);
  for (const char* id : {"bf", "gf", "dad", "vedevi"}) EXPECT_TRUE(std::make_shared<Character>(0, 0, id)->frames()) << id;
}

// "hairFall" belongs to "gf-dark", and the rule that ends it is "gf"'s: the
// finished fall stays.
TEST_F(CharacterTest, FinishedHairFallOfTheDarkPartnerStays) {
  auto gf = std::make_shared<Character>(0, 0, "gf-dark");
  gf->playAnim("hairFall");
  run(*gf, 1.0);
  EXPECT_EQ(current(*gf), "hairFall");
  // Makes sure the animation has reached its end, so that staying on it is not just a matter of
  // time left to play.
  EXPECT_TRUE(gf->animation->curAnim()->finished);
}

// ---- the offsets file reader, on files made here ----

class OffsetFileTest : public PlayTest {
 protected:
  // Builds on PlayTest directly, so the tests that write their own files run without the generated
  // tree. Once the root is set, assets are looked up in this folder, and a test has to put there
  // whatever it wants found.
  void SetUp() override {
    PlayTest::SetUp();
    root = slots.folder / "tree";
    std::filesystem::create_directories(root / "assets/shared/images/characters");
    kit::Assets::setRoot(root);
  }
  // Written in binary mode so that the line ends reach the reader exactly as given, a "\r\n" among
  // them.
  void write(const std::string& id, const std::string& text) {
    std::ofstream(root / ("assets/shared/images/characters/" + id + "Offsets.txt"), std::ios::binary) << text;
  }
  std::filesystem::path root;
};

TEST_F(OffsetFileTest, LinesAreSplitAtEverySingleBlank) {
  // Two blanks make an empty field between them, so "idle  5 3" reads as x nothing, y 5, and the 3
  // is left over. A missing or unreadable number counts as 0, hex and a plus sign are accepted, a
  // fraction is dropped and fields after the third are ignored. The second "singLEFT" line
  // replaces the first.
  write("test",
        "singLEFT 12 -6\n"
        "singUP 0x1A -3\r\n"
        "singDOWN -29\n"
        "scared\n"
        "idle  5 3\n"
        "hey 12.7 +4 99\n"
        "dodge abc 0X1f\n"
        "singLEFT 1 2\n");
  // An id without a row, so the character brings no offsets of its own into the comparison.
  auto c = std::make_shared<Character>(0, 0, "nobody");
  c->loadOffsetFile("test");
  struct Case {
    const char* name;
    double x, y;
  };
  for (const Case& e : {Case{"singLEFT", 1, 2}, Case{"singUP", 26, -3}, Case{"singDOWN", -29, 0},
                        Case{"scared", 0, 0}, Case{"idle", 0, 5}, Case{"hey", 12, 4}, Case{"dodge", 0, 31}}) {
    SCOPED_TRACE(e.name);
    // Asked before the lookup, because operator[] would add a missing name with an empty entry and
    // hide that the line was not read.
    ASSERT_EQ(c->animOffsets.count(e.name), 1u);
    EXPECT_EQ(c->animOffsets[e.name][0], e.x);
    EXPECT_EQ(c->animOffsets[e.name][1], e.y);
  }
}

TEST_F(OffsetFileTest, MissingFileAddsNothing) {
  auto c = std::make_shared<Character>(0, 0, "nobody");
  c->loadOffsetFile("absent");
  EXPECT_TRUE(c->animOffsets.empty());
}

// ---- a packer sheet whose numbers no picture holds ----

// The pixel-art character's packer sheet with its first idle frame given
// another width: at the largest a picture has it is read (and cut at the
// picture's edge), one past it the frame is left out with one line naming
// the sheet. Six times 2147483647 once reached the sprite's size as a
// negative whole number; the character now idles at six times its size on
// the frames it has.
TEST_F(OffsetFileTest, APackerCharacterFrameBeyondEveryPictureIsLeftOutAndTheRestPlay) {
  auto tree = generatedTree();
  if (!tree) GTEST_SKIP() << "the generated asset tree is not built";
  const std::string folder = "assets/shared/images/characters/";
  // The picture is copied once and stays the same; only the text beside it is rewritten for each
  // case.
  std::filesystem::copy_file(*tree / (folder + "vedevi.png"), root / (folder + "vedevi.png"));
  std::ifstream in(*tree / (folder + "vedevi.txt"), std::ios::binary);
  const std::string sheet{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string firstLine = "idle vedevi_0000 = 0 0 60 60\n";
  // The loop replaces exactly this many characters at the start of the sheet, so a different first
  // line would leave a damaged one behind.
  ASSERT_EQ(sheet.rfind(firstLine, 0), 0u) << "the generated sheet starts with its first idle frame";
  // Lists both files in the "shared" library, since the new root holds no manifest from which they
  // would be known.
  kit::AssetLibraries::addLibrary(kit::AssetLibraries::parseManifest(
      "shared", R"({"assets": [{"id": "assets/shared/images/characters/vedevi.png", "type": "IMAGE"},
                               {"id": "assets/shared/images/characters/vedevi.txt", "type": "TEXT"}]})"));
  Paths::setCurrentLevel("week1");  // as while a song plays: the picture is found in "shared"
  struct Case {
    const char* width;
    bool kept;
  };
  // The first two widths lie on either side of the limit; the third is the largest 32-bit signed
  // number, which six times over no longer fits.
  for (const Case c : {Case{"16384", true}, Case{"16385", false}, Case{"2147483647", false}}) {
    SCOPED_TRACE(c.width);
    // Empties the picture cache, so that each case reads the sheet just written and not the one
    // before.
    pxe::PxG::bitmap->reset();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the character reads it.
    std::ofstream(root / (folder + "vedevi.txt"), std::ios::binary)
        << "idle vedevi_0000 = 0 0 " << c.width << " 60\n" << sheet.substr(firstLine.size());
    slots.logged.clear();
    auto vedevi = std::make_shared<Character>(0, 0, "vedevi");
    ASSERT_TRUE(vedevi->frames());
    const std::vector<int> idle = framesOf(*vedevi, "idle");
    std::vector<std::string> sheetLines;
    // Other warnings may be logged as well; only lines that name this sheet are counted.
    for (const std::string& line : slots.logged)
      if (line.find("vedevi.txt") != std::string::npos) sheetLines.push_back(line);
    if (c.kept) {
      // The message is evaluated only when the check fails, and then there is a first line to
      // show.
      EXPECT_TRUE(sheetLines.empty()) << sheetLines.front();
      // The frame keeps the width its sheet line gives, even though the picture is smaller.
      EXPECT_EQ(vedevi->frameWidth, 16384);
    } else {
      ASSERT_EQ(sheetLines.size(), 1u);
      EXPECT_NE(sheetLines[0].find("frame \"idle vedevi_0000\" skipped: width \"" + std::string(c.width) +
                                   "\" is not a number from -16384 to 16384"),
                std::string::npos)
          << sheetLines[0];
      // With the first frame left out, the next idle frame sets the size, and it is 60 wide.
      EXPECT_EQ(vedevi->frameWidth, 60);
    }
    EXPECT_FALSE(idle.empty());
    EXPECT_EQ(current(*vedevi), "idle");
    EXPECT_NEAR(vedevi->scale->x(), 6, 0.05);
    // The size follows the frame width in both cases: about 360 for a frame of 60 and about 98304
    // for one of 16384. The tolerance of one pixel leaves room for rounding.
    EXPECT_NEAR(vedevi->width(), vedevi->frameWidth * vedevi->scale->x(), 1);
    // Runs the idle on through its other frames, as the size has to stay positive while it plays
    // and not only at the start.
    run(*vedevi, 1.0);
    EXPECT_GT(vedevi->width(), 0);
  }
}

TEST(OffsetNumber, ReadsSignDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    std::optional<long long> value;
  };
  // Reading stops at the first character that does not fit, so "12.7" gives 12 and "7px" gives 7.
  // Without a single digit there is no value, which differs from 0; the file reader above turns
  // that case into 0. "0x" and "0xZ" do have a digit, the leading zero, and so give 0.
  const Case cases[] = {{"12", 12},      {"-6", -6},     {"+4", 4},      {"0x1A", 26},   {"0X1f", 31},
                        {"-0x10", -16},  {"12.7", 12},   {"7px", 7},     {"", std::nullopt},
                        {"abc", std::nullopt}, {"-", std::nullopt}, {"0x", 0}, {"0xZ", 0}};
  for (const auto& c : cases) EXPECT_EQ(parseOffsetNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace game::test
