#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Stage.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"

namespace pxe::test {

// A game on a stage of its own (no window), driven by a hand-set clock.
struct GameHarness {
  std::shared_ptr<kit::Stage> stage = std::make_shared<kit::Stage>();
  std::shared_ptr<PxGame> game;
  int32_t now = 0;

  explicit GameHarness(PxStateFactory initial = nullptr, int updateRate = 120, int drawRate = 120,
                       std::string contextType = "opengl", int width = 1280, int height = 720) {
    PxG::renderContextType = [contextType] { return contextType; };
    stage->stageWidth = width;
    stage->stageHeight = height;
    game = std::make_shared<PxGame>(width, height, std::move(initial), 1.0, updateRate, drawRate, true, false);
    game->getTimer = [this] { return now; };
    stage->addChild(game);
  }
  ~GameHarness() {
    stage->removeChildren();
    game.reset();
    PxG::shutdown();
  }
  // One platform frame, `ms` after the previous one.
  void frame(int32_t ms) {
    now += ms;
    stage->dispatchEvent(kit::Event::ENTER_FRAME);
  }
};

// A state that writes what happens to it into a shared log.
struct LogState : PxState {
  std::vector<std::string>* log;
  std::string name;
  std::function<void(LogState&)> onUpdate;
  LogState(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  void create() override { log->push_back(name + ".create"); }
  void update(double elapsed) override {
    log->push_back(name + ".update");
    if (onUpdate) onUpdate(*this);
    PxState::update(elapsed);
  }
  void destroy() override {
    log->push_back(name + ".destroy");
    PxState::destroy();
  }
};

}  // namespace pxe::test
