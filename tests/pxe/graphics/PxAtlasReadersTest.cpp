/*
 * Drives both atlas readers, fromSparrow for XML and fromSpriteSheetPacker for lines of the form
 * name = x y width height, against one 256 x 256 picture, and checks the frames, the returned
 * pointer and the log. The table tests walk their rows in a loop: reset the cache, read one
 * description, compare. The reset is needed because a picture that already has an atlas hands it
 * back without looking at the new description, so a row would otherwise see the frames of the row
 * before. Log lines gather in the fixture's shared list, so a test either compares with a count
 * taken before the read or clears the list under its mutex.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AtlasReaderTestSupport.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"

namespace pxe::test {
namespace {

// Expected numbers of a region, held as doubles so that fractional values such as 2.25 are
// compared as written.
struct Rect {
  double x, y, w, h;
};

void expectRect(const PxRect& r, Rect want) {
  // NaN is unequal even to itself, so two NaNs have to be matched by hand; other values must be
  // exactly equal, without tolerance.
  auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
  EXPECT_TRUE(same(r.x, want.x)) << r.x;
  EXPECT_TRUE(same(r.y, want.y)) << r.y;
  EXPECT_TRUE(same(r.width, want.w)) << r.width;
  EXPECT_TRUE(same(r.height, want.h)) << r.height;
}

// ---- Sparrow ---------------------------------------------------------------------

TEST_F(AtlasReaders, SparrowSubTextureBecomesOneFrame) {
  struct Case {
    const char* what;
    std::string element;
    Rect frame;
    // The whole size before trimming, and where the trimmed region sits inside it. The offset is
    // the negated frameX and frameY: frameX="-5" gives offsetX 5.
    double sourceW, sourceH, offsetX, offsetY;
    PxFrameAngle angle;
    bool flipX, flipY;
  };
  // The region stays as written even when rotated; an untrimmed rotated frame swaps just its whole
  // size, so 30 x 40 gives a source of 40 x 30. The integer row shows lenient parsing: "-2.9" is
  // cut to -2 and gives offset 2, "0x10" is 16 and gives -16, "abc" is 0, and " 12px" is 12. In
  // the clipped row x runs from 250 to 270 and is cut at 256, leaving 6 columns, while y runs from
  // -4 to 6 and is cut at 0, leaving 6 rows; the source size stays 20 x 10.
  const std::vector<Case> cases = {
      {"untrimmed", R"(<SubTexture name="f" x="1" y="2" width="30" height="40"/>)", {1, 2, 30, 40}, 30, 40, 0, 0,
       PxFrameAngle::ANGLE_0, false, false},
      {"trimmed",
       R"(<SubTexture name="f" x="0" y="0" width="120" height="200" frameX="-5" frameY="-3" frameWidth="130" frameHeight="210"/>)",
       {0, 0, 120, 200}, 130, 210, 5, 3, PxFrameAngle::ANGLE_0, false, false},
      {"rotated untrimmed swaps the whole size",
       R"(<SubTexture name="f" x="4" y="4" width="30" height="40" rotated="true"/>)", {4, 4, 30, 40}, 40, 30, 0, 0,
       PxFrameAngle::ANGLE_NEG_90, false, false},
      {"rotated trimmed keeps frameWidth and frameHeight",
       R"(<SubTexture name="f" x="4" y="4" width="30" height="40" rotated="true" frameX="-1" frameY="-2" frameWidth="50" frameHeight="60"/>)",
       {4, 4, 30, 40}, 50, 60, 1, 2, PxFrameAngle::ANGLE_NEG_90, false, false},
      {"only exactly true counts",
       R"(<SubTexture name="f" x="0" y="0" width="8" height="8" rotated="True" flipX="true" flipY="1"/>)",
       {0, 0, 8, 8}, 8, 8, 0, 0, PxFrameAngle::ANGLE_0, true, false},
      {"flipY alone", R"(<SubTexture name="f" x="0" y="0" width="8" height="8" flipY="true" flipX="TRUE"/>)",
       {0, 0, 8, 8}, 8, 8, 0, 0, PxFrameAngle::ANGLE_0, false, true},
      {"frameY without frameX is untrimmed",
       R"(<SubTexture name="f" x="0" y="0" width="8" height="9" frameY="-7" frameWidth="99" frameHeight="99"/>)",
       {0, 0, 8, 9}, 8, 9, 0, 0, PxFrameAngle::ANGLE_0, false, false},
      {"frame attributes read as integers",
       R"(<SubTexture name="f" x="0" y="0" width="8" height="8" frameX="-2.9" frameY="0x10" frameWidth="abc" frameHeight=" 12px"/>)",
       {0, 0, 8, 8}, 0, 12, 2, -16, PxFrameAngle::ANGLE_0, false, false},
      {"floats keep fractions", R"(<SubTexture name="f" x=" 1.5e1" y="2.25" width="3.5" height="4"/>)",
       {15, 2.25, 3.5, 4}, 3.5, 4, 0, 0, PxFrameAngle::ANGLE_0, false, false},
      {"clipped to the image, sizes taken before clipping",
       R"(<SubTexture name="f" x="250" y="-4" width="20" height="10"/>)", {250, 0, 6, 6}, 20, 10, 0, 0,
       PxFrameAngle::ANGLE_0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cache().reset();
    auto atlas = PxAtlasFrames::fromSparrow(kImage, sparrow(c.element));
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->numFrames(), 1);
    auto frame = atlas->getByName("f");
    ASSERT_NE(frame, nullptr);
    expectRect(*frame->frame(), c.frame);
    Rect source{0, 0, frame->sourceSize->x(), frame->sourceSize->y()};
    EXPECT_TRUE(std::isnan(c.sourceW) ? std::isnan(source.w) : source.w == c.sourceW) << source.w;
    EXPECT_EQ(source.h, c.sourceH);
    EXPECT_EQ(frame->offset->x(), c.offsetX);
    EXPECT_EQ(frame->offset->y(), c.offsetY);
    EXPECT_EQ(frame->angle, c.angle);
    EXPECT_EQ(frame->flipX, c.flipX);
    EXPECT_EQ(frame->flipY, c.flipY);
  }
}

// A sprite turns atlas numbers into whole pixels; no number, or one far
// beyond any picture, must never get that far.
TEST_F(AtlasReaders, SparrowFrameWithUnusableNumbersIsSkippedAndReported) {
  struct Case {
    const char* what;
    std::string bad;
    // The text that must directly follow the word "skipped: " in the log line. It begins with the
    // attribute and its value as written, so the message points at the exact number.
    std::string reported;
  };
  // The accepted range includes both ends, -16384 and 16384, so -16385 is the nearest integer that
  // fails. The last row has a usable region and fails on frameWidth alone: the whole size of a
  // trimmed frame is held to the same range.
  const std::vector<Case> cases = {
      {"no number", R"(<SubTexture name="bad" x="0" y="0" width="w" height="1"/>)", "width \"w\" is not a number"},
      {"beyond every picture", R"(<SubTexture name="bad" x="0" y="0" width="1" height="1e30"/>)", "height \"1e30\""},
      {"beyond the doubles", R"(<SubTexture name="bad" x="1e999" y="0" width="1" height="1"/>)", "x \"1e999\""},
      {"just beyond the largest picture", R"(<SubTexture name="bad" x="0" y="-16385" width="1" height="1"/>)", "y \"-16385\""},
      {"trimmed whole size",
       R"(<SubTexture name="bad" x="0" y="0" width="1" height="1" frameX="0" frameY="0" frameWidth="99999999" frameHeight="1"/>)",
       "frameWidth \"99999999\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cache().reset();
    size_t before = logCount();
    // The bad element stands between two good ones, so the test shows that reading goes on past
    // it. The last one is 16384 on each side, exactly at the limit: it is accepted although it
    // reaches far beyond the picture.
    auto atlas = PxAtlasFrames::fromSparrow(
        kImage, sparrow(R"(<SubTexture name="ok" x="0" y="0" width="4" height="4"/>)" + c.bad +
                        R"(<SubTexture name="after" x="4" y="0" width="16384" height="16384"/>)"));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->numFrames(), 2);
    EXPECT_NE(atlas->getByName("ok"), nullptr);
    EXPECT_NE(atlas->getByName("after"), nullptr);
    EXPECT_EQ(atlas->getByName("bad"), nullptr);
    // The log is not cleared between rows, hence the difference. Stopping here on a mismatch also
    // guarantees a last line for the message below.
    ASSERT_EQ(logCount(), before + 1);
    EXPECT_EQ(linesWith("SubTexture \"bad\" skipped: " + c.reported), 1u) << logged.back();
  }
  cache().reset();
  size_t before = logCount();
  // Two bad frames and no good one still give an atlas, just an empty one. The single log line
  // describes the first skipped frame and adds the number of the others, here 1, so a broken file
  // cannot flood the log. A literal "nan" counts as unusable too.
  auto atlas = PxAtlasFrames::fromSparrow(kImage, sparrow(R"(<SubTexture name="a" x="0" y="0" width="w" height="1"/>
      <SubTexture name="b" x="0" y="0" width="1" height="nan"/>)"));
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->numFrames(), 0);
  ASSERT_EQ(logCount(), before + 1);
  EXPECT_EQ(linesWith("SubTexture \"a\" skipped: width \"w\" is not a number from -16384 to 16384 (and 1 more)"), 1u)
      << logged.back();
}

TEST_F(AtlasReaders, SparrowReadsOnlyDirectSubTextureChildrenInOrderAndKeepsTheFirstOfAName) {
  // Neither the root's name nor its attributes matter. The element inside the group is not a
  // direct child and the lowercase tag is another name in XML, so both are passed over; the second
  // "b" loses to the first.
  const std::string xml = R"(<?xml version="1.0"?>
<anyRoot anything="ignored">
  <SubTexture name="b" x="0" y="0" width="10" height="10"/>
  <group><SubTexture name="nested" x="0" y="0" width="1" height="1"/></group>
  <subtexture name="lowercase" x="0" y="0" width="1" height="1"/>
  <SubTexture name="a" x="10" y="0" width="10" height="10"/>
  <SubTexture name="b" x="50" y="50" width="5" height="5"/>
  <!-- a comment -->
  <SubTexture name="c" x="20" y="0" width="10" height="10"/>
</anyRoot>)";
  auto atlas = PxAtlasFrames::fromSparrow(kImage, xml);
  ASSERT_NE(atlas, nullptr);
  std::vector<std::string> names;
  // The name is optional, so a frame without one would appear as "?" and fail the comparison
  // instead of being dereferenced empty.
  for (const auto& f : atlas->frames) names.push_back(f->name.value_or("?"));
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "c"}));
  expectRect(*atlas->getByName("b")->frame(), {0, 0, 10, 10});
  // Passing over duplicates and foreign elements is normal reading and leaves no line behind.
  EXPECT_EQ(linesWith("Sparrow"), 0u);
}

// A missing attribute is treated more strictly than an unusable number: the whole description is
// refused, including good frames read before it, whereas a bad number costs just its own frame.
TEST_F(AtlasReaders, SparrowFailureIsOneLineLeavesNothingRegisteredAndALaterCorrectReadWorks) {
  struct Case {
    const char* what;
    std::string description;
    std::string reported;
  };
  // Some rows lack several attributes at once, and the one reported fixes the order of reading.
  // The element without x also has frameX but no frameY, frameWidth or frameHeight, and x must be
  // the one named.
  const std::vector<Case> cases = {
      {"missing name", sparrow(R"(<SubTexture x="0" y="0" width="1" height="1"/>)"),
       "SubTexture is missing attribute name"},
      {"missing height after a good frame",
       sparrow(R"(<SubTexture name="ok" x="0" y="0" width="1" height="1"/><SubTexture name="b" x="0" y="0" width="1"/>)"),
       "SubTexture is missing attribute height"},
      {"trimmed without frameY",
       sparrow(R"(<SubTexture name="t" x="0" y="0" width="1" height="1" frameX="0" frameWidth="1" frameHeight="1"/>)"),
       "SubTexture is missing attribute frameY"},
      {"x is fetched before frameX's partners",
       sparrow(R"(<SubTexture name="t" y="0" width="1" height="1" frameX="0"/>)"),
       "SubTexture is missing attribute x"},
      {"malformed", "<TextureAtlas><SubTexture name=\"a\" x=\"0\" y=\"0\" width=\"1\" height=\"1\">", "malformed XML"},
      {"no element (a mistyped asset id read as text)", "images/sheet-typo.xml", "no XML element"},
      {"empty", "", "no XML element"},
  };
  const std::string good = sparrow(R"(<SubTexture name="good" x="0" y="0" width="4" height="4"/>)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cache().reset();
    size_t before = logCount();
    EXPECT_EQ(PxAtlasFrames::fromSparrow(kImage, c.description), nullptr);
    ASSERT_EQ(logCount(), before + 1);
    EXPECT_EQ(linesWith(c.reported), 1u) << logged.back();
    // The count is over the whole log, and each row names the same picture, so it stays at 1 only
    // because the log is cleared at the end of each pass.
    EXPECT_EQ(linesWith("\"images/sheet.png\""), 1u) << logged.back();
    ASSERT_NE(sheet(), nullptr) << "the picture stays cached";
    // Looked up both by findFrame and in the list of collections, so that a half-built atlas
    // cannot be left attached. If one were, the next read would return it as if it were complete.
    EXPECT_EQ(PxAtlasFrames::findFrame(sheet()), nullptr);
    EXPECT_TRUE(sheet()->getFrameCollections(PxFrameCollectionType::ATLAS).empty());

    // No cache reset comes before this read on purpose: the same picture record that saw the
    // failure has to accept a correct description.
    auto atlas = PxAtlasFrames::fromSparrow(kImage, good);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->numFrames(), 1);
    EXPECT_NE(atlas->getByName("good"), nullptr);
    EXPECT_EQ(logCount(), before + 1);
    // The lock comes last in the pass because logCount and linesWith take the same mutex, which is
    // not recursive; calling them after this line would deadlock.
    std::lock_guard<std::mutex> lock(logMutex);
    logged.clear();
  }
}

TEST_F(AtlasReaders, OneAtlasPerImageWhateverTheLaterDescriptionOrReader) {
  auto first = PxAtlasFrames::fromSparrow(kImage, sparrow(R"(<SubTexture name="one" x="0" y="0" width="4" height="4"/>)"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PxAtlasFrames::fromSparrow(kImage, sparrow(R"(<SubTexture name="two" x="0" y="0" width="4" height="4"/>)")),
            first);
  // If this text were parsed it would log an error and give null. The same atlas and the empty log
  // checked below show that the existing atlas is found first.
  EXPECT_EQ(PxAtlasFrames::fromSparrow(kImage, "<broken"), first) << "not read at all";
  EXPECT_EQ(PxAtlasFrames::fromSpriteSheetPacker(kImage, "three = 0 0 1 1"), first);
  // The overload taking the picture itself follows the same order: with no atlas yet a missing
  // description gives null, but here the atlas is returned.
  EXPECT_EQ(PxAtlasFrames::fromSparrow(sheet(), std::nullopt), first) << "found before the description is looked at";
  EXPECT_EQ(first->numFrames(), 1);
  EXPECT_EQ(sheet()->getFrameCollections(PxFrameCollectionType::ATLAS).size(), 1u);
  EXPECT_EQ(logCount(), 0u);

  // The other direction, on a second picture because the first already has its atlas: a packer
  // atlas made first is what the Sparrow reader returns, even for a description with no frames.
  writePng("images/other.png", 8, 8, 0xFF000000);
  auto packed = PxAtlasFrames::fromSpriteSheetPacker("images/other.png", "p = 0 0 2 2");
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(PxAtlasFrames::fromSparrow("images/other.png", sparrow("")), packed);
}

TEST_F(AtlasReaders, DescriptionIsAnAssetIdWhenSuchAnAssetExistsElseTheTextItself) {
  // The file's text differs from its id, so a frame called fromFile can only come from opening the
  // file. Had the id been taken as XML text, the read would have failed.
  writeFile("images/sheet.xml", sparrow(R"(<SubTexture name="fromFile" x="0" y="0" width="4" height="4"/>)"));
  auto atlas = PxAtlasFrames::fromSparrow(kImage, "images/sheet.xml");
  ASSERT_NE(atlas, nullptr);
  EXPECT_NE(atlas->getByName("fromFile"), nullptr);

  // The packer reader would accept the id itself as a line and make a frame named after it, so the
  // check by name is what tells the two readings apart.
  writePng("images/p.png", 8, 8, 0xFF000000);
  writeFile("images/p.txt", "fromFile = 1 1 2 2\n");
  auto packed = PxAtlasFrames::fromSpriteSheetPacker("images/p.png", "images/p.txt");
  ASSERT_NE(packed, nullptr);
  EXPECT_NE(packed->getByName("fromFile"), nullptr);
}

TEST_F(AtlasReaders, NoPictureOrNoDescriptionGivesNull) {
  size_t before = logCount();
  // The broken description would add a line of its own if it were parsed. Its absence proves that
  // the picture is fetched first.
  EXPECT_EQ(PxAtlasFrames::fromSparrow("images/missing.png", "<broken"), nullptr);
  EXPECT_EQ(linesWith("Sparrow"), 0u) << "the description is not read without a picture";
  EXPECT_GT(logCount(), before) << "the missing picture itself is reported";

  EXPECT_EQ(PxAtlasFrames::fromSparrow(kImage, std::nullopt), nullptr);
  EXPECT_EQ(PxAtlasFrames::fromSpriteSheetPacker(kImage, std::nullopt), nullptr);
  // sheet() looks in the cache without loading, so a result here means the calls above had already
  // loaded the picture before they gave up on the description.
  ASSERT_NE(sheet(), nullptr) << "the picture stays cached";
  EXPECT_EQ(PxAtlasFrames::findFrame(sheet()), nullptr);
}

// ---- packer text -------------------------------------------------------------------

TEST_F(AtlasReaders, PackerLinesBecomeFrames) {
  struct Frame {
    std::string name;
    Rect rect;
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<Frame> frames;
    // Set for text that yields one empty frame and nothing else. The reader still returns an atlas
    // but logs one line, since such text may be a wrong asset id.
    bool doubted = false;
  };
  // Between two frames a blank line is a line with an empty name and no numbers, giving a 0 x 0
  // frame; the next blank line has the same empty name and is dropped as a duplicate. Numbers are
  // split at single spaces, so "1  2 3 4" has the fields 1, empty, 2, 3, 4: the empty one reads as
  // 0, the first four are used and the 4 falls away. A region from 250 to 260 is cut at 256, which
  // leaves 6.
  const std::vector<Case> cases = {
      {"plain", "a = 1 2 3 4\nb = 5 6 7 8", {{"a", {1, 2, 3, 4}}, {"b", {5, 6, 7, 8}}}},
      {"CRLF and trailing line feeds", "a = 1 2 3 4\r\nb = 5 6 7 8\r\n\r\n", {{"a", {1, 2, 3, 4}}, {"b", {5, 6, 7, 8}}}},
      {"leading blank lines", "\n\n  \na = 1 2 3 4", {{"a", {1, 2, 3, 4}}}},
      {"a blank line between is one empty frame, a second adds nothing",
       "a = 1 2 3 4\n\nb = 5 6 7 8\n   \nc = 0 0 1 1",
       {{"a", {1, 2, 3, 4}}, {"", {0, 0, 0, 0}}, {"b", {5, 6, 7, 8}}, {"c", {0, 0, 1, 1}}}},
      {"names and numbers stripped", "  spaced name \t=\t 9 8 7 6  ", {{"spaced name", {9, 8, 7, 6}}}},
      {"missing numbers are 0", "a = 1 2", {{"a", {1, 2, 0, 0}}}},
      {"two spaces make an empty field", "a = 1  2 3 4", {{"a", {1, 0, 2, 3}}}},
      {"a second equals sign ends the numbers", "a = 1 2 = 3 4", {{"a", {1, 2, 0, 0}}}},
      {"numbers read as integers", "a = 1.9 0x10 x 5", {{"a", {1, 16, 0, 5}}}},
      {"first of a name stays", "a = 1 1 1 1\na = 2 2 2 2", {{"a", {1, 1, 1, 1}}}},
      {"clipped to the picture", "a = 250 250 10 10", {{"a", {250, 250, 6, 6}}}},
      {"a line without equals names the frame", "lonely one\na = 1 1 1 1",
       {{"lonely one", {0, 0, 0, 0}}, {"a", {1, 1, 1, 1}}}},
      {"empty text", "", {{"", {0, 0, 0, 0}}}, true},
      {"white space only", " \r\n\t ", {{"", {0, 0, 0, 0}}}, true},
      {"a mistyped asset id", "images/sheet-typo.txt", {{"images/sheet-typo.txt", {0, 0, 0, 0}}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cache().reset();
    size_t before = logCount();
    auto atlas = PxAtlasFrames::fromSpriteSheetPacker(kImage, c.text);
    ASSERT_NE(atlas, nullptr);
    // Stops the row when the counts differ, because the loop below indexes the atlas by the
    // position in the expected list.
    ASSERT_EQ(atlas->numFrames(), static_cast<int>(c.frames.size()));
    for (size_t i = 0; i < c.frames.size(); ++i) {
      // Compared by position and not by name, which also fixes the order of the frames as that of
      // the lines.
      const auto& frame = atlas->frames[i];
      EXPECT_EQ(frame->name, c.frames[i].name);
      expectRect(*frame->frame(), c.frames[i].rect);
      EXPECT_EQ(frame->offset->x(), 0);
      EXPECT_EQ(frame->offset->y(), 0);
      EXPECT_EQ(frame->angle, PxFrameAngle::ANGLE_0);
      EXPECT_FALSE(frame->flipX);
      EXPECT_FALSE(frame->flipY);
    }
    EXPECT_EQ(logCount(), before + (c.doubted ? 1 : 0));
  }
}

TEST_F(AtlasReaders, PackerSourceSizeIsTheWrittenSize) {
  // The region from 250 to 270 is cut to 6 columns, but the source size keeps the 20 of the text,
  // as with Sparrow.
  auto atlas = PxAtlasFrames::fromSpriteSheetPacker(kImage, "edge = 250 0 20 30");
  ASSERT_NE(atlas, nullptr);
  auto frame = atlas->getByName("edge");
  EXPECT_EQ(frame->sourceSize->x(), 20);
  EXPECT_EQ(frame->sourceSize->y(), 30);
}

// ---- one ranging for both kinds ---------------------------------------------------

// The same frame numbers, written as a SubTexture and as a packer line, are
// judged alike: within what a picture can hold, sizes not negative, and a
// region that shows some of the 256 x 256 picture. A frame that fails is
// left out with one line naming the description's file; the frames around
// it stay, so the sprite still draws them.
TEST_F(AtlasReaders, BothKindsLeaveOutAFrameOfNegativeSizeOrOutsideThePictureAndKeepTheRest) {
  // The numbers are kept as text so that both formats receive the same characters, including
  // values such as -2147483648 at the edge of a 32-bit integer.
  struct Case {
    const char* x;
    const char* y;
    const char* width;
    const char* height;
    const char* said;  // empty: kept
  };
  const char* outside = "its region lies outside the 256 x 256 picture";
  // A region has to overlap the picture by at least one pixel: x -1 with width 2 covers columns -1
  // and 0 and stays, while width 1 covers column -1 alone and is left out. The exception is a size
  // of 0, which is kept although it shows nothing. The range is checked on each number by itself,
  // so -16384 with width 16385 fails on the width even though the right edge would be 1.
  const Case cases[] = {
      {"0", "0", "256", "256", ""},
      {"255", "255", "1", "1", ""},
      {"256", "0", "1", "1", outside},
      {"0", "256", "1", "1", outside},
      {"-1", "0", "2", "1", ""},
      {"-1", "0", "1", "1", outside},
      {"0", "-1", "1", "1", outside},
      {"0", "0", "0", "5", ""},
      {"0", "0", "-1", "1", "width \"-1\" is negative"},
      {"0", "0", "1", "-1", "height \"-1\" is negative"},
      {"-16384", "0", "16385", "1", "width \"16385\" is not a number from -16384 to 16384"},
      {"0", "0", "16384", "60", ""},
      {"0", "0", "2147483647", "60", "width \"2147483647\" is not a number from -16384 to 16384"},
      {"-2147483648", "0", "1", "1", "x \"-2147483648\" is not a number from -16384 to 16384"},
  };
  for (const Case& c : cases) {
    for (const bool packer : {false, true}) {
      const std::string numbers = std::string(c.x) + " " + c.y + " " + c.width + " " + c.height;
      SCOPED_TRACE(std::string(packer ? "packer " : "Sparrow ") + numbers);
      cache().reset();
      {
        // The inner block releases the mutex before the atlas is read; the log sink takes the same
        // mutex, so holding it any longer would deadlock on the first reported frame.
        std::lock_guard<std::mutex> lock(logMutex);
        logged.clear();
      }
      // The description goes through a file, not as text, because the expected line names the
      // file. Each pass overwrites it.
      const std::string file = packer ? "images/sheet.txt" : "images/sheet.xml";
      if (packer) {
        writeFile(file, "logo0000 = 0 0 8 8\nlogo0001 = " + numbers + "\nlogo0002 = 8 0 8 8\n");
      } else {
        writeFile(file, sparrow(R"(<SubTexture name="logo0000" x="0" y="0" width="8" height="8"/>)"
                                "<SubTexture name=\"logo0001\" x=\"" + std::string(c.x) + "\" y=\"" + c.y +
                                "\" width=\"" + c.width + "\" height=\"" + c.height + "\"/>" +
                                R"(<SubTexture name="logo0002" x="8" y="0" width="8" height="8"/>)"));
      }
      auto atlas = packer ? PxAtlasFrames::fromSpriteSheetPacker(kImage, file) : PxAtlasFrames::fromSparrow(kImage, file);
      ASSERT_NE(atlas, nullptr);
      // An empty string starts with its terminating zero, so this is true for the rows that expect
      // no message.
      const bool kept = *c.said == 0;
      EXPECT_EQ(atlas->numFrames(), kept ? 3 : 2);
      EXPECT_NE(atlas->getByName("logo0000"), nullptr);
      EXPECT_NE(atlas->getByName("logo0002"), nullptr);
      EXPECT_EQ(atlas->getByName("logo0001") != nullptr, kept);
      // Held to the end of the pass, since the list is read directly from here on and nothing
      // below logs or calls a helper that locks.
      std::lock_guard<std::mutex> lock(logMutex);
      if (kept) {
        EXPECT_TRUE(logged.empty()) << logged.front();
        continue;
      }
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_NE(logged[0].find("atlas of \"images/sheet.png\" read from \"" + file + "\": "), std::string::npos)
          << logged[0];
      // The search starts at the quoted frame name and leaves out the word before it, so one
      // expectation serves both formats.
      EXPECT_NE(logged[0].find("\"logo0001\" skipped: " + std::string(c.said)), std::string::npos) << logged[0];
    }
  }
}

// What the player sees of a logo one of whose frames is left out: the
// animation plays the frames that are left, and the sprite draws them.
TEST_F(AtlasReaders, ASpriteAnimatesTheFramesLeftWhenOneIsLeftOut) {
  // Frame 0001 begins at x 300, right of the 256 wide picture, and 0002 has a negative width. The
  // two are reported together in one line that describes the first, and 0000 and 0003 remain.
  auto atlas = PxAtlasFrames::fromSparrow(
      kImage, sparrow(R"(<SubTexture name="logo bumpin0000" x="0" y="0" width="40" height="30"/>
                         <SubTexture name="logo bumpin0001" x="300" y="0" width="40" height="30"/>
                         <SubTexture name="logo bumpin0002" x="0" y="0" width="-40" height="30"/>
                         <SubTexture name="logo bumpin0003" x="40" y="0" width="40" height="30"/>)"));
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(linesWith("SubTexture \"logo bumpin0001\" skipped: its region lies outside the 256 x 256 picture (and 1 more)"),
            1u);
  auto logo = std::make_shared<PxSprite>();
  logo->set_frames(atlas);
  logo->animation->addByPrefix("bump", "logo bumpin", 24);
  logo->animation->play("bump");
  ASSERT_TRUE(logo->animation->curAnim());
  // The prefix matches just the frames in the atlas, so the gap in the numbering from 0000 to 0003
  // does not leave a hole in the animation.
  EXPECT_EQ(logo->animation->curAnim()->numFrames(), 2);
  EXPECT_EQ(logo->frameWidth, 40);
  EXPECT_EQ(logo->frameHeight, 30);
  // Each update lasts one frame at 24 per second, so four of them cover twice the length of the
  // two-frame animation.
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    logo->update(1.0 / 24);
    ASSERT_TRUE(logo->frame());
    EXPECT_EQ(logo->frame()->frame()->width, 40) << "every frame it shows draws";
    EXPECT_GT(logo->frame()->frame()->height, 0);
  }
}

// ---- bounds ---------------------------------------------------------------------

// A description is bounded in frames (counted before any is made) and in
// bytes (a file over the bound is refused by its size, unread); each bound
// at its edge and one past, for both readers, from a file and as text.
TEST_F(AtlasReaders, ADescriptionOverItsFrameOrByteBoundIsRefusedInOneLine) {
  auto sparrowFrames = [](size_t count) {
    std::string body;
    for (size_t i = 0; i < count; ++i)
      body += "<SubTexture name=\"f" + std::to_string(i) + "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>\n";
    return sparrow(body);
  };
  // Line breaks stand between the lines and not after the last, so the number of lines is exactly
  // the count asked for. One more break could shift the edge being tested.
  auto packerFrames = [](size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += (i ? "\nf" : "f") + std::to_string(i) + " = 0 0 1 1";
    return text;
  };
  // Makes a file of an exact size without building its content in memory: resize_file extends the
  // empty file with zero bytes. It returns the id so that the call can stand directly in the
  // table.
  auto sparse = [this](const std::string& id, size_t size) {
    writeFile(id, "");
    std::filesystem::resize_file(root / id, size);
    return id;
  };
  // The expected messages below spell out 20000 and 8388608, which is 8 x 1024 x 1024, so changing
  // either constant means changing those texts as well.
  constexpr size_t kFrames = PxAtlasFrames::MAX_FRAMES;
  constexpr size_t kBytes = PxAtlasFrames::MAX_DESCRIPTION_BYTES;
  struct Case {
    const char* what;
    bool packer;
    std::string description;  // an asset id or the text itself
    int frames;               // -1: refused
    std::string said;         // empty: nothing said
  };
  writeFile("images/at-frames.xml", sparrowFrames(kFrames));
  writeFile("images/past-frames.xml", sparrowFrames(kFrames + 1));
  writeFile("images/at-frames.txt", packerFrames(kFrames));
  writeFile("images/past-frames.txt", packerFrames(kFrames + 1));
  // Each limit is inclusive. The long Sparrow text is one "<" and kBytes spaces, which makes it a
  // single byte too large. At the exact byte limit the read still gives null, but for another
  // reason, and the message is what tells the two apart.
  const Case cases[] = {
      {"Sparrow, frames at the bound", false, "images/at-frames.xml", int(kFrames), ""},
      {"Sparrow, a frame past it", false, "images/past-frames.xml", -1, "it holds more than 20000 frames"},
      {"Sparrow text, a frame past it", false, sparrowFrames(kFrames + 1), -1, "it holds more than 20000 frames"},
      {"packer, lines at the bound", true, "images/at-frames.txt", int(kFrames), ""},
      {"packer, a line past it", true, "images/past-frames.txt", -1, "it holds more than 20000 lines"},
      // At the bound the file is read (and found to be no XML).
      {"Sparrow, bytes at the bound", false, sparse("images/at-bytes.xml", kBytes), -1, "no XML element"},
      {"Sparrow, a byte past it", false, sparse("images/past-bytes.xml", kBytes + 1), -1,
       "it is larger than 8388608 bytes"},
      {"Sparrow text, a byte past it", false, "<" + std::string(kBytes, ' '), -1, "it is larger than 8388608 bytes"},
      {"packer, a byte past it", true, sparse("images/past-bytes.txt", kBytes + 1), -1,
       "it is larger than 8388608 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cache().reset();
    {
      std::lock_guard<std::mutex> lock(logMutex);
      logged.clear();
    }
    auto atlas = c.packer ? PxAtlasFrames::fromSpriteSheetPacker(kImage, c.description)
                          : PxAtlasFrames::fromSparrow(kImage, c.description);
    if (c.frames < 0) {
      EXPECT_EQ(atlas, nullptr);
      // A refusal costs the atlas and not the picture, which stays cached with no collection
      // attached.
      ASSERT_NE(sheet(), nullptr);
      EXPECT_TRUE(sheet()->getFrameCollections(PxFrameCollectionType::ATLAS).empty());
    } else {
      ASSERT_NE(atlas, nullptr);
      EXPECT_EQ(atlas->numFrames(), c.frames);
    }
    std::lock_guard<std::mutex> lock(logMutex);
    if (c.said.empty()) {
      EXPECT_TRUE(logged.empty()) << logged.front();
      continue;
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(c.said), std::string::npos) << logged[0];
  }
}

}  // namespace
}  // namespace pxe::test
