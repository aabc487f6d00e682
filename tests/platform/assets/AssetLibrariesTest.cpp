#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LibraryPreloader.h"
#include "platform/core/HeldBytes.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"

namespace fs = std::filesystem;

namespace {

// A temporary asset root with a few files, made per test.
struct Tree {
  fs::path root;
  fs::path previousRoot = kit::Assets::root();
  std::vector<std::string> logged;
  kit::LogSink previousSink;

  Tree() {
    std::string pattern = (fs::temp_directory_path() / "libraries-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    kit::Assets::setRoot(root);
    kit::AssetLibraries::clear();
    previousSink = kit::setLogSink([this](kit::LogLevel, std::string_view line) { logged.emplace_back(line); });
  }
  ~Tree() {
    kit::setLogSink(previousSink);
    kit::AssetLibraries::clear();
    kit::Assets::setRoot(previousRoot);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void write(const std::string& id, const std::string& text) {
    fs::create_directories((root / id).parent_path());
    std::ofstream(root / id, std::ios::binary) << text;
  }
};

const char* kSharedManifest = R"({"name": "shared", "assets": [
  {"id": "assets/shared/images/bar.png", "type": "IMAGE"},
  {"id": "assets/shared/sounds/hit.ogg", "type": "SOUND"},
  {"id": "assets/shared/fonts/x.ttf", "type": "FONT", "fontName": "Shared Sans", "fontAliases": ["Sans"]}
]})";

}  // namespace

TEST(AssetLibraries, SplitsLibraryPrefixes) {
  struct Case {
    std::string id, library, path;
  };
  const std::vector<Case> cases = {
      {"shared:assets/shared/images/x.png", "shared", "assets/shared/images/x.png"},
      {"week-2_b:assets/x.txt", "week-2_b", "assets/x.txt"},
      {"assets/images/x.png", "default", "assets/images/x.png"},
      {"C:/Windows/x.png", "default", "C:/Windows/x.png"},  // a drive, not a library
      {"a b:assets/x.png", "default", "a b:assets/x.png"},  // not a library name
      {":assets/x.png", "default", ":assets/x.png"},
  };
  for (const auto& c : cases) {
    auto [library, path] = kit::AssetLibraries::split(c.id);
    EXPECT_EQ(library, c.library) << c.id;
    EXPECT_EQ(path, c.path) << c.id;
    EXPECT_EQ(kit::AssetLibraries::storePath(c.id), c.path) << c.id;
  }
}

TEST(AssetLibraries, ExistsAsksTheLibraryOfThePrefixWithTheExactType) {
  Tree tree;
  kit::AssetLibraries::addLibrary(kit::AssetLibraries::parseManifest("shared", kSharedManifest));
  kit::AssetLibraries::addLibrary(kit::AssetLibraries::parseManifest(
      "default", R"({"name":"default","assets":[{"id":"assets/music/menu.ogg","type":"MUSIC"}]})"));

  EXPECT_TRUE(kit::AssetLibraries::exists("shared:assets/shared/images/bar.png", "IMAGE"));
  EXPECT_FALSE(kit::AssetLibraries::exists("shared:assets/shared/images/bar.png", "TEXT"));
  EXPECT_TRUE(kit::AssetLibraries::exists("shared:assets/shared/sounds/hit.ogg", "SOUND"));
  EXPECT_FALSE(kit::AssetLibraries::exists("shared:assets/shared/sounds/hit.ogg", "MUSIC"));
  // A bare id is an asset of "default", never of another library.
  EXPECT_FALSE(kit::AssetLibraries::exists("assets/shared/images/bar.png", "IMAGE"));
  EXPECT_TRUE(kit::AssetLibraries::exists("assets/music/menu.ogg", "MUSIC"));
  EXPECT_FALSE(kit::AssetLibraries::exists("week1:assets/week1/images/bar.png", "IMAGE"));
}

TEST(AssetLibraries, ALibraryPrefixedIdResolvesToItsFile) {
  Tree tree;
  tree.write("assets/shared/data/list.txt", "a\nb");
  EXPECT_EQ(kit::Assets::getText(kit::Input::TextList, "shared:assets/shared/data/list.txt"), std::optional<std::string>("a\nb"));
  EXPECT_TRUE(kit::Assets::exists("shared:assets/shared/data/list.txt"));
  // The prefix does not open a way out of the root.
  EXPECT_FALSE(kit::Assets::resolve(kit::Input::TextList, "shared:../outside.txt"));
}

