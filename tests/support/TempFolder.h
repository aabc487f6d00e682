#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace support {

// A fresh folder in the temporary folder ($TMPDIR, else /tmp), named
// "<prefix>-XXXXXX"; it goes away with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "pxe-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace support
