#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <string>

#include "TempDataFolder.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SharedObject.h"

namespace kit::test {
namespace {

Value sample() {
  Value nested = Value::map();
  nested.set("int", 7);
  nested.set("float", 7.0);
  nested.set("list", Value(ValueArray{Value(1), Value(2.5), Value("three"), Value(), Value(true)}));
  Value data = Value::map();
  data.set("one", 1);
  data.set("oneFloat", 1.0);
  data.set("negative", -2147483647 - 1);
  data.set("tiny", 1e-300);
  data.set("text", "zelvorin \"quoted\" ünïcode");
  data.set("flag", false);
  data.set("nothing", Value());
  data.set("nan", std::numeric_limits<double>::quiet_NaN());
  data.set("inf", -std::numeric_limits<double>::infinity());
  data.set("nested", nested);
  data.set("emptyList", Value::array());
  data.set("emptyMap", Value::map());
  return data;
}

TEST(SharedObject, RoundTripKeepsEveryKindApart) {
  TempDataFolder tmp;
  auto slot = SharedObject::getLocal("plovik", "zelvorin99");
  EXPECT_EQ(slot->file(), tmp.file("zelvorin99/plovik.json").string());
  Value data = sample();
  for (const auto& [k, v] : *data.asMap()) slot->data.set(k, v);
  ASSERT_EQ(slot->flush(), SharedObject::FlushStatus::FLUSHED);

  SharedObject::closeAll();
  auto again = SharedObject::getLocal("plovik", "zelvorin99");
  ASSERT_NE(again, slot);
  const Value& back = again->data;
  EXPECT_TRUE(back.get("one").isInt());
  EXPECT_TRUE(back.get("oneFloat").isFloat());
  EXPECT_EQ(back.get("negative").asInt(), INT32_MIN);
  EXPECT_EQ(back.get("tiny").asFloat(), 1e-300);
  EXPECT_TRUE(back.get("nested").get("int").isInt());
  EXPECT_TRUE(back.get("nested").get("float").isFloat());
  EXPECT_TRUE(back.has("nothing"));
  EXPECT_TRUE(back.get("nothing").isNull());
  EXPECT_TRUE(std::isnan(back.get("nan").asFloat()));
  EXPECT_EQ(back.get("inf").asFloat(), -std::numeric_limits<double>::infinity());
  // Everything else compares deeply, kinds included (NaN never equals itself).
  Value expected = sample();
  expected.asMap()->erase("nan");
  Value got = back.deepCopy();
  got.asMap()->erase("nan");
  EXPECT_TRUE(got.deepEquals(expected)) << SharedObject::encode(got);
}

TEST(SharedObject, OneObjectPerPathAndName) {
  TempDataFolder tmp;
  auto a = SharedObject::getLocal("pxe");
  auto b = SharedObject::getLocal("pxe", "");
  auto c = SharedObject::getLocal("pxe", "other");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  a->data.set("volume", 0.5);
  EXPECT_EQ(b->data.get("volume").asFloat(), 0.5);
  EXPECT_TRUE(c->data.get("volume").isNull());
}

TEST(SharedObject, RefusedNamesAndPaths) {
  TempDataFolder tmp;
  const std::string badNames[] = {"",      "a b",  "a~b", "a%b", "a&b", "a\\b",  "a;b", "a:b",  "a\"b",
                                  "a'b",   "a,b",  "a<b", "a>b", "a?b", "a#b",   "a/b", "../up", "..",
                                  ".",     ".hid", "a\nb", std::string(201, 'x')};
  for (const std::string& name : badNames) {
    EXPECT_FALSE(SharedObject::isValidName(name)) << name;
    EXPECT_THROW(SharedObject::getLocal(name), SharedObjectError) << name;
  }
  const std::string badPaths[] = {"/abs", "../up", "a/../b", "a//b", "a/", ".x", "a:b", "a\\b", "~",
                                  "deep/" + std::string(201, 'x')};
  for (const std::string& path : badPaths) {
    EXPECT_FALSE(SharedObject::isValidPath(path)) << path;
    try {
      SharedObject::getLocal("ok", path);
      ADD_FAILURE() << path;
    } catch (const SharedObjectError& e) {
      EXPECT_STREQ(e.what(), "Error #2134: Cannot create SharedObject.");
    }
  }
  EXPECT_TRUE(SharedObject::isValidName("plovik"));
  EXPECT_TRUE(SharedObject::isValidPath("zelvorin99"));
  EXPECT_TRUE(SharedObject::isValidPath("deep/er"));
  // Each piece at most 200 bytes, the last one taken.
  EXPECT_TRUE(SharedObject::isValidName(std::string(200, 'x')));
  EXPECT_TRUE(SharedObject::isValidPath("deep/" + std::string(200, 'x')));
  EXPECT_EQ(tmp.logged.size(), std::size(badNames) + std::size(badPaths));
  EXPECT_TRUE(tmp.listing().empty());  // nothing was created anywhere
}

TEST(SharedObject, DamagedFileIsKeptAsideAndTheSlotStartsEmpty) {
  TempDataFolder tmp;
  // The last one nests 40,000 deep: decoding it without a bound runs out of stack.
  const std::string damaged[] = {"{\"volume\": 0.5,", "[1, 2]", "\x01\x02 not json", "",
                                 "{\"a\":" + std::string(40000, '[') + std::string(40000, ']') + "}"};
  for (const std::string& text : damaged) {
    SharedObject::closeAll();
    tmp.write(tmp.file("pxe.json"), text);
    size_t before = tmp.logged.size();
    auto slot = SharedObject::getLocal("pxe");
    EXPECT_TRUE(slot->data.isMap());
    EXPECT_TRUE(slot->data.asMap()->empty());
    EXPECT_EQ(tmp.logged.size(), before + 1);
    slot->data.set("mute", true);
    EXPECT_EQ(slot->flush(), SharedObject::FlushStatus::FLUSHED);
  }
  // Each damaged file is kept under its own name, byte for byte.
  EXPECT_EQ(tmp.listing(), (std::vector<std::string>{"pxe.json", "pxe.json.damaged-1", "pxe.json.damaged-2",
                                                     "pxe.json.damaged-3", "pxe.json.damaged-4",
                                                     "pxe.json.damaged-5"}));
  EXPECT_EQ(TempDataFolder::read(tmp.file("pxe.json.damaged-2")), "[1, 2]");
  EXPECT_NE(tmp.logged.back().find("pxe.json.damaged-5"), std::string::npos);
  EXPECT_NE(tmp.logged.back().find("levels deep"), std::string::npos);
}

TEST(SharedObject, NestingWellBelowTheBoundRoundTrips) {
  TempDataFolder tmp;
  Value deep = Value("bottom");
  for (int i = 0; i < 100; ++i) deep = Value(ValueArray{deep});
  auto slot = SharedObject::getLocal("pxe");
  slot->data.set("deep", deep);
  ASSERT_EQ(slot->flush(), SharedObject::FlushStatus::FLUSHED);
  SharedObject::closeAll();
  EXPECT_TRUE(SharedObject::getLocal("pxe")->data.get("deep").deepEquals(deep));
  EXPECT_TRUE(tmp.logged.empty());
}

// A writer killed between creating its temporary file and the rename leaves
// that file behind; opening a slot of the folder removes those of writers
// that are gone, and only those.
TEST(SharedObject, OpeningASlotRemovesTemporariesOfDeadWriters) {
  TempDataFolder tmp;
  pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
  const std::vector<std::string> files = {
      "pxe.json.tmp-" + dead + "-0",     // removed
      "other.json.tmp-" + dead + "-12",  // removed: any slot of the folder
      "pxe.json.tmp-" + alive + "-3",    // a running writer's
      "pxe.json.tmp-" + dead,            // not a temporary name
      "pxe.json.tmp-" + dead + "-",      // nor without its count
      "notes.tmp-x-1",
      "sub/pxe.json.tmp-" + dead + "-0",  // another folder
      // A process number of nine digits at most: none runs under this one.
      "pxe.json.tmp-999999999-1",   // removed
      "pxe.json.tmp-9999999999-1",  // one digit more: not a temporary name
  };
  for (const std::string& f : files) tmp.write(tmp.file(f), "partial");
  auto slot = SharedObject::getLocal("pxe");
  // The listing is sorted by name, so where the two process numbers fall
  // depends on their digits.
  std::vector<std::string> kept = {"notes.tmp-x-1", "pxe.json.tmp-" + alive + "-3", "pxe.json.tmp-" + dead,
                                   "pxe.json.tmp-" + dead + "-", "pxe.json.tmp-9999999999-1",
                                   "sub/pxe.json.tmp-" + dead + "-0"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(tmp.listing(), kept);
  EXPECT_TRUE(tmp.logged.empty());
}

TEST(SharedObject, UnreadableFileIsKeptAsideToo) {
  TempDataFolder tmp;
  std::filesystem::create_directories(tmp.file("pxe.json/inside"));
  auto slot = SharedObject::getLocal("pxe");
  EXPECT_TRUE(slot->data.asMap()->empty());
  EXPECT_TRUE(std::filesystem::is_directory(tmp.file("pxe.json.damaged-1/inside")));
  slot->data.set("a", 1);
  EXPECT_EQ(slot->flush(), SharedObject::FlushStatus::FLUSHED);
}

// What may stand in the slot file's place instead of a slot: a pipe (whose
// open() would wait for a writer before the title ever shows), a file one
// byte over the bound (sparse: refused by its size, unread) and one at it
// (read, and damaged). None holds the game up; each is kept aside as it is,
// with one line, and the slot starts empty and is written anew.
TEST(SharedObject, APipeOrAFileOverTheBoundInTheSlotsPlaceIsKeptAsideWithoutWaiting) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* said;
  };
  auto sparse = [](off_t size) {
    return [size](const std::filesystem::path& path) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, size), 0);
      ::close(fd);
    };
  };
  const Case cases[] = {
      {"a pipe", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "cannot be read (not a regular file"},
      {"one byte over the bound", sparse(off_t(SharedObject::MAX_FILE_BYTES) + 1),
       "cannot be read (larger than 16777216 bytes"},
      {"at the bound", sparse(off_t(SharedObject::MAX_FILE_BYTES)), "is damaged ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataFolder tmp;
    const std::filesystem::path file = tmp.file("pxe.json");
    c.make(file);
    const auto kind = std::filesystem::symlink_status(file).type();
    const auto size = kind == std::filesystem::file_type::regular ? std::filesystem::file_size(file) : 0;
    auto opening = std::async(std::launch::async, [] { return SharedObject::getLocal("pxe"); });
    if (opening.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
      // A writer that comes and goes lets a waiting open() go on.
      const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      opening.wait();
      FAIL() << "the slot waited on its file for a minute";
    }
    auto slot = opening.get();
    EXPECT_TRUE(slot->data.asMap()->empty());
    const auto lines = tmp.loggedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("kept as " + file.string() + ".damaged-1"), std::string::npos) << lines[0];
    // Kept as it was: the same kind of file, of the same size.
    const std::filesystem::path aside = tmp.file("pxe.json.damaged-1");
    EXPECT_EQ(std::filesystem::symlink_status(aside).type(), kind);
    if (kind == std::filesystem::file_type::regular) { EXPECT_EQ(std::filesystem::file_size(aside), size); }
    slot->data.set("a", 1);
    EXPECT_EQ(slot->flush(), SharedObject::FlushStatus::FLUSHED);
    EXPECT_EQ(tmp.listing(), (std::vector<std::string>{"pxe.json", "pxe.json.damaged-1"}));
  }
}

