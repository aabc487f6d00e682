/*
 * Turns manifest entries into labelled canvases, and atlas frame lists into text. A single picture
 * or a grid is painted straight from its entry. An atlas takes two passes: the first lists every
 * frame with its size and colour and packs the list, the second paints each frame at the place it
 * was given. Both passes walk the same list in the same order, so a frame's index ties its slot to
 * its rectangle. The two text writers then take the frame rectangles that the atlas returned.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>
#include <tuple>

#include "ArrowPainter.h"
#include "EnginePictures.h"
#include "GlyphFrames.h"
#include "HudPictures.h"
#include "ShapePainter.h"

namespace assetgen::Pictures {

namespace {

// Four digits are a minimum: 7 gives "0007", while 12345 keeps all five digits. The buffer has
// room for any 32-bit int.
std::string counter(int i) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d", i);
  return buffer;
}

// A path without a slash is already a bare name and comes back whole.
std::string fileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the longest of the labels that fits; small pictures get the short one.
void labelFirstFitting(Canvas& c, int x, int y, int w, int h, const std::vector<std::string>& labels,
                       int maxScale = 8) {
  // The first label that fits at scale 1, with a pixel to spare each way, wins, so callers list
  // them from most to least wanted. When none fits, nothing is written.
  for (const std::string& l : labels) {
    if (Canvas::textWidth(l, 1) + 1 <= w && Canvas::textHeight(l, 1) + 1 <= h) {
      c.label(x, y, w, h, l, maxScale);
      return;
    }
  }
}

// One atlas frame before it has a place. The anim pointer refers into the manifest entry, which
// must stay alive and unchanged while slots are in use; index runs from 0 to count - 1.
struct Slot {
  const nlohmann::json* anim;
  std::string stem;
  std::string name;
  Rgba colour;
  int index, count, width, height;
};

// A note-skin picture: {"lane": 0-3, "look": "static" | "note" | "press" |
// "confirm" | "hold" | "tail"}.
ArrowPainter::Arrow arrowOf(const nlohmann::json& arrow, int index, int count, bool pixelated) {
  // Lane and look are required, and a missing one throws; only "hell" has a fallback.
  ArrowPainter::Arrow a;
  a.lane = arrow.at("lane");
  a.look = ArrowPainter::lookNamed(arrow.at("look"));
  a.step = index;
  a.steps = count;
  a.hell = arrow.value("hell", false);
  a.pixelated = pixelated;
  return a;
}

}  // namespace

std::string keyOf(const std::string& path) {
  std::string key = path;
  // Searching backwards from position 0 can match only at the very start, so an "assets/" deeper
  // in the path stays.
  if (key.rfind("assets/", 0) == 0) key = key.substr(7);
  size_t dot = key.rfind('.');
  // The dot counts as an extension only when no slash follows it: "assets/ui/logo.png" gives
  // "ui/logo", but "assets/v1.2/logo" gives "v1.2/logo".
  if (dot != std::string::npos && key.find('/', dot) == std::string::npos) key = key.substr(0, dot);
  return key;
}

Canvas image(const nlohmann::json& entry) {
  const std::string path = entry.at("path");
  const int w = entry.at("size")[0], h = entry.at("size")[1];
  // The first matching kind wins, so an entry with both "paint" and "shapes" uses "paint". These
  // four kinds return early and get neither the border nor the label below.
  if (entry.contains("paint")) return EnginePictures::paint(entry.at("paint"), w, h);
  if (entry.contains("shapes")) return ShapePainter::paint(entry.at("shapes"), w, h);
  if (HudPictures::drawsWord(entry)) return HudPictures::word(entry);
  if (HudPictures::drawsBar(entry)) return HudPictures::bar(entry);
  Rgba base = colourOf(path);
  // Overlays (lights, vignettes, flashes) are see-through so that the layers
  // under them stay visible on screen.
  base.a = static_cast<uint8_t>(entry.value("opacity", 255));
  Canvas c(w, h, base);
  c.outline(0, 0, w, h, 2, shade(base, 0.45f));
  const std::string key = keyOf(path), size = std::to_string(w) + "x" + std::to_string(h);
  // Backgrounds carry menu text over them: their label stays modest.
  labelFirstFitting(c, 2, 2, w - 4, h - 4, {key + "\n" + size, key, fileName(key)}, 4);
  return c;
}

Canvas grid(const nlohmann::json& entry) {
  const std::string path = entry.at("path");
  const int cw = entry.at("cell")[0], ch = entry.at("cell")[1];
  const int columns = entry.at("columns"), count = entry.at("count");
  // Rounds up so that a part-filled last row gets its space: 10 cells in 4 columns give (10 + 3) /
  // 4 = 3 rows. The column count must not be zero.
  const int rows = (count + columns - 1) / columns;
  const nlohmann::json labels = entry.value("labels", nlohmann::json::object());
  const auto losing = entry.value("losing", std::vector<int>{});
  Canvas c(columns * cw, rows * ch);
  for (int i = 0; i < count; ++i) {
    // Cells fill left to right, then down: in 4 columns, cell 6 lands in column 2 of row 1.
    int x = (i % columns) * cw, y = (i / columns) * ch;
    if (entry.contains("arrowRows")) {
      // Lanes by column; a look's later rows are its later frames.
      const auto& looks = entry.at("arrowRows");
      const int row = i / columns;
      // Counts the earlier rows with the same look. For the rows static, press, press, the last
      // one has step 1 of 2 steps. The list needs an entry for every row of the grid.
      const int step = static_cast<int>(std::count(looks.begin(), looks.begin() + row, looks[row]));
      const int steps = static_cast<int>(std::count(looks.begin(), looks.end(), looks[row]));
      ArrowPainter::paint(c, x, y, cw, ch, {i % columns, ArrowPainter::lookNamed(looks[row]), step, steps, false, true});
      continue;
    }
    const std::string index = std::to_string(i);
    // A cell without a label falls through to the plain numbered cell, even in a grid of faces.
    if (entry.value("faces", false) && labels.contains(index)) {
      const bool sad = std::find(losing.begin(), losing.end(), i) != losing.end();
      HudPictures::face(c, x, y, cw, ch, labels[index].get<std::string>(), sad);
      continue;
    }
    // The cell number is part of the colour key, so cells of one grid do not all ask for the same
    // colour.
    Rgba base = colourOf(path + "#" + std::to_string(i));
    c.fillRect(x, y, cw, ch, base);
    c.outline(x, y, cw, ch, 1, shade(base, 0.45f));
    std::string text = labels.contains(index) ? index + "\n" + labels[index].get<std::string>() : index;
    labelFirstFitting(c, x + 1, y + 1, cw - 2, ch - 2, {text, index});
  }
  return c;
}

AtlasSheet atlas(const nlohmann::json& entry) {
  const int defaultW = entry.at("frame")[0], defaultH = entry.at("frame")[1];
  const GlyphFrames glyphs(entry);
  std::vector<Slot> slots;
  for (const auto& anim : entry.at("anims")) {
    const std::string prefix = anim.at("prefix");
    // Frame names are built from the stem, while the fallback colour below is keyed by the prefix.
    // They differ only when the entry gives its own stem.
    const std::string stem = anim.value("stem", prefix);
    const int count = anim.at("count");
    int w = defaultW, h = defaultH;
    // Glyph animations set their own size, ahead of an explicit "size", which in turn beats the
    // sheet's default frame.
    if (GlyphFrames::draws(anim)) {
      std::tie(w, h) = glyphs.size(anim);
    } else if (anim.contains("size")) {
      w = anim["size"][0];
      h = anim["size"][1];
    }
    Rgba colour = anim.contains("color") ? rgb(std::stoul(anim["color"].get<std::string>(), nullptr, 16))
                                         : colourOf(entry.at("path").get<std::string>() + "|" + prefix);
    for (int i = 0; i < count; ++i) slots.push_back({&anim, stem, stem + counter(i), colour, i, count, w, h});
  }

  // Shelf packing, rows of roughly square proportions, with a gap so that
  // filtering never bleeds one frame into the next.
  const int gap = 2;
  // Summed in 64 bits, since many large frames can exceed the range of int.
  long long area = 0;
  int widest = 0;
  for (const Slot& s : slots) {
    area += static_cast<long long>(s.width + gap) * (s.height + gap);
    widest = std::max(widest, s.width + gap);
  }
  // For 16 frames of 98 x 98, the area with gaps is 160000, its root 400 and the limit 480, so
  // four frames fit in a row. The limit stops at 4096 unless a single frame is wider than that.
  const int rowLimit = std::max(widest, std::min(4096, static_cast<int>(std::sqrt(static_cast<double>(area)) * 1.2)));
  std::vector<AtlasFrame> frames;
  // The sheet starts at 1 x 1, so an entry without frames still yields a real canvas.
  int x = 0, y = 0, rowHeight = 0, sheetW = 1, sheetH = 1;
  for (const Slot& s : slots) {
    // A row must hold something before it can wrap, or a frame at the row start could leave an
    // empty row. The gap after the last frame does not count against the limit.
    if (x > 0 && x + s.width > rowLimit) {
      x = 0;
      y += rowHeight + gap;
      rowHeight = 0;
    }
    frames.push_back({s.name, x, y, s.width, s.height});
    sheetW = std::max(sheetW, x + s.width);
    sheetH = std::max(sheetH, y + s.height);
    rowHeight = std::max(rowHeight, s.height);
    x += s.width + gap;
  }

  Canvas c(sheetW, sheetH);
  for (size_t i = 0; i < slots.size(); ++i) {
    const Slot& s = slots[i];
    const AtlasFrame& f = frames[i];
    if (GlyphFrames::draws(*s.anim)) {
      glyphs.paint(c, f.x, f.y, *s.anim, s.index, s.count);
      continue;
    }
    if (s.anim->contains("arrow")) {
      ArrowPainter::paint(c, f.x, f.y, f.width, f.height, arrowOf(s.anim->at("arrow"), s.index, s.count, false));
      continue;
    }
    // Brightness and a progress bar move through the animation, so playback
    // is visible even where the name is too small to read.
    float step = s.count > 1 ? static_cast<float>(s.index) / (s.count - 1) : 0.0f;
    Rgba fill = shade(s.colour, 0.8f + 0.4f * step);
    c.fillRect(f.x, f.y, f.width, f.height, fill);
    c.outline(f.x, f.y, f.width, f.height, 1, shade(s.colour, 0.4f));
    int bar = std::max(2, f.height / 16);
    // The bar is full on the last frame: a frame 104 wide with 4 steps shows 25, 50, 75 and 100
    // pixels.
    int barW = std::max(1, (f.width - 4) * (s.index + 1) / s.count);
    c.fillRect(f.x + 2, f.y + f.height - bar - 2, barW, bar, Rgba{255, 255, 255, 255});
    std::string wrapped = s.stem;
    // One word a line lets a long stem fit a narrow frame.
    std::replace(wrapped.begin(), wrapped.end(), ' ', '\n');
    // The height leaves out the bar and its margins, so that the label ends two pixels above the
    // bar.
    labelFirstFitting(c, f.x + 2, f.y + 2, f.width - 4, f.height - bar - 6,
                      {s.name + "\n" + std::to_string(s.index + 1) + "/" + std::to_string(s.count), s.name,
                       s.stem + "\n" + counter(s.index), wrapped + "\n" + counter(s.index), counter(s.index)});
  }
  return {std::move(c), std::move(frames)};
}

std::string sparrowXml(const std::string& imageFile, const std::vector<AtlasFrame>& frames) {
  pugi::xml_document doc;
  // The declaration has to be the first node of the document.
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = doc.append_child("TextureAtlas");
  root.append_attribute("imagePath") = imageFile.c_str();
  for (const AtlasFrame& f : frames) {
    pugi::xml_node sub = root.append_child("SubTexture");
    sub.append_attribute("name") = f.name.c_str();
    sub.append_attribute("x") = f.x;
    sub.append_attribute("y") = f.y;
    sub.append_attribute("width") = f.width;
    sub.append_attribute("height") = f.height;
  }
  std::ostringstream out;
  doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// Writes one line a frame, such as "left0000 = 0 0 98 98": name, x, y, width, height. Names are
// not escaped.
std::string packerText(const std::vector<AtlasFrame>& frames) {
  std::string out;
  for (const AtlasFrame& f : frames)
    out += f.name + " = " + std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.width) + " " +
           std::to_string(f.height) + "\n";
  return out;
}

}  // namespace assetgen::Pictures
