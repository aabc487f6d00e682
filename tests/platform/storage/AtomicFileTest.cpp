#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "TempDataFolder.h"
#include "platform/storage/AtomicFile.h"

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

}  // namespace
}  // namespace kit::test
