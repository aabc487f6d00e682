#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "game/chart/smTools/SMFile.h"
#include "game/menus/TitleState.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/text/FontRegistry.h"
#include "pxe/system/PxEmbeddedGraphics.h"
#include "support/TempFolder.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// An asset root of its own, with what is logged meanwhile.
struct Tree {
  support::TempFolder folder{"read-bounds"};
  fs::path previousRoot = kit::Assets::root();
  fs::path previousReplays = Replay::setFolder(folder.path() / "replays");
  std::mutex mutex;
  std::vector<std::string> lines;
  kit::LogSink previousSink = kit::setLogSink([this](kit::LogLevel, std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  });

  Tree() { kit::Assets::setRoot(folder.path()); }
  ~Tree() {
    kit::setLogSink(previousSink);
    kit::Assets::setRoot(previousRoot);
    Replay::setFolder(previousReplays);
    kit::AssetLibraries::clear();
  }

  // A file of that size whose bytes take no room on the disk.
  void sparse(const std::string& id, size_t size) {
    const fs::path path = folder.path() / kit::AssetLibraries::storePath(id);
    fs::create_directories(path.parent_path());
    std::ofstream{path};
    fs::resize_file(path, size);
  }
  std::vector<std::string> said() {
    std::lock_guard lock(mutex);
    return lines;
  }
};

// Each reader of the game with the bound it names, fed a file at the bound
// (read, then found to be no font, no manifest ...) and one byte past it
// (refused by its size, unread: the files are sparse). The one past is
// refused in one line that names the file and the bound.
TEST(ReadBounds, EveryReaderReadsAFileAtItsBoundAndRefusesOnePastInOneLine) {
  struct Reader {
    const char* what;
    kit::Input kind;
    std::string id;
    size_t bound;
    std::function<void(const std::string& id)> read;
  };
  const Reader readers[] = {
      {"a font", kit::Input::Font, "assets/fonts/big.ttf", kit::FontRegistry::MAX_FONT_BYTES,
       [](const std::string& id) { kit::FontRegistry::registerFont(id, "Big"); }},
      {"a library's manifest", kit::Input::Manifest, "manifest/big.json", kit::AssetLibraries::MAX_MANIFEST_BYTES,
       [](const std::string& id) {
         kit::AssetLibraries::setLibraryPath("big", id);
         kit::AssetLibraries::loadLibrary("big");
       }},
      {"a text list", kit::Input::TextList, "assets/data/big.txt", CoolUtil::MAX_TEXT_LIST_BYTES,
       [](const std::string& id) { CoolUtil::coolTextFile(id); }},
      {"the title's intro text", kit::Input::TextList, kit::AssetLibraries::storePath(Paths::txt("introText")),
       CoolUtil::MAX_TEXT_LIST_BYTES, [](const std::string&) { TitleState::getIntroTextShit(); }},
      {"a replay", kit::Input::Replay, "replays/big.kadeReplay", Replay::MAX_FILE_BYTES,
       [](const std::string&) { Replay::LoadReplay("big.kadeReplay"); }},
      {"an engine picture", kit::Input::EngineFile, "pxe/images/big.png", pxe::kMaxEngineFileBytes,
       [](const std::string& id) { pxe::decodeEngineBitmap(id); }},
      {"a StepMania file", kit::Input::StepMania, "assets/sm/big/big.sm", SMFile::MAX_BYTES,
       [](const std::string& id) { SMFile::loadFile(id); }},
  };
  // The kinds held to a bound whose readers need more than a tree to run,
  // each with the test that holds it at its bound and one past.
  const std::map<kit::Input, const char*> elsewhere = {
      {kit::Input::Atlas, "AtlasReaders.*"},
      {kit::Input::Chart, "SongFileTest.AChartFileOfTheLargestSizeIsReadAndOneByteMoreIsRefused"},
      {kit::Input::Script, "ModchartStateTest"},
      {kit::Input::ScriptPicture, "HostileGameCallsTest (a picture longer than its header allows)"},
      {kit::Input::SaveSlot, "SharedObject"},
      {kit::Input::Video, "RegularFile.TheStoreHandsOnAPathOnlyForAPlainFileOfTheTreeWithinItsBound"},
  };
  for (const kit::InputKind& kind : kit::inputKinds()) {
    if (kind.maxBytes == 0) continue;
    bool read = elsewhere.count(kind.input) > 0;
    for (const Reader& reader : readers) {
      read = read || reader.kind == kind.input;
      if (reader.kind == kind.input) {
        EXPECT_EQ(reader.bound, kind.maxBytes) << reader.what;
      }
    }
    EXPECT_TRUE(read) << "no reader of the kind " << kind.name << " is held at its bound";
  }
  for (const Reader& reader : readers) {
    for (const size_t size : {reader.bound, reader.bound + 1}) {
      SCOPED_TRACE(std::string(reader.what) + ", " + std::to_string(size) + " bytes");
      Tree tree;
      tree.sparse(reader.id, size);
      reader.read(reader.id);
      const std::vector<std::string> lines = tree.said();
      const std::string over = "larger than " + std::to_string(reader.bound) + " bytes";
      if (size == reader.bound) {
        for (const std::string& line : lines) EXPECT_EQ(line.find(over), std::string::npos) << line;
        continue;
      }
      ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.back());
      EXPECT_NE(lines[0].find(over), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(fs::path(reader.id).filename().string()), std::string::npos) << lines[0];
    }
  }
}

}  // namespace
}  // namespace game::test
