#pragma once

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/assets/Assets.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Mouse.h"
#include "pxe/input/InputHarness.h"
#include "pxe/input/PxMouse.h"

namespace pxe::test {

// The three faces of the built-in button in colours of their own (normal,
// highlight, pressed), written as the engine asset into a private asset root.
inline constexpr uint32_t kFaces[3] = {0xFFC0C0C0, 0xFFD3D3D3, 0xFFA1A1A1};

struct ButtonTest : ::testing::Test {
  std::filesystem::path root, oldRoot;
  std::unique_ptr<InputHarness> h;
  std::vector<std::string> events;

  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("pxe-button-" + std::to_string(::getpid()));
    auto file = root / "pxe/images/ui/button.png";
    std::filesystem::create_directories(file.parent_path());
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        uint32_t c = kFaces[y / 20];
        rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
      }
    ASSERT_NE(stbi_write_png(file.string().c_str(), 80, 60, 4, rgba.data(), 80 * 4), 0);
    oldRoot = kit::Assets::root();
    kit::Assets::setRoot(root);
    h = std::make_unique<InputHarness>([] { return std::make_shared<PxState>(); });
    h->frame(0);
    PxG::mouse()->set_visible(false);
  }
  void TearDown() override {
    h.reset();
    kit::Assets::setRoot(oldRoot);
    kit::Mouse::setPosition(0, 0);
    std::filesystem::remove_all(root);
  }

  // Logs the four events of the button.
  template <class B>
  void listen(B& button) {
    button.onUp->callback = [this] { events.push_back("up"); };
    button.onDown->callback = [this] { events.push_back("down"); };
    button.onOver->callback = [this] { events.push_back("over"); };
    button.onOut->callback = [this] { events.push_back("out"); };
  }
  void moveTo(double x, double y) { kit::Mouse::setPosition(x, y); }
  void mouse(const char* type) {
    kit::MouseEvent e(type);
    e.stageX = kit::Mouse::stageX();
    e.stageY = kit::Mouse::stageY();
    h->stage->dispatchEvent(e);
  }
  // One engine update: input, then the state with its members.
  void update() { h->update(); }
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

}  // namespace pxe::test
