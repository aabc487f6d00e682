#pragma once

#include <memory>
#include <string>

#include "../play/PlayFlowFixture.h"
#include "platform/core/Object.h"
#include "pxe/PxState.h"
#include "pxe/input/keyboard/PxKey.h"

namespace game::test {

// Stands in for the main menu where the menus are not built in.
struct MenuStandIn : pxe::PxState {};

inline void ensureMainMenu() {
  if (kit::ClassRegistry::find("game.menus.MainMenuState")) return;
  static kit::ClassInfo standIn("game.menus.MainMenuState", &pxe::PxState::staticClass(),
                                [] { return std::make_shared<MenuStandIn>(); });
  kit::ClassRegistry::add(standIn);
}

// The play screen of PlayFlowTest with the overlays it opens, pressed
// through the platform stage.
class OverlayTest : public PlayFlowTest {
 protected:
  void SetUp() override {
    PlayFlowTest::SetUp();
    ensureMainMenu();
  }

  void tap(int keyCode) {
    keyDown(keyCode);
    tick(frameMs);
    keyUp(keyCode);
    tick(frameMs);
  }

  std::shared_ptr<pxe::PxState> requested() const { return harness->game->_requestedState; }
  bool goesToMainMenu() const {
    auto next = requested();
    return next && (std::dynamic_pointer_cast<MenuStandIn>(next) ||
                    next->classInfo().name() == "game.menus.MainMenuState");
  }
  // A new play screen was asked for; it is not built here (its chart would
  // be the statics', not this test's), the current one stays.
  bool restartsTheSong(const std::shared_ptr<PlayState>& current) {
    auto next = std::dynamic_pointer_cast<PlayState>(requested());
    const bool fresh = next && next != current;
    harness->game->_requestedState = current;
    return fresh;
  }
};

}  // namespace game::test
