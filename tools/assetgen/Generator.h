#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileSink.h"
#include "Manifest.h"

namespace assetgen {

// Builds the whole tree of a manifest below one output root on a pool of
// threads, then the library manifests, then a stamp holding a hash of the
// manifest and of the generator's sources, so an unchanged tree is not built
// again.
class Generator {
 public:
  struct Options {
    std::filesystem::path out;
    unsigned threads = 0;  // 0: one per core
    std::filesystem::path sourceDir;  // the generator's sources, for the stamp
  };

  Generator(Manifest manifest, Options options);

  static constexpr const char* kStampFile = ".assetgen-stamp";

  std::string stamp() const;
  // The stamp matches and every file of the tree is there.
  bool upToDate() const;
  // Writes every file; throws std::runtime_error listing every failed file.
  void run();
  unsigned threadsUsed() const;
  size_t fileCount() const { return outputs_.size(); }

 private:
  struct Job {
    double cost;
    std::string name;
    std::function<void()> work;
  };

  std::vector<Job> jobsFor(const nlohmann::json& entry) const;
  void runJobs(std::vector<Job> jobs);
  void removeStaleFiles() const;

  Manifest manifest_;
  Options options_;
  FileSink sink_;
  std::vector<std::string> outputs_;
};

}  // namespace assetgen
