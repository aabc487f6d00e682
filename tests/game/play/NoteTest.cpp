/*
 * Builds notes and hold pieces directly and checks their place, skin, colour, size, hit window and
 * per-frame state. A note reads the chart in PlayState::SONG, the settings, the story week and the
 * scroll speed while it is being constructed, so tests set these first and build the note
 * afterwards. Pieces are chained through the previous note given to the constructor, and building
 * one may reshape the piece before it. The update tests move Conductor::songPosition by hand and
 * call update() for one frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "PlayFixture.h"
#include "game/play/Note.h"
#include "platform/assets/Assets.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFramesCollection.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace game::test {
namespace {

using NotePtr = std::shared_ptr<Note>;

// Answers an empty string when no animation is current, so a comparison fails plainly instead of
// dereferencing null.
std::string current(const Note& n) {
  const auto& anim = n.animation->curAnim();
  return anim ? anim->name : std::string();
}

// The graphic's cache key names the sheet, which lets tests tell skins apart and later drop the
// picture from the cache.
std::string sheetOf(const Note& n) { return n.graphic() ? n.graphic()->key : std::string(); }

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

class NoteTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    if (!useGeneratedTree()) GTEST_SKIP() << "the generated asset tree is not built";
    song(kit::ValueMap{{"song", "Test"}, {"speed", 2.0}});
  }
  // Replaces the whole chart, so a field such as noteStyle from an earlier case is gone unless the
  // new record holds it too.
  static void song(kit::ValueMap record) { PlayState::SONG = SongData(kit::Value(std::move(record))); }
};

TEST_F(NoteTest, HeadStandsInItsLaneFarAboveTheScreen) {
  setSetting("antialiasing", true);
  for (int lane = 0; lane < 4; ++lane) {
    auto n = std::make_shared<Note>(1000, lane);
    // Lanes are 112 apart from 50 on, so lane 3 stands at 386.
    EXPECT_EQ(n->x(), 50 + 112 * lane);
    EXPECT_EQ(n->y(), -2000);
    EXPECT_EQ(current(*n), n->dataColor[static_cast<size_t>(lane)] + "Scroll");
    EXPECT_EQ(n->originColor, lane);
    EXPECT_TRUE(n->antialiasing());
    EXPECT_TRUE(contains(sheetOf(*n), "NOTE_assets"));
    // The standard skin is drawn at 0.7 of its sheet.
    EXPECT_NEAR(n->width(), n->frameWidth * 0.7, 1.0);
    // A note built without a previous one is its own previous note, so prevNote() is not null
    // here.
    EXPECT_EQ(n->prevNote(), n);
  }
}

TEST_F(NoteTest, NegativeTimesAndOffsets) {
  auto early = std::make_shared<Note>(-50, 0);
  // A negative time is raised to 0 for play, while rStrumTime keeps the value that was passed in.
  EXPECT_EQ(early->strumTime, 0);
  EXPECT_EQ(early->rStrumTime, -50);

  setSetting("offset", 12.5);
  PlayState::songOffset = 3;
  // The offset setting and the song's own offset add up: 12.5 + 3 = 15.5 below the usual -2000.
  EXPECT_EQ(std::make_shared<Note>(0, 0)->y(), -2000 + 15.5);
  // The editor places its notes itself.
  EXPECT_EQ(std::make_shared<Note>(0, 0, nullptr, false, true)->y(), -2000);
}

TEST_F(NoteTest, SkinFollowsStyleTypeAndEditor) {
  struct Case {
    const char* style;  // null: the chart has no style
    int week;
    int type;
    bool editor;
    const char* sheet;
  };
  // A style in the chart decides over the week, so "normal" in week 6 is not pixel; without a
  // style, week 6 is. The pixel skin wins over type 2, and the editor shows the standard sheet
  // whatever the rest says.
  const Case cases[] = {{nullptr, 6, 0, false, "arrows-pixels"}, {nullptr, 1, 0, false, "NOTE_assets"},
                        {"pixel", 0, 0, false, "arrows-pixels"}, {"pixel", 0, 2, false, "arrows-pixels"},
                        {"normal", 6, 0, false, "NOTE_assets"},  {"normal", 0, 2, false, "HELLMRKNOTE_assets"},
                        {nullptr, 0, 2, false, "HELLMRKNOTE_assets"}, {"pixel", 6, 2, true, "NOTE_assets"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.style ? c.style : "null") + " week " + std::to_string(c.week) + " type " +
                 std::to_string(c.type) + (c.editor ? " editor" : ""));
    kit::ValueMap record{{"song", "Test"}, {"speed", 1.0}};
    if (c.style) record["noteStyle"] = c.style;
    song(record);
    PlayState::storyWeek = c.week;
    auto n = std::make_shared<Note>(0, 1, nullptr, false, c.editor, false, 0, c.type);
    EXPECT_TRUE(contains(sheetOf(*n), c.sheet)) << sheetOf(*n);
    EXPECT_EQ(current(*n), "blueScroll");
  }
}

TEST_F(NoteTest, TypeTwoSkinIsSmoothAndShiftedLeft) {
  setSetting("antialiasing", false);
  auto n = std::make_shared<Note>(0, 1, nullptr, false, false, false, 0, 2);
  // This skin is smoothed even though the setting was just switched off.
  EXPECT_TRUE(n->antialiasing());
  EXPECT_EQ(n->x(), 50 - 10 + 112);
}

TEST_F(NoteTest, PixelSkinUsesTheGridCells) {
  song({{"song", "Test"}, {"noteStyle", "pixel"}, {"speed", 1.0}});
  auto head = std::make_shared<Note>(0, 2);
  EXPECT_EQ(head->frameWidth, 17);
  // In lane 2 the head is cell 6, which is 4 + 2, and the hold body is cell 2.
  EXPECT_EQ(*head->animation->getByName("greenScroll")->frames, std::vector<int>{6});
  EXPECT_EQ(*head->animation->getByName("greenhold")->frames, std::vector<int>{2});
  EXPECT_NEAR(head->scale->x(), 6, 0.01);
  // Pieces are cut to 7 by 6 cells rather than the head's 17, so the size shows which sheet was
  // loaded.
  auto piece = std::make_shared<Note>(150, 2, head, true);
  EXPECT_EQ(piece->frameWidth, 7);
  EXPECT_EQ(piece->frameHeight, 6);
  EXPECT_EQ(current(*piece), "greenholdend");
}

TEST_F(NoteTest, ColourByRhythmTurnsTheBorrowedArt) {
  setSetting("stepMania", true);
  struct Case {
    double beat;
    int lane;
    int colour;
    double angle;
  };
  // The beat's fraction picks the colour: 3 on a whole beat, 1 on a half, 2 on a quarter, 0 for
  // the rest. The art belongs to that colour's lane, so it is turned to point the way of the
  // note's own lane. Lane 0 on beat 0 borrows lane 3's arrow and turns it by 180.
  const Case cases[] = {{0, 0, 3, 180},       {0, 3, 3, 0},          {0.5, 0, 1, 90},     {1.0 / 3, 1, 0, -90},
                        {0.25, 0, 2, 180 - 270}, {1.0 / 6, 2, 0, 90}, {1.0 / 8, 0, 0, 0}, {0.1, 3, 0, -180},
                        {2, 1, 3, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE("beat " + std::to_string(c.beat) + " lane " + std::to_string(c.lane));
    auto n = std::make_shared<Note>(0, c.lane, nullptr, false, false, false, c.beat);
    EXPECT_EQ(n->originColor, c.colour);
    EXPECT_EQ(current(*n), n->dataColor[static_cast<size_t>(c.colour)] + "Scroll");
    EXPECT_EQ(n->localAngle, c.angle);
    EXPECT_EQ(n->originAngle, c.angle);
  }
}

TEST_F(NoteTest, ColourByRhythmLeavesPiecesAndScriptedSongsAlone) {
  setSetting("stepMania", true);
  auto head = std::make_shared<Note>(0, 0, nullptr, false, false, false, 0.5);
  // Beat 0 on its own would give colour 3, so the colour 1 found below can only have come from the
  // head on the half beat.
  auto piece = std::make_shared<Note>(150, 0, head, true, false, false, 0);
  // A piece takes the head's colour and turn.
  EXPECT_EQ(piece->originColor, 1);
  EXPECT_EQ(piece->originAngle, 90);
  EXPECT_EQ(current(*piece), "blueholdend");

  // The running screen is found through PlayState::instance, so it has to be set before the note
  // is built.
  auto screen = std::make_shared<PlayState>();
  screen->executeModchart = true;
  PlayState::instance = screen;
  auto scripted = std::make_shared<Note>(0, 0, nullptr, false, false, false, 0.5);
  EXPECT_EQ(scripted->originColor, 0);
  EXPECT_EQ(scripted->localAngle, 0);
}

TEST_F(NoteTest, HoldPiecesJoinWithoutGaps) {
  struct Case {
    double chartSpeed, setting, h;
  };
  // h = 0.45 x step (150 ms) x speed rounded to two decimals.
  for (const Case& c : {Case{2.456, 1, 0.45 * 150 * 2.46}, Case{3, 2.456, 0.45 * 150 * 2.46}, Case{3, 1, 202.5}}) {
    SCOPED_TRACE(c.chartSpeed);
    song({{"song", "Test"}, {"speed", c.chartSpeed}});
    PlayStateChangeables::scrollSpeed = c.setting;
    EXPECT_NEAR(Note::stepHeight(), c.h, 1e-9);

    auto head = std::make_shared<Note>(0, 1);
    auto first = std::make_shared<Note>(150, 1, head, true);
    // The newest piece of a chain is built as its end cap, because nothing follows it yet.
    EXPECT_EQ(current(*first), "blueholdend");
    EXPECT_EQ(first->alpha(), 0.6);
    // Centred on the head.
    EXPECT_NEAR(first->x() + first->width() / 2, head->x() + head->width() / 2, 1e-9);

    // Building the next piece turns the one before it from an end cap into a hold body and
    // stretches it to a step.
    auto second = std::make_shared<Note>(300, 1, first, true);
    EXPECT_EQ(current(*first), "bluehold");
    // One pixel more than the step makes neighbouring pieces overlap, which hides the seam.
    EXPECT_NEAR(first->height(), c.h + 1, 1e-9);
    // The offset is rounded half up to a whole pixel, for end caps and stretched pieces alike.
    EXPECT_EQ(first->noteYOff, static_cast<int>(std::floor(-first->offset->y() + 0.5)));
    EXPECT_EQ(second->noteYOff, static_cast<int>(std::floor(-second->offset->y() + 0.5)));
    EXPECT_EQ(current(*second), "blueholdend");
    // The head stays a head.
    EXPECT_EQ(current(*head), "blueScroll");
  }
}

TEST_F(NoteTest, NotesOfASkinShareItsFramesAndFindThemAgainWhenThePictureGoes) {
  auto first = std::make_shared<Note>(0, 0);
  auto second = std::make_shared<Note>(100, 0);
  ASSERT_TRUE(first->frames());
  EXPECT_EQ(first->frames(), second->frames());
  // Each note has animations of its own, made alike.
  auto scroll = first->animation->getByName("purpleScroll");
  ASSERT_TRUE(scroll);
  EXPECT_NE(scroll, second->animation->getByName("purpleScroll"));
  EXPECT_EQ(*scroll->frames, *second->animation->getByName("purpleScroll")->frames);
  EXPECT_EQ(first->animation->getNameList().size(), 12u);

  // Once the picture has left the cache, a new note finds it again, even
  // while a note of the old one is still around.
  const std::string key = sheetOf(*first);
  // Only the second note is destroyed; the first still holds the old frames when the picture
  // leaves the cache.
  second->destroy();
  pxe::PxG::bitmap->removeByKey(key);
  auto later = std::make_shared<Note>(0, 1);
  ASSERT_TRUE(later->graphic());
  EXPECT_FALSE(later->graphic()->isDestroyed());
  // The picture must be the one the cache holds now, not the removed one that the first note still
  // refers to.
  EXPECT_EQ(later->graphic(), pxe::PxG::bitmap->get(key));
  EXPECT_EQ(current(*later), "blueScroll");
  EXPECT_EQ(later->frame(), later->frames()->frames[later->animation->curAnim()->curIndex()]);
}

TEST_F(NoteTest, AMissingSkinIsLookedUpAndReportedOncePerSong) {
  // A tree without the notes' picture.
  const auto empty = slots.file("no-assets");
  std::filesystem::create_directories(empty);
  kit::Assets::setRoot(empty);
  // Counts over the whole log since the test began, so the totals below add up from one build to
  // the next.
  auto reports = [this] {
    return std::count_if(slots.logged.begin(), slots.logged.end(),
                         [](const std::string& line) { return contains(line, "NOTE_assets"); });
  };
  auto buildSong = [] {
    // As the play screen builds a song's notes.
    Note::forgetSkins();
    // The snapshot lives until the lambda returns. While it stands, the four notes share one
    // failed lookup; the lone note built after it looks for itself.
    const Note::SettingsSnapshot batch;
    for (int lane = 0; lane < 4; ++lane) EXPECT_FALSE(std::make_shared<Note>(lane * 100.0, lane)->frames());
  };
  buildSong();
  const auto once = reports();
  // One lookup may log several lines, so later counts are checked as multiples of the first.
  EXPECT_GE(once, 1);
  buildSong();
  EXPECT_EQ(reports(), 2 * once);
  // Outside a song's notes, a note looks again.
  auto lone = std::make_shared<Note>(0, 0);
  EXPECT_EQ(reports(), 3 * once);
}

TEST_F(NoteTest, PieceWithoutPreviousStretchesItself) {
  auto lone = std::make_shared<Note>(0, 3, nullptr, true);
  EXPECT_EQ(lone->prevNote(), lone);
  // With itself as the previous note, the piece turns itself into a hold body, and no end cap is
  // left.
  EXPECT_EQ(current(*lone), "redhold");
  EXPECT_NEAR(lone->height(), Note::stepHeight() + 1, 1e-9);
}

TEST_F(NoteTest, EditorPiecesSitThirtyPixelsRight) {
  auto head = std::make_shared<Note>(0, 0, nullptr, false, true);
  auto play = std::make_shared<Note>(150, 0, head, true, false);
  auto editor = std::make_shared<Note>(150, 0, head, true, true);
  EXPECT_EQ(editor->x(), play->x() + 30);
}

TEST_F(NoteTest, DownscrollFlipsOnlyPieces) {
  setSetting("downscroll", true);
  auto head = std::make_shared<Note>(0, 0);
  EXPECT_FALSE(head->flipY());
  EXPECT_TRUE(std::make_shared<Note>(150, 0, head, true)->flipY());
}

TEST_F(NoteTest, HitWindowsFollowTheSafeFramesAndRate) {
  struct Case {
    bool mustPress;
    bool sustain;
    int type;
    double rate;
    double d;  // strumTime - songPosition
    bool hittable;
  };
  // At rate 1 a head can be hit from 166 ms early to 166 ms late, and a piece from only 83 early.
  // Rate 0.5 doubles the early reach to 332. Type 2 is narrower, 33 early and 49 late, and its
  // late side does not widen at rate 0.5. A note that is not the player's can never be hit.
  const Case cases[] = {
      {true, false, 0, 1, 166, true},   {true, false, 0, 1, 167, false},  {true, false, 0, 1, -166, true},
      {true, false, 0, 1, -167, false}, {true, true, 0, 1, 83, true},     {true, true, 0, 1, 84, false},
      {true, true, 0, 1, -166, true},   {true, false, 0, 0.5, 332, true}, {true, false, 0, 0.5, 333, false},
      {true, false, 0, 2, 167, false},  {true, false, 2, 1, 33, true},    {true, false, 2, 1, 34, false},
      {true, false, 2, 1, -49, true},   {true, false, 2, 0.5, -50, false}, {false, false, 0, 1, 0, false}};
  // Far enough from 0 that no case gives a negative time, which the note would raise to 0.
  Conductor::songPosition = 10000;
  for (const auto& c : cases) {
    SCOPED_TRACE("d " + std::to_string(c.d) + " rate " + std::to_string(c.rate) + " type " + std::to_string(c.type));
    PlayState::songMultiplier = c.rate;
    auto n = std::make_shared<Note>(10000 + c.d, 0, nullptr, c.sustain, false, false, 0, c.type);
    n->mustPress = c.mustPress;
    n->update(0);
    EXPECT_EQ(n->canBeHit, c.hittable);
  }
}

TEST_F(NoteTest, OpponentNotesCountAsHitFromTheirTime) {
  auto n = std::make_shared<Note>(1000, 0);
  Conductor::songPosition = 999;
  n->update(0);
  EXPECT_FALSE(n->wasGoodHit);
  Conductor::songPosition = 1000;
  n->update(0);
  EXPECT_TRUE(n->wasGoodHit);
  // Never cleared again.
  Conductor::songPosition = 0;
  n->update(0);
  EXPECT_TRUE(n->wasGoodHit);
  EXPECT_FALSE(n->canBeHit);
}

TEST_F(NoteTest, AngleAndDimmingEachFrame) {
  setSetting("stepMania", true);
  auto n = std::make_shared<Note>(5000, 0);
  // Lane 0 on beat 0 borrows lane 3's art, hence the 180 the sums below start from.
  ASSERT_EQ(n->localAngle, 180);
  n->modAngle = 15;
  n->update(0);
  // The angle is the script's turn plus the note's own, 15 + 180; once modifiedByLua is set, only
  // the script's 15 is left.
  EXPECT_EQ(n->angle(), 195);
  n->modifiedByLua = true;
  n->update(0);
  EXPECT_EQ(n->angle(), 15);

  n->modifiedByLua = false;
  n->sustainActive = false;
  n->update(0);
  EXPECT_DOUBLE_EQ(n->alpha(), 0.3);

  auto late = std::make_shared<Note>(5000, 0);
  late->mustPress = true;
  late->tooLate = true;
  late->update(0);
  EXPECT_DOUBLE_EQ(late->alpha(), 0.3);
}

TEST_F(NoteTest, FieldsAreReachableByName) {
  auto head = std::make_shared<Note>(0, 0);
  auto piece = std::make_shared<Note>(150, 0, head, true);
  EXPECT_TRUE(piece->setProperty("modAngle", 45.0));
  EXPECT_EQ(piece->modAngle, 45);
  EXPECT_EQ(piece->getProperty("strumTime").asFloat(), 150);
  EXPECT_EQ(piece->getProperty("isSustainNote").asBool(), true);
  // Notes read by name come back as the same shared objects, not as copies.
  EXPECT_EQ(piece->getProperty("prevNote").as<Note>(), head);
  head->children.push_back(piece);
  piece->parent = head;
  EXPECT_EQ(piece->getProperty("parent").as<Note>(), head);
  EXPECT_EQ(head->getProperty("children").asArray()->size(), 1u);
}

}  // namespace
}  // namespace game::test
