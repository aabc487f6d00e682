#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "TempDataFolder.h"
#include "platform/storage/AtomicFile.h"
#include "support/TempFolder.h"
#include "support/WriteWatch.h"

namespace kit::test {
namespace {

using Access = AtomicFile::Access;

int modeOf(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets the process's umask for a while.
struct ScopedUmask {
  explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous); }
  mode_t previous;
};

// The game's own data stays with the account; a file the player keeps has
// the mode they gave it, or the mode any new file of theirs would get.
TEST(AtomicFile, TheModeWrittenFollowsWhoseFileItIs) {
  struct Case {
    const char* what;
    Access access;
    int before;  // the mode of the file replaced; -1 for none
    mode_t umask;
    int after;
  };
  const Case cases[] = {
      {"private, new", Access::Private, -1, 022, 0600},
      {"private, over a readable file", Access::Private, 0644, 022, 0600},
      {"owned, new", Access::Owned, -1, 022, 0644},
      {"owned, new, a stricter umask", Access::Owned, -1, 027, 0640},
      {"owned, new, an open umask", Access::Owned, -1, 002, 0664},
      {"owned, over a readable file", Access::Owned, 0644, 077, 0644},
      {"owned, over a private file", Access::Owned, 0600, 022, 0600},
      {"owned, over a group's file", Access::Owned, 0660, 022, 0660},
  };
  TempDataFolder tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = tmp.file("chart.json");
    std::filesystem::remove(path);
    if (c.before >= 0) {
      TempDataFolder::write(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), mode_t(c.before)), 0);
    }
    ScopedUmask mask(c.umask);
    std::string error;
    ASSERT_TRUE(AtomicFile::write(path.string(), "new", &error, c.access)) << error;
    EXPECT_EQ(modeOf(path), c.after) << std::oct << modeOf(path);
    EXPECT_EQ(TempDataFolder::read(path), "new");
  }
  EXPECT_EQ(tmp.listing(), std::vector<std::string>{"chart.json"});
}

// A new file never takes the place of one already there, whatever its name
// looks like; each gets the mode of a new file.
TEST(AtomicFile, ANewFileTakesTheFirstFreeName) {
  TempDataFolder tmp;
  ScopedUmask mask(022);
  TempDataFolder::write(tmp.file("song.json"), "kept");
  ASSERT_EQ(::chmod(tmp.file("song.json").c_str(), 0600), 0);
  TempDataFolder::write(tmp.file("song-3.json"), "kept too");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"song.json", "song-2.json"}, {"song.json", "song-4.json"}, {"notes", "notes"},
      {"notes", "notes-2"},        {"a.b.txt", "a.b.txt"},       {"a.b.txt", "a.b-2.txt"},
  };
  for (const auto& [asked, written] : expected) {
    SCOPED_TRACE(asked);
    std::string error;
    const auto path = AtomicFile::writeNew(tmp.file(asked).string(), "text of " + written, &error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(*path, tmp.file(written).string());
    EXPECT_EQ(TempDataFolder::read(*path), "text of " + written);
    EXPECT_EQ(modeOf(*path), 0644);
  }
  EXPECT_EQ(TempDataFolder::read(tmp.file("song.json")), "kept");
  EXPECT_EQ(modeOf(tmp.file("song.json")), 0600);
  EXPECT_EQ(TempDataFolder::read(tmp.file("song-3.json")), "kept too");
  EXPECT_EQ(tmp.listing(), (std::vector<std::string>{"a.b-2.txt", "a.b.txt", "notes", "notes-2", "song-2.json",
                                                     "song-3.json", "song-4.json", "song.json"}));
}

TEST(AtomicFile, ANewFileThatCannotBeWrittenLeavesNothing) {
  TempDataFolder tmp;
  TempDataFolder::write(tmp.file("taken/x"), "");
  std::string error;
  // A folder of the same name as the one asked for cannot hold the file.
  EXPECT_FALSE(AtomicFile::writeNew(tmp.file("taken/x/chart.json").string(), "text", &error));
  EXPECT_NE(error.find("taken/x"), std::string::npos) << error;
  EXPECT_EQ(tmp.listing(), std::vector<std::string>{"taken/x"});
}