TEST(AssetLibraries, LoadsRegisteredManifestsAndReportsBadOnesInOneLine) {
  Tree tree;
  tree.write("manifest/shared.json", kSharedManifest);
  tree.write("manifest/broken.json", "{\"assets\": [");
  kit::AssetLibraries::setLibraryPath("shared", "./manifest/shared.json");
  kit::AssetLibraries::setLibraryPath("broken", "./manifest/broken.json");

  EXPECT_TRUE(kit::AssetLibraries::loadLibrary("shared"));
  auto shared = kit::AssetLibraries::getLibrary("shared");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->types.size(), 3u);
  ASSERT_EQ(shared->fonts.size(), 1u);
  EXPECT_EQ(shared->fonts[0].family, "Shared Sans");
  EXPECT_EQ(shared->fonts[0].aliases, std::vector<std::string>{"Sans"});

  tree.logged.clear();
  EXPECT_FALSE(kit::AssetLibraries::loadLibrary("broken"));
  EXPECT_FALSE(kit::AssetLibraries::loadLibrary("nowhere"));
  EXPECT_FALSE(kit::AssetLibraries::getLibrary("broken"));
  EXPECT_EQ(tree.logged.size(), 2u);
}

TEST(LibraryPreloader, LoadsEveryLibraryAtTheFirstFrameThenCompletesOnce) {
  Tree tree;
  tree.write("manifest/a.json", R"({"assets": []})");
  tree.write("manifest/b.json", R"({"assets": []})");
  kit::AssetLibraries::setLibraryPath("a", "manifest/a.json");
  kit::AssetLibraries::setLibraryPath("b", "manifest/b.json");
  kit::AssetLibraries::setLibraryPath("missing", "manifest/missing.json");

  kit::Stage stage;
  kit::LibraryPreloader preloader;
  std::vector<std::string> said;
  preloader.onProgress = [&](int loaded, int total) {
    said.push_back(std::to_string(loaded) + "/" + std::to_string(total));
  };
  preloader.onComplete = [&] { said.push_back("complete"); };
  for (const char* name : {"a", "missing", "b"}) preloader.addLibraryName(name);
  preloader.load(stage);

  // Nothing before the first frame; within it, progress after each library
  // in order, then the completion.
  EXPECT_TRUE(said.empty());
  stage.dispatchEvent(kit::Event::ENTER_FRAME);
  EXPECT_EQ(said, (std::vector<std::string>{"1/3", "2/3", "3/3", "complete"}));
  EXPECT_TRUE(preloader.complete());
  for (int frame = 0; frame < 3; ++frame) stage.dispatchEvent(kit::Event::ENTER_FRAME);
  EXPECT_EQ(said.size(), 4u) << "completes once";
  EXPECT_TRUE(kit::AssetLibraries::getLibrary("a"));
  EXPECT_TRUE(kit::AssetLibraries::getLibrary("b"));
  EXPECT_FALSE(kit::AssetLibraries::getLibrary("missing"));
}

// Reads of a bounded size: a header alone, or a whole file only when it is
// no larger than asked; a refused or missing id reads as nothing.
TEST(AssetLibraries, ReadsAFilesFirstBytesOrAFileOfABoundedSize) {
  Tree tree;
  tree.write("assets/ten.bin", "0123456789");
  struct Case {
    const char* id;
    size_t prefixBytes;
    std::optional<std::string> prefix;
    uintmax_t maxBytes;
    std::optional<std::string> whole;
  };
  const Case cases[] = {
      {"assets/ten.bin", 4, "0123", 10, "0123456789"},
      {"assets/ten.bin", 64, "0123456789", 9, std::nullopt},
      {"assets/ten.bin", 0, "", 1 << 20, "0123456789"},
      {"assets/missing.bin", 4, std::nullopt, 1 << 20, std::nullopt},
      {"../outside.bin", 4, std::nullopt, 1 << 20, std::nullopt},
  };
  auto text = [](const std::optional<std::vector<uint8_t>>& bytes) -> std::optional<std::string> {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.prefixBytes) + " " + std::to_string(c.maxBytes));
    EXPECT_EQ(text(kit::Assets::getPrefix(kit::Input::EngineFile, c.id, c.prefixBytes)), c.prefix);
    EXPECT_EQ(text(kit::Assets::getBytes(kit::Input::EngineFile, c.id, nullptr, c.maxBytes)), c.whole);
  }
}

