#pragma once

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace pxe::test {

// A bitmap whose every pixel differs: 0xFF000000 | (y << 8) | x, so a test
// can tell which source pixel landed where.
inline std::shared_ptr<kit::BitmapData> coordBitmap(int w, int h) {
  auto b = std::make_shared<kit::BitmapData>(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->setPixel32(x, y, 0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
  return b;
}
inline uint32_t coordPixel(int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); }

// The graphic cache on its own (no game): front ends set up, a private asset
// root for PNG files written by the test, and the log captured.
struct GraphicCacheTest : ::testing::Test {
  std::filesystem::path root;
  std::filesystem::path oldRoot;
  std::vector<std::string> logged;
  std::mutex logMutex;
  kit::LogSink oldSink;
  bool oldTile = false, oldBlit = false;

  void SetUp() override {
    static std::atomic<int> counter{0};
    root = std::filesystem::temp_directory_path() /
           ("pxe-graphics-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(root);
    oldRoot = kit::Assets::root();
    kit::Assets::setRoot(root);
    oldSink = kit::setLogSink([this](kit::LogLevel, std::string_view line) {
      std::lock_guard<std::mutex> lock(logMutex);
      logged.emplace_back(line);
    });
    oldTile = PxG::renderTile;
    oldBlit = PxG::renderBlit;
    PxG::renderTile = true;
    PxG::renderBlit = false;
    PxG::setup();
  }
  void TearDown() override {
    PxG::shutdown();
    PxGraphic::defaultPersist = false;
    PxG::renderTile = oldTile;
    PxG::renderBlit = oldBlit;
    kit::setLogSink(oldSink);
    kit::Assets::setRoot(oldRoot);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  BitmapFrontEnd& cache() { return *PxG::bitmap; }

  // Writes a PNG of w x h pixels of one colour (0xAARRGGBB) under the asset root.
  void writePng(const std::string& id, int w, int h, uint32_t argb) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) {
      rgba.push_back(uint8_t(argb >> 16));
      rgba.push_back(uint8_t(argb >> 8));
      rgba.push_back(uint8_t(argb));
      rgba.push_back(uint8_t(argb >> 24));
    }
    auto path = root / id;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_NE(stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4), 0);
  }
  void writeFile(const std::string& id, const std::string& bytes) {
    auto path = root / id;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  size_t logCount() {
    std::lock_guard<std::mutex> lock(logMutex);
    return logged.size();
  }
};

}  // namespace pxe::test
