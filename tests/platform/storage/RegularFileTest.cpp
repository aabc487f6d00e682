#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "TempDataFolder.h"
#include "platform/assets/Assets.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/RegularFile.h"
#include "support/HeapCount.h"

namespace kit::test {
namespace {

namespace fs = std::filesystem;
using Failure = RegularFile::Failure;

constexpr size_t kBound = 1000;

// What a reader gave: the text, or the line (or error) it said why not.
struct Outcome {
  std::optional<std::string> text;
  std::string said;
  long heapBytes = 0;  // taken from the heap while reading
};

// What RegularFile says: a missing file is absent, not refused, as the
// other readers have it.
std::string refusal(const RegularFile::Result& result) {
  return result.failure == Failure::Missing ? std::string() : result.error;
}

// One reader of a whole file, by its path inside the asset root, and the
// bound it holds files to.
struct Reader {
  const char* name;
  size_t bound;
  std::function<Outcome(TempDataFolder&, const std::string& relative)> read;
};

// The store holds each kind to the kind's own bound: a text list's, for the
// store's readers here.
constexpr size_t kStoreBound = inputBytes(Input::TextList);

// The log lines written since `from`, joined.
std::string saidSince(TempDataFolder& tmp, size_t from) {
  std::string out;
  auto lines = tmp.loggedLines();
  for (size_t i = from; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

const Reader kReaders[] = {
    {"RegularFile::readText", kBound,
     [](TempDataFolder& tmp, const std::string& rel) {
       RegularFile::Result result;
       Outcome out;
       out.text = RegularFile::readText(tmp.file(rel), kBound, result);
       out.said = refusal(result);
       return out;
     }},
    {"RegularFile::readBytes", kBound,
     [](TempDataFolder& tmp, const std::string& rel) {
       RegularFile::Result result;
       Outcome out;
       if (auto bytes = RegularFile::readBytes(tmp.file(rel), kBound, result))
         out.text = std::string(bytes->begin(), bytes->end());
       out.said = refusal(result);
       return out;
     }},
    {"Assets::getText", kStoreBound,
     [](TempDataFolder& tmp, const std::string& rel) {
       const size_t from = tmp.loggedLines().size();
       Outcome out;
       out.text = Assets::getText(Input::TextList, rel);
       out.said = saidSince(tmp, from);
       return out;
     }},
    {"Assets::getBytes", kStoreBound,
     [](TempDataFolder& tmp, const std::string& rel) {
       const size_t from = tmp.loggedLines().size();
       Outcome out;
       if (auto bytes = Assets::getBytes(Input::TextList, rel)) out.text = std::string(bytes->begin(), bytes->end());
       out.said = saidSince(tmp, from);
       return out;
     }},
    {"AtomicFile::read", kBound,
     [](TempDataFolder& tmp, const std::string& rel) {
       std::string error;
       Outcome out;
       out.text = AtomicFile::read(tmp.file(rel).string(), kBound, &error);
       out.said = error;
       return out;
     }},
};

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file of that size whose bytes take no room on the disk.
void sparseFile(const fs::path& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// Runs a read on a thread of its own and gives its outcome, or nothing when
// it has not come back in a minute (however busy the machine, a read that
// cannot block is back long before). A read stuck on the pipe is then let
// go: a writer comes and goes, which ends its open() and then its read().
std::optional<Outcome> readWithin(const std::function<Outcome()>& read, const fs::path& pipe, int& heldWriter) {
  auto done = std::async(std::launch::async, [&] {
    heapCount::Scope counting;
    Outcome out = read();
    out.heapBytes = heapCount::bytes;
    heapCount::bytes = 0;
    return out;
  });
  if (done.wait_for(std::chrono::minutes(1)) == std::future_status::ready) return done.get();
  if (heldWriter >= 0) ::close(heldWriter);
  heldWriter = -1;
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  done.wait();
  return std::nullopt;
}

// Every whole-file reader against what may stand where a file is expected:
// a file at its bound and one byte past, a sparse file of 6 GB (refused by
// its size, nothing of it read), a pipe with no writer (whose open() would
// wait for one), a pipe a writer holds open that never writes (whose read()
// would wait), a folder and a missing file. None waits, none takes more
// memory than its bound, and each refusal says why.
// The asset store reads from the folder while alive.
struct AssetRoot {
  explicit AssetRoot(const fs::path& root) { Assets::setRoot(root); }
  ~AssetRoot() { Assets::setRoot(previous); }
  fs::path previous = Assets::root();
};

TEST(RegularFile, EveryReaderRefusesWhatIsNoFileOrOverItsBoundWithoutWaiting) {
  TempDataFolder tmp;
  AssetRoot root(tmp.folder);
  // A file at each reader's bound and one a byte past it.
  for (const size_t bound : {kBound, kStoreBound}) {
    writeFile(tmp.file("at-bound-" + std::to_string(bound) + ".txt"), std::string(bound, 'a'));
    writeFile(tmp.file("past-bound-" + std::to_string(bound) + ".txt"), std::string(bound, 'a') + "b");
  }
  writeFile(tmp.file("empty.txt"), "");
  sparseFile(tmp.file("six-gigabytes.lua"), off_t(6) << 30);
  ASSERT_EQ(::mkfifo(tmp.file("pipe.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(tmp.file("held-pipe.json").c_str(), 0600), 0);
  fs::create_directory(tmp.file("folder.xml"));
  // Open for both ends, which does not wait: the pipe has a writer that
  // never writes.
  int heldWriter = ::open(tmp.file("held-pipe.json").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(heldWriter, 0);

  enum class Holds { Nothing, AtBound, Empty };
  struct Case {
    const char* file;  // "at-bound", "past-bound": of the reader's bound
    Holds text;
    const char* said;  // empty: nothing said; "over": the bound named
  };
  const Case cases[] = {
      {"at-bound", Holds::AtBound, ""},
      {"empty.txt", Holds::Empty, ""},
      {"past-bound", Holds::Nothing, "over"},
      {"six-gigabytes.lua", Holds::Nothing, "over"},
      {"pipe.json", Holds::Nothing, "not a regular file"},
      {"held-pipe.json", Holds::Nothing, "not a regular file"},
      {"folder.xml", Holds::Nothing, "not a regular file"},
      {"missing.txt", Holds::Nothing, ""},
  };
  for (const Case& c : cases) {
    for (const Reader& reader : kReaders) {
      std::string file = c.file;
      if (file == "at-bound" || file == "past-bound") file += "-" + std::to_string(reader.bound) + ".txt";
      SCOPED_TRACE(file + " through " + reader.name);
      auto out = readWithin([&] { return reader.read(tmp, file); }, tmp.file(file), heldWriter);
      ASSERT_TRUE(out) << "the read waited on the file for a minute";
      const std::optional<std::string> text = c.text == Holds::AtBound ? std::optional(std::string(reader.bound, 'a'))
                                              : c.text == Holds::Empty ? std::optional(std::string())
                                                                       : std::nullopt;
      EXPECT_EQ(out->text, text);
      const std::string said = std::string(c.said) == "over" ? "larger than " + std::to_string(reader.bound) + " bytes" : c.said;
      if (said.empty())
        EXPECT_EQ(out->said, "");
      else
        EXPECT_NE(out->said.find(said), std::string::npos) << out->said;
      // The text itself, one byte to see the end, and room for the line.
      EXPECT_LE(out->heapBytes, long(2 * reader.bound + 4096));
    }
  }
  if (heldWriter >= 0) ::close(heldWriter);
}

// The readers that stream, opened on a pipe: each says it is no file and
// neither waits for a writer nor reads.
TEST(RegularFile, OpeningAPipeNeitherWaitsNorReads) {
  TempDataFolder tmp;
  const fs::path pipe = tmp.file("Inst.ogg");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  int noWriter = -1;
  auto out = readWithin(
      [&] {
        RegularFile::Result result;
        Outcome o;
        std::FILE* stream = RegularFile::openStream(pipe, result);
        if (stream) std::fclose(stream);
        o.said = result.error;
        if (result.failure != Failure::NotRegular) o.text = "opened";
        return o;
      },
      pipe, noWriter);
  ASSERT_TRUE(out) << "the open waited on the pipe for a minute";
  EXPECT_FALSE(out->text);
  EXPECT_EQ(out->said, "not a regular file");
}


// The descriptors this process holds open.
size_t openDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// What the store hands on open to a library that reads the file long after
// (the video decoder): only a plain file of the tree within its kind's
// bound, reached through no link at all, so that nothing swapped in after
// the check is read. Everything else is refused with its reason, checked on
// the opened file, without waiting on a pipe, without a line of its own
// (the caller says it, naming the file) and without a descriptor left open.
TEST(RegularFile, TheStoreHandsOnADescriptorOnlyForAPlainFileOfTheTreeWithinItsBound) {
  TempDataFolder tmp;
  const fs::path outside = tmp.file("outside");
  fs::create_directories(tmp.file("tree/videos/real"));
  fs::create_directories(outside);
  AssetRoot root(tmp.file("tree"));
  constexpr off_t kVideoBound = off_t(inputBytes(Input::Video));
  static_assert(inputBytes(Input::Video) == size_t(1) << 30);
  sparseFile(tmp.file("tree/videos/at-bound.mp4"), kVideoBound);
  sparseFile(tmp.file("tree/videos/past-bound.mp4"), kVideoBound + 1);
  writeFile(tmp.file("tree/videos/empty.mp4"), "");
  writeFile(tmp.file("tree/videos/real/clip.mp4"), "clip");
  writeFile(outside / "theirs.mp4", "not the game's");
  fs::create_symlink(outside / "theirs.mp4", tmp.file("tree/videos/link-out.mp4"));
  fs::create_symlink("at-bound.mp4", tmp.file("tree/videos/link-in.mp4"));
  fs::create_directory_symlink("real", tmp.file("tree/videos/linked"));
  fs::create_symlink("/dev/zero", tmp.file("tree/videos/device.mp4"));
  ASSERT_EQ(::mkfifo(tmp.file("tree/videos/pipe.mp4").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((outside / "pipe.mp4").c_str(), 0600), 0);
  fs::create_symlink(outside / "pipe.mp4", tmp.file("tree/videos/link-to-pipe.mp4"));
  fs::create_directory(tmp.file("tree/videos/folder.mp4"));

  struct Case {
    std::string id;
    const char* refusal;  // empty: handed on
    uint64_t size = 0;
  };
  const Case cases[] = {
      {"videos/at-bound.mp4", "", uint64_t(kVideoBound)},
      {"videos/empty.mp4", ""},
      {"videos/real/clip.mp4", "", 4},
      {"shared:videos/at-bound.mp4", "", uint64_t(kVideoBound)},
      {"videos/real/../at-bound.mp4", "", uint64_t(kVideoBound)},
      {"videos/past-bound.mp4", "it is larger than 1073741824 bytes"},
      {"videos/missing.mp4", "no such file"},
      {"videos/nowhere/missing.mp4", "no such file"},
      {"videos/link-in.mp4", "it is a link"},
      {"videos/linked/clip.mp4", "a folder on the way to it is a link"},
      {"videos/link-out.mp4", "it leads outside the asset folder"},
      {"videos/device.mp4", "it leads outside the asset folder"},
      {"videos/link-to-pipe.mp4", "it leads outside the asset folder"},
      {"videos/pipe.mp4", "it is not a regular file"},
      {"videos/folder.mp4", "it is not a regular file"},
      {"../outside/theirs.mp4", "it leads outside the asset folder"},
      {(outside / "theirs.mp4").string(), "it leads outside the asset folder"},
      {std::string("videos/at-bound.mp4\0.txt", 24), "it holds a NUL character"},
      {"", "it names no file"},
  };
  int noWriter = -1;
  const size_t openBefore = openDescriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const size_t from = tmp.loggedLines().size();
    FileHandle file;
    uint64_t size = 12345;
    std::string refusal = "(not set)";
    auto out = readWithin(
        [&] {
          file = Assets::openFile(Input::Video, c.id, refusal, &size);
          return Outcome{};
        },
        tmp.file("tree/videos/pipe.mp4"), noWriter);
    ASSERT_TRUE(out) << "the check waited on the file for a minute";
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(file.open(), std::string(c.refusal).empty());
    if (file) {
      struct stat st {};
      ASSERT_EQ(::fstat(file.fd(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(size, c.size);
      EXPECT_EQ(::fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0) << "handed on as a plain descriptor";
      EXPECT_NE(::fcntl(file.fd(), F_GETFD) & FD_CLOEXEC, 0) << "kept from programs the game starts";
    }
    EXPECT_EQ(saidSince(tmp, from), "");
  }
  EXPECT_EQ(openDescriptors(), openBefore) << "a descriptor was left open";
  // A kind without a bound is never handed on.
  std::string refusal;
  EXPECT_FALSE(Assets::openFile(Input::Sound, "videos/empty.mp4", refusal));
  EXPECT_EQ(refusal, "a sound is never handed on open");
  // Through links inside the tree, as the store's reads go, when asked.
  uint64_t size = 0;
  EXPECT_TRUE(Assets::openFile(Input::Video, "videos/linked/clip.mp4", refusal, &size, Assets::Links::InsideTree));
  EXPECT_EQ(size, 4u);
  EXPECT_FALSE(Assets::openFile(Input::Video, "videos/link-out.mp4", refusal, &size, Assets::Links::InsideTree));
  EXPECT_EQ(refusal, "it leads outside the asset folder");
}

// The rest of an open file is read as a whole one is, within its bound.
TEST(RegularFile, AnOpenFileIsReadWithinItsBound) {
  TempDataFolder tmp;
  writeFile(tmp.file("ten.bin"), "0123456789");
  for (const auto& [bound, whole] : {std::pair{size_t(10), true}, std::pair{size_t(9), false}}) {
    RegularFile::Result result;
    uint64_t size = 0;
    const FileHandle file = RegularFile::openInside(tmp.folder, "ten.bin", result, &size);
    ASSERT_TRUE(file) << result.error;
    auto bytes = RegularFile::readBytes(file, size, bound, result);
    EXPECT_EQ(bytes.has_value(), whole) << bound;
    if (whole) {
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0123456789");
    } else {
      EXPECT_EQ(result.failure, Failure::TooLarge);
    }
  }
}

}  // namespace
}  // namespace kit::test
