#include "platform/video/VideoLocation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/video/VideoClips.h"

namespace kit {
namespace {

struct LocationCase {
  std::string location;
  std::vector<std::string> paths;
};

TEST(VideoLocationTest, ReadsPlainPathsAndLocalFileLocations) {
  const LocationCase cases[] = {
      {"assets/videos/cut1.mp4", {"assets/videos/cut1.mp4"}},
      // What a working directory glued after "file:///" gives on this system.
      {"file:////work/Game Dir/cut1.mp4", {"/work/Game Dir/cut1.mp4"}},
      {"file:///tmp/a%20b.mp4", {"/tmp/a%20b.mp4", "/tmp/a b.mp4"}},
      {"FILE:///tmp/x.mp4", {"/tmp/x.mp4"}},
      {"file://localhost/tmp/x.mp4", {"/tmp/x.mp4"}},
      {"file:/tmp/x.mp4", {"/tmp/x.mp4"}},
      {"file:///tmp/%C3%A9.webm", {"/tmp/%C3%A9.webm", "/tmp/\xC3\xA9.webm"}},
      // A drive letter is no scheme.
      {"C:/Game Dir/x.mp4", {"C:/Game Dir/x.mp4"}},
      // Other hosts and other schemes are not read.
      {"file://server/share/x.mp4", {}},
      {"http://example.com/x.mp4", {}},
      {"https://example.com/file:///x.mp4", {}},
      {"smb://host/x.mp4", {}},
      {"file://", {}},
      {"", {}},
  };
  for (const LocationCase& c : cases) EXPECT_EQ(VideoLocation::candidatePaths(c.location), c.paths) << c.location;
}

TEST(VideoLocationTest, DecodesWellFormedEscapesOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"%41%42", "AB"}, {"a%2", "a%2"}, {"%zz%", "%zz%"}, {"100%", "100%"}, {"%c3%a9", "\xC3\xA9"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(VideoLocation::percentDecoded(in), out) << in;
}

TEST(VideoLocationTest, FindsAFileUnderBlanksAndNonAsciiWrittenEitherWay) {
  videotest::Clips clips;
  std::filesystem::path file = clips.file("Game Dir/\xC3\xA9/clip.mp4", "x");
  const std::string folder = (clips.dir() / "Game Dir" / "\xC3\xA9").string();
  // Written plainly, as glued texts give it.
  EXPECT_EQ(VideoLocation::existingFile("file:///" + folder + "/clip.mp4"), file.string());
  // Percent-encoded, as a well-formed location gives it.
  std::string encoded = "file://" + clips.dir().string() + "/Game%20Dir/%C3%A9/clip.mp4";
  EXPECT_EQ(VideoLocation::existingFile(encoded), file.string());
  EXPECT_EQ(VideoLocation::existingFile(file.string()), file.string());
  EXPECT_FALSE(VideoLocation::existingFile("file:///" + folder + "/missing.mp4"));
  // A folder is no video file.
  EXPECT_FALSE(VideoLocation::existingFile(folder));
}

}  // namespace
}  // namespace kit
