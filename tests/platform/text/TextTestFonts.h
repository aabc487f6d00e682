#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/text/FontRegistry.h"

namespace texttest {

// Fonts of the build machines (fonts-dejavu-core, see scripts/setup). The
// monospaced one stands in for the engine's default family, so widths are
// whole multiples of one advance.
inline const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDefaultFamily = "Pxe Pixel Small";

// Registers the two fonts afresh for each test and records the log.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::FontRegistry::clear();
    oldSink_ = kit::setLogSink([this](kit::LogLevel, std::string_view m) { logLines.emplace_back(m); });
    mono = kit::FontRegistry::registerFile(kMono, kDefaultFamily);
    sans = kit::FontRegistry::registerFile(kSans, "Sans");
    ASSERT_TRUE(mono && sans) << "the DejaVu fonts are missing; run scripts/setup";
    kit::FontRegistry::setDefaultFamily(kDefaultFamily);
  }
  void TearDown() override {
    kit::setLogSink(oldSink_);
    kit::FontRegistry::clear();
  }

  std::vector<std::string> logLines;
  std::shared_ptr<kit::Font> mono, sans;

 private:
  kit::LogSink oldSink_;
};

}  // namespace texttest
