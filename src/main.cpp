#include <string_view>

#include "game/shell/ApplicationMain.h"
#include "platform/app/Application.h"
#include "platform/core/Milestones.h"

int main(int argc, char** argv) {
  // For start-up benchmarks: end the program once the title screen is on
  // screen. The game itself reads no arguments.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--quit-at-title")
      kit::setMilestoneListener([](const std::string& name) {
        if (name == game::ApplicationMain::TITLE_SHOWN) kit::Application::requestQuit();
      });
  return game::ApplicationMain::main(argc, argv);
}
