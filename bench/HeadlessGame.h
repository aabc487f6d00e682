#pragma once

#include <memory>
#include <string>

#include "platform/display/Stage.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"

// A window-less game of 1280 x 720 on a stage of its own, drawing as the game
// does (through GL batches, so sprites keep no pixel copies), whose clock in
// milliseconds is set by hand.
struct HeadlessGame {
  std::shared_ptr<kit::Stage> stage = std::make_shared<kit::Stage>();
  std::shared_ptr<pxe::PxGame> game;
  int32_t now = 0;

  HeadlessGame() {
    pxe::PxG::renderContextType = [] { return std::string("opengl"); };
    stage->stageWidth = 1280;
    stage->stageHeight = 720;
    game = std::make_shared<pxe::PxGame>(1280, 720, nullptr, 1.0, 120, 120, true, false);
    game->getTimer = [this] { return now; };
    stage->addChild(game);
  }
  ~HeadlessGame() { shutdown(); }
  // Takes the game down (before what it uses); once.
  void shutdown() {
    if (!game) return;
    stage->removeChildren();
    game.reset();
    pxe::PxG::shutdown();
  }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;
};
