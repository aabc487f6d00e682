/*
 * Turns the text of a video location into local paths to try, and picks the first that is a
 * regular file. Text after "file:" is reduced to its path, another scheme gives nothing, and the
 * rest is taken as a path unchanged. The percent-decoded reading comes second, so a file whose
 * real name contains "%20" wins over the decoded name. Only existingFile() looks at the disk.
 */
#include "platform/video/VideoLocation.h"

#include <cctype>
#include <filesystem>

namespace kit {

namespace {

// `prefix` must be lower case: only the letters of `s` are folded.
bool startsWithNoCase(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A scheme is letters, digits, "+", "-" or "." before the first ":", at least
// two long so that a Windows drive ("C:") is not taken for one.
bool hasScheme(const std::string& s) {
  size_t colon = s.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  // A name such as "clip:1.mp4" therefore counts as a scheme and gives no path, while the blank in
  // "my clip:1.mp4" makes it a path.
  for (size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// The path part of a "file:" location, or nothing when it names another host.
std::optional<std::string> filePath(const std::string& location) {
  std::string rest = location.substr(5);  // after "file:"
  if (rest.rfind("//", 0) == 0) {
    rest.erase(0, 2);
    size_t slash = rest.find('/');
    // With no slash the whole rest is the host, and the path left is empty, which ends in nothing
    // below.
    std::string host = rest.substr(0, slash);
    if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost"))) return std::nullopt;
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  // Counts the leading slashes. One is kept, so "//home/x.mp4" becomes "/home/x.mp4"; with none,
  // as in "file:clip.mp4", the path stays relative.
  size_t slashes = rest.find_first_not_of('/');
  if (slashes == std::string::npos) return std::nullopt;
  if (slashes > 1) rest.erase(0, slashes - 1);
#ifdef _WIN32
  // "/C:/Games" is the drive path "C:/Games".
  if (rest.size() >= 3 && rest[0] == '/' && std::isalpha(static_cast<unsigned char>(rest[1])) && rest[2] == ':')
    rest.erase(0, 1);
#endif
  return rest;
}

}  // namespace

std::string VideoLocation::percentDecoded(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // Jumps past both digits, so a decoded "%" is not read again: "%2541" gives "%41".
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::vector<std::string> VideoLocation::candidatePaths(const std::string& location) {
  if (location.empty()) return {};
  std::string path;
  if (startsWithNoCase(location, "file:")) {
    std::optional<std::string> p = filePath(location);
    if (!p) return {};
    path = *p;
  } else if (hasScheme(location)) {
    return {};
  } else {
    path = location;
  }
  std::vector<std::string> paths{path};
  std::string decoded = percentDecoded(path);
  if (decoded != path) paths.push_back(decoded);
  return paths;
}

std::optional<std::string> VideoLocation::existingFile(const std::string& location) {
  for (const std::string& p : candidatePaths(location)) {
    // With an error code, a path that cannot be examined is passed over instead of throwing.
    std::error_code ec;
    std::filesystem::path fp(p);
    if (std::filesystem::is_regular_file(fp, ec)) return std::filesystem::absolute(fp, ec).string();
  }
  return std::nullopt;
}

}  // namespace kit
