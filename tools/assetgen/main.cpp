// assetgen: writes the placeholder asset tree described by the asset
// manifest into an output root, which the game then uses as its asset root.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stb/stb_image_write.h>
#include <string>

#include "Generator.h"
#include "Manifest.h"

#ifndef PXE_ASSET_MANIFEST
// The three defaults can be set on the compiler's command line; these values apply only when the
// build gives none.
#define PXE_ASSET_MANIFEST "tools/assets/manifest.json"
#endif
#ifndef PXE_ASSETGEN_SOURCES
#define PXE_ASSETGEN_SOURCES ""
#endif
#ifndef PXE_ASSET_ROOT
#define PXE_ASSET_ROOT "gen"
#endif

namespace {

// Goes to stderr and shows the defaults that were compiled in.
void usage() {
  std::fprintf(stderr,
               "usage: assetgen [--manifest FILE] [--out DIR] [--jobs N] [--force]\n"
               "  --manifest FILE  asset manifest (default %s)\n"
               "  --out DIR        output root (default %s)\n"
               "  --jobs N         worker threads (default: one per core)\n"
               "  --force          rebuild even when the stamp says the tree is current\n",
               PXE_ASSET_MANIFEST, PXE_ASSET_ROOT);
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults come first and options overwrite them, so when an option is repeated the last one
  // counts.
  std::string manifestPath = PXE_ASSET_MANIFEST;
  assetgen::Generator::Options options;
  options.out = PXE_ASSET_ROOT;
  options.sourceDir = PXE_ASSETGEN_SOURCES;
  bool force = false;
  for (int i = 1; i < argc; ++i) {
    // Takes the argument after the option and moves i past it, so that the loop does not read the
    // value as an option. With nothing left, it prints the usage and exits with 2.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (!std::strcmp(argv[i], "--manifest")) manifestPath = value();
    else if (!std::strcmp(argv[i], "--out")) options.out = value();
    else if (!std::strcmp(argv[i], "--jobs")) options.threads = static_cast<unsigned>(std::atoi(value()));
    else if (!std::strcmp(argv[i], "--force")) force = true;
    else {
      usage();
      return 2;
    }
  }

  // Fixed before any thread starts: the level is a process-wide setting.
  stbi_write_png_compression_level = 6;
  try {
    // The manifest is loaded inside the try block, so a failure there is reported like one during
    // generation.
    assetgen::Generator generator(assetgen::Manifest::load(manifestPath), options);
    // With --force the check is not even made. A current tree counts as success and returns 0.
    if (!force && generator.upToDate()) {
      std::printf("assetgen: %s is up to date\n", options.out.string().c_str());
      return 0;
    }
    // A steady clock keeps the measured time right when the system time is changed during the run.
    const auto start = std::chrono::steady_clock::now();
    generator.run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu files into %s in %.2f s on %u threads\n", generator.fileCount(),
                options.out.string().c_str(), seconds, generator.threadsUsed());
    return 0;
  } catch (const std::exception& e) {
    // Failures exit with 1, which sets them apart from the 2 of a wrong command line.
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
}
