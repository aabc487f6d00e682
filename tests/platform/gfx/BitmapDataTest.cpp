/*
 * Exercises bitmaps from three sides: the pixel operations done on the CPU, the decoding of PNG
 * data from memory and files, and the accounting of the pixel bytes held. Expected colours are
 * written as 0xAARRGGBB, while the PNG helpers take bytes in R, G, B, A order. Tests of refused
 * pictures swap in a log sink that collects the lines, then put the old one back. The last group
 * lets a picture read from a file give up its pixels and checks when they are read again, using
 * differences in the held byte count as evidence.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/HeldBytes.h"
#include "platform/core/Log.h"
#include "platform/display/Shape.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"
#include "PngFixtures.h"

namespace {

using kit::BitmapData;
using kit::BlendMode;
using kit::ColorTransform;
using kit::Matrix;
using kit::Point;
using kit::Rectangle;

// Compares the four 8-bit channels one by one, since a plain difference would mix them: 0x0100 and
// 0x00FF are 1 apart as numbers but 255 apart in the lowest channel. The default tolerance of 1
// absorbs rounding, as half of 255 may come out as 0x7F or 0x80.
bool near(uint32_t a, uint32_t b, int tolerance = 1) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
  return true;
}

// Eight digits with leading zeros, so that a transparent pixel still shows its alpha in a failure
// message.
std::string hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", c);
  return buf;
}

// One CPU operation on a fresh 4 x 4 bitmap, and the pixels it must leave.
struct OpCase {
  // Names the case in the failure message, because the whole table runs within one test.
  std::string name;
  bool transparent;
  uint32_t fill;
  std::function<void(BitmapData&)> op;
  std::vector<std::tuple<int, int, uint32_t>> expected;  // x, y, colour
};

// The bitmap is made transparent so that the alpha in color is kept; an opaque one would force it
// to FF.
std::shared_ptr<BitmapData> square(int size, uint32_t color) { return std::make_shared<BitmapData>(size, size, true, color); }

TEST(BitmapData, OperationTable) {
  auto halfRed = square(2, 0x80FF0000);
  auto checker = std::make_shared<BitmapData>(2, 2, true, 0);
  // Four different pixels, so that a swapped axis, a wrong turn or a shift by one shows up as a
  // wrong colour. The last one is fully transparent and must leave what it is drawn over
  // untouched.
  checker->setPixel32(0, 0, 0xFF0000FF);
  checker->setPixel32(1, 0, 0xFF00FF00);
  checker->setPixel32(0, 1, 0xFFFF0000);
  checker->setPixel32(1, 1, 0x00000000);

  // Expected values are worked out by hand. In the alpha merge, for instance, half red 0x80FF0000
  // over opaque blue gives red 255 * 128 / 255 = 0x80 and blue 255 * 127 / 255 = 0x7F, hence
  // 0xFF80007F. The operations capture halfRed and checker by reference and only read them, so the
  // cases don't affect one another.
  const OpCase cases[] = {
      {"construct fills", true, 0x12345678, [](BitmapData&) {}, {{0, 0, 0x12345678}, {3, 3, 0x12345678}}},
      {"opaque forces alpha", false, 0x00345678, [](BitmapData&) {}, {{1, 1, 0xFF345678}}},
      {"fillRect replaces, clipped", true, 0xFF000000,
       [](BitmapData& b) { b.fillRect({2, 2, 10, 10}, 0x4000FF00); },
       {{1, 1, 0xFF000000}, {2, 2, 0x4000FF00}, {3, 3, 0x4000FF00}}},
      {"fillRect on opaque keeps alpha FF", false, 0xFF000000,
       [](BitmapData& b) { b.fillRect({0, 0, 1, 1}, 0x00FFFFFF); }, {{0, 0, 0xFFFFFFFF}}},
      {"setPixel keeps alpha", true, 0x80000000, [](BitmapData& b) { b.setPixel(1, 0, 0xFF00FF); },
       {{1, 0, 0x80FF00FF}}},
      {"writes outside are ignored", true, 0, [](BitmapData& b) { b.setPixel32(-1, 9, 0xFFFFFFFF); },
       {{0, 0, 0}}},
      {"copyPixels replaces", true, 0xFF0000FF,
       [&](BitmapData& b) { b.copyPixels(*halfRed, {0, 0, 2, 2}, {1, 1}); },
       {{0, 0, 0xFF0000FF}, {1, 1, 0x80FF0000}, {2, 2, 0x80FF0000}, {3, 3, 0xFF0000FF}}},
      {"copyPixels merges alpha", true, 0xFF0000FF,
       [&](BitmapData& b) { b.copyPixels(*halfRed, {0, 0, 2, 2}, {1, 1}, true); },
       {{1, 1, 0xFF80007F}, {0, 0, 0xFF0000FF}}},
      {"copyPixels merge onto transparent", true, 0x00000000,
       [&](BitmapData& b) { b.copyPixels(*halfRed, {0, 0, 2, 2}, {0, 0}, true); }, {{0, 0, 0x80FF0000}}},
      {"copyPixels clips negative source and dest", true, 0,
       [&](BitmapData& b) { b.copyPixels(*checker, {-1, -1, 3, 3}, {0, 0}); },
       {{1, 1, 0xFF0000FF}, {2, 1, 0xFF00FF00}, {1, 2, 0xFFFF0000}, {0, 0, 0}}},
      {"copyPixels within itself", true, 0,
       [](BitmapData& b) {
         b.setPixel32(0, 0, 0xFF111111);
         b.setPixel32(1, 0, 0xFF222222);
         // Source and destination overlap at x 1. A plain left-to-right copy would overwrite that
         // pixel before reading it and leave 0xFF111111 at x 2 instead of 0xFF222222.
         b.copyPixels(b, {0, 0, 2, 1}, {1, 0});
       },
       {{0, 0, 0xFF111111}, {1, 0, 0xFF111111}, {2, 0, 0xFF222222}}},
      {"colorTransform in rect only", true, 0xFFFF8040,
       [](BitmapData& b) {
         // Multipliers scale a channel and offsets are added on the 0 to 255 scale. From
         // 0xFFFF8040, red becomes 127.5, rounded to 0x80, green stays 0x80, blue becomes 64 + 100
         // = 0xA4 and alpha becomes 0x80. The neighbour at (1, 0) lies outside the rectangle and
         // keeps its colour.
         ColorTransform ct;
         ct.redMultiplier = 0.5;
         ct.blueOffset = 100;
         ct.alphaMultiplier = 0.5;
         b.colorTransform({0, 0, 1, 1}, ct);
       },
       {{0, 0, 0x808080A4}, {1, 0, 0xFFFF8040}}},
      {"draw with translate", true, 0,
       [&](BitmapData& b) {
         Matrix m;
         // Source pixel (0, 0) lands on (2, 1), so the block fills columns 2 and 3 of rows 1 and
         // 2, and its transparent corner falls on (3, 2).
         m.translate(2, 1);
         b.draw(*checker, m);
       },
       {{2, 1, 0xFF0000FF}, {3, 1, 0xFF00FF00}, {2, 2, 0xFFFF0000}, {3, 2, 0}, {1, 1, 0}}},
      {"draw with scale 2", true, 0,
       [&](BitmapData& b) {
         Matrix m;
         // Each source pixel must cover a 2 x 2 block of its exact colour, with no blending
         // between neighbours: red from (0, 1) fills columns 0 and 1 of rows 2 and 3.
         m.scale(2, 2);
         b.draw(*checker, m);
       },
       {{0, 0, 0xFF0000FF}, {1, 1, 0xFF0000FF}, {2, 0, 0xFF00FF00}, {3, 1, 0xFF00FF00}, {1, 3, 0xFFFF0000}}},
      {"draw rotated 90 degrees", true, 0,
       [&](BitmapData& b) {
         Matrix m;
         m.rotate(M_PI / 2);
         // The quarter turn sends (x, y) to (-y, x), which puts the block at columns -2 and -1.
         // Moving it right by 2 afterwards brings it back into the bitmap; the order of the two
         // calls matters.
         m.translate(2, 0);
         b.draw(*checker, m);
       },
       // (0,0) blue goes to the column x 1, row 0; green (1,0) to row 1.
       {{1, 0, 0xFF0000FF}, {1, 1, 0xFF00FF00}, {0, 0, 0xFFFF0000}}},
      {"draw with colour transform and clip", true, 0,
       [&](BitmapData& b) {
         // With blue removed and red raised by 255, the blue pixel turns red, and the pixel that
         // was red already stays at 255 instead of wrapping round. The clip is one column wide, so
         // (1, 0) remains empty although the source has a pixel for it.
         ColorTransform ct;
         ct.blueMultiplier = 0;
         ct.redOffset = 255;
         Rectangle clip{0, 0, 1, 2};
         b.draw(*checker, Matrix(), &ct, BlendMode::Normal, &clip);
       },
       {{0, 0, 0xFFFF0000}, {0, 1, 0xFFFF0000}, {1, 0, 0}}},
      {"draw add", true, 0xFF404040,
       [&](BitmapData& b) { b.draw(*checker, Matrix(), nullptr, BlendMode::Add); },
       {{0, 0, 0xFF4040FF}, {1, 1, 0xFF404040}}},
  };
  for (const auto& c : cases) {
    // A fresh bitmap for each case, so no operation sees what an earlier one left.
    BitmapData b(4, 4, c.transparent, c.fill);
    c.op(b);
    for (auto [x, y, want] : c.expected)
      EXPECT_TRUE(near(b.getPixel32(x, y), want))
          << c.name << " at (" << x << ", " << y << "): got " << hex(b.getPixel32(x, y)) << " want " << hex(want);
  }
}

TEST(BitmapData, DrawsADisplayObjectWithItsChildren) {
  // A sprite with a red square, holding a shape with a blue one, drawn at
  // (1, 1) half transparent: the sprite's own position does not count.
  kit::Sprite sprite;
  // Far outside the 4 x 4 target, so nothing would be drawn if the sprite's own position were
  // applied.
  sprite.x = 100;
  sprite.graphics().beginFill(0xFF0000);
  sprite.graphics().drawRect(0, 0, 2, 2);
  auto child = std::make_shared<kit::Shape>();
  // Unlike the sprite's, a child's position does count: the blue square starts at (2, 0) within
  // the sprite and lands on (3, 1) once the matrix has moved it.
  child->x = 2;
  child->graphics().beginFill(0x0000FF);
  child->graphics().drawRect(0, 0, 1, 1);
  sprite.addChild(child);
  BitmapData b(4, 4, true, 0);
  Matrix m;
  m.translate(1, 1);
  // The transform has to reach the child as well as the sprite's own drawing, so both colours come
  // out with alpha 0x80.
  ColorTransform half;
  half.alphaMultiplier = 0.5;
  b.draw(sprite, m, &half);
  EXPECT_TRUE(near(b.getPixel32(1, 1), 0x80FF0000));
  EXPECT_TRUE(near(b.getPixel32(2, 2), 0x80FF0000));
  EXPECT_TRUE(near(b.getPixel32(3, 1), 0x800000FF));
  EXPECT_EQ(b.getPixel32(0, 0), 0u);
  EXPECT_EQ(b.getPixel32(3, 2), 0u);
}

TEST(BitmapData, EveryWriteBumpsTheVersion) {
  BitmapData b(2, 2);
  BitmapData src(2, 2);
  // The version has to grow even when a write may leave the pixels as they were, as the colour
  // transform with no change does. Disposal comes last because a disposed bitmap ignores writes.
  const std::function<void()> writes[] = {
      [&] { b.setPixel32(0, 0, 1); },
      [&] { b.setPixel(0, 0, 1); },
      [&] { b.fillRect({0, 0, 1, 1}, 2); },
      [&] { b.copyPixels(src, src.rect(), {}); },
      [&] { b.colorTransform(b.rect(), ColorTransform()); },
      [&] { b.draw(src); },
      [&] { b.dispose(); },
  };
  for (auto& write : writes) {
    auto before = b.version();
    write();
    EXPECT_GT(b.version(), before);
  }
}

TEST(BitmapData, DisposedBitmapIsInert) {
  auto b = square(4, 0xFFFFFFFF);
  auto other = square(4, 0xFF00FF00);
  b->dispose();
  // A second disposal must do nothing, as must the writes that follow it.
  b->dispose();
  EXPECT_EQ(b->width(), 0);
  EXPECT_EQ(b->height(), 0);
  EXPECT_EQ(b->pixels(), nullptr);
  b->setPixel32(0, 0, 0xFF000000);
  b->fillRect({0, 0, 4, 4}, 0xFF000000);
  b->copyPixels(*other, other->rect(), {});
  b->draw(*other);
  b->colorTransform({0, 0, 4, 4}, ColorTransform());
  EXPECT_EQ(b->getPixel32(0, 0), 0u);
  // Cloning a disposed bitmap still gives an object, itself disposed, rather than null.
  EXPECT_TRUE(b->clone()->isDisposed());
  // As a source it gives nothing either.
  other->copyPixels(*b, {0, 0, 4, 4}, {});
  other->draw(*b);
  EXPECT_EQ(other->getPixel32(0, 0), 0xFF00FF00u);
}

TEST(BitmapData, CloneIsIndependent) {
  auto b = square(2, 0xFF102030);
  auto c = b->clone();
  c->setPixel32(0, 0, 0);
  EXPECT_EQ(b->getPixel32(0, 0), 0xFF102030u);
  EXPECT_EQ(c->width(), 2);
  EXPECT_TRUE(c->transparent());
}

// Has the signature stb_image_write asks of its output callback. The context is the vector being
// filled; the bytes are added at its end, so output that comes in several calls is joined in
// order.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Encodes tightly packed rows of four bytes per pixel, so rgba must hold at least w * h * 4 bytes.
std::vector<uint8_t> pngOf(int w, int h, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(appendBytes, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

TEST(BitmapData, DecodesPng) {
  auto png = pngOf(2, 1, {255, 0, 0, 255, 0, 0, 255, 128});
  auto b = BitmapData::fromBytes(png.data(), png.size(), "two pixels");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width(), 2);
  EXPECT_EQ(b->height(), 1);
  EXPECT_EQ(b->getPixel32(0, 0), 0xFFFF0000u);
  // The bytes 0, 0, 255, 128 become 0x800000FF: alpha moves to the top, and blue stays 255 rather
  // than being multiplied by alpha.
  EXPECT_EQ(b->getPixel32(1, 0), 0x800000FFu);
}

// PNG is lossless: whatever the layout (grey, grey and alpha, colour,
// colour and alpha) and whichever row filters the writer chose for noisy and
// smooth rows, the decoded pixels are the written ones. Read from memory and
// from a file alike.
TEST(BitmapData, DecodesEveryPngLayoutToTheWrittenPixels) {
  const int w = 61, h = 37;
  std::vector<uint8_t> noise(size_t(w) * h * 4);
  // A fixed seed makes a failure repeatable. The generator relies on unsigned arithmetic wrapping
  // at 32 bits, and its top byte is used because the low bits of such a generator repeat after few
  // steps.
  uint32_t seed = 12345;
  for (size_t i = 0; i < noise.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Noisy rows in the upper half, smooth gradients below.
    noise[i] = i < noise.size() / 2 ? uint8_t(seed >> 24) : uint8_t(i * 3 / 4 + i / (w * 4));
  }
  const std::string file = ::testing::TempDir() + "/layout.png";
  for (int channels = 1; channels <= 4; ++channels) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    // Takes as many leading bytes as the layout needs: 61 * 37 = 2257 for one channel, all 9028
    // for four.
    std::vector<uint8_t> written(noise.begin(), noise.begin() + size_t(w) * h * channels);
    std::vector<uint8_t> png;
    stbi_write_png_to_func(appendBytes, &png, w, h, channels, written.data(), w * channels);
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(png.data(), 1, png.size(), out);
    // Closed before the file is read, since buffered bytes might otherwise not have reached it
    // yet.
    std::fclose(out);
    for (auto b : {BitmapData::fromBytes(png.data(), png.size(), "layout"), BitmapData::fromFile(file)}) {
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(b->width(), w);
      ASSERT_EQ(b->height(), h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = &written[(size_t(y) * w + x) * channels];
          const uint32_t grey = p[0];
          // Grey is repeated in the three colour channels, and a layout without alpha counts as
          // opaque. With two channels, for example, the bytes 0x40, 0x80 must read as 0x80404040.
          const uint32_t expected = channels == 1   ? 0xFF000000u | grey << 16 | grey << 8 | grey
                                    : channels == 2 ? uint32_t(p[1]) << 24 | grey << 16 | grey << 8 | grey
                                    : channels == 3 ? 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]
                                                    : uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 |
                                                          uint32_t(p[1]) << 8 | p[2];
          // Compared as hex text, so that a mismatch prints the channels rather than two large
          // decimal numbers.
          ASSERT_EQ(hex(b->getPixel32(x, y)), hex(expected)) << "at " << x << ", " << y;
        }
    }
  }
  std::remove(file.c_str());
}

// Every colour type at every bit depth, with and without a tRNS chunk,
// plain and interlaced (an odd size, so that Adam7's passes have ragged
// edges): palette entries and transparency keys applied, low depths scaled
// up, 16-bit samples cut to their high byte.
TEST(BitmapData, DecodesEveryColourTypeDepthAndInterlacing) {
  const int w = 37, h = 23;
  for (const auto& layout : pngFixtures::allLayouts()) {
    SCOPED_TRACE(pngFixtures::nameOf(layout));
    const auto picture = pngFixtures::make(layout, w, h, 99);
    ASSERT_FALSE(picture.file.empty());
    auto b = BitmapData::fromBytes(picture.file.data(), picture.file.size(), "layout");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->width(), w);
    ASSERT_EQ(b->height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(hex(b->getPixel32(x, y)), hex(picture.pixels[size_t(y) * w + x])) << "at " << x << ", " << y;
  }
}

TEST(BitmapData, DamagedOversizedOrForeignPictureGivesNullAndOneLine) {
  auto png = pngOf(2, 2, std::vector<uint8_t>(16, 200));
  // Half the file keeps the signature but loses the end of the picture.
  std::vector<uint8_t> damaged(png.begin(), png.begin() + png.size() / 2);
  // One bit of the compressed pixel data flipped; one of the data chunk's
  // checksum (it follows the header chunk, 33 bytes in, and its own data).
  std::vector<uint8_t> flipped = png, checksum = png;
  // The signature takes 8 bytes and the header chunk 25, so the data chunk starts at 33 and its
  // data at 41, after the length and type. Byte 45 is thus the fifth data byte, past the two-byte
  // header of the compressed stream.
  flipped[45] ^= 0x10;
  // PNG lengths are big-endian in four bytes. The low two, at 35 and 36, are enough here because
  // four pixels compress to far less than 64 KB.
  checksum[33 + 8 + (size_t(png[35]) << 8 | png[36])] ^= 0x01;
  // A PNG whose header claims a size, with no pixels behind it. Byte 16 on
  // is the header's width and height, then its checksum.
  auto claiming = [&](uint32_t w, uint32_t h) {
    std::vector<uint8_t> bytes(png.begin(), png.begin() + 33);
    for (int i = 0; i < 4; ++i) {
      // Highest byte first, as PNG stores numbers: 16385 is 0x4001 and becomes 00 00 40 01.
      bytes[16 + i] = uint8_t(w >> (24 - 8 * i));
      bytes[20 + i] = uint8_t(h >> (24 - 8 * i));
    }
    return bytes;
  };
  // A picture header of another format: 23 bytes that a reader of many
  // formats would decode to 65285 x 4860 pixels.
  const std::vector<uint8_t> foreign = {0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0xf8, 0xf7, 0x01,
                                        0x05, 0xff, 0xfc, 0x12, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08};
  struct Case {
    std::vector<uint8_t> bytes;
    std::string what, said;
  };
  // The size cases break one limit at a time. 8193 x 8192 has acceptable sides but 67117056
  // pixels, over the 67108864 that make 64 megapixels, while 16385 x 1 has few pixels and one side
  // too long. Both orientations are tried, so a check of width alone would be noticed.
  const std::vector<Case> cases = {
      {damaged, "broken.png", "broken.png"},
      {flipped, "flipped.png", "damaged: the compressed pixel data"},
      {checksum, "checksum.png", "invalid chunk checksum"},
      {{}, "empty.png", "empty"},
      {foreign, "other-format.png", "not a PNG picture"},
      {claiming(16385, 1), "wide.png", "16385 x 1 pixels, over the largest picture read (16384 on a side, 64 megapixels)"},
      {claiming(1, 65285), "tall.png", "1 x 65285 pixels"},
      {claiming(1, 16385), "just-tall.png", "1 x 16385 pixels, over the largest"},
      {claiming(8193, 8192), "many.png", "8193 x 8192 pixels, over the largest"},
      {claiming(8192, 8193), "many-tall.png", "8192 x 8193 pixels, over the largest"},
      {claiming(16384, 4097), "many-wide.png", "16384 x 4097 pixels, over the largest"},
  };
  std::vector<std::string> lines;
  // The view is copied into a string at once, because the text behind it need not outlive the
  // call. The sink refers to lines, so the old one must be back before lines goes away.
  auto old = kit::setLogSink([&](kit::LogLevel, std::string_view m) { lines.emplace_back(m); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lines.clear();
    EXPECT_EQ(BitmapData::fromBytes(c.bytes.data(), c.bytes.size(), c.what), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"" + c.what + "\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
  }
  // At each bound the header is taken: only the missing pixels fail.
  for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{16384, 1}, {1, 16384}, {8192, 8192}, {16384, 4096}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    lines.clear();
    const auto bytes = claiming(w, h);
    EXPECT_EQ(BitmapData::fromBytes(bytes.data(), bytes.size(), "at-the-bound.png"), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // These pictures still fail, but for a reason other than their size; 8192 x 8192 and 16384 x
    // 4096 are both exactly 67108864 pixels.
    EXPECT_EQ(lines[0].find("over the largest"), std::string::npos) << lines[0];
  }
  lines.clear();
  EXPECT_EQ(BitmapData::fromFile("/nonexistent/missing.png"), nullptr);
  kit::setLogSink(old);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("missing.png"), std::string::npos);
}

// The count covers every bitmap alive, so the tests compare it with a value taken beforehand
// rather than with a fixed number.
int64_t heldPixels() { return kit::HeldBytes::get(kit::Held::Pixels); }

// Follows the count through making, decoding, cloning and disposing, at four bytes per pixel: 60
// for 3 x 5, then 32 for 4 x 2 and 32 more for its clone. Disposing of the first twice must take
// its 60 off only once, leaving 64, and the end of the scope returns the rest.
TEST(BitmapData, HeldPixelBytesFollowEveryBitmap) {
  const int64_t before = heldPixels();
  {
    auto made = std::make_shared<BitmapData>(3, 5);
    EXPECT_EQ(heldPixels() - before, 3 * 5 * 4);
    auto png = pngOf(4, 2, std::vector<uint8_t>(32, 7));
    auto decoded = BitmapData::fromBytes(png.data(), png.size(), "four by two");
    EXPECT_EQ(heldPixels() - before, 60 + 32);
    auto copy = decoded->clone();
    EXPECT_EQ(heldPixels() - before, 60 + 64);
    made->dispose();
    made->dispose();
    EXPECT_EQ(heldPixels() - before, 64);
  }
  EXPECT_EQ(heldPixels(), before);
}

// A PNG file of the test's own, removed after.
struct PictureFile {
  std::filesystem::path path;
  PictureFile(int w, int h, const std::vector<uint8_t>& rgba) {
    static int serial = 0;
    // The process id keeps test runs in parallel apart, and the serial number keeps apart the
    // files of one run.
    path = std::filesystem::temp_directory_path() /
           ("bitmap-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".png");
    write(w, h, rgba);
  }
  ~PictureFile() {
    // With an error code the removal doesn't throw from the destructor, and a test may have
    // deleted the file already.
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  void write(int w, int h, const std::vector<uint8_t>& rgba) const {
    auto bytes = pngOf(w, h, rgba);
    // Opening truncates, so a second call replaces the picture. The stream is a temporary that
    // closes at the end of the statement, so the file is complete when write returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

// Red, green / blue, half-transparent white.
const std::vector<uint8_t> kFourColours = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
// The same four colours as a bitmap returns them, row by row: the last, bytes 255, 255, 255, 128,
// reads 0x80FFFFFF. Change both lists together.
const uint32_t kFourPixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};

// Reads through getPixel32, so calling it on a bitmap that has let go of its pixels brings them
// back. A disposed bitmap has no width or height and gives an empty list.
std::vector<uint32_t> pixelsOf(const BitmapData& b) {
  std::vector<uint32_t> out;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) out.push_back(b.getPixel32(x, y));
  return out;
}

// Pixel data in one chunk of megabytes (as some writers make it) is read,
// and so is a picture with a text or private chunk of megabytes.
TEST(BitmapData, LargeChunksAreRead) {
  const int w = 1024, h = 768;
  std::vector<uint8_t> noise(size_t(w) * h * 4);
  uint32_t seed = 7;
  for (auto& b : noise) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  const auto oneChunk = pngOf(w, h, noise);
  // Noise hardly compresses. Without this check, a writer that shrank it would quietly turn the
  // case into one with a small chunk.
  ASSERT_GT(oneChunk.size(), size_t(3) << 20);
  const auto small = pngOf(2, 2, kFourColours);
  struct Case {
    std::string name;
    std::vector<uint8_t> png;
    // Also selects the check below: 2 means the four known colours, w means the noise.
    int width;
  };
  const std::vector<Case> cases = {
      {"pixel data in one chunk", oneChunk, w},
      {"text chunk of 3 MB", pngFixtures::withChunk(small, "tEXt", size_t(3) << 20), 2},
      {"compressed text chunk of 3 MB", pngFixtures::withChunk(small, "zTXt", size_t(3) << 20), 2},
      {"private chunk of 3 MB", pngFixtures::withChunk(small, "prIv", size_t(3) << 20), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = BitmapData::fromBytes(c.png.data(), c.png.size(), c.name);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->width(), c.width);
    if (c.width == 2) {
      EXPECT_EQ(pixelsOf(*b), std::vector<uint32_t>(std::begin(kFourPixels), std::end(kFourPixels)));
    }
    // Samples 192 of the 786432 pixels to stay quick. The step is 4 rows and 3 columns, so the
    // samples move across the picture instead of staying in one column.
    for (size_t i = 0; c.width == w && i < noise.size() / 4; i += 4099) {
      const uint8_t* p = &noise[i * 4];
      ASSERT_EQ(b->pixels()[i], uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }
}

TEST(BitmapData, AFilePictureLetsGoOfItsPixelsAndReadsThemAgainUnchanged) {
  PictureFile file(2, 2, kFourColours);
  auto b = BitmapData::fromFile(file.path.string());
  ASSERT_NE(b, nullptr);
  const int64_t before = heldPixels();
  const uint64_t version = b->version();
  // Gives up 2 * 2 * 4 = 16 bytes. The version must stay the same, because letting go is not a
  // change to the picture.
  b->releasePixelsOnGpu();
  EXPECT_TRUE(b->pixelsReleased());
  EXPECT_EQ(heldPixels() - before, -16);
  // Nothing else about it changes.
  EXPECT_EQ(b->width(), 2);
  EXPECT_EQ(b->height(), 2);
  EXPECT_TRUE(b->hasPicture());
  EXPECT_EQ(b->version(), version);
  // A reader gets the file's pixels again, and they stay from then on.
  EXPECT_EQ(pixelsOf(*b), std::vector<uint32_t>(std::begin(kFourPixels), std::end(kFourPixels)));
  EXPECT_FALSE(b->pixelsReleased());
  EXPECT_EQ(heldPixels(), before);
  // Having been read back once, the picture now keeps its pixels, and this request does nothing.
  b->releasePixelsOnGpu();
  EXPECT_FALSE(b->pixelsReleased());
}

TEST(BitmapData, OnlyFilePicturesUnchangedAndNotReadBackLetGoOfTheirPixels) {
  PictureFile file(2, 2, kFourColours);
  const std::string path = file.path.string();
  auto png = pngOf(2, 2, kFourColours);
  auto fromFile = [&] { return BitmapData::fromFile(path); };
  struct Case {
    std::string name;
    std::function<std::shared_ptr<BitmapData>()> make;
    std::function<void(BitmapData&)> then;  // before the release is asked
    bool released;
  };
  const std::vector<Case> cases = {
      {"read from a file", fromFile, nullptr, true},
      {"made in memory", [] { return std::make_shared<BitmapData>(2, 2); }, nullptr, false},
      {"decoded from bytes", [&] { return BitmapData::fromBytes(png.data(), png.size()); }, nullptr, false},
      {"read from a file, then drawn on", fromFile, [](BitmapData& b) { b.fillRect({0, 0, 1, 1}, 0xFF123456); },
       false},
      {"read from a file, let go of and read back", fromFile,
       [](BitmapData& b) {
         b.releasePixelsOnGpu();
         // The copy is thrown away; making it reads the pixels back, and that alone is enough for
         // the bitmap to keep them from then on.
         b.clone();
       },
       false},
      {"read from a file, let go of and read again for an upload", fromFile,
       [](BitmapData& b) {
         b.releasePixelsOnGpu();
         // Reading for an upload does not count as reading back, so the bitmap may still be
         // without its pixels afterwards.
         EXPECT_EQ(b.pixelsForUpload()[3], kFourPixels[3]);
       },
       true},
      {"read from a file, then disposed", fromFile, [](BitmapData& b) { b.dispose(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = c.make();
    ASSERT_NE(b, nullptr);
    if (c.then) c.then(*b);
    const int64_t before = heldPixels();
    // What a successful release can still free: nothing if the pixels are gone already, otherwise
    // the 16 bytes of a 2 x 2 picture. Where the release is refused, the count must not move at
    // all.
    const int64_t bytes = b->isDisposed() || b->pixelsReleased() ? 0 : 16;
    b->releasePixelsOnGpu();
    EXPECT_EQ(b->pixelsReleased(), c.released);
    EXPECT_EQ(heldPixels() - before, c.released ? -bytes : 0);
  }
}

TEST(BitmapData, AFileChangedOrGoneAfterItsPixelsWereLetGoOfReadsTransparentWithOneLine) {
  struct Case {
    std::string name;
    std::function<void(PictureFile&)> change;
  };
  const std::vector<Case> cases = {
      {"another size", [](PictureFile& f) { f.write(1, 1, {1, 2, 3, 255}); }},
      {"gone", [](PictureFile& f) { std::filesystem::remove(f.path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFile file(2, 2, kFourColours);
    auto b = BitmapData::fromFile(file.path.string());
    b->releasePixelsOnGpu();
    c.change(file);
    // Taken after the release, so the blank pixels made by the failed read show up as 16 more
    // bytes.
    const int64_t before = heldPixels();
    std::vector<std::string> lines;
    auto old = kit::setLogSink([&](kit::LogLevel, std::string_view m) { lines.emplace_back(m); });
    // The bitmap keeps its 2 x 2 size and reads as four transparent pixels, even when the file now
    // holds a valid picture of 1 x 1.
    EXPECT_EQ(pixelsOf(*b), std::vector<uint32_t>(4, 0));
    kit::setLogSink(old);
    EXPECT_EQ(b->width(), 2);
    EXPECT_EQ(heldPixels() - before, 16);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(file.path.string()), std::string::npos) << lines.back();
  }
}

TEST(BitmapData, PictureAtTheSideBoundIsRead) {
  // One row is enough to test the longest side allowed without needing much memory.
  auto wide = pngOf(BitmapData::kMaxPictureSide, 1, std::vector<uint8_t>(BitmapData::kMaxPictureSide * 4, 9));
  auto b = BitmapData::fromBytes(wide.data(), wide.size(), "wide");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width(), BitmapData::kMaxPictureSide);
}

}  // namespace