namespace fs = std::filesystem;

// The files found under a folder, links and pipes included, as relative paths.
std::vector<std::string> everythingUnder(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    names.push_back(fs::relative(it->path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// A write inside a tree of downloaded files: whatever a song folder holds in
// the file's place or on the way to it, nothing outside the tree is opened
// for writing, nothing waits, and what is not a plain file is left as it was.
TEST(AtomicFile, AWriteInsideATreeNeverLeavesIt) {
  support::TempFolder tmp("atomic-inside");
  const fs::path tree = tmp.path() / "tree", outside = tmp.path() / "outside";
  using Existing = AtomicFile::Existing;
  struct Case {
    const char* what;
    std::function<void()> make;  // in the tree, before the write
    fs::path inside;
    Existing existing;
    std::string error;  // a part of the refusal; empty when it is written
    std::string text;   // what the file of `inside` holds afterwards, when it is a file
  };
  auto put = [&](const fs::path& relative, const std::string& text) {
    fs::create_directories((tree / relative).parent_path());
    std::ofstream(tree / relative, std::ios::binary) << text;
  };
  auto link = [&](const fs::path& target, const fs::path& relative) {
    fs::create_directories((tree / relative).parent_path());
    fs::create_symlink(target, tree / relative);
  };
  const std::vector<Case> cases = {
      {"a new file in new folders", [] {}, "a/b/c.json", Existing::Replace, "", "new"},
      {"over a file", [&] { put("x.json", "old"); }, "x.json", Existing::Replace, "", "new"},
      {"over a file that is kept", [&] { put("x.json", "old"); }, "x.json", Existing::Keep, "", "old"},
      {"a new file that would be kept", [] {}, "x.json", Existing::Keep, "", "new"},
      {"a link to a file outside", [&] { link(outside / "mine.txt", "x.json"); }, "x.json", Existing::Replace,
       "is a link", ""},
      {"a link to a file outside, kept", [&] { link(outside / "mine.txt", "x.json"); }, "x.json", Existing::Keep,
       "is a link", ""},
      {"a link to a file inside", [&] { put("other", "other"); link("other", "x.json"); }, "x.json",
       Existing::Replace, "is a link", ""},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo((tree / "x.json").c_str(), 0600), 0); }, "x.json", Existing::Replace,
       "is not a regular file", ""},
      {"a link to a pipe outside", [&] { link(outside / "pipe", "x.json"); }, "x.json", Existing::Keep, "is a link",
       ""},
      {"a folder", [&] { fs::create_directories(tree / "x.json"); }, "x.json", Existing::Replace,
       "is not a regular file", ""},
      {"a folder on the way linked outside", [&] { link(outside, "a"); }, "a/x.json", Existing::Replace,
       "the folder " + (tree / "a").string() + " is a link", ""},
      {"a deeper folder on the way linked outside", [&] { link(outside, "a/b"); }, "a/b/c/x.json",
       Existing::Replace, "the folder " + (tree / "a" / "b").string() + " is a link", ""},
      {"a file on the way", [&] { put("a", "a file"); }, "a/x.json", Existing::Replace, "cannot open the folder", ""},
      {"a path climbing out", [] {}, "../outside/mine.txt", Existing::Replace, "does not name a file inside", ""},
      {"an absolute path", [&] {}, outside / "mine.txt", Existing::Replace, "does not name a file inside", ""},
      {"the tree itself", [] {}, ".", Existing::Replace, "does not name a file inside", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tree);
    fs::remove_all(outside);
    fs::create_directories(tree);
    fs::create_directories(outside);
    std::ofstream(outside / "mine.txt", std::ios::binary) << "the test's own";
    ASSERT_EQ(::mkfifo((outside / "pipe").c_str(), 0600), 0);
    c.make();
    // Readers hold both pipes open, so that a writer that did open one would
    // get through at once and its bytes would show, rather than wait.
    const fs::path treePipe = tree / c.inside;
    const int outsideReader = ::open((outside / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    const bool treeHasPipe = ::lstat(treePipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    const int treeReader = treeHasPipe ? ::open(treePipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    ASSERT_GE(outsideReader, 0);
    const auto treeBefore = everythingUnder(tree);
    support::WriteWatch watch({outside});
    ASSERT_TRUE(watch.watching(1));

    std::string error;
    const bool written = AtomicFile::writeInside(tree, c.inside, "new", &error, Access::Owned, c.existing);

    EXPECT_EQ(watch.writes(), std::vector<std::string>{}) << "written outside the tree";
    EXPECT_EQ(TempDataFolder::read(outside / "mine.txt"), "the test's own");
    char byte;
    EXPECT_LE(::read(outsideReader, &byte, 1), 0) << "written into the pipe outside";
    ::close(outsideReader);
    if (treeReader >= 0) {
      EXPECT_LE(::read(treeReader, &byte, 1), 0) << "written into the pipe of the tree";
      ::close(treeReader);
    }
    if (c.error.empty()) {
      EXPECT_TRUE(written) << error;
      EXPECT_EQ(TempDataFolder::read(tree / c.inside), c.text);
    } else {
      EXPECT_FALSE(written);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(everythingUnder(tree), treeBefore) << "the refused write left something in the tree";
    }
  }
}

// Folders made and files renamed inside a tree reach their folder as a
// write does: never through a link, never over a name that is taken.
TEST(AtomicFile, FoldersAndRenamesInsideATreeNeverLeaveIt) {
  support::TempFolder tmp("atomic-inside");
  const fs::path tree = tmp.path() / "tree", outside = tmp.path() / "outside";
  fs::create_directories(tree / "song");
  fs::create_directories(outside);
  fs::create_symlink(outside, tree / "linked");
  std::ofstream(tree / "song" / "a b.sm") << "chart";
  std::ofstream(tree / "song" / "taken.sm") << "kept";
  support::WriteWatch watch({outside});
  ASSERT_TRUE(watch.watching(1));
  std::string error;

  EXPECT_TRUE(AtomicFile::makeFolderInside(tree, "made/deeper", &error)) << error;
  EXPECT_TRUE(fs::is_directory(tree / "made" / "deeper"));
  EXPECT_TRUE(AtomicFile::makeFolderInside(tree, "made/deeper", &error)) << "a folder already there: " << error;
  EXPECT_FALSE(AtomicFile::makeFolderInside(tree, "linked/made", &error));
  EXPECT_NE(error.find("is a link"), std::string::npos) << error;
  EXPECT_FALSE(AtomicFile::makeFolderInside(tree, "../made", &error));

  EXPECT_TRUE(AtomicFile::renameInside(tree, "song/a b.sm", "a_b.sm", &error)) << error;
  EXPECT_EQ(TempDataFolder::read(tree / "song" / "a_b.sm"), "chart");
  EXPECT_FALSE(AtomicFile::renameInside(tree, "song/a_b.sm", "taken.sm", &error)) << "renamed over a file";
  EXPECT_EQ(TempDataFolder::read(tree / "song" / "taken.sm"), "kept");
  EXPECT_FALSE(AtomicFile::renameInside(tree, "song/a_b.sm", "../out.sm", &error)) << "renamed out of its folder";
  EXPECT_FALSE(AtomicFile::renameInside(tree, "linked/x", "y", &error));
  EXPECT_TRUE(fs::exists(tree / "song" / "a_b.sm"));
  EXPECT_EQ(watch.writes(), std::vector<std::string>{}) << "written outside the tree";
  EXPECT_TRUE(fs::is_empty(outside));
}

}  // namespace
}  // namespace kit::test