TEST(SharedObject, EmptySlotsAndRewrites) {
  TempDataFolder tmp;
  auto slot = SharedObject::getLocal("pxe");
  // Nothing to keep and no file: nothing is written.
  EXPECT_EQ(slot->flush(), SharedObject::FlushStatus::FLUSHED);
  EXPECT_TRUE(tmp.listing().empty());
  slot->data.set("a", 1);
  slot->flush();
  // Every value removed: the file must say so, or the old values would return.
  slot->data.asMap()->clear();
  EXPECT_EQ(slot->flush(), SharedObject::FlushStatus::FLUSHED);
  SharedObject::closeAll();
  EXPECT_TRUE(SharedObject::getLocal("pxe")->data.asMap()->empty());
}

TEST(SharedObject, FailedWriteIsPendingAndLoggedOnce) {
  TempDataFolder tmp;
  // A file where the slot's folder should be.
  TempDataFolder::write(tmp.file("blocked"), "x");
  auto slot = SharedObject::getLocal("plovik", "blocked");
  slot->data.set("a", 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(slot->flush(), SharedObject::FlushStatus::PENDING);
  EXPECT_EQ(tmp.logged.size(), 1u);
}

TEST(SharedObject, DataFolderFollowsTheEnvironment) {
  TempDataFolder tmp;
  SharedObject::setDataFolder("");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(SharedObject::dataFolder(), "/data/xdg/rhythm");
  ::setenv("XDG_DATA_HOME", "relative", 1);  // ignored
  EXPECT_EQ(SharedObject::dataFolder(), "/home/someone/.local/share/rhythm");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(SharedObject::dataFolder(), "");
  // Without a folder a slot lives in memory; a write cannot succeed.
  auto slot = SharedObject::getLocal("nowhere");
  slot->data.set("a", 1);
  EXPECT_EQ(slot->flush(), SharedObject::FlushStatus::PENDING);

  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

// A writer killed at any moment leaves a whole slot behind: the old one or a
// newer one, never a mix.
TEST(SharedObject, KilledWriterLeavesAWholeSlot) {
  TempDataFolder tmp;
  auto consistent = [](const Value& data) {
    int n = data.get("counter").asInt(-1);
    const std::string payload = data.get("payload").asString();
    return n >= 0 && data.get("check").asInt() == n * 7 && payload.size() == 1 << 20 &&
           payload.find_first_not_of(static_cast<char>('a' + n % 26)) == std::string::npos;
  };
  auto fill = [](SharedObject& slot, int n) {
    slot.data.set("counter", n);
    slot.data.set("check", n * 7);
    slot.data.set("payload", std::string(1 << 20, static_cast<char>('a' + n % 26)));
  };
  {
    auto slot = SharedObject::getLocal("plovik", "zelvorin99");
    fill(*slot, 0);
    ASSERT_EQ(slot->flush(), SharedObject::FlushStatus::FLUSHED);
  }
  SharedObject::closeAll();

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    auto slot = SharedObject::getLocal("plovik", "zelvorin99");
    for (int n = 1;; ++n) {
      fill(*slot, n);
      if (slot->flush() != SharedObject::FlushStatus::FLUSHED) ::_exit(2);
      // Reports each finished write; the parent kills during a later one.
      if (::write(pipeFds[1], "w", 1) != 1) ::_exit(3);
    }
  }
  ::close(pipeFds[1]);
  char c;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(::read(pipeFds[0], &c, 1), 1) << "the writer stopped early";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipeFds[0]);
  ASSERT_TRUE(WIFSIGNALED(status));

  auto slot = SharedObject::getLocal("plovik", "zelvorin99");
  EXPECT_TRUE(consistent(slot->data)) << "counter " << slot->data.get("counter").asInt(-1);
  EXPECT_GE(slot->data.get("counter").asInt(), 3);
  for (const std::string& name : tmp.listing()) {
    EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;  // the killed write's is gone too
  }
  EXPECT_TRUE(tmp.logged.empty());
}

TEST(AtomicFile, WriteReplacesWholeAndReadReportsMissingFiles) {
  TempDataFolder tmp;
  std::string path = tmp.file("a/b/c.txt").string();
  std::string error;
  EXPECT_FALSE(AtomicFile::read(path, 100, &error));
  EXPECT_TRUE(error.empty());  // a missing file is not an error
  ASSERT_TRUE(AtomicFile::write(path, "first"));
  ASSERT_TRUE(AtomicFile::write(path, "second"));
  EXPECT_EQ(AtomicFile::read(path, 100).value_or(""), "second");
  EXPECT_EQ(tmp.listing(), (std::vector<std::string>{"a/b/c.txt"}));  // no temporary left
}

}  // namespace
}  // namespace kit::test
