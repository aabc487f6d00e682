/*
 * Reads the generated sprite atlases back and checks them against their pictures, the manifest's
 * animations and a fixed table of frames. framesOf picks the reader by the manifest entry's kind;
 * either one returns plain Frame values in file order, which the "first" checks depend on. The
 * readers report a malformed file through EXPECT macros and read on, so a test can fail inside
 * them before its own checks run. Names are matched in two ways: countWithPrefix takes whatever
 * starts with a text, indexAfter also wants nothing but digits behind it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <pugixml.hpp>
#include <stb/stb_image.h>

#include "GeneratedTree.h"

namespace {

namespace fs = std::filesystem;
using generated_tree::readAll;
using generated_tree::root;

// A rectangle in picture pixels, with x and y at its upper left. The numbers are long because
// readPacker stores std::stol results through pointers to them.
struct Frame {
  std::string name;
  long x, y, width, height;
};

// Trims both ends and keeps inner blanks: in "\t a b \n" the first kept character is at 2 and the
// last at 4, so three characters, "a b", come back. Text of nothing but white space returns early,
// since substr(npos) would throw.
std::string strip(const std::string& s) {
  const char* ws = "\t\n\v\f\r ";
  size_t a = s.find_first_not_of(ws);
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// Read as the engine reads them: Sparrow SubTexture children of the first
// element, or packer lines "name = x y w h" split at single blanks.
std::vector<Frame> readSparrow(const fs::path& file) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(file.c_str())) << file;
  std::vector<Frame> frames;
  // The first child need not be an element, so other node kinds are passed over. Without any
  // element rootNode ends up null, and the loop over its children then yields no frames.
  pugi::xml_node rootNode = doc.first_child();
  while (rootNode && rootNode.type() != pugi::node_element) rootNode = rootNode.next_sibling();
  for (pugi::xml_node sub : rootNode.children("SubTexture")) {
    // as_int() gives 0 for a missing attribute, which would pass for a real coordinate, so
    // presence is checked on its own.
    for (const char* attribute : {"name", "x", "y", "width", "height"})
      EXPECT_TRUE(sub.attribute(attribute)) << file << " lacks " << attribute;
    // Frame has no room for an offset or a turn; with either, its rectangle would no longer
    // describe the picture area by itself.
    EXPECT_FALSE(sub.attribute("frameX")) << "frames are untrimmed";
    EXPECT_FALSE(sub.attribute("rotated")) << "frames are unrotated";
    frames.push_back({sub.attribute("name").value(), sub.attribute("x").as_int(), sub.attribute("y").as_int(),
                      sub.attribute("width").as_int(), sub.attribute("height").as_int()});
  }
  return frames;
}

std::vector<Frame> readPacker(const fs::path& file) {
  std::vector<Frame> frames;
  // Stripping the whole text first drops the final line break, which would otherwise leave an
  // empty last line without a "=".
  std::string text = strip(readAll(file));
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t eq = line.find('=');
    EXPECT_NE(eq, std::string::npos) << line;
    Frame f{strip(line.substr(0, eq)), 0, 0, 0, 0};
    std::string numbers = strip(line.substr(eq + 1));
    long* fields[] = {&f.x, &f.y, &f.width, &f.height};
    size_t at = 0;
    // With "10 20 30 40" the first blank is at 2, so "10" goes to x and reading resumes at 3; the
    // last field finds no blank and takes the rest. Two blanks in a row give an empty piece, on
    // which std::stol throws.
    for (long* field : fields) {
      size_t blank = numbers.find(' ', at);
      *field = std::stol(numbers.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
      // Once the text is used up, at stays at its end, so a line with fewer than four numbers
      // throws in std::stol instead of leaving a field at 0.
      at = blank == std::string::npos ? numbers.size() : blank + 1;
    }
    frames.push_back(f);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return frames;
}

// The number after a prefix, as frame look-ups by index read it (leading
// zeros ignored); nothing when the rest is not all digits.
std::optional<long> indexAfter(const std::string& name, const std::string& prefix) {
  // rfind from position 0 is a plain "starts with" test. A name equal to the prefix is turned away
  // here, because all_of accepts an empty rest and std::stol would then throw.
  if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return std::nullopt;
  std::string rest = name.substr(prefix.size());
  if (!std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
  // Read in base 10, so "0007" is 7 and not an octal number.
  return std::stol(rest);
}

// Any kind but "sparrow" goes to the packer reader, so callers select atlas entries first. The
// path carries no extension; the picture lies beside the frame list under ".png".
std::vector<Frame> framesOf(const nlohmann::json& entry) {
  const std::string path = entry.at("path");
  return entry.at("kind") == "sparrow" ? readSparrow(root() / (path + ".xml")) : readPacker(root() / (path + ".txt"));
}

// An entry without a "path" compares as empty text and is passed over, where at() would throw.
std::vector<Frame> atlasFrames(const std::string& path) {
  for (const auto& e : generated_tree::manifest().at("assets"))
    if (e.value("path", "") == path) return framesOf(e);
  ADD_FAILURE() << "no atlas " << path;
  return {};
}

size_t countWithPrefix(const std::vector<Frame>& frames, const std::string& prefix) {
  return std::count_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.name.rfind(prefix, 0) == 0; });
}

TEST(GeneratedAtlases, FramesLieInsideTheirPicturesWithUniqueDotlessNames) {
  for (const auto& e : generated_tree::manifest().at("assets")) {
    if (e["kind"] != "sparrow" && e["kind"] != "packer") continue;
    SCOPED_TRACE(e["path"].get<std::string>());
    int w = 0, h = 0, comp = 0;
    const std::string png = readAll(root() / (e["path"].get<std::string>() + ".png"));
    // Reads the size from the picture's header without decoding its pixels.
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()), &w, &h,
                                      &comp));
    std::set<std::string> names;
    for (const Frame& f : framesOf(e)) {
      EXPECT_TRUE(names.insert(f.name).second) << f.name << " twice";
      EXPECT_EQ(f.name.find('.'), std::string::npos) << f.name;
      // The far edges may touch the border: in a picture 100 wide, x 90 with width 10 fits and
      // width 11 does not.
      EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.width > 0 && f.height > 0 && f.x + f.width <= w && f.y + f.height <= h)
          << f.name;
    }
  }
}

TEST(GeneratedAtlases, EveryAnimationHasItsFramesAndIndices) {
  for (const auto& e : generated_tree::manifest().at("assets")) {
    if (e["kind"] != "sparrow" && e["kind"] != "packer") continue;
    const std::vector<Frame> frames = framesOf(e);
    for (const auto& anim : e.at("anims")) {
      // The prefix is what a look-up searches for and may catch other animations' frames too; the
      // stem is the full text before the counter and equals the prefix unless the manifest gives
      // one.
      const std::string prefix = anim.at("prefix"), stem = anim.value("stem", prefix);
      const long count = anim.at("count");
      SCOPED_TRACE(e["path"].get<std::string>() + " / " + prefix);
      // The animation's own frames: stem + counter, numbered 0 .. count-1.
      std::vector<long> own;
      // The length test keeps four-digit counters only: for stem "idle", "idle0003" counts as 3
      // and "idle03" is left out.
      for (const Frame& f : frames)
        if (auto i = indexAfter(f.name, stem); i && f.name.size() == stem.size() + 4) own.push_back(*i);
      std::sort(own.begin(), own.end());
      // Once the sorted list has exactly count entries, own[i] == i rules out gaps and duplicates
      // alike. The assertion also keeps the index below in range.
      ASSERT_EQ(static_cast<long>(own.size()), count);
      for (long i = 0; i < count; ++i) { EXPECT_EQ(own[i], i); }
      EXPECT_GE(count, anim.value("minCount", 1));
      // What a by-prefix look-up collects is at least those frames.
      EXPECT_GE(countWithPrefix(frames, prefix), static_cast<size_t>(count));
      if (anim.value("exact", false)) { EXPECT_EQ(countWithPrefix(frames, prefix), static_cast<size_t>(count)); }
      // As count frames are already known to be the animation's own, an equal total means that the
      // atlas holds no others.
      if (anim.value("alone", false)) { EXPECT_EQ(frames.size(), static_cast<size_t>(count)); }
      if (anim.value("first", false)) { EXPECT_EQ(frames.front().name.rfind(prefix, 0), 0u); }
      // These are searched by prefix, not stem, and with any number of digits.
      for (long index : anim.value("indices", std::vector<long>{})) {
        bool found = std::any_of(frames.begin(), frames.end(), [&](const Frame& f) { return indexAfter(f.name, prefix) == index; });
        EXPECT_TRUE(found) << "frame " << index;
      }
    }
  }
}

// Constraints that screens depend on, stated here on their own so that a
// slip in the manifest cannot hide them.
TEST(GeneratedAtlases, ScreensFindTheFramesTheyWaitFor) {
  // atLeast serves twice: as the lowest number of frames under the prefix, and as the number of
  // consecutive indices from 0 that must exist.
  const struct {
    const char* atlas;
    const char* prefix;
    size_t atLeast;
    bool exactlyThatMany;
    bool aloneInAtlas;
    bool firstInAtlas;
  } cases[] = {
      {"assets/mirelok/images/screenburn", "burn", 44, true, true, false},
      {"assets/mirelok/images/menuu/char/swordanim", "swordanim", 30, false, true, false},
      {"assets/mirelok/images/bf_death", "BF dies", 13, false, false, true},
      {"assets/mirelok/images/vorpexweek/mirkDeath", "death anim", 13, false, false, true},
      {"assets/shared/images/characters/BOYFRIEND", "BF idle dance", 11, false, false, false},
      {"assets/shared/images/characters/BOYFRIEND", "BF NOTE UP0", 1, false, false, false},
      {"assets/shared/images/characters/GF_assets", "GF Dancing Beat", 31, false, false, false},
      {"assets/shared/images/characters/GF_assets", "gf sad", 13, false, false, false},
      {"assets/shared/images/characters/GF_1rd_phase", "GF Dancing Beat Hair Landing", 12, false, false, false},
      {"assets/mirelok/images/calvorne/breakfloor", "breakfloor", 25, false, false, false},
      {"assets/mirelok/images/calvorne/breakfloor", "staticbreak", 25, false, false, false},
      {"assets/images/tamble/pixelUI/dialogueBox-evil", "Vedevi Textbox spawn", 12, false, false, false},
      {"assets/images/pauseAlt/pauseUI", "bluereplay", 1, true, false, true},
      {"assets/images/pauseAlt/pauseUI", "cancelyellow", 1, true, false, false},
      {"assets/images/alphabet", "Z bold", 2, true, false, false},
      {"assets/shared/images/characters/vedevi", "vedevi down_", 4, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.atlas) + " / " + c.prefix);
    const std::vector<Frame> frames = atlasFrames(c.atlas);
    const size_t n = countWithPrefix(frames, c.prefix);
    EXPECT_GE(n, c.atLeast);
    if (c.exactlyThatMany) { EXPECT_EQ(n, c.atLeast); }
    if (c.aloneInAtlas) { EXPECT_EQ(frames.size(), n); }
    if (c.firstInAtlas) { EXPECT_EQ(frames.front().name.rfind(c.prefix, 0), 0u); }
    // The digits are read after the whole prefix, even one that ends in a digit: "BF NOTE UP0000"
    // leaves "000" behind "BF NOTE UP0", which is index 0.
    for (size_t i = 0; i < c.atLeast; ++i) {
      bool found = std::any_of(frames.begin(), frames.end(),
                               [&](const Frame& f) { return indexAfter(f.name, c.prefix) == static_cast<long>(i); });
      EXPECT_TRUE(found) << "frame " << i;
    }
  }
}

TEST(GeneratedAtlases, AlphabetHasNoBoldDigitsOrSymbols) {
  // A "1 bold" frame would be collected by the digit prefix "1".
  for (const Frame& f : atlasFrames("assets/images/alphabet")) {
    if (f.name.find(" bold") == std::string::npos) continue;
    // "Z bold0001" passes and "1 bold0000" fails. Reading name[1] is in range because the name
    // contains " bold".
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(f.name[0])) && f.name[1] == ' ') << f.name;
  }
}

}  // namespace
