#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/gfx/FrameRenderer.h"

namespace kit::test {

inline int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

inline std::string hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", c);
  return buf;
}

// Colours equal within a small tolerance per channel (GL and the CPU round
// at slightly different places).
inline ::testing::AssertionResult nearColor(uint32_t got, uint32_t want, int tolerance = 2) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(channel(got, s) - channel(want, s)) > tolerance)
      return ::testing::AssertionFailure() << "got " << hex(got) << ", want " << hex(want);
  return ::testing::AssertionSuccess();
}

enum class Mode { GL, Software };

inline std::string modeName(const ::testing::TestParamInfo<Mode>& info) {
  return info.param == Mode::GL ? "GL" : "Software";
}

// A hidden 64 x 64 window with a black stage, drawn by GL or by the software
// compositor; each test builds a display list, draws one frame and reads it.
class RenderTest : public ::testing::TestWithParam<Mode> {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    WindowConfig config;
    config.hidden = true;
    config.width = kSize;
    config.height = kSize;
    config.resizable = false;
    config.forceSoftware = GetParam() == Mode::Software;
    ASSERT_TRUE(Application::init(config));
    if (GetParam() == Mode::GL && Application::renderContextType() != "opengl")
      GTEST_SKIP() << "no OpenGL context here";
    stage().color = 0xFF000000;
  }
  void TearDown() override { Application::shutdown(); }

  Stage& stage() { return Application::stage(); }

  uint32_t pixelAt(int x, int y) {
    return readPixels(x, y, 1, 1)[0];
  }
  void drawFrame() { Application::frame(); }
};

}  // namespace kit::test