// A font of a manifest is read once however many names it is given, in one
// entry or in many entries of the same file; it takes at most the stated
// count of aliases, and the names past it are left out with one line that
// names the manifest. Each name beyond the first used to read and keep the
// file again (1000 aliases of a 10 MB font took gigabytes).
TEST(AssetLibraries, AFontIsReadOnceForAllItsNamesAndTakesABoundedCountOfAliases) {
  constexpr size_t kMost = kit::AssetLibrary::MAX_FONT_ALIASES;
  struct Case {
    const char* what;
    size_t entries, aliasesEach;
    size_t registered;  // aliases that answer
    const char* said;   // empty: nothing said
  };
  const Case cases[] = {
      {"aliases at the bound", 1, kMost, kMost, ""},
      {"one alias past it", 1, kMost + 1, kMost,
       "font \"assets/fonts/x.ttf\" is given 1 more names than the 16 aliases a font takes; they are left out"},
      {"ten thousand aliases", 1, 10000, kMost, "is given 9984 more names"},
      {"entries of one file sharing the bound", 2, kMost / 2, kMost, ""},
      {"a thousand entries of one file", 1000, 1, kMost, "is given 984 more names"},
  };
  const std::filesystem::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  ASSERT_TRUE(std::filesystem::exists(fontFile)) << "the DejaVu fonts are missing; run scripts/setup";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    kit::FontRegistry::clear();
    std::filesystem::create_directories(tree.root / "assets/fonts");
    std::filesystem::copy_file(fontFile, tree.root / "assets/fonts/x.ttf");
    std::string entries;
    for (size_t e = 0, name = 0; e < c.entries; ++e) {
      std::string aliases;
      for (size_t a = 0; a < c.aliasesEach; ++a, ++name) aliases += (a ? ", \"Alias " : "\"Alias ") + std::to_string(name) + "\"";
      entries += std::string(e ? "," : "") + R"({"id": "assets/fonts/x.ttf", "type": "FONT", "fontName": "X Sans", )" +
                 R"("fontAliases": [)" + aliases + "]}";
    }
    tree.write("manifest/fonts.json", R"({"assets": [)" + entries + "]}");
    kit::AssetLibraries::setLibraryPath("fonts", "manifest/fonts.json");
    const int64_t before = kit::HeldBytes::get(kit::Held::Fonts);

    ASSERT_TRUE(kit::AssetLibraries::loadLibrary("fonts"));
    EXPECT_EQ(kit::HeldBytes::get(kit::Held::Fonts) - before,
              int64_t(std::filesystem::file_size(fontFile)))
        << "the file is held once";
    auto font = kit::FontRegistry::findFamily("X Sans");
    ASSERT_TRUE(font);
    EXPECT_EQ(kit::FontRegistry::getFont("assets/fonts/x.ttf"), font);
    size_t answering = 0;
    for (size_t name = 0; name < c.entries * c.aliasesEach; ++name) {
      auto found = kit::FontRegistry::findFamily("Alias " + std::to_string(name));
      if (!found) continue;
      EXPECT_EQ(found.get(), font.get()) << name;
      ++answering;
    }
    EXPECT_EQ(answering, c.registered);
    EXPECT_TRUE(kit::FontRegistry::findFamily("Alias " + std::to_string(c.registered - 1)))
        << "the first names given are the ones kept";
    if (*c.said == 0) {
      EXPECT_TRUE(tree.logged.empty()) << tree.logged.front();
    } else {
      ASSERT_EQ(tree.logged.size(), 1u);
      EXPECT_NE(tree.logged[0].find("asset manifest \"manifest/fonts.json\" of library \"fonts\": "), std::string::npos)
          << tree.logged[0];
      EXPECT_NE(tree.logged[0].find(c.said), std::string::npos) << tree.logged[0];
    }
    font.reset();
    kit::FontRegistry::clear();
    EXPECT_EQ(kit::HeldBytes::get(kit::Held::Fonts), before) << "and let go with the last name";
  }
}

