#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/InputInventory.h"

// The inventory of outside inputs kept whole: every kind of file the store
// hands out has its rows, every file of src/ that reads, lists or writes
// files is named by a row (or is one of the few that are no reader of
// outside input, each with its reason below), and the README's tables of
// limits are the inventory's.

namespace game::test::input_inventory {
namespace {

namespace fs = std::filesystem;

fs::path sourceDir() {
  const char* dir = std::getenv("PXE_SOURCE_DIR");
  return fs::path(dir ? dir : ".");
}

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The code of a source file without its comments and the insides of its
// string literals, so that a comment or a message naming a call is not
// taken for the call.
std::string codeOf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  enum { Code, Line, Block, String, Char } state = Code;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case Code:
        if (c == '/' && next == '/') {
          state = Line;
        } else if (c == '/' && next == '*') {
          state = Block;
          ++i;
        } else if (c == 'R' && next == '"') {
          // A raw string: skipped to its closing delimiter.
          const size_t open = text.find('(', i);
          const std::string delimiter = ")" + text.substr(i + 2, open - i - 2) + "\"";
          const size_t close = text.find(delimiter, open);
          out += "R\"\"";
          i = close == std::string::npos ? text.size() : close + delimiter.size() - 1;
        } else {
          if (c == '"') state = String;
          if (c == '\'') state = Char;
          out += c;
        }
        break;
      case Line:
        if (c == '\n') {
          state = Code;
          out += c;
        }
        break;
      case Block:
        if (c == '*' && next == '/') {
          state = Code;
          ++i;
        }
        if (c == '\n') out += c;
        break;
      case String:
      case Char:
        if (c == '\\') {
          ++i;
        } else if ((state == String && c == '"') || (state == Char && c == '\'')) {
          state = Code;
          out += c;
        }
        break;
    }
  }
  return out;
}

// What opens, walks or changes files by itself, outside the asset store.
struct Access {
  const char* what;
  std::vector<std::string> needles;  // one is in every match: where to look
  std::regex pattern;
};

const std::vector<Access>& fileAccesses() {
  static const std::vector<Access> accesses = {
      {"a file stream", {"fstream"}, std::regex(R"(\bstd::(i|o)?fstream\b)")},
      {"a C stream or folder", {"open"}, std::regex(R"(\b(std::)?(fopen|freopen|popen|opendir|fdopendir)\s*\()")},
      {"a system open", {"::open", "::creat"}, std::regex(R"((^|[^\w:])::(open|openat|creat)\s*\()")},
      {"the plain-file reader", {"RegularFile::"}, std::regex(R"(\bRegularFile::(open|openStream|readText|readBytes)\s*\()")},
      {"the atomic writer", {"AtomicFile::"},
       std::regex(R"(\bAtomicFile::(read|write|writeNew|writeInside|makeFolderInside|renameInside|moveAside|removeStaleTemporaries)\s*\()")},
      {"a folder walk", {"directory_iterator"}, std::regex(R"(\b(recursive_)?directory_iterator\b)")},
      {"a change to the file system", {"fs::", "filesystem::"},
       std::regex(R"(\b(fs|std::filesystem)::(rename|remove|remove_all|copy|copy_file|create_directory|)"
                  R"(create_directories|create_symlink|resize_file|permissions)\s*\()")},
      {"a video opened by LibVLC", {"libvlc_media_new_"}, std::regex(R"(\blibvlc_media_new_(path|location)\s*\()")},
      {"a socket", {"::socket", "::connect", "::accept"}, std::regex(R"((^|[^\w:])::(socket|connect|accept)\s*\()")},
      // The decoders that open a path they are given: what hands them a path
      // reads that file, around the store.
      {"a decoder given a path", {"fromFile", "registerFile", "VorbisDecoder::open"},
       std::regex(R"(\b(BitmapData::fromFile|Sound::fromFile|FontRegistry::registerFile|VorbisDecoder::open)\s*\()")},
  };
  return accesses;
}

