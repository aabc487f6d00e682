// What the drawn placeholders must look like for the game's layout to read:
// arrows that point the way of their lane, receptor frames that change when
// pressed or hit, letters on shared base lines, HUD pictures on clear ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "GeneratedTree.h"

namespace {

using generated_tree::FrameRect;
using generated_tree::Picture;

uint8_t alphaAt(const Picture& p, int x, int y) { return p.channels == 4 ? p.at(x, y)[3] : 255; }
bool opaqueAt(const Picture& p, int x, int y) { return alphaAt(p, x, y) > 127; }

// The opaque pixels' bounding box within a frame.
FrameRect inkBox(const Picture& p, const FrameRect& f) {
  int left = f.width, top = f.height, right = -1, bottom = -1;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (opaqueAt(p, f.x + x, f.y + y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return {left, top, right - left + 1, bottom - top + 1};
}

// How many opaque pixels a line across the arrow crosses, `at` of the way
// from the ink's centre towards its edge in the direction (dx, dy): an arrow
// is wide across its head and narrow across its shaft.
int widthAcross(const Picture& p, const FrameRect& f, int dx, int dy, double at) {
  const FrameRect ink = inkBox(p, f);
  const double cx = ink.x + ink.width / 2.0, cy = ink.y + ink.height / 2.0;
  const double reach = (dx ? ink.width : ink.height) / 2.0;
  const int sx = static_cast<int>(std::floor(cx + dx * at * reach)), sy = static_cast<int>(std::floor(cy + dy * at * reach));
  int count = 0;
  for (int t = 0; t < (dx ? f.height : f.width); ++t) {
    const int x = dx ? sx : t, y = dx ? t : sy;
    if (x >= 0 && x < f.width && y >= 0 && y < f.height) count += opaqueAt(p, f.x + x, f.y + y);
  }
  return count;
}

constexpr std::array<std::array<int, 2>, 4> kLaneWay{{{-1, 0}, {0, 1}, {0, -1}, {1, 0}}};
const std::array<std::string, 4> kColour{"purple", "blue", "green", "red"};
const std::array<std::string, 4> kWay{"left", "down", "up", "right"};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(PlaceholderLooks, EveryNoteSkinArrowPointsTheWayOfItsLane) {
  struct Sheet {
    const char* picture;
    const char* atlas;  // nullptr: a grid of 17 x 17 cells, lanes by column
    std::vector<std::string> stems;  // "%c" colour, "%w" way, "%W" WAY
  };
  const Sheet sheets[] = {
      {"assets/shared/images/NOTE_assets.png", "assets/shared/images/NOTE_assets.xml",
       {"%c alone0000", "arrow%W0000", "%w press0000", "%w press0003", "%w confirm0000", "%w confirm0003"}},
      {"assets/images/HELLMRKNOTE_assets.png", "assets/images/HELLMRKNOTE_assets.xml", {"%c alone0000"}},
      {"assets/week6/images/tamble/pixelUI/arrows-pixels.png", nullptr, {"0", "1", "2", "3", "4"}},
  };
  for (const Sheet& sheet : sheets) {
    const Picture p = generated_tree::loadPicture(sheet.picture);
    ASSERT_GT(p.width, 0) << sheet.picture;
    const auto frames = sheet.atlas ? generated_tree::sparrowFrames(sheet.atlas) : std::map<std::string, FrameRect>{};
    for (int lane = 0; lane < 4; ++lane)
      for (const std::string& stem : sheet.stems) {
        FrameRect f{lane * 17, 0, 17, 17};
        std::string name = stem;
        if (sheet.atlas) {
          for (auto [key, value] : {std::pair<std::string, std::string>{"%c", kColour[lane]}, {"%w", kWay[lane]},
                                    {"%W", upper(kWay[lane])}})
            if (auto at = name.find(key); at != std::string::npos) name.replace(at, 2, value);
          ASSERT_TRUE(frames.count(name)) << name;
          f = frames.at(name);
        } else {
          f.y = std::stoi(stem) * 17;
          name = "cell " + std::to_string(f.y / 17 * 4 + lane);
        }
        SCOPED_TRACE(std::string(sheet.picture) + " " + name);
        const auto [dx, dy] = kLaneWay[lane];
        EXPECT_GT(widthAcross(p, f, dx, dy, 0.3), widthAcross(p, f, dx, dy, -0.3) * 1.2)
            << "the head is not on the " << kWay[lane] << " side";
      }
  }
}

// The share of pixels of two frames of one size that differ by more than a
// clear step in some channel.
double changed(const Picture& p, const FrameRect& a, const FrameRect& b) {
  int differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint8_t* u = p.at(a.x + x, a.y + y);
      const uint8_t* v = p.at(b.x + x, b.y + y);
      bool differs = false;
      for (int c = 0; c < p.channels; ++c) differs |= std::abs(u[c] - v[c]) > 40;
      differing += differs;
    }
  return static_cast<double>(differing) / (a.width * a.height);
}

TEST(PlaceholderLooks, PressedAndConfirmFramesDifferFromTheRestAndMove) {
  const Picture p = generated_tree::loadPicture("assets/shared/images/NOTE_assets.png");
  const auto frames = generated_tree::sparrowFrames("assets/shared/images/NOTE_assets.xml");
  for (int lane = 0; lane < 4; ++lane) {
    SCOPED_TRACE(kWay[lane]);
    const auto at = [&](const std::string& name) { return frames.at(name); };
    const FrameRect rest = at("arrow" + upper(kWay[lane]) + "0000");
    const FrameRect press = at(kWay[lane] + " press0000"), pressEnd = at(kWay[lane] + " press0003");
    const FrameRect hit = at(kWay[lane] + " confirm0000"), hitEnd = at(kWay[lane] + " confirm0003");
    EXPECT_GT(changed(p, rest, press), 0.15);
    EXPECT_GT(changed(p, rest, hit), 0.15);
    EXPECT_GT(changed(p, press, hit), 0.15);
    EXPECT_GT(changed(p, press, pressEnd), 0.02);
    EXPECT_GT(changed(p, hit, hitEnd), 0.02);
  }
  // The pixel skin: rest (row 0), pressed (rows 1-2) and hit (rows 3-4).
  const Picture pixel = generated_tree::loadPicture("assets/week6/images/tamble/pixelUI/arrows-pixels.png");
  for (int lane = 0; lane < 4; ++lane) {
    auto cell = [&](int row) { return FrameRect{lane * 17, row * 17, 17, 17}; };
    EXPECT_GT(changed(pixel, cell(0), cell(2)), 0.15) << lane;
    EXPECT_GT(changed(pixel, cell(0), cell(3)), 0.15) << lane;
    EXPECT_GT(changed(pixel, cell(2), cell(3)), 0.15) << lane;
    EXPECT_GT(changed(pixel, cell(3), cell(4)), 0.02) << lane;
  }
}

// The lowest row of ink in a frame, from its top.
int lowestInk(const Picture& p, const FrameRect& f) {
  const FrameRect ink = inkBox(p, f);
  return ink.y + ink.height - 1;
}

TEST(PlaceholderLooks, AtlasLettersStandOnSharedBaseLines) {
  const Picture p = generated_tree::loadPicture("assets/images/alphabet.png");
  const auto frames = generated_tree::sparrowFrames("assets/images/alphabet.xml");
  // Letters without descenders end on the base line.
  const std::string boldLetters = "ABCDEFGHIKLMNOPRSTUVWXYZ", plainLetters = "abcdefhiklmnorstuvwxzABCDEFGHIKLMNOPRSTUVWXYZ";
  const FrameRect boldA = frames.at("A bold0000");
  for (char c : boldLetters) {
    const FrameRect f = frames.at(std::string(1, c) + " bold0000");
    EXPECT_EQ(f.height, boldA.height) << c << ": bold letters sit side by side from one top line";
    EXPECT_NEAR(lowestInk(p, f), lowestInk(p, boldA), 1) << c;
  }
  // Plain letters stand with their frame's bottom on one line: the base
  // line is the same distance above every frame's bottom.
  auto plain = [&](char c) {
    return frames.at(std::string(1, c) + (std::islower(static_cast<unsigned char>(c)) ? " lowercase0000" : " capital0000"));
  };
  const int depth = plain('a').height - lowestInk(p, plain('a'));
  for (char c : plainLetters) EXPECT_NEAR(plain(c).height - lowestInk(p, plain(c)), depth, 1) << c;
  // Digits hang from 55 below the text's top, the letters stand on 110: the
  // digits' ink ends on the letters' base line.
  for (char c : std::string("0123456789")) {
    const FrameRect f = frames.at(std::string(1, c) + "0000");
    EXPECT_NEAR(55 + lowestInk(p, f), 110 - depth, 1) << c;
  }
}

TEST(PlaceholderLooks, HudPicturesStandOnClearGround) {
  for (const auto& e : generated_tree::manifest().at("assets")) {
    const std::string path = e.value("path", "");
    if (e.contains("word")) {
      SCOPED_TRACE(path);
      const Picture p = generated_tree::loadPicture(path);
      ASSERT_EQ(p.channels, 4);
      for (auto [x, y] : {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}})
        EXPECT_EQ(alphaAt(p, x, y), 0) << x << ", " << y;
      int ink = 0;
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) ink += opaqueAt(p, x, y);
      EXPECT_GT(ink * 10, p.width * p.height) << "the word covers a tenth of its picture at least";
    }
    if (e.value("faces", false)) {
      SCOPED_TRACE(path);
      const Picture p = generated_tree::loadPicture(path);
      const int cw = e["cell"][0], ch = e["cell"][1], columns = e["columns"];
      for (const auto& [index, id] : e.at("labels").items()) {
        const int i = std::stoi(index), x0 = i % columns * cw, y0 = i / columns * ch;
        EXPECT_TRUE(opaqueAt(p, x0 + cw / 2, y0 + ch / 2)) << "cell " << i;
        // The score line runs under the icons, from about three quarters of
        // their height down: nothing there may cover it.
        int covered = 0;
        for (int y = ch * 74 / 100; y < ch; ++y)
          for (int x = 0; x < cw; ++x) covered += alphaAt(p, x0 + x, y0 + y) != 0;
        EXPECT_EQ(covered, 0) << "cell " << i;
      }
    }
  }
}

}  // namespace
