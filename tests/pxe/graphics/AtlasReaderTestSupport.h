#pragma once

#include <mutex>
#include <string>

#include "GraphicTestSupport.h"

namespace pxe::test {

constexpr const char* kImage = "images/sheet.png";

// A 256 x 256 sheet under kImage, and Sparrow text around SubTexture lines.
struct AtlasReaders : GraphicCacheTest {
  void SetUp() override {
    GraphicCacheTest::SetUp();
    writePng(kImage, 256, 256, 0xFF336699);
  }

  static std::string sparrow(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"sheet.png\">\n" + body +
           "</TextureAtlas>\n";
  }
  std::shared_ptr<PxGraphic> sheet() { return cache().get(kImage); }
  // Log lines that mention the text, since the test began.
  size_t linesWith(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex);
    size_t n = 0;
    for (const auto& line : logged) n += line.find(text) != std::string::npos;
    return n;
  }
};

}  // namespace pxe::test