// One font file is read and held once in the process, however many
// libraries list it and whatever ids lead to it (a library prefix, a dot,
// a hard link, a link inside the tree): each library's names draw with that
// one font. Under another root the same ids are another file, read afresh,
// and the old root's font goes once its names are given again. Each
// library used to read and keep the file again (twelve libraries naming a
// 20 MB font took 240 MB).
TEST(AssetLibraries, AFontFileListedByManyLibrariesIsReadOnceAndEveryNameDrawsWithIt) {
  constexpr int kLibraries = 12;
  const fs::path sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const fs::path mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  ASSERT_TRUE(fs::exists(sans) && fs::exists(mono)) << "the DejaVu fonts are missing; run scripts/setup";
  const char* ids[] = {"assets/fonts/x.ttf", "assets/fonts/./x.ttf", "shared:assets/fonts/x.ttf",
                       "assets/fonts/hard.ttf", "assets/fonts/link.ttf"};
  auto plantTree = [&](Tree& tree, const fs::path& font) {
    fs::create_directories(tree.root / "assets/fonts");
    fs::copy_file(font, tree.root / "assets/fonts/x.ttf");
    fs::create_hard_link(tree.root / "assets/fonts/x.ttf", tree.root / "assets/fonts/hard.ttf");
    fs::create_symlink("x.ttf", tree.root / "assets/fonts/link.ttf");
    for (int i = 0; i < kLibraries; ++i) {
      const std::string n = std::to_string(i);
      tree.write("manifest/lib" + n + ".json",
                 R"({"assets": [{"id": ")" + std::string(ids[i % std::size(ids)]) + R"(", "type": "FONT", )" +
                     R"("fontName": "Family )" + n + R"(", "fontAliases": ["Alias )" + n + R"( a", "Alias )" + n +
                     R"( b"]}]})");
      kit::AssetLibraries::setLibraryPath("lib" + n, "manifest/lib" + n + ".json");
    }
  };
  auto loadAll = [&] {
    for (int i = 0; i < kLibraries; ++i) ASSERT_TRUE(kit::AssetLibraries::loadLibrary("lib" + std::to_string(i)));
  };
  // Every name of every library draws with the one font, whose file calls
  // itself `internalName`.
  auto everyNameDrawsWith = [&](const std::string& internalName) {
    std::shared_ptr<kit::Font> first = kit::FontRegistry::findFamily("Family 0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->internalName(), internalName);
    for (int i = 0; i < kLibraries; ++i) {
      const std::string n = std::to_string(i);
      for (const std::string& name : {"Family " + n, "Alias " + n + " a", "Alias " + n + " b"}) {
        SCOPED_TRACE(name);
        std::shared_ptr<kit::Font> font = kit::FontRegistry::resolve(name);
        EXPECT_EQ(font.get(), first.get());
        kit::GlyphImage glyph;
        EXPECT_TRUE(font && font->renderGlyph(U'A', 20, false, false, kit::Matrix(), {0, 20}, glyph));
        EXPECT_GT(glyph.coverage.size(), 0u);
      }
    }
  };
  kit::FontRegistry::clear();
  const int64_t before = kit::HeldBytes::get(kit::Held::Fonts);
  {
    Tree first;
    plantTree(first, sans);
    loadAll();
    EXPECT_EQ(kit::HeldBytes::get(kit::Held::Fonts) - before, int64_t(fs::file_size(sans))) << "read and held once";
    everyNameDrawsWith("DejaVu Sans");
    EXPECT_TRUE(first.logged.empty()) << first.logged.front();

    Tree second;  // the root now, its libraries listed afresh
    plantTree(second, mono);
    loadAll();
    EXPECT_EQ(kit::HeldBytes::get(kit::Held::Fonts) - before, int64_t(fs::file_size(mono)))
        << "the other root's file is read, and the first root's let go with its last name";
    everyNameDrawsWith("DejaVu Sans Mono");
    EXPECT_TRUE(second.logged.empty()) << second.logged.front();
  }
  kit::FontRegistry::clear();
  EXPECT_EQ(kit::HeldBytes::get(kit::Held::Fonts), before) << "and let go with the last name";
}

