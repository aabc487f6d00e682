#include <exception>
#include <memory>

#include "platform/app/Alert.h"
#include "platform/app/Application.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"

int main(int argc, char** argv) {
  try {
    kit::WindowConfig config;
    config.title = "Rhythm";
    config.width = 1280;
    config.height = 720;
    config.frameRate = 120;
    if (!kit::Application::init(config)) return 1;
    auto game = std::make_shared<pxe::PxGame>(1280, 720, nullptr, 1.0, 120, 120, true, false);
    kit::Application::stage().addChild(game);
    kit::Application::run();
    kit::Application::shutdown();
    pxe::PxG::shutdown();
    return 0;
  } catch (const std::exception& e) {
    kit::fatalError(e.what());
  }
}
