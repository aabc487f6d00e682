/*
 * Checks a generated asset tree against the manifest it was made from, then the generator's own
 * behaviour. The GeneratedTree tests only read the shared tree under root(): file kinds, the exact
 * set of files, text format and the library manifests. The Generator tests that run the program
 * again write to scratch folders, so that root() stays as the other tests expect it, and compare
 * the results or the messages. One more compares hashes of drawn pictures with fixed values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <stb/stb_image.h>

#include "GeneratedTree.h"
#include "assetgen/Hash.h"
#include "assetgen/Manifest.h"

namespace {

namespace fs = std::filesystem;
using generated_tree::readAll;
using generated_tree::root;

// Stays 0 by 0 when a picture cannot be read, which then fails the size checks.
struct PngSize {
  int width = 0, height = 0;
};

// Reads the whole file but has stb parse only the header, so the pixels are not decoded.
PngSize pngSize(const fs::path& file) {
  const std::string bytes = readAll(file);
  PngSize s;
  int comp = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &s.width,
                             &s.height, &comp))
    return {};
  return s;
}

// With a start position of 0, rfind can match only at the front and does not search the rest of
// the string.
bool startsWith(const std::string& s, std::string_view head) { return s.rfind(head, 0) == 0; }

// The text's lines, and whether it ends in a line feed.
std::pair<std::vector<std::string>, bool> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\nb" gives two lines and false, "a\n" gives one line and true, a lone "\n" gives one empty
  // line and true. Empty text gives no lines at all.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // After a last line without a line feed this is one past the size, which ends the loop.
    start = end + 1;
  }
  return {lines, !text.empty() && text.back() == '\n'};
}

// Paths are relative to the folder and use forward slashes, so that they compare with manifest
// paths on each platform. Folders are not listed, so an empty one goes unnoticed here.
std::set<std::string> filesBelow(const fs::path& dir) {
  std::set<std::string> files;
  for (const auto& f : fs::recursive_directory_iterator(dir))
    if (f.is_regular_file()) files.insert(fs::relative(f.path(), dir).generic_string());
  return files;
}

TEST(GeneratedTree, EveryManifestEntryExistsWithItsKind) {
  for (const auto& e : generated_tree::manifest().at("assets")) {
    const std::string kind = e.at("kind");
    SCOPED_TRACE(e.dump());
    // Fatal on purpose: the branches below open the first output and need it to be there.
    for (const std::string& file : assetgen::Manifest::outputsOf(e)) ASSERT_TRUE(fs::is_regular_file(root() / file)) << file;
    const fs::path first = root() / assetgen::Manifest::outputsOf(e).front();
    if (kind == "image") {
      PngSize s = pngSize(first);
      EXPECT_EQ(s.width, e["size"][0]);
      EXPECT_EQ(s.height, e["size"][1]);
    } else if (kind == "grid") {
      // The engine cuts grid sheets by the picture's width, so it must be
      // exactly whole columns of cells.
      PngSize s = pngSize(first);
      const int columns = e["columns"], count = e["count"];
      EXPECT_EQ(s.width, columns * e["cell"][0].get<int>());
      // Rounds up to whole rows: 10 cells in 4 columns need (10 + 3) / 4 = 3 rows.
      EXPECT_EQ(s.height, (count + columns - 1) / columns * e["cell"][1].get<int>());
    } else if (kind == "sparrow" || kind == "packer") {
      EXPECT_GT(pngSize(first).width, 0);
    } else if (kind == "sound" || kind == "music") {
      // The marker that opens an Ogg page, so a file of another format under an .ogg name fails.
      EXPECT_EQ(readAll(first).substr(0, 4), "OggS");
    } else if (kind == "song") {
      // The marker file must exist and be empty; file_size() throws if it is missing, which fails
      // the test too.
      EXPECT_EQ(fs::file_size(root() / ("assets/data/" + e["folder"].get<std::string>() + "/0.offset")), 0u);
    } else if (kind == "text") {
      const auto [lines, finalNewline] = splitLines(readAll(first));
      EXPECT_EQ(lines, e["lines"].get<std::vector<std::string>>());
      // The manifest's default is a final line feed, but with no lines the file is empty and
      // cannot end in one.
      EXPECT_EQ(finalNewline, e.value("finalNewline", true) && !lines.empty());
    } else if (kind == "offsets") {
      std::string expected;
      // One line per animation, in manifest order, with both offsets at zero.
      for (const auto& a : e["animations"]) expected += a.get<std::string>() + " 0 0\n";
      EXPECT_EQ(readAll(first), expected);
    } else if (kind == "font") {
      const std::string head = readAll(first).substr(0, 4);
      // The length of 4 is given because the literal holds zero bytes; built from the pointer
      // alone, the string would end at the first of them.
      EXPECT_TRUE(head == std::string("\0\1\0\0", 4) || head == "OTTO") << "not a TrueType or OpenType font";
    } else if (kind == "video") {
      // A WebM file is known by its first four bytes. In an MP4 file the type "ftyp" comes after
      // the four-byte size of the first box, hence the offset of 4.
      const std::string bytes = readAll(first);
      if (first.extension() == ".webm")
        EXPECT_EQ(bytes.substr(0, 4), "\x1A\x45\xDF\xA3");
      else
        EXPECT_EQ(bytes.substr(4, 4), "ftyp");
    } else {
      // A kind added to the manifest fails here until it gets a branch of its own.
      ADD_FAILURE() << "unknown kind " << kind;
    }
  }
}

TEST(GeneratedTree, HoldsExactlyTheManifestFiles) {
  std::set<std::string> expected;
  const auto manifest = assetgen::Manifest::load(generated_tree::manifestFile());
  for (const std::string& f : manifest.allOutputs()) expected.insert(f);
  // The stamp lies in the tree but is not among the manifest's outputs.
  expected.insert(".assetgen-stamp");
  // Comparing whole sets catches a leftover file as well as a missing one.
  EXPECT_EQ(filesBelow(root()), expected);
  // The game's 503 files and the engine's 40.
  EXPECT_EQ(manifest.allOutputs().size(), 543u);
}

TEST(GeneratedTree, TextFilesUseBareLineFeedsAndNoByteOrderMark) {
  const std::string intro = readAll(root() / "assets/data/introText.txt");
  // back() on an empty string is undefined, so an empty file must stop the test here.
  ASSERT_FALSE(intro.empty());
  EXPECT_NE(intro.back(), '\n') << "an empty last intro line would make an empty pair";
  for (const auto& e : generated_tree::manifest().at("assets")) {
    // Other kinds may hold these byte values as ordinary data, so only the two text kinds are
    // looked at.
    if (e["kind"] != "text" && e["kind"] != "offsets") continue;
    const std::string text = readAll(root() / e["path"].get<std::string>());
    EXPECT_EQ(text.find('\r'), std::string::npos) << e["path"];
    EXPECT_FALSE(startsWith(text, "\xEF\xBB\xBF")) << e["path"];
  }
}

TEST(GeneratedTree, SongsFolderHoldsOnlySongFolders) {
  // The manifest's folders and those on disk must match both ways: a folder without an entry fails
  // just as an entry without a folder does.
  std::set<std::string> songs, found;
  for (const auto& e : generated_tree::manifest().at("assets"))
    if (e["kind"] == "song") songs.insert(e["folder"]);
  for (const auto& entry : fs::directory_iterator(root() / "assets/songs")) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
    found.insert(entry.path().filename().string());
  }
  EXPECT_EQ(found, songs);
}

TEST(GeneratedTree, VideosLiveOnlyInTheDefaultTree) {
  for (const auto& f : filesBelow(root())) {
    const bool video = f.size() > 4 && (f.ends_with(".mp4") || f.ends_with(".webm"));
    if (video) { EXPECT_TRUE(startsWith(f, "assets/videos/")) << f; }
  }
}

TEST(GeneratedTree, LibraryManifestsDeclareEveryLoadableFile) {
  // Also the list of library manifests that must exist, since each name is opened as
  // manifest/<name>.json below.
  const std::vector<std::string> order = {"songs", "shared", "tutorial", "mirelok", "week1", "week2",
                                          "week3", "week4",  "week5",    "week6",   "sm",    "default"};
  std::map<std::string, std::string> fontFamilies;
  for (const auto& e : generated_tree::manifest().at("assets"))
    if (e["kind"] == "font") fontFamilies[e["path"]] = e["family"];

  std::map<std::string, std::string> declared;  // id -> library
  for (const std::string& name : order) {
    SCOPED_TRACE(name);
    const auto doc = nlohmann::json::parse(readAll(root() / ("manifest/" + name + ".json")));
    EXPECT_EQ(doc.at("name"), name);
    for (const auto& a : doc.at("assets")) {
      const std::string id = a.at("id"), type = a.at("type");
      EXPECT_TRUE(fs::is_regular_file(root() / id)) << id;
      // The map spans the libraries, so emplace() also refuses an id that an earlier library in
      // the list has declared.
      EXPECT_TRUE(declared.emplace(id, name).second) << id << " declared twice";
      // The first match wins, so the music test has to come before the plain .ogg one; otherwise
      // songs would be expected as "SOUND". An extension not named here counts as "TEXT".
      std::string want = id.ends_with(".png")                                           ? "IMAGE"
                         : id.ends_with(".mp4") || id.ends_with(".webm")                ? "BINARY"
                         : id.ends_with(".ttf") || id.ends_with(".otf")                 ? "FONT"
                         : id.ends_with(".ogg") && (startsWith(id, "assets/songs/") ||
                                                    id.find("/music/") != std::string::npos) ? "MUSIC"
                         : id.ends_with(".ogg")                                         ? "SOUND"
                                                                                        : "TEXT";
      EXPECT_EQ(type, want) << id;
      if (type == "FONT") { EXPECT_EQ(a.value("fontName", ""), fontFamilies[id]) << id; }
      // Ids in a named library must lie in the folder of that name. The default library is exempt,
      // as it also holds ids such as "pxe/images/logo/default.png".
      if (name != "default") { EXPECT_TRUE(startsWith(id, "assets/" + name + "/")) << id; }
    }
  }
  // Every loadable file is declared once; only disk-read files are left out.
  for (const std::string& f : filesBelow(root())) {
    const bool diskOnly = startsWith(f, "assets/sm/") || f.ends_with(".offset") || startsWith(f, "manifest/") ||
                          f == ".assetgen-stamp";
    EXPECT_EQ(declared.count(f), diskOnly ? 0u : 1u) << f;
  }
  // These lookups stay behind the count above, because operator[] adds an id that is missing.
  EXPECT_EQ(declared["pxe/images/logo/default.png"], "default");
  EXPECT_EQ(declared["assets/mirelok/images/tahoma-bold.ttf"], "mirelok");
}

TEST(Generator, TwoRunsGiveIdenticalBytesAndAnUnchangedTreeIsKept) {
  const fs::path second = generated_tree::scratchFolder("second");
  // The bytes must not depend on the number of jobs asked for.
  ASSERT_EQ(generated_tree::runGenerator(second, "--jobs 7"), 0);
  const std::set<std::string> files = filesBelow(root());
  ASSERT_EQ(filesBelow(second), files);
  // Compared inside EXPECT_TRUE so that a failure prints the file's name and not two binary files.
  for (const std::string& f : files) { EXPECT_TRUE(readAll(root() / f) == readAll(second / f)) << f << " differs"; }

  std::string output;
  const fs::path probe = second / "assets/images/menuDesat.png";
  // A rewrite with the same bytes would pass a comparison of contents; the write time shows
  // whether the file was touched.
  const auto before = fs::last_write_time(probe);
  ASSERT_EQ(generated_tree::runGenerator(second, "", &output), 0);
  EXPECT_NE(output.find("up to date"), std::string::npos) << output;
  EXPECT_EQ(fs::last_write_time(probe), before);

  // A missing file, or a stale one, makes the next run rebuild the tree.
  fs::remove(second / "assets/sounds/SNAP.ogg");
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // the generator starts.
  std::ofstream(second / "assets/songs/notASong.txt") << "stale";
  ASSERT_EQ(generated_tree::runGenerator(second, "", &output), 0);
  EXPECT_EQ(output.find("up to date"), std::string::npos) << output;
  // The rebuild must bring back the same bytes, not just a file of that name.
  EXPECT_EQ(readAll(second / "assets/sounds/SNAP.ogg"), readAll(root() / "assets/sounds/SNAP.ogg"));
  EXPECT_FALSE(fs::exists(second / "assets/songs/notASong.txt"));
}

// The drawn pictures come out pixel for pixel the same from every build of
// the same generator: a change shows here, to be looked at on screen and its
// hash taken anew. Glyphs are rendered by FreeType from the installed fonts,
// so a new font package or FreeType release changes them as well.
TEST(Generator, DrawnPicturesKeepTheirPixels) {
  const struct {
    const char* id;
    uint64_t hash;
  } cases[] = {
      {"assets/images/alphabet.png", 0xa18ad265e0f8b255},
      {"assets/shared/images/NOTE_assets.png", 0xbb9e8ff53c180245},
      {"assets/images/HELLMRKNOTE_assets.png", 0x2c893efa10ed29f2},
      {"assets/week6/images/tamble/pixelUI/arrows-pixels.png", 0xfff241cdbbbf6d38},
      {"assets/week6/images/tamble/pixelUI/arrowEnds.png", 0xadcabe2e615a82b5},
      {"assets/images/sick.png", 0x2380908032a2e9de},
      {"assets/images/num7.png", 0x277d34525abf1772},
      {"assets/week6/images/tamble/pixelUI/date-pixel.png", 0x423801a726c156b7},
      {"assets/images/iconGrid.png", 0x7b97561948765a7},
      {"assets/images/healthBarLayer.png", 0x27d594b09dd38da7},
  };
  for (const auto& c : cases) {
    const generated_tree::Picture p = generated_tree::loadPicture(c.id);
    // A picture that did not load has no pixels to hash, so the test stops with its id.
    ASSERT_GT(p.width, 0) << c.id;
    // The hash covers the loaded pixels and not the file, so another PNG compression of the same
    // picture leaves it unchanged.
    const uint64_t hash = assetgen::hashOf(
        std::string_view(reinterpret_cast<const char*>(p.pixels.data()), p.pixels.size()));
    // The message shows the new hash in hex, ready for the table above.
    EXPECT_EQ(hash, c.hash) << c.id << " hashes to 0x" << std::hex << hash;
  }
}

TEST(Generator, RefusesABrokenManifestWithOneClearMessage) {
  const fs::path dir = generated_tree::scratchFolder("broken");
  // In the cases with a class, the resource name is the class with its dots turned into
  // underscores: a._B.C becomes a__B_C, with two underscores in a row, so bitmap_a_B_C is refused.
  // In the last case the name is right, but engineIds gives b.png where the entry's path is a.png.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{", "not valid JSON"},
      {R"({"libraries": []})", "lacks"},
      {R"({"libraries": [], "assets": [{"kind": "text", "path": "../outside.txt", "lines": []}]})", "leaves"},
      {R"({"libraries": [], "assets": [{"kind": "drawing", "path": "a.png"}]})", "unknown kind"},
      {R"({"libraries": [], "assets": [{"kind": "text", "path": "a.txt", "lines": []},
                                      {"kind": "text", "path": "a.txt", "lines": []}]})", "twice"},
      {R"({"libraries": [], "engineIds": {"__ASSET__:bitmap_a__B_C": "a.png"},
           "assets": [{"kind": "image", "path": "a.png", "size": [1, 1], "class": "a._B.C",
                       "resource": "__ASSET__:bitmap_a_B_C"}]})", "not the name of its class"},
      {R"({"libraries": [], "engineIds": {"__ASSET__:bitmap_a__B_C": "b.png"},
           "assets": [{"kind": "image", "path": "a.png", "size": [1, 1], "class": "a._B.C",
                       "resource": "__ASSET__:bitmap_a__B_C"}]})", "engineIds"},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same file, and the unnamed stream closes it before the generator
    // reads it.
    std::ofstream(dir / "manifest.json") << c.text;
    std::string output;
    // The exit code must be exactly 1, so a crash with another code does not pass for a refusal.
    EXPECT_EQ(generated_tree::runGenerator(dir / "out", "", &output, dir / "manifest.json"), 1) << c.text;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
}

}  // namespace
