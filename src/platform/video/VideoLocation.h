#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit {

// The local file a video location names. A location is a plain path or a
// "file:" location. Callers build file locations by gluing texts together
// ("file:///" + a folder + "/" + a name), so their path may be written
// plainly (blanks, non-ASCII) or percent-encoded; both readings are offered
// and the player takes the one that exists.
struct VideoLocation {
  // The readings of `location` as a local path, most literal first; empty
  // when it names no local file (another scheme such as "http:", or a file
  // on another host). Several slashes after "file:" collapse to one, so
  // "file:////home/x.mp4" is "/home/x.mp4".
  static std::vector<std::string> candidatePaths(const std::string& location);
  // The first reading that is an existing regular file.
  static std::optional<std::string> existingFile(const std::string& location);
  // "%41" -> "A"; a "%" not followed by two hex digits stays as it is.
  static std::string percentDecoded(const std::string& text);
};

}  // namespace kit
