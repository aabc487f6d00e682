// The two atlas description readers of PxAtlasFrames: Sparrow XML and
// sprite-sheet packer text ("name = x y width height" per line).
//
// Both keep at most one atlas per graphic: the collection is registered on
// the graphic before the description is read, and every later call for that
// graphic returns it. A description that cannot be read is reported in one
// line and its collection is taken off the graphic again, so that a broken
// file does not stand in for the atlas for the rest of the run.
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <functional>
#include <string>
#include <string_view>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/gfx/BitmapData.h"
#include "platform/storage/RegularFile.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace pxe {

namespace {

// What a reader found wrong with a description: nothing (empty), a fault
// that stops the read, or a doubt worth a line that keeps what was read.
struct ReadError {
  std::string problem;
  bool keep = false;
  ReadError() = default;
  ReadError(std::string text, bool keepAtlas = false) : problem(std::move(text)), keep(keepAtlas) {}
  bool empty() const { return problem.empty(); }
};
using Reader = std::function<ReadError(PxAtlasFrames& atlas, std::string_view text)>;

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view strip(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

int readInt(std::string_view text) { return kit::parseInt(text).value_or(0); }

// Adds one frame unless its name is taken (the first frame of a name stays).
void addFrame(PxAtlasFrames& atlas, const std::string& name, double x, double y, double width, double height,
              double sourceWidth, double sourceHeight, double offsetX, double offsetY,
              PxFrameAngle angle = PxFrameAngle::ANGLE_0, bool flipX = false, bool flipY = false) {
  if (atlas.exists(name)) return;
  atlas.addAtlasFrame(PxRect::get(x, y, width, height), PxPoint::get(sourceWidth, sourceHeight),
                      PxPoint::get(offsetX, offsetY), name, angle, flipX, flipY);
}

// Counted before any frame is made, so that a refused atlas costs only its
// parse.
ReadError tooManyFrames(const char* what) {
  return ReadError("it holds more than " + std::to_string(PxAtlasFrames::MAX_FRAMES) + " " + what);
}

// ---- the numbers of a frame, ranged alike for both kinds ---------------------

// Atlas numbers are pixel positions and sizes within a picture: one beyond
// the largest picture read, or no number at all, is damage, and a sprite
// would turn it into a whole number (and may make a bitmap of that size).
constexpr double kLargestAtlasNumber = kit::BitmapData::kMaxPictureSide;

// One number of a frame as its description wrote it.
struct AtlasNumber {
  const char* name;
  double value;
  std::string_view text;
  bool isSize = false;  // a width or a height, which is never negative
};

// Why a frame cannot be used; empty when it can. Every number must be one a
// picture can hold, sizes not negative, and the region (x, y, width, height)
// must show some of the picture: a frame wholly outside it would draw
// nothing where an animation expects a picture. A region partly outside is
// cut at the picture's edge when the frame is made.
std::string frameProblem(std::initializer_list<AtlasNumber> numbers, double x, double y, double width, double height,
                         const PxGraphic& picture) {
  for (const AtlasNumber& n : numbers) {
    const std::string said = std::string(n.name) + " \"" + kit::logQuote(n.text, 40) + "\"";
    if (!(std::abs(n.value) <= kLargestAtlasNumber))
      return said + " is not a number from -" + std::to_string(int(kLargestAtlasNumber)) + " to " +
             std::to_string(int(kLargestAtlasNumber));
    if (n.isSize && n.value < 0) return said + " is negative";
  }
  const bool empty = width == 0 || height == 0;
  if (!empty && (x >= picture.width || y >= picture.height || x + width <= 0 || y + height <= 0))
    return "its region lies outside the " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
           " picture";
  return {};
}

// Frames left out of one description, reported in one line: the first and
// a count of the rest.
class SkippedFrames {
 public:
  void add(std::string what) {
    if (count_++ == 0) first_ = std::move(what);
  }
  // Nothing when no frame was left out; else a doubt that keeps the atlas
  // and its other frames.
  ReadError error() const {
    if (count_ == 0) return {};
    return ReadError(count_ > 1 ? first_ + " (and " + std::to_string(count_ - 1) + " more)" : first_, true);
  }

 private:
  std::string first_;
  int count_ = 0;
};

// ---- Sparrow XML ---------------------------------------------------------------

// The attributes of one SubTexture, fetched in a fixed order so that the
// first missing one is the one reported.
class SubTexture {
 public:
  explicit SubTexture(const pugi::xml_node& node) : node_(node) {}

  // The attribute's text; records it as missing when absent.
  std::string_view required(const char* attribute) {
    if (!missing_.empty()) return {};
    auto found = node_.attribute(attribute);
    if (!found) missing_ = attribute;
    return found.value();
  }
  bool has(const char* attribute) const { return static_cast<bool>(node_.attribute(attribute)); }
  std::string_view text(const char* attribute) const { return node_.attribute(attribute).value(); }
  // Exactly "true"; "True" or "1" are not.
  bool flag(const char* attribute) const { return std::string_view(node_.attribute(attribute).value()) == "true"; }
  const std::string& missing() const { return missing_; }

 private:
  pugi::xml_node node_;
  std::string missing_;
};

ReadError readSubTexture(PxAtlasFrames& atlas, const PxGraphic& picture, const pugi::xml_node& node,
                         std::string& skipped) {
  SubTexture in(node);
  std::string name(in.required("name"));
  const bool trimmed = in.has("frameX");
  const bool rotated = in.flag("rotated");
  const bool flipX = in.flag("flipX");
  const bool flipY = in.flag("flipY");
  const double x = kit::parseFloat(in.required("x"));
  const double y = kit::parseFloat(in.required("y"));
  const double width = kit::parseFloat(in.required("width"));
  const double height = kit::parseFloat(in.required("height"));
  // The whole (untrimmed) picture the packed region sits in.
  int wholeX = 0, wholeY = 0;
  double wholeWidth = width, wholeHeight = height;
  if (trimmed) {
    wholeX = readInt(in.required("frameX"));
    wholeY = readInt(in.required("frameY"));
    wholeWidth = readInt(in.required("frameWidth"));
    wholeHeight = readInt(in.required("frameHeight"));
  }
  if (!in.missing().empty()) return ReadError("SubTexture is missing attribute " + in.missing());
  std::string bad =
      trimmed ? frameProblem({{"x", x, in.text("x")},
                              {"y", y, in.text("y")},
                              {"width", width, in.text("width"), true},
                              {"height", height, in.text("height"), true},
                              {"frameX", double(wholeX), in.text("frameX")},
                              {"frameY", double(wholeY), in.text("frameY")},
                              {"frameWidth", wholeWidth, in.text("frameWidth"), true},
                              {"frameHeight", wholeHeight, in.text("frameHeight"), true}},
                             x, y, width, height, picture)
              : frameProblem({{"x", x, in.text("x")},
                              {"y", y, in.text("y")},
                              {"width", width, in.text("width"), true},
                              {"height", height, in.text("height"), true}},
                             x, y, width, height, picture);
  if (!bad.empty()) {
    skipped = "SubTexture \"" + kit::logQuote(name, 80) + "\" skipped: " + bad;
    return {};
  }
  // An untrimmed region stored turned is a quarter turn of the picture.
  if (rotated && !trimmed) std::swap(wholeWidth, wholeHeight);
  addFrame(atlas, name, x, y, width, height, wholeWidth, wholeHeight, -wholeX, -wholeY,
           rotated ? PxFrameAngle::ANGLE_NEG_90 : PxFrameAngle::ANGLE_0, flipX, flipY);
  return {};
}

ReadError readSparrow(PxAtlasFrames& atlas, std::string_view text) {
  pugi::xml_document document;
  auto parsed = document.load_buffer(text.data(), text.size());
  if (!parsed) {
    if (parsed.status == pugi::status_no_document_element) return ReadError("it holds no XML element");
    return ReadError(std::string("malformed XML (") + parsed.description() + " at offset " +
                     std::to_string(parsed.offset) + ")");
  }
  auto root = document.document_element();
  if (!root) return ReadError("it holds no XML element");
  size_t frames = 0;
  for ([[maybe_unused]] auto node : root.children("SubTexture"))
    if (++frames > PxAtlasFrames::MAX_FRAMES) return tooManyFrames("frames");
  // A frame with unusable numbers is left out; the others stay usable.
  const auto picture = atlas.parent();
  if (!picture) return ReadError("its picture is gone");
  SkippedFrames skipped;
  for (auto node : root.children("SubTexture")) {
    std::string why;
    ReadError error = readSubTexture(atlas, *picture, node, why);
    if (!error.empty()) return error;
    if (!why.empty()) skipped.add(std::move(why));
  }
  return skipped.error();
}

// ---- packer text -----------------------------------------------------------------

// "name = x y width height": the numbers are split at single spaces, so two
// spaces in a row make an empty field (read as 0) that shifts the rest.
// Fills `skipped` instead when the numbers cannot make a frame.
void readPackerLine(PxAtlasFrames& atlas, const PxGraphic& picture, std::string_view line, std::string& skipped) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    addFrame(atlas, std::string(strip(line)), 0, 0, 0, 0, 0, 0, 0, 0);
    return;
  }
  std::string name(strip(line.substr(0, equals)));
  std::string_view numbers = line.substr(equals + 1);
  numbers = strip(numbers.substr(0, numbers.find('=')));
  std::string_view texts[4];
  double fields[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const size_t space = numbers.find(' ');
    texts[i] = numbers.substr(0, space);
    fields[i] = readInt(texts[i]);
    if (space == std::string_view::npos) break;
    numbers.remove_prefix(space + 1);
  }
  std::string bad = frameProblem({{"x", fields[0], texts[0]},
                                  {"y", fields[1], texts[1]},
                                  {"width", fields[2], texts[2], true},
                                  {"height", fields[3], texts[3], true}},
                                 fields[0], fields[1], fields[2], fields[3], picture);
  if (!bad.empty()) {
    skipped = "frame \"" + kit::logQuote(name, 80) + "\" skipped: " + bad;
    return;
  }
  addFrame(atlas, name, fields[0], fields[1], fields[2], fields[3], fields[2], fields[3], 0, 0);
}