namespace {

// Ids whose names the system cannot follow (a part past its 255 bytes, a
// loop of links) are refused with one line each, whatever the call; none
// throws, and none is taken for a file inside the tree.
TEST(Assets, AnIdTheSystemCannotFollowIsRefusedWithOneLine) {
  Tree tree;
  tree.write("assets/data/x.txt", "x");
  fs::create_symlink("loop", tree.root / "assets" / "loop");
  struct Case {
    const char* what;
    std::string id;
    std::string line;  // a part of the line logged
  };
  const std::vector<Case> cases = {
      {"a part of 255 bytes", "assets/" + std::string(255, 'a') + "/x.txt", ""},
      {"a part of 256 bytes", "assets/" + std::string(256, 'a') + "/x.txt", "(File name too long)"},
      {"a part of 100,000 bytes", "assets/" + std::string(100000, 'a') + "/modchart.lua", "(File name too long)"},
      {"a loop of links", "assets/loop/x.txt", "cannot follow it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree.logged.clear();
    EXPECT_NO_THROW({
      EXPECT_FALSE(kit::Assets::resolve(kit::Input::Chart, c.id) && !c.line.empty());
      EXPECT_FALSE(kit::Assets::exists(c.id));
      EXPECT_FALSE(kit::Assets::getText(kit::Input::TextList, c.id));
      EXPECT_TRUE(kit::Assets::list(kit::Input::Chart, c.id).empty());
    });
    if (c.line.empty()) {
      EXPECT_TRUE(tree.logged.empty());
      continue;
    }
    ASSERT_FALSE(tree.logged.empty());
    EXPECT_NE(tree.logged[0].find("asset id refused, the system cannot follow it"), std::string::npos)
        << tree.logged[0].substr(0, 200);
    EXPECT_NE(tree.logged[0].find(c.line), std::string::npos) << tree.logged[0].substr(0, 200);
  }
}

// The store writes only inside its root, through no link; an id it would
// refuse to read it refuses to write.
TEST(Assets, WritesStayInsideTheTree) {
  Tree tree;
  std::string error;
  EXPECT_TRUE(kit::Assets::write(kit::Input::Replay, "assets/replays/a.json", "a", &error)) << error;
  std::ifstream written(tree.root / "assets" / "replays" / "a.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "a");
  EXPECT_TRUE(kit::Assets::makeFolder(kit::Input::Replay, "assets/made", &error)) << error;
  EXPECT_TRUE(fs::is_directory(tree.root / "assets" / "made"));
  EXPECT_TRUE(kit::Assets::rename(kit::Input::Replay, "assets/replays/a.json", "b.json", &error)) << error;
  EXPECT_TRUE(fs::exists(tree.root / "assets" / "replays" / "b.json"));
  for (const std::string& id : std::vector<std::string>{"../outside.json", "/tmp/outside.json",
                                                         "shared:../outside.json", "", std::string("assets/a\0b", 10)}) {
    SCOPED_TRACE(id);
    error.clear();
    EXPECT_FALSE(kit::Assets::write(kit::Input::Replay, id, "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(kit::Assets::makeFolder(kit::Input::Replay, id + "/x", &error));
  }
  EXPECT_FALSE(fs::exists(tree.root.parent_path() / "outside.json"));
}

// Caches keyed by asset ids are emptied when the root becomes another
// folder, once the new root is in place, and only then: the same folder
// spelled otherwise is no change.
TEST(AssetRoot, ARootChangeEmptiesTheCachesThatListenAndNoOtherCallDoes) {
  struct Seen {
    std::mutex mutex;
    bool listening = false;
    std::vector<fs::path> roots;
  };
  // Registered once for the whole program; it only counts while this test runs.
  static Seen seen;
  static const bool registered = [] {
    kit::Assets::onRootChange([] {
      std::lock_guard lock(seen.mutex);
      if (seen.listening) seen.roots.push_back(kit::Assets::root());
    });
    return true;
  }();
  (void)registered;

  Tree first;
  Tree second;  // the root now
  const fs::path other = first.root;
  fs::create_directories(second.root / "sub");
  const struct {
    const char* name;
    fs::path root;
    bool changes;
  } cases[] = {
      {"the same folder", second.root, false},
      {"with a closing slash", second.root / "", false},
      {"through a dot", second.root / "." / "", false},
      {"out of a subfolder", second.root / "sub" / "..", false},
      {"another folder", other, true},
      {"that one again", other, false},
      {"back", second.root, true},
      {"a subfolder", second.root / "sub", true},
  };
  kit::Assets::setRoot(second.root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard lock(seen.mutex);
      seen.listening = true;
      seen.roots.clear();
    }
    kit::Assets::setRoot(c.root);
    std::lock_guard lock(seen.mutex);
    seen.listening = false;
    if (c.changes) {
      ASSERT_EQ(seen.roots.size(), 1u);
      EXPECT_EQ(seen.roots[0], kit::Assets::root()) << "run with the new root in place";
    } else {
      EXPECT_TRUE(seen.roots.empty());
    }
  }
}

}  // namespace