// Files of src/ that touch files and read no outside input, each with why:
// they are the machinery the rows' readers go through, or what they read
// is the process's own.
const std::map<std::string, const char*> kNoOutsideInput = {
    {"src/platform/assets/Assets.cpp", "the asset store itself: the one road from an asset id to a file"},
    {"src/platform/storage/RegularFile.cpp",
     "the one open of a file to read: only plain files, never waiting, held to a bound its caller names"},
    {"src/platform/storage/TreeWalk.cpp",
     "the walk to a folder of a tree from its root, one folder at a time, never through a link"},
    {"src/platform/storage/AtomicFile.cpp",
     "the one writer: a temporary beside the file, renamed over it, never through a link"},
    {"src/platform/core/Milestones.cpp", "reads /proc/self/stat, the process's own start time"},
};

// A store call, and the kind it names ("Chart"), or empty when it names
// none where it is called.
const std::regex kStoreCall(R"(\bAssets::(getText|getBytes|getPrefix|resolve|openFile|list|write|makeFolder|rename)\s*\(\s*((kit::)?Input::(\w+))?)");

// Whether the code holds a match of the access: searched around each of
// its needles only, as a whole file's search would take seconds.
bool holds(const std::string& code, const Access& access) {
  for (const std::string& needle : access.needles)
    for (size_t at = code.find(needle); at != std::string::npos; at = code.find(needle, at + 1)) {
      const size_t from = at < 40 ? 0 : at - 40;
      const std::string window = code.substr(from, at - from + 200);
      if (std::regex_search(window, access.pattern)) return true;
    }
  return false;
}

// The kinds the store calls of the code name, "" for a call naming none.
std::set<std::string> storeKinds(const std::string& code) {
  std::set<std::string> kinds;
  for (size_t at = code.find("Assets::"); at != std::string::npos; at = code.find("Assets::", at + 1)) {
    const size_t from = at == 0 ? 0 : at - 1;
    const std::string window = code.substr(from, at - from + 200);
    std::smatch match;
    if (std::regex_search(window, match, kStoreCall) && match.position(0) <= long(at - from))
      kinds.insert(match[4].str());
  }
  return kinds;
}

struct Use {
  std::string file;  // relative to the source folder
  std::string what;
};

// Every file of src/ with what it does to files, by the patterns above,
// and the store calls with their kinds.
struct Scan {
  std::vector<Use> accesses;
  std::map<std::string, std::set<std::string>> kindsByFile;  // "" for a call naming no kind
};

Scan scanSources() {
  Scan scan;
  const fs::path root = sourceDir();
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string rel = entry.path().lexically_relative(root).generic_string();
    const std::string code = codeOf(readWhole(entry.path()));
    for (const Access& access : fileAccesses())
      if (holds(code, access)) scan.accesses.push_back({rel, access.what});
    if (auto kinds = storeKinds(code); !kinds.empty()) scan.kindsByFile[rel] = std::move(kinds);
  }
  return scan;
}

