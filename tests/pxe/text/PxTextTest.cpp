/*
 * Checks the text sprite from its setters to the pixels of its picture: when a change marks the
 * picture stale, when it is rebuilt, how large it gets and how border and glyphs are layered.
 * Setters mark the picture, and the next draw or size read rebuilds it once. RecordingText logs
 * each copy of the text field made on the way, so tests can count rebuilds and compare offsets
 * without judging pixels. The fixture prepares fonts and asset root before the game and takes them
 * down after it. A last test needs no game and follows the loading of the engine's own fonts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "pxe/GameHarness.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapData.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextField.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/system/PxAssets.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/text/PxText.h"
#include "support/TempFolder.h"

namespace pxe::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A text that records every copy of its text field it draws: into which
// bitmap and where the drawing matrix put it.
struct RecordingText : PxText {
  using PxText::PxText;
  // One call of drawTextFieldTo. The target tells whether the copy went into the picture itself or
  // into a separate layer; x and y are the matrix translation at that moment.
  struct Copy {
    kit::BitmapData* target;
    double x, y;
  };
  std::vector<Copy> copies;
  void drawTextFieldTo(kit::BitmapData& bitmap) override {
    // Noted before the base call, and by value, because the matrix is reused for the next copy.
    copies.push_back({&bitmap, _matrix.tx, _matrix.ty});
    PxText::drawTextFieldTo(bitmap);
  }
  // Null when the text has no graphic, as after destroy.
  kit::BitmapData* picture() const { return graphic() ? graphic()->bitmap().get() : nullptr; }
};

// Text sprites in a 1280 x 720 game without a window. The monospaced DejaVu
// face stands in for the engine's default family; a font asset of the game
// is registered under its family name.
struct PxTextTest : ::testing::Test {
  fs::path root;
  fs::path oldRoot;
  kit::LogSink oldSink;
  // Held by pointer so that SetUp can start the game after the fonts are registered and TearDown
  // can end it before they are cleared.
  std::unique_ptr<GameHarness> h;

  void SetUp() override {
    kit::FontRegistry::clear();
    // Silences the log during the tests; the sink that was in place is kept and put back at the
    // end.
    oldSink = kit::setLogSink([](kit::LogLevel, std::string_view) {});
    // The process id keeps test processes that run side by side out of each other's folders.
    root = fs::temp_directory_path() / ("pxe-text-" + std::to_string(::getpid()));
    fs::create_directories(root / "assets/fonts");
    // A proportional face under the asset's file name, so the game font differs from the
    // monospaced default.
    fs::copy_file(kSans, root / "assets/fonts/vcr.ttf", fs::copy_options::overwrite_existing);
    oldRoot = kit::Assets::root();
    kit::Assets::setRoot(root);
    ASSERT_TRUE(kit::FontRegistry::registerFile(kMono, PxAssets::FONT_DEFAULT));
    ASSERT_TRUE(kit::FontRegistry::registerFont("assets/fonts/vcr.ttf", "VCR OSD Mono"));
    kit::FontRegistry::setDefaultFamily(PxAssets::FONT_DEFAULT);
    h = std::make_unique<GameHarness>();
  }
  void TearDown() override {
    // The game goes first, while the asset root, the files and the fonts it may still use are in
    // place.
    h.reset();
    kit::Assets::setRoot(oldRoot);
    fs::remove_all(root);
    kit::FontRegistry::clear();
    kit::setLogSink(oldSink);
  }

  static std::shared_ptr<RecordingText> text(const std::string& s = "Hello", double fieldWidth = 0, int size = 16) {
    auto t = std::make_shared<RecordingText>(0, 0, fieldWidth, s, size);
    // Starts the record empty, so the counts in a test cover just the draws it causes itself.
    t->copies.clear();
    return t;
  }
};

TEST_F(PxTextTest, AnEmptyTextKeepsEmptyButLaysOutOneSpace) {
  auto t = std::make_shared<PxText>(10, 20);
  EXPECT_EQ(t->text(), "");
  // The field holds a space in place of the empty string, so it still measures one line and the
  // picture gets a usable height.
  EXPECT_EQ(t->textField->text(), " ");
  ASSERT_TRUE(t->graphic());
  EXPECT_FALSE(t->regenPending());
  // The picture is 4 pixels taller than the measured text, cut to whole pixels.
  EXPECT_EQ(t->graphic()->height, static_cast<int>(t->textField->textHeight() + 4));
  EXPECT_EQ(t->graphic()->width, static_cast<int>(t->textField->width()));
  EXPECT_EQ(t->allowCollisions, PX_NONE);
  EXPECT_FALSE(t->moves());
  EXPECT_EQ(t->x(), 10);
  EXPECT_EQ(t->size(), 8);
  EXPECT_EQ(t->font(), PxAssets::FONT_DEFAULT);
  EXPECT_TRUE(t->textField->embedFonts);
  EXPECT_FALSE(t->textField->selectable);
  t->destroy();
}

TEST_F(PxTextTest, EachPictureHasItsOwnKeyAndTheOldOneLeavesTheCache) {
  auto a = text("one");
  auto b = text("two");
  std::string keyA = a->graphic()->key, keyB = b->graphic()->key;
  // The first text gets the bare name as its key; the second needs another key with the same
  // beginning, since two texts must not share one picture.
  EXPECT_EQ(keyA, "text");
  EXPECT_NE(keyB, keyA);
  EXPECT_EQ(keyB.rfind("text", 0), 0u);
  EXPECT_EQ(PxG::bitmap->get(keyA), a->graphic());
  EXPECT_EQ(PxG::bitmap->get(keyB), b->graphic());

  // A longer text needs a wider picture: a new key, and the old picture goes.
  auto old = a->graphic();
  a->set_text("one and more");
  // The setter alone replaces nothing; the draw rebuilds the picture and lets the old key go.
  a->draw();
  EXPECT_NE(a->graphic(), old);
  EXPECT_NE(a->graphic()->key, keyA);
  EXPECT_EQ(PxG::bitmap->get(keyA), nullptr);
  a->destroy();
  b->destroy();
  EXPECT_EQ(PxG::bitmap->get(keyB), nullptr);
}

TEST_F(PxTextTest, SeveralChangesRebuildOnceAtTheNextUse) {
  auto t = text("abc");
  t->set_text("abcdef");
  t->set_size(20);
  t->set_color(0xFFFF0000);
  t->set_alignment("center");
  EXPECT_TRUE(t->regenPending());
  EXPECT_TRUE(t->copies.empty());
  t->draw();
  // Without a border a rebuild makes exactly one copy, so the number of copies equals the number
  // of rebuilds: four changes, one rebuild.
  EXPECT_EQ(t->copies.size(), 1u);
  EXPECT_FALSE(t->regenPending());
  t->draw();
  (void)t->width();
  t->updateHitbox();
  EXPECT_EQ(t->copies.size(), 1u);

  // Reading the size rebuilds a stale picture at once.
  double before = t->width();
  t->set_text("abcdefghijkl");
  // The new text is still unbuilt here, so the width read has to rebuild before it answers; that
  // is the second copy.
  EXPECT_GT(t->width(), before);
  EXPECT_EQ(t->copies.size(), 2u);
  EXPECT_EQ(t->width(), t->graphic()->width);
  t->destroy();
}

TEST_F(PxTextTest, UnchangedValuesMarkNothing) {
  auto t = text("same");
  t->set_text("same");
  EXPECT_FALSE(t->regenPending());

  // Only the low 24 bits count: not even the sprite's colour changes.
  uint32_t spriteColor = t->color();
  t->set_color(0x00FFFFFF);
  EXPECT_FALSE(t->regenPending());
  EXPECT_EQ(t->color(), spriteColor);
  t->set_color(0xFF00FF00);
  EXPECT_TRUE(t->regenPending());
  EXPECT_EQ(t->color(), 0xFF00FF00u);
  t->draw();
  // The low 24 bits equal those of the current colour, so the call changes nothing, and the stored
  // alpha stays 0xFF although 0x00 was passed.
  t->set_color(0x0000FF00);
  EXPECT_FALSE(t->regenPending());
  EXPECT_EQ(t->color(), 0xFF00FF00u);
  // The text colour never tints the picture.
  EXPECT_FALSE(t->useColorTransform);

  // Border values are kept while there is no border, and take effect with one.
  t->set_borderColor(0xFFFF0000);
  t->set_borderSize(3);
  t->set_borderQuality(0.5);
  EXPECT_FALSE(t->regenPending());
  EXPECT_EQ(t->borderSize(), 3);
  t->set_borderStyle(PxTextBorderStyle::OUTLINE);
  EXPECT_TRUE(t->regenPending());
  t->draw();
  // Repeating the values that are already set must not mark the picture, even now that there is a
  // border.
  t->set_borderStyle(PxTextBorderStyle::OUTLINE);
  t->set_borderSize(3);
  EXPECT_FALSE(t->regenPending());

  // The quality is limited to 0 through 1, and the setter returns the value kept: 2 gives 1, and
  // -1 gives 0.
  EXPECT_EQ(t->set_borderQuality(2), 1);
  EXPECT_EQ(t->borderQuality(), 1);
  t->set_borderQuality(-1);
  EXPECT_EQ(t->borderQuality(), 0);
  t->destroy();
}

TEST_F(PxTextTest, AutoSizedFieldsFollowTheTextAndFixedOnesWrapIt) {
  auto grow = text("short");
  EXPECT_TRUE(grow->autoSize());
  EXPECT_FALSE(grow->wordWrap());
  double shortWidth = grow->width();
  // The automatic width is the measured text plus 4, cut to whole pixels.
  EXPECT_EQ(shortWidth, std::trunc(grow->textField->textWidth() + 4));
  grow->set_text("a much longer line of text that never wraps");
  EXPECT_GT(grow->width(), shortWidth);
  EXPECT_EQ(grow->textField->numLines(), 1);

  // A field width other than 0 turns automatic sizing off and wrapping on; the width then stays at
  // 200 and the height follows the number of lines.
  auto fixed = text("a much longer line of text that has to wrap", 200);
  EXPECT_FALSE(fixed->autoSize());
  EXPECT_TRUE(fixed->wordWrap());
  EXPECT_EQ(fixed->width(), 200);
  EXPECT_EQ(fixed->fieldWidth(), 200);
  EXPECT_GT(fixed->textField->numLines(), 1);
  EXPECT_EQ(fixed->height(), std::trunc(fixed->textField->textHeight() + 4));

  // Back to automatic width: one line again.
  fixed->set_fieldWidth(0);
  EXPECT_TRUE(fixed->regenPending());
  // Reading the width rebuilds the picture, and the line that had to wrap at 200 now lies in one
  // piece.
  EXPECT_GT(fixed->width(), 200);
  EXPECT_EQ(fixed->textField->numLines(), 1);
  grow->destroy();
  fixed->destroy();
}

TEST_F(PxTextTest, AnEmptiedTextKeepsItsHeightAndIsCleared) {
  auto t = text("x");
  int height = t->graphic()->height;
  t->set_text("");
  t->draw();
  // The height holds because the space laid out for the empty text is as tall as the line before
  // it.
  EXPECT_EQ(t->graphic()->height, height);
  // No copy is drawn for an empty text. The old glyph must still go, so the loop checks that each
  // pixel is fully transparent.
  EXPECT_TRUE(t->copies.empty());
  auto* bmp = t->picture();
  for (int y = 0; y < bmp->height(); ++y)
    for (int x = 0; x < bmp->width(); ++x) ASSERT_EQ(bmp->getPixel32(x, y), 0u);
  t->destroy();
}

TEST_F(PxTextTest, BorderStylesDrawTheirCopiesInOrder) {
  using Offsets = std::vector<std::pair<double, double>>;
  // One pass of an outline of width 2: eight copies around the text, starting at the top left and
  // going clockwise.
  const Offsets ring2 = {{-2, -2}, {0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}};
  struct Case {
    const char* name;
    PxTextBorderStyle style;
    double size, quality;
    std::pair<double, double> shadowOffset;
    Offsets border;                // where the border copies land, in order
    std::pair<double, double> at;  // where the text itself lands
  };
  // An outline makes size times quality passes, but at least one: 2 x 0.5 and 2 x 0 both give a
  // single ring at distance 2. A shadow of size 3 steps to 1, 2 and 3, whatever its offset. The
  // offset moves the text instead, by size x (1 - offset): {1, 1} gives {0, 0}, and {2, 0} gives
  // {3 x -1, 3 x 1}, which is {-3, 3}.
  const Case cases[] = {
      {"none", PxTextBorderStyle::NONE, 2, 1, {1, 1}, {}, {0, 0}},
      {"outline one pass", PxTextBorderStyle::OUTLINE, 2, 0.5, {1, 1}, ring2, {0, 0}},
      {"outline quality 0", PxTextBorderStyle::OUTLINE, 2, 0, {1, 1}, ring2, {0, 0}},
      {"outline fast", PxTextBorderStyle::OUTLINE_FAST, 1, 1, {1, 1}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {0, 0}},
      {"shadow", PxTextBorderStyle::SHADOW, 3, 1, {1, 1}, {{1, 1}, {2, 2}, {3, 3}}, {0, 0}},
      {"shadow moved", PxTextBorderStyle::SHADOW, 3, 1, {2, 0}, {{1, 1}, {2, 2}, {3, 3}}, {-3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = text("Hi");
    t->shadowOffset->set(c.shadowOffset.first, c.shadowOffset.second);
    t->setFormat(std::nullopt, 16, 0xFFFFFFFF, std::nullopt, c.style, 0xFF000000);
    t->set_borderSize(c.size);
    t->set_borderQuality(c.quality);
    t->draw();
    // The extra copy is the text itself. It comes last so that it lies on top of its border.
    ASSERT_EQ(t->copies.size(), c.border.size() + 1);
    for (size_t i = 0; i < c.border.size(); ++i) {
      EXPECT_DOUBLE_EQ(t->copies[i].x, c.border[i].first) << "copy " << i;
      EXPECT_DOUBLE_EQ(t->copies[i].y, c.border[i].second) << "copy " << i;
    }
    EXPECT_DOUBLE_EQ(t->copies.back().x, c.at.first);
    EXPECT_DOUBLE_EQ(t->copies.back().y, c.at.second);
    t->destroy();
  }
}

TEST_F(PxTextTest, AnOutlineOfWidthThreeDrawsThreeRings) {
  auto t = text("Hi");
  t->setFormat(std::nullopt, 16, 0xFFFFFFFF, std::nullopt, PxTextBorderStyle::OUTLINE, 0xFF000000);
  t->set_borderSize(3);
  t->draw();
  // Three rings of eight copies and the text make 25. Copies 0, 8 and 16 are the top left corners
  // of the rings, at distances 1, 2 and 3.
  ASSERT_EQ(t->copies.size(), 25u);
  EXPECT_DOUBLE_EQ(t->copies[0].x, -1);   // first ring
  EXPECT_DOUBLE_EQ(t->copies[8].x, -2);   // second ring
  EXPECT_DOUBLE_EQ(t->copies[16].y, -3);  // third ring
  EXPECT_DOUBLE_EQ(t->copies[24].x, 0);
  EXPECT_DOUBLE_EQ(t->copies[24].y, 0);
  t->destroy();
}

TEST_F(PxTextTest, ATranslucentBorderGoesThroughItsOwnLayer) {
  // Covers a half-transparent and an opaque border; an opaque one is drawn straight into the
  // picture.
  for (uint32_t borderColor : {0x80FF0000u, 0xFFFF0000u}) {
    SCOPED_TRACE(borderColor);
    auto t = text("Hi", 0, 32);
    t->setFormat(std::nullopt, 32, 0xFFFFFFFF, std::nullopt, PxTextBorderStyle::OUTLINE_FAST, borderColor);
    t->draw();
    // Four corner copies for the fast outline, then the text.
    ASSERT_EQ(t->copies.size(), 5u);
    bool translucent = (borderColor >> 24) < 0xFF;
    // The two comparisons must agree: a border copy lands in the picture exactly when the border
    // is opaque. Drawn there directly, overlapping translucent copies would add up to more than
    // the wanted alpha.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(t->copies[i].target == t->picture(), !translucent) << "copy " << i;
    EXPECT_EQ(t->copies.back().target, t->picture());
    // The layer's alpha is scaled down before it lands under the text: the
    // border alone (pure red, no glyph over it) is at most half opaque.
    uint32_t maxBorderAlpha = 0;
    auto* bmp = t->picture();
    for (int y = 0; y < bmp->height(); ++y)
      for (int x = 0; x < bmp->width(); ++x) {
        uint32_t p = bmp->getPixel32(x, y);
        // Pixels of another colour are blended with the glyph and say nothing about the border's
        // own alpha.
        if ((p & 0xFFFFFF) == 0xFF0000) maxBorderAlpha = std::max(maxBorderAlpha, p >> 24);
      }
    // The tolerance of 1 allows for rounding when the layer's alpha is scaled to 0x80.
    EXPECT_NEAR(maxBorderAlpha, translucent ? 0x80 : 0xFF, 1);
    t->destroy();
  }
}

TEST_F(PxTextTest, TheBorderLayerAlwaysMatchesThePicture) {
  auto t = text("ab");
  t->setFormat(std::nullopt, 16, 0xFFFFFFFF, std::nullopt, PxTextBorderStyle::OUTLINE_FAST, 0x80FF0000);
  t->draw();
  // Grown while the border is opaque, then translucent again at the new size.
  t->set_borderColor(0xFFFF0000);
  // The picture grows while no layer is in use, so a layer kept from "ab" would be too small for
  // the translucent draw that follows.
  t->set_text("abcdefgh");
  t->draw();
  t->set_borderColor(0x80FF0000);
  // Drops the copies of the two earlier draws, so that index 0 is the first border copy of the
  // last one.
  t->copies.clear();
  t->draw();
  ASSERT_EQ(t->copies.size(), 5u);
  EXPECT_NE(t->copies[0].target, t->picture());
  EXPECT_EQ(t->copies[0].target->width(), t->picture()->width());
  EXPECT_EQ(t->copies[0].target->height(), t->picture()->height());
  t->destroy();
}

TEST_F(PxTextTest, WildSizesStayWithinBounds) {
  auto t = text("wide", 1e12);
  // The width is capped at 8192 pixels, so a huge field width cannot ask for a bitmap of that
  // size.
  EXPECT_EQ(t->graphic()->width, 8192);
  t->setFormat(std::nullopt, 16, 0xFFFFFFFF, std::nullopt, PxTextBorderStyle::OUTLINE, 0xFF000000);
  // A border size that is not a number gives no usable number of passes; the draw must still end,
  // with a single ring.
  t->set_borderSize(std::nan(""));
  t->set_fieldWidth(0);
  t->draw();
  EXPECT_EQ(t->copies.size(), 9u);  // one pass of eight, then the text
  t->destroy();
}

// Walks left from a fully white glyph pixel and returns the first pixel that
// is not white any more, within `reach` pixels (0 when none is found).
uint32_t leftOfGlyph(const kit::BitmapData& bmp, int reach) {
  for (int y = 0; y < bmp.height(); ++y)
    for (int x = reach; x < bmp.width(); ++x) {
      // Stops just at a left glyph edge: a white pixel whose left neighbour is not white.
      if (bmp.getPixel32(x, y) != 0xFFFFFFFF || bmp.getPixel32(x - 1, y) == 0xFFFFFFFF) continue;
      for (int k = 1; k <= reach; ++k) {
        uint32_t p = bmp.getPixel32(x - k, y);
        // Low green is what a red border pixel and an empty one have in common. Blended pixels
        // with more green are passed over, so the caller gets the first clear one.
        if (((p >> 8) & 0xFF) < 128) return p;
      }
    }
  return 0;
}

TEST_F(PxTextTest, AnOutlinePutsTheBorderColourNextToTheGlyphs) {
  auto t = text("H", 0, 32);
  t->set_x(0);
  t->setFormat(std::nullopt, 32, 0xFFFFFFFF, std::nullopt, PxTextBorderStyle::OUTLINE, 0xFFFF0000);
  t->set_borderSize(2);
  t->draw();
  // A reach of 3 covers the border of 2 and one blended pixel at the glyph's edge.
  uint32_t beside = leftOfGlyph(*t->picture(), 3);
  EXPECT_GT((beside >> 24) & 0xFF, 200u) << std::hex << beside;
  EXPECT_GT((beside >> 16) & 0xFF, 200u) << std::hex << beside;
  EXPECT_LT(beside & 0xFF, 128u) << std::hex << beside;

  // Without a border the same place is empty.
  t->set_borderStyle(PxTextBorderStyle::NONE);
  t->draw();
  uint32_t empty = leftOfGlyph(*t->picture(), 3);
  // Not exactly 0, since a glyph's smoothed edge can leave a faint pixel there.
  EXPECT_LT((empty >> 24) & 0xFF, 60u) << std::hex << empty;
  t->destroy();
}

TEST_F(PxTextTest, SetFormatSetsEverythingAndReturnsTheText) {
  auto t = text("Score");
  PxText& same = t->setFormat("assets/fonts/vcr.ttf", 20, 0xFF3F2021, "right", PxTextBorderStyle::OUTLINE,
                              0xFF000000);
  EXPECT_EQ(&same, t.get());
  // The asset path is resolved to the family name the font was registered under, and that name
  // reaches the text field as well.
  EXPECT_EQ(t->font(), "VCR OSD Mono");
  EXPECT_EQ(t->size(), 20);
  EXPECT_EQ(t->alignment(), "right");
  EXPECT_EQ(t->borderStyle(), PxTextBorderStyle::OUTLINE);
  EXPECT_EQ(t->borderColor(), 0xFF000000u);
  EXPECT_TRUE(t->regenPending());
  t->draw();
  kit::TextFormat shown = t->textField->getTextFormat();
  EXPECT_EQ(shown.font, "VCR OSD Mono");
  // The field's format takes the colour without its alpha byte: 0xFF3F2021 becomes 0x3F2021.
  EXPECT_EQ(shown.color, 0x3F2021u);
  EXPECT_EQ(shown.size, 20);

  // An absent font means the default one; an absent alignment is left alone.
  t->setFormat(std::nullopt, 12);
  EXPECT_EQ(t->font(), PxAssets::FONT_DEFAULT);
  EXPECT_EQ(t->alignment(), "right");
  // Unlike the alignment, a border style that is not passed goes back to NONE.
  EXPECT_EQ(t->borderStyle(), PxTextBorderStyle::NONE);
  // A system font is handed over as it is and leaves the embedded name alone.
  t->setFormat("Sans Whatever", 12, 0xFFFFFFFF, std::nullopt, std::nullopt, 0, false);
  EXPECT_EQ(t->systemFont(), "Sans Whatever");
  EXPECT_FALSE(t->textField->embedFonts);
  EXPECT_EQ(t->font(), PxAssets::FONT_DEFAULT);
  t->destroy();
}

TEST_F(PxTextTest, FormatRangesApplyInOrderUntilOneStartsPastTheText) {
  auto t = text("abcd");
  auto green = std::make_shared<PxTextFormat>(0x00FF00, std::nullopt, std::nullopt, 0xFF0000FF);
  auto blue = std::make_shared<PxTextFormat>(0x0000FF);
  // The text has four characters. The second range starts at 9, past the end, and stops the list
  // there, so the valid range 2 to 3 behind it is not applied.
  t->_formatRanges = {std::make_shared<PxTextFormatRange>(green, 0, 2),
                      std::make_shared<PxTextFormatRange>(blue, 9, 12),
                      std::make_shared<PxTextFormatRange>(blue, 2, 3),
                      std::make_shared<PxTextFormatRange>(blue, 3, 1)};
  // The list was written directly and not through a setter, so the rebuild is forced.
  t->drawFrame(true);
  EXPECT_EQ(t->textField->getTextFormat(0, 2).color, 0x00FF00u);
  EXPECT_EQ(t->textField->getTextFormat(2, 4).color, 0xFFFFFFu);

  // The ranges that come before the stop apply; one that ends before it
  // starts changes nothing.
  t->_formatRanges.erase(t->_formatRanges.begin() + 1);
  t->drawFrame(true);
  EXPECT_EQ(t->textField->getTextFormat(2, 3).color, 0x0000FFu);
  EXPECT_EQ(t->textField->getTextFormat(3, 4).color, 0xFFFFFFu);

  // A range may start on the last character; one that starts just past it
  // stops the list.
  t->_formatRanges = {std::make_shared<PxTextFormatRange>(blue, 3, 4), std::make_shared<PxTextFormatRange>(green, 4, 5),
                      std::make_shared<PxTextFormatRange>(green, 0, 1)};
  t->drawFrame(true);
  EXPECT_EQ(t->textField->getTextFormat(3, 4).color, 0x0000FFu);
  EXPECT_EQ(t->textField->getTextFormat(0, 1).color, 0xFFFFFFu);
  t->destroy();
}

TEST_F(PxTextTest, PropertiesWrittenByNameRunTheirSetters) {
  auto t = text("a");
  EXPECT_TRUE(t->setProperty("text", kit::Value("abc")));
  EXPECT_TRUE(t->regenPending());
  EXPECT_EQ(t->getProperty("text").asString(), "abc");
  // Reading back 1 after writing 2 shows that the write went through the limiting setter and not
  // straight into the field.
  EXPECT_TRUE(t->setProperty("borderQuality", kit::Value(2.0)));
  EXPECT_EQ(t->borderQuality(), 1);
  EXPECT_TRUE(t->setProperty("fieldWidth", kit::Value(150.0)));
  EXPECT_EQ(t->getProperty("fieldWidth").asFloat(), 150);
  // The style is passed as its number and has to come back as the enum value.
  EXPECT_TRUE(t->setProperty("borderStyle", kit::Value(static_cast<int>(PxTextBorderStyle::SHADOW))));
  EXPECT_EQ(t->borderStyle(), PxTextBorderStyle::SHADOW);
  t->destroy();
}

TEST_F(PxTextTest, AlphaFadesThePictureWhileColourNeverTintsIt) {
  auto t = text("a");
  t->set_color(0xFFFF0000);
  t->set_alpha(0.5);
  EXPECT_TRUE(t->useColorTransform);
  EXPECT_DOUBLE_EQ(t->colorTransform.alphaMultiplier, 0.5);
  // The red text colour leaves the multipliers at 1, because it is already in the glyphs; tinting
  // would apply it twice. Only alpha acts on the picture.
  EXPECT_DOUBLE_EQ(t->colorTransform.redMultiplier, 1);
  EXPECT_DOUBLE_EQ(t->colorTransform.greenMultiplier, 1);
  t->destroy();
}

TEST_F(PxTextTest, ADestroyedTextIgnoresLateChanges) {
  auto t = text("gone");
  // Copied while the graphic is still there, because destroy takes it away.
  auto key = t->graphic()->key;
  t->destroy();
  EXPECT_EQ(t->textField, nullptr);
  EXPECT_EQ(PxG::bitmap->get(key), nullptr);
  // The text field is null from here on. The setters and the direct rebuild must get by without it
  // and must not create a new picture.
  t->set_text("still here?");
  t->set_fieldWidth(100);
  t->set_size(30);
  t->set_borderStyle(PxTextBorderStyle::OUTLINE);
  t->regenGraphic();
  EXPECT_EQ(t->graphic(), nullptr);
}

}  // namespace
}  // namespace pxe::test

namespace pxe::test {
namespace {

// The engine's two fonts are read from the asset root they are first asked
// under. A root without them reports each once, however often text asks;
// another root that holds them registers them; and once the registry has
// been emptied, the next text reads them again.
TEST(EngineFonts, AreReadUnderEachRootTheyAreAskedUnderAndMissingOnesReportedOnce) {
  const fs::path oldRoot = kit::Assets::root();
  support::TempFolder bare("engine-fonts-bare"), tree("engine-fonts");
  fs::create_directories(tree.path() / "pxe/fonts");
  fs::copy_file(kMono, tree.path() / "pxe/fonts/pxepixel.ttf");
  fs::copy_file(kSans, tree.path() / "pxe/fonts/monsterrat.ttf");
  std::vector<std::string> lines;
  // The sink writes into the local vector by reference, so the old one has to be back before the
  // test ends.
  const kit::LogSink oldSink = kit::setLogSink([&](kit::LogLevel, std::string_view line) { lines.emplace_back(line); });
  kit::FontRegistry::clear();
  auto registered = [] {
    return kit::FontRegistry::findFamily(PxAssets::FONT_DEFAULT) && kit::FontRegistry::findFamily(PxAssets::FONT_DEBUGGER);
  };

  kit::Assets::setRoot(bare.path());
  // Three requests for two missing files would give six lines if failures were not remembered; two
  // are expected.
  for (int i = 0; i < 3; ++i) PxAssets::registerFonts();
  EXPECT_FALSE(kit::FontRegistry::findFamily(PxAssets::FONT_DEFAULT));
  EXPECT_EQ(lines.size(), 2u) << "one line for each missing file";

  kit::Assets::setRoot(tree.path());
  // The failure under the bare root must not block the attempt under this one, which holds both
  // files.
  PxAssets::registerFonts();
  EXPECT_TRUE(registered());
  EXPECT_EQ(kit::FontRegistry::defaultFamily(), PxAssets::FONT_DEFAULT);

  kit::FontRegistry::clear();
  // The root is the same as before, so a check of the root alone would skip the reading and leave
  // the emptied registry without fonts.
  PxAssets::registerFonts();
  EXPECT_TRUE(registered()) << "read again under the same root";
  // The successful loads added no lines, so the count is still that of the bare root.
  EXPECT_EQ(lines.size(), 2u);

  kit::FontRegistry::clear();
  kit::Assets::setRoot(oldRoot);
  kit::setLogSink(oldSink);
}

}  // namespace
}  // namespace pxe::test
