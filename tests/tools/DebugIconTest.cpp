/*
 * Checks the debugger's icons: their names in the manifest, their PNG headers, and the shapes
 * drawn in them, pixel by pixel. The table kIcons is the starting point: resourceOf and idOf
 * derive the resource name and the file path from a class path, and iconPicture finds an icon by
 * the last part of it. The shape tests then sort pixels with opaqueWhite and clear, between which
 * lie the partly transparent ones of anti-aliased edges. Rows are counted from the top, so a
 * larger y is lower in the picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "GeneratedTree.h"

namespace {

namespace fs = std::filesystem;
using generated_tree::loadPicture;
using generated_tree::Picture;
using generated_tree::readAll;
using generated_tree::root;

// The class path is the key from which the other names are derived; the size is in pixels.
struct Icon {
  const char* classPath;
  int width, height;
};

// Held against the manifest in both directions, so an icon added or removed there needs the same
// change here. The last parts of the class paths must stay distinct, because iconPicture returns
// the first match.
const Icon kIcons[] = {
    {"pxe.system.debug.GraphicArrowLeft", 11, 11},
    {"pxe.system.debug.GraphicArrowRight", 11, 11},
    {"pxe.system.debug.GraphicBitmapLog", 11, 11},
    {"pxe.system.debug.GraphicCloseButton", 8, 8},
    {"pxe.system.debug.GraphicConsole", 11, 11},
    {"pxe.system.debug.GraphicInteractive", 11, 11},
    {"pxe.system.debug.GraphicLog", 11, 11},
    {"pxe.system.debug.GraphicStats", 11, 11},
    {"pxe.system.debug.GraphicWatch", 11, 11},
    {"pxe.system.debug._PxDebugger.GraphicDrawDebug", 11, 11},
    {"pxe.system.debug._PxDebugger.GraphicPxe", 12, 12},
    {"pxe.system.debug._Window.GraphicWindowHandle", 10, 10},
    {"pxe.system.debug.interaction.tools.GraphicCursorCross", 11, 11},
    {"pxe.system.debug.interaction.tools._Mover.GraphicMoverTool", 11, 11},
    {"pxe.system.debug.interaction.tools._Eraser.GraphicEraserTool", 11, 11},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformTool", 11, 11},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorDefault", 11, 11},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorRotate", 10, 10},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleX", 10, 10},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleY", 10, 10},
    {"pxe.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleXY", 10, 10},
    {"pxe.system.debug.stats._Stats.GraphicMaximizeButton", 10, 10},
    {"pxe.system.debug.stats._Stats.GraphicMinimizeButton", 10, 10},
};

// An underscore already in the path stays, so "._Window" turns into "__Window" with two of them.
std::string resourceOf(const std::string& classPath) {
  std::string name = "__ASSET__:bitmap_";
  for (char c : classPath) name += c == '.' ? '_' : c;
  return name;
}

// Cuts the "__ASSET__:" mark off the resource name, as in
// "pxe/images/debug/bitmap_pxe_system_debug_GraphicLog.png". The result is both the asset's id and
// its path below the root.
std::string idOf(const std::string& classPath) {
  return "pxe/images/debug/" + resourceOf(classPath).substr(std::string("__ASSET__:").size()) + ".png";
}

// The dot put before the name makes it match a whole last part, not merely the tail of a longer
// one.
Picture iconPicture(const std::string& name) {
  for (const Icon& icon : kIcons)
    if (std::string(icon.classPath).ends_with("." + name)) return loadPicture(idOf(icon.classPath));
  ADD_FAILURE() << "no icon " << name;
  return {};
}

// Packs the first three bytes of a pixel and leaves out the alpha: FF, C1, 32 becomes 0xFFC132.
uint32_t rgbOf(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]; }
// Full alpha is required, so a white pixel on a softened edge does not count.
bool opaqueWhite(const uint8_t* p) { return p[3] == 255 && rgbOf(p) == 0xFFFFFF; }
// Looks at the alpha alone; that such pixels also carry no colour is tested separately.
bool clear(const uint8_t* p) { return p[3] == 0; }

TEST(DebugIcons, ResourceNamesFollowTheClassPaths) {
  EXPECT_EQ(resourceOf("pxe.system.debug._Window.GraphicWindowHandle"),
            "__ASSET__:bitmap_pxe_system_debug__Window_GraphicWindowHandle");
  EXPECT_EQ(resourceOf("pxe.system.debug.GraphicInteractive"), "__ASSET__:bitmap_pxe_system_debug_GraphicInteractive");

  const nlohmann::json& manifest = generated_tree::manifest();
  // Starts with all icon classes of the manifest; the loop strikes out those in the table, and
  // whatever is left at the end is an icon that the table does not know.
  std::set<std::string> listed;
  for (const auto& e : manifest.at("assets"))
    if (e.contains("class")) listed.insert(e.at("class"));
  for (const Icon& icon : kIcons) {
    SCOPED_TRACE(icon.classPath);
    // erase returns 1 only for a class still in the set, so this also catches one that the table
    // names twice.
    EXPECT_EQ(listed.erase(icon.classPath), 1u);
    const nlohmann::json* entry = nullptr;
    for (const auto& e : manifest.at("assets"))
      if (e.value("class", "") == icon.classPath) entry = &e;
    // Stops before the pointer is used if no entry was found.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->at("resource"), resourceOf(icon.classPath));
    EXPECT_EQ(entry->at("path"), idOf(icon.classPath));
    // The engine finds the bytes of a resource name through the engine ids.
    EXPECT_EQ(manifest.at("engineIds").value(resourceOf(icon.classPath), ""), idOf(icon.classPath));
  }
  // The message is built only on failure, when the set has a first element to name.
  EXPECT_TRUE(listed.empty()) << "unexpected icon class " << *listed.begin();
}

TEST(DebugIcons, EveryIconIsAnRgbaPngOfItsSize) {
  for (const Icon& icon : kIcons) {
    SCOPED_TRACE(icon.classPath);
    const std::string bytes = readAll(root() / idOf(icon.classPath));
    // The signature takes 8 bytes and the IHDR chunk 25: length, type, 13 bytes of data and
    // checksum. More than 33 therefore means that something follows the header, and keeps the
    // fixed offsets below in range.
    ASSERT_GT(bytes.size(), 33u);
    ASSERT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    // PNG stores numbers with the highest byte first, so 00 00 00 0B is 11. The cast to uint8_t
    // comes before widening because char may be signed, and a byte from 80 on would otherwise
    // spread its sign over the higher bits.
    auto u32 = [&bytes](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
             static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]);
    };
    EXPECT_EQ(u32(16), static_cast<uint32_t>(icon.width));
    EXPECT_EQ(u32(20), static_cast<uint32_t>(icon.height));
    EXPECT_EQ(bytes[24], 8) << "bits per channel";
    EXPECT_EQ(bytes[25], 6) << "colour type RGBA";
    EXPECT_EQ(bytes[28], 0) << "interlace";

    const Picture p = loadPicture(idOf(icon.classPath));
    // The pixel checks read the alpha at index 3, which needs four channels.
    ASSERT_EQ(p.channels, 4);
    int visible = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        visible += p.at(x, y)[3] > 0;
        if (clear(p.at(x, y))) { EXPECT_EQ(rgbOf(p.at(x, y)), 0u) << "clear pixels carry no colour"; }
      }
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, p.width * p.height) << "every icon stands on a transparent ground";
  }
}

TEST(DebugIcons, CursorCrossesAreOnePixelLinesThroughTheCentre) {
  for (const char* name : {"GraphicCursorCross", "GraphicTransformCursorDefault"}) {
    SCOPED_TRACE(name);
    const Picture p = iconPicture(name);
    ASSERT_EQ(p.width, 11);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x) {
        // Row 5 and column 5 are the middle of 11, with five pixels on either side. They share one
        // pixel, which makes 21 white ones; the rest must be clear, with no soft edge.
        if (x == 5 || y == 5) { EXPECT_TRUE(opaqueWhite(p.at(x, y))) << x << "," << y; }
        else { EXPECT_TRUE(clear(p.at(x, y))) << x << "," << y; }
      }
  }
  // Compares the whole pixel data, so the two icons must agree in colour and alpha throughout.
  EXPECT_EQ(iconPicture("GraphicCursorCross").pixels, iconPicture("GraphicTransformCursorDefault").pixels);
}

TEST(DebugIcons, StatsBarsStandOnOneBaseLine) {
  const Picture p = iconPicture("GraphicStats");
  ASSERT_EQ(p.width, 11);
  std::vector<std::pair<int, int>> columns;  // (height, lowest row) of each visible column
  for (int x = 0; x < 11; ++x) {
    // Rows are visited downwards, so the last white pixel seen is the lowest of the column.
    int height = 0, lowest = -1;
    for (int y = 0; y < 11; ++y)
      if (opaqueWhite(p.at(x, y))) {
        ++height;
        lowest = y;
      } else {
        // A pixel that is not opaque white must be fully clear: the bars have hard edges.
        EXPECT_TRUE(clear(p.at(x, y)));
      }
    if (height) columns.emplace_back(height, lowest);
  }
  ASSERT_EQ(columns.size(), 6u) << "three bars two pixels wide";
  // From left to right, each bar's height stands twice because the bar is two columns wide. The
  // assertion on the number of columns keeps the index into this array in range.
  const int heights[] = {3, 3, 6, 6, 8, 8};
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].first, heights[i]) << "column " << i;
    EXPECT_EQ(columns[i].second, columns[0].second) << "column " << i;
  }
}

TEST(DebugIcons, WindowHandleStripesAreBlackAndWhiteAtAlpha166) {
  const Picture p = iconPicture("GraphicWindowHandle");
  ASSERT_EQ(p.width, 10);
  // Pixels with the same x + y lie on one diagonal from the lower left to the upper right, so the
  // sum names the diagonal.
  std::map<int, uint32_t> stripeColour;  // by x + y
  std::set<uint32_t> colours;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const uint8_t* px = p.at(x, y);
      if (clear(px)) continue;
      EXPECT_EQ(px[3], 166) << x << "," << y;
      // The sum is 9 on the diagonal between the corners (0,9) and (9,0), and larger below it.
      EXPECT_GE(x + y, 9) << "only the lower right triangle carries stripes";
      colours.insert(rgbOf(px));
      // A stripe runs from the lower left to the upper right, so it keeps
      // one colour along x + y.
      auto [it, fresh] = stripeColour.emplace(x + y, rgbOf(px));
      if (!fresh) { EXPECT_EQ(it->second, rgbOf(px)) << x << "," << y; }
    }
  EXPECT_EQ(colours, (std::set<uint32_t>{0x000000, 0xFFFFFF}));
  // There is one entry per striped diagonal, so at least four diagonals carry colour.
  EXPECT_GE(stripeColour.size(), 4u);
  // Each white stripe has a black one beside it.
  for (const auto& [sum, colour] : stripeColour)
    if (colour == 0xFFFFFF) { EXPECT_EQ(stripeColour.count(sum + 1) + stripeColour.count(sum - 1), 1u) << sum; }
}

TEST(DebugIcons, EngineLogoHasItsColouredCornersAndGreenCentre) {
  const Picture p = iconPicture("GraphicPxe");
  ASSERT_EQ(p.width, 12);
  // The four corners come first. With an even size no single pixel is the centre, so (5,5) and
  // (6,6) are both sampled.
  const struct {
    int x, y;
    uint32_t colour;
  } cases[] = {{0, 0, 0xFFC132}, {11, 0, 0xF5274E}, {0, 11, 0x3641FF}, {11, 11, 0x04CDFB},
               {5, 5, 0x00B922}, {6, 6, 0x00B922}, {5, 1, 0x00B922}};
  for (const auto& c : cases) {
    EXPECT_EQ(p.at(c.x, c.y)[3], 255) << c.x << "," << c.y;
    EXPECT_EQ(rgbOf(p.at(c.x, c.y)), c.colour) << c.x << "," << c.y;
  }
}

TEST(DebugIcons, CloseButtonIsAnAntiAliasedDiagonalCross) {
  const Picture p = iconPicture("GraphicCloseButton");
  ASSERT_EQ(p.width, 8);
  bool partial = false;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t a = p.at(x, y)[3];
      // The two diagonals of an 8 x 8 picture are x == y and x + y == 7. Their pixels may fall a
      // little short of full alpha, as the strokes are anti-aliased.
      if (x == y || x == 7 - y) { EXPECT_GE(a, 200) << x << "," << y; }
      // Pixels two or more steps off both diagonals must be empty: (3,0) is 3 from one and 4 from
      // the other. Those one step off, such as (1,0), may be partly covered and are left free
      // here.
      if (std::abs(x - y) >= 2 && std::abs(x + y - 7) >= 2) { EXPECT_EQ(a, 0) << x << "," << y; }
      partial = partial || (a > 0 && a < 255);
      EXPECT_EQ(a, p.at(7 - x, y)[3]) << "symmetric across the middle";
      EXPECT_EQ(a, p.at(x, 7 - y)[3]) << "symmetric across the middle";
    }
  EXPECT_TRUE(partial) << "edges are anti-aliased";
}

TEST(DebugIcons, ArrowsAreMirrorImagesOfAnAntiAliasedTriangle) {
  const Picture left = iconPicture("GraphicArrowLeft"), right = iconPicture("GraphicArrowRight");
  ASSERT_EQ(left.width, 11);
  ASSERT_EQ(right.width, 11);
  bool partial = false;
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      // Only the alpha is compared, with column x of one against 10 - x of the other.
      EXPECT_EQ(left.at(x, y)[3], right.at(10 - x, y)[3]) << x << "," << y;
      partial = partial || (left.at(x, y)[3] > 0 && left.at(x, y)[3] < 255);
    }
    EXPECT_GT(left.at(10, y)[3], 0) << "the base spans the right edge, row " << y;
  }
  EXPECT_TRUE(partial);
  // The corner beside the point is empty and the middle is solid, which tells a triangle from a
  // filled square.
  EXPECT_TRUE(clear(left.at(0, 0)));
  EXPECT_TRUE(opaqueWhite(left.at(5, 5)));
  EXPECT_GT(left.at(0, 5)[3], 0) << "the point reaches the left edge";
}

TEST(DebugIcons, ToolIconsShowTheirShapes) {
  // Log: five seven-pixel lines on every second row.
  const Picture log = iconPicture("GraphicLog");
  for (int y = 0; y < 11; ++y) {
    int row = 0;
    for (int x = 0; x < 11; ++x) row += opaqueWhite(log.at(x, y));
    // Rows 1, 3, 5, 7 and 9 carry the lines; the even ones, including the first and the last, hold
    // no opaque white.
    EXPECT_EQ(row, y % 2 ? 7 : 0) << "row " << y;
  }
  // Transform: 3 x 3 handles at three corners, none at the upper left.
  const Picture transform = iconPicture("GraphicTransformTool");
  // Tells whether the 3 x 3 square with this upper left pixel is opaque white throughout; one
  // lesser pixel is enough for false. Starting at 8 it ends at 10, the last row or column.
  auto block = [&transform](int x0, int y0) {
    for (int y = y0; y < y0 + 3; ++y)
      for (int x = x0; x < x0 + 3; ++x)
        if (!opaqueWhite(transform.at(x, y))) return false;
    return true;
  };
  EXPECT_TRUE(block(8, 0));
  EXPECT_TRUE(block(0, 8));
  EXPECT_TRUE(block(8, 8));
  EXPECT_FALSE(block(0, 0));
  // A square that is not fully white could still be partly drawn, so the corner pixel itself must
  // be clear too.
  EXPECT_TRUE(clear(transform.at(0, 0)));
  // Scale arrows: shafts two pixels thick, the vertical one's heads six wide.
  const Picture scaleY = iconPicture("GraphicTransformCursorScaleY");
  const Picture scaleX = iconPicture("GraphicTransformCursorScaleX");
  // The widest row of the vertical arrow is the broadest part of a head, as the shaft is narrower.
  int widest = 0;
  for (int y = 0; y < 10; ++y) {
    int row = 0;
    for (int x = 0; x < 10; ++x) row += opaqueWhite(scaleY.at(x, y));
    widest = std::max(widest, row);
  }
  EXPECT_EQ(widest, 6);
  int shaftY = 0, shaftX = 0;
  for (int i = 0; i < 10; ++i) {
    // Row 5 cuts across the vertical shaft and column 5 across the horizontal one, so the number
    // of white pixels met is the thickness.
    shaftY += opaqueWhite(scaleY.at(i, 5));
    shaftX += opaqueWhite(scaleX.at(5, i));
  }
  EXPECT_EQ(shaftY, 2);
  EXPECT_EQ(shaftX, 2);
  // Pencil: a grey tip at the lower left.
  const Picture pencil = iconPicture("GraphicInteractive");
  EXPECT_EQ(rgbOf(pencil.at(0, 10)), 0x808080u);
  EXPECT_EQ(pencil.at(0, 10)[3], 255);
  EXPECT_TRUE(clear(pencil.at(0, 0)));
  // Console: a prompt sign seven pixels high.
  const Picture console = iconPicture("GraphicConsole");
  int rows = 0;
  for (int y = 0; y < 11; ++y) {
    bool strong = false;
    // A row counts when some pixel has at least about half its full alpha, so faint edge pixels
    // above or below the sign do not add to its height.
    for (int x = 0; x < 11; ++x) strong = strong || console.at(x, y)[3] >= 128;
    rows += strong;
  }
  EXPECT_EQ(rows, 7);
}

}  // namespace