ReadError readPacker(PxAtlasFrames& atlas, std::string_view text) {
  text = strip(text);
  // Text without a single entry is most likely a mistyped asset id read as
  // text. It still gives its one frame, but not silently.
  if (size_t(std::count(text.begin(), text.end(), '\n')) >= PxAtlasFrames::MAX_FRAMES)
    return tooManyFrames("lines, a frame each");
  const auto picture = atlas.parent();
  if (!picture) return ReadError("its picture is gone");
  ReadError doubt;
  if (text.find('=') == std::string_view::npos)
    doubt = ReadError("it holds no \"name = x y width height\" line, only \"" + kit::logQuote(text, 80) + "\"", true);
  // Every line is a frame, blank ones between others too.
  SkippedFrames skipped;
  while (true) {
    const size_t end = text.find('\n');
    std::string why;
    readPackerLine(atlas, *picture, text.substr(0, end), why);
    if (!why.empty()) skipped.add(std::move(why));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  // Without a line of numbers, no frame can have been left out.
  return doubt.empty() ? skipped.error() : doubt;
}

// ---- the common start --------------------------------------------------------------

// Text that cannot be an asset id is not looked up as one: a description
// written out in full would only be a slow miss (or a refused id) there.
bool mayBeAssetId(const std::string& description) {
  return description.find_first_of("<\n\r") == std::string::npos;
}

std::shared_ptr<PxAtlasFrames> readAtlas(const PxGraphicAsset& source, const std::optional<std::string>& description,
                                         const char* kind, const Reader& reader) {
  if (!PxG::bitmap) return nullptr;
  auto graphic = PxG::bitmap->add(source, false, {});
  if (!graphic) return nullptr;
  if (auto existing = PxAtlasFrames::findFrame(graphic)) return existing;
  if (!description) return nullptr;

  auto atlas = PxAtlasFrames::create(graphic);
  const bool fromAsset = mayBeAssetId(*description) && kit::Assets::exists(*description);
  std::string refusal;
  std::optional<std::string> assetText =
      fromAsset ? kit::Assets::getText(kit::Input::Atlas, *description, &refusal) : std::nullopt;
  ReadError error;
  if (fromAsset && !assetText)
    error = ReadError(refusal.empty() ? "the file cannot be read" : refusal);
  else if (!fromAsset && description->size() > PxAtlasFrames::MAX_DESCRIPTION_BYTES)
    error = ReadError("it is " + kit::RegularFile::overBound(PxAtlasFrames::MAX_DESCRIPTION_BYTES));
  else
    error = reader(*atlas, fromAsset ? std::string_view(*assetText) : std::string_view(*description));
  if (error.empty()) return atlas;

  const std::string image =
      graphic->key.empty() ? std::string("an uncached image") : "\"" + kit::logQuote(graphic->key) + "\"";
  const std::string origin = fromAsset ? "\"" + kit::logQuote(*description) + "\"" : std::string("its text");
  kit::logWarning(std::string(kind) + " atlas of " + image + (error.keep ? " read from " : " not read from ") +
                  origin + ": " + error.problem);
  if (error.keep) return atlas;
  auto& atlases = graphic->getFrameCollections(PxFrameCollectionType::ATLAS);
  std::erase(atlases, std::static_pointer_cast<PxFramesCollection>(atlas));
  atlas->destroy();
  return nullptr;
}

}  // namespace

std::shared_ptr<PxAtlasFrames> PxAtlasFrames::fromSparrow(const PxGraphicAsset& source,
                                                          const std::optional<std::string>& description) {
  return readAtlas(source, description, "Sparrow", readSparrow);
}

std::shared_ptr<PxAtlasFrames> PxAtlasFrames::fromSpriteSheetPacker(const PxGraphicAsset& source,
                                                                    const std::optional<std::string>& description) {
  return readAtlas(source, description, "packer", readPacker);
}

}  // namespace pxe
