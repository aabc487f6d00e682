#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "pxe/GameHarness.h"
#include "platform/assets/Assets.h"
#include "platform/display/Stage.h"
#include "platform/input/InputEvent.h"
#include "platform/input/PointerTargets.h"
#include "platform/text/FontRegistry.h"
#include "pxe/PxG.h"
#include "pxe/system/PxAssets.h"
#include "pxe/system/debug/PxDebugger.h"
#include "pxe/system/debug/Tooltip.h"
#include "pxe/system/debug/Window.h"
#include "pxe/system/frontEnds/DebuggerFrontEnd.h"
#include "pxe/util/PxSave.h"

namespace pxe::test {

// The generated asset tree, where the debugger's pictures and font live.
inline std::optional<std::filesystem::path> generatedTree() {
  const char* source = std::getenv("PXE_SOURCE_DIR");
  if (!source) return std::nullopt;
  std::filesystem::path tree = std::filesystem::path(source) / "gen";
  if (!std::filesystem::exists(tree / "pxe/images/debug")) return std::nullopt;
  return tree;
}

// Points the asset store at the generated tree for one test.
struct TreeRoot {
  std::filesystem::path previous = kit::Assets::root();
  bool ok = false;
  TreeRoot() {
    if (auto tree = generatedTree()) {
      kit::Assets::setRoot(*tree);
      ok = true;
    }
  }
  ~TreeRoot() { kit::Assets::setRoot(previous); }
};

// Numbered windows take their visibility from the save slot's list by their
// number, and the count of them is the program's: left as an earlier test
// made it, a window of this one would be numbered past the list and hidden.
// A test that opens the overlay starts with no window numbered and a fresh
// list.
inline void freshWindowNumbers() {
  if (PxG::save) PxG::save->data.set("windowSettings", kit::Value());
  Window::windowAmount = 0;
}

// Synthetic pointer and keys on a stage.
inline void mouse(kit::Stage& stage, const char* type, double x, double y) {
  kit::MouseEvent e(type);
  e.stageX = x;
  e.stageY = y;
  e.buttonDown = std::string(type) == kit::MouseEvent::MOUSE_DOWN;
  stage.dispatchEvent(e);
}
inline void click(kit::Stage& stage, double x, double y) {
  mouse(stage, kit::MouseEvent::MOUSE_MOVE, x, y);
  mouse(stage, kit::MouseEvent::MOUSE_DOWN, x, y);
  mouse(stage, kit::MouseEvent::MOUSE_UP, x, y);
}
inline void key(kit::Stage& stage, const char* type, int code) {
  kit::KeyboardEvent e(type);
  e.keyCode = code;
  stage.dispatchEvent(e);
}

// A running game on a stage of its own (1280 x 720, tile mode) with the
// debugger's layer on top: a PxDebugger root holding the overlay's windows
// and, above them, the tooltip layer. The debugger starts visible with a
// fresh window-settings list, and the stage has pointer targets.
class DebuggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!root.ok) GTEST_SKIP() << "the generated asset tree is not built";
    PxAssets::registerFonts();
    harness = std::make_unique<GameHarness>();
    harness->frame(10);
    freshWindowNumbers();
    PxG::debugger->visible = true;
    stage().addChild(debugger);
    debugger->addChild(layer);
    debugger->addChild(tips);
    Tooltip::set_container(tips);
    targets = kit::PointerTargets::of(stage());
  }
  void TearDown() override {
    Tooltip::set_container(nullptr);
    targets.reset();
    if (harness) PxG::debugger->visible = false;
    harness.reset();
  }

  kit::Stage& stage() { return *harness->stage; }

  TreeRoot root;
  std::unique_ptr<GameHarness> harness;
  std::shared_ptr<PxDebugger> debugger = std::make_shared<PxDebugger>();
  std::shared_ptr<kit::Sprite> layer = std::make_shared<kit::Sprite>();
  std::shared_ptr<kit::Sprite> tips = std::make_shared<kit::Sprite>();
  // As the overlay's windows do, the host keeps the stage's pointer targets.
  std::shared_ptr<kit::PointerTargets> targets;
};

}  // namespace pxe::test