// The tree read once for the tests that walk it.
const Scan& scanned() {
  static const Scan scan = scanSources();
  return scan;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The rows that name a file among their sources.
std::vector<const InputRow*> rowsOf(const std::string& file) {
  std::vector<const InputRow*> out;
  for (const InputRow& row : inputInventory())
    for (const std::string& source : words(row.sources))
      if (source == file) out.push_back(&row);
  return out;
}

std::string kindName(kit::Input kind) {
  static const char* const names[] = {"Manifest",      "Font",  "Picture",  "EngineFile", "Atlas",
                                      "Chart",         "StepMania", "Script", "ScriptPicture", "Sound",
                                      "TextList",      "Replay", "SaveSlot", "OffsetFile", "Video"};
  static_assert(sizeof(names) / sizeof(names[0]) == kit::kInputKindCount);
  return names[static_cast<size_t>(kind)];
}

TEST(InputInventory, EveryRowSaysWhatItTakesWhoReadsItWhatARefusalDoesAndItsTest) {
  ASSERT_FALSE(inputInventory().empty());
  for (const InputRow& row : inputInventory()) {
    SCOPED_TRACE(row.input);
    EXPECT_FALSE(row.input.empty());
    EXPECT_FALSE(row.refusal.empty());
    EXPECT_FALSE(row.test.empty());
    ASSERT_FALSE(words(row.sources).empty()) << "a row names the files that read or write it";
    for (const std::string& source : words(row.sources))
      EXPECT_TRUE(fs::is_regular_file(sourceDir() / source)) << source << " is no file of the tree";
    // A kind never read whole is bounded by its decoder: the row says how.
    if (!row.kind || kit::inputBytes(*row.kind) == 0) {
      EXPECT_FALSE(row.bound.empty());
    }
    for (const InputValue& value : row.values) {
      SCOPED_TRACE(value.what);
      EXPECT_FALSE(value.what.empty());
      if (value.words.empty()) {
        EXPECT_LE(value.low, value.high);
      }
    }
  }
}

TEST(InputInventory, EveryKindTheStoreHandsOutHasARow) {
  for (const kit::InputKind& kind : kit::inputKinds()) {
    bool found = false;
    for (const InputRow& row : inputInventory()) found = found || row.kind == kind.input;
    EXPECT_TRUE(found) << "the kind " << kindName(kind.input) << " (" << kind.name << ") has no row";
  }
}

// The tests of the tree, as "Suite" and "Suite.Name".
std::set<std::string> testNames() {
  std::set<std::string> names;
  const std::regex test(R"(\b(TEST|TEST_F|TEST_P|TYPED_TEST)\(\s*(\w+)\s*,\s*(\w*))");
  for (const auto& entry : fs::recursive_directory_iterator(sourceDir() / "tests")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    std::istringstream lines(readWhole(entry.path()));
    std::smatch match;
    // A test's suite is on the line of its macro, and its name too unless
    // the line is broken after the comma.
    for (std::string line; std::getline(lines, line);) {
      if (line.find("TEST") == std::string::npos || !std::regex_search(line, match, test)) continue;
      names.insert(match[2].str());
      if (match[3].length() > 0) names.insert(match[2].str() + "." + match[3].str());
    }
  }
  return names;
}

// Each test a row or a list names is a test of the tree: "Suite",
// "Suite.*" or "Suite.Name", with words after it in brackets.
TEST(InputInventory, EveryTestARowNamesIsATestOfTheTree) {
  const std::set<std::string> names = testNames();
  ASSERT_FALSE(names.empty());
  for (const InputRow& row : inputInventory()) {
    SCOPED_TRACE(row.input);
    std::istringstream items(row.test);
    for (std::string item; std::getline(items, item, ',');) {
      item = item.substr(item.find_first_not_of(' '));
      item = item.substr(0, item.find(" ("));
      if (item.size() > 2 && item.compare(item.size() - 2, 2, ".*") == 0) item.resize(item.size() - 2);
      EXPECT_TRUE(names.count(item)) << item << " is no test of the tree";
    }
  }
}

// A read through the store names its kind where it is called, and one of
// the kind's rows names the file: a new reader of an old kind gets a row,
// or joins one, before it passes.
TEST(InputInventory, EveryReadThroughTheStoreIsARowOfItsKind) {
  const Scan& scan = scanned();
  ASSERT_FALSE(scan.kindsByFile.empty()) << "no store call found under " << (sourceDir() / "src");
  for (const auto& [file, kinds] : scan.kindsByFile) {
    if (file.rfind("src/platform/assets/Assets.", 0) == 0) continue;
    for (const std::string& kind : kinds) {
      SCOPED_TRACE(file + ", kind " + kind);
      ASSERT_FALSE(kind.empty()) << "a store call names its kind (kit::Input::...) where it is called";
      bool rowed = false;
      for (const InputRow* row : rowsOf(file)) rowed = rowed || (row->kind && kindName(*row->kind) == kind);
      EXPECT_TRUE(rowed) << "no row of the inventory of kind " << kind << " names " << file;
    }
  }
}

// A file that opens, walks or writes files by itself reads or writes
// something of a row, or is the machinery with its reason in the list.
TEST(InputInventory, NoFileOfTheTreeTouchesFilesWithoutARow) {
  const Scan& scan = scanned();
  ASSERT_FALSE(scan.accesses.empty()) << "nothing found under " << (sourceDir() / "src");
  std::set<std::string> allowedSeen;
  for (const Use& use : scan.accesses) {
    if (kNoOutsideInput.count(use.file)) {
      allowedSeen.insert(use.file);
      continue;
    }
    EXPECT_FALSE(rowsOf(use.file).empty())
        << use.file << " uses " << use.what << " and no row of the inventory names it";
  }
  // A reason kept for a file that no longer touches files would let a
  // reader in unseen later.
  for (const auto& [file, why] : kNoOutsideInput)
    EXPECT_TRUE(allowedSeen.count(file)) << file << " touches no file any more; drop it from the list";
}

// The scanner itself: a comment or a message naming a call is no call;
// each kind of access is seen where it is code.
TEST(InputInventory, TheScanSeesCallsNotCommentsOrMessages) {
  struct Case {
    const char* code;
    bool access;
  };
  const Case cases[] = {
      {"std::ofstream(path) << text;", true},
      {"std::ifstream in(path);", true},
      {"FILE* f = std::fopen(p, \"r\");", true},
      {"int fd = ::open(p, O_RDONLY);", true},
      {"if (AtomicFile::write(p, t)) {}", true},
      {"for (auto& e : fs::directory_iterator(d)) {}", true},
      {"fs::rename(a, b, ec);", true},
      {"auto t = RegularFile::readText(p, 10, r);", true},
      {"auto b = kit::BitmapData::fromFile(path);", true},
      {"auto d = VorbisDecoder::open(origin, error);", true},
      {"// std::ofstream(path) is what we replaced", false},
      {"/* fopen(p) */ int x = 0;", false},
      {"log(\"std::ofstream(path) failed\");", false},
      {"auto s = R\"(fs::rename(a, b))\";", false},
      {"bool ok = AudioDevice::open();", false},
      {"const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);", true},
      {"host->open();", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string code = codeOf(c.code);
    bool found = false;
    for (const Access& access : fileAccesses()) found = found || holds(code, access);
    EXPECT_EQ(found, c.access);
  }
  struct StoreCase {
    const char* code;
    std::set<std::string> kinds;
  };
  const StoreCase storeCases[] = {
      {"auto t = kit::Assets::getText(kit::Input::Chart, id);", {"Chart"}},
      {"auto t = Assets::getBytes(\n    Input::Font, id);", {"Font"}},
      {"auto t = Assets::getText(kind, id);", {""}},
      {"a(Assets::list(Input::Sound, f)); b(Assets::resolve(x));", {"Sound", ""}},
      {"bool b = Assets::exists(id);", {}},
      {"// Assets::getText(Input::Chart, id)", {}},
  };
  for (const StoreCase& c : storeCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(storeKinds(codeOf(c.code)), c.kinds);
  }
}

// The README's tables of limits are printed from the inventory
// (tools/inventory: `inventory_tables README.md` writes them in).
TEST(InputInventory, TheReadmesTablesOfLimitsAreTheInventorys) {
  const std::string readme = readWhole(sourceDir() / "README.md");
  ASSERT_FALSE(readme.empty());
  for (const char* name : inventoryTableNames()) {
    SCOPED_TRACE(name);
    const std::string marker = std::string("<!-- inventory: ") + name + " -->\n";
    const size_t at = readme.find(marker);
    ASSERT_NE(at, std::string::npos) << "the README has no table " << name;
    EXPECT_EQ(readme.find(marker, at + 1), std::string::npos) << "the table is in the README once";
    const size_t end = readme.find("<!-- end of inventory table -->", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(readme.substr(at + marker.size(), end - at - marker.size()), inventoryTable(name))
        << "run inventory_tables README.md";
  }
  EXPECT_EQ(withInventoryTables(readme), readme);
}

// A table is written between its markers, whatever was there; an unknown
// name or a marker with no end is left as it was.
TEST(InputInventory, TablesAreWrittenBetweenTheirMarkersOnly) {
  const std::string numbers = inventoryTable("numbers");
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(inventoryTable("nothing"), "");
  struct Case {
    std::string readme, written;
  };
  const std::string end = "<!-- end of inventory table -->";
  const Case cases[] = {
      {"a\n<!-- inventory: numbers -->\nold\n" + end + "\nb\n",
       "a\n<!-- inventory: numbers -->\n" + numbers + end + "\nb\n"},
      {"<!-- inventory: nothing -->\nkept\n" + end + "\n", "<!-- inventory: nothing -->\nkept\n" + end + "\n"},
      {"<!-- inventory: numbers -->\nno end\n", "<!-- inventory: numbers -->\nno end\n"},
      {"no tables\n", "no tables\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readme);
    EXPECT_EQ(withInventoryTables(c.readme), c.written);
  }
}

}  // namespace
}  // namespace game::test::input_inventory
