#include <SDL2/SDL_hints.h>

#include "ShellFixture.h"
#include "game/shell/ApplicationMain.h"
#include "game/shell/Main.h"
#include "platform/app/Application.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"

namespace game::test {
namespace {

using ApplicationStartTest = ShellTest;

// The whole start-up in a hidden window: the libraries load behind the
// engine's preloader, then the document root starts the game.
TEST_F(ApplicationStartTest, EveryLibraryIsRegisteredBeforeThePreloadingScreen) {
  auto tree = generatedTree();
  if (!tree) GTEST_SKIP() << "the generated asset tree is not built";
  kit::Assets::setRoot(*tree);
  pxe::PxG::setup();
  size_t librariesAtFirstState = 0;
  bool firstStateIsCaching = false;
  std::string programName;
  pxe::PxG::signals->preStateCreate.add([&](std::shared_ptr<pxe::PxState> state) {
    if (const char* name = SDL_GetHint(SDL_HINT_APP_NAME)) programName = name;
    firstStateIsCaching = std::dynamic_pointer_cast<Caching>(state) != nullptr;
    librariesAtFirstState = kit::AssetLibraries::libraryNames().size();
    kit::Application::requestQuit();
  });
  kit::Value config = kit::Value::map();
  config.set("hidden", true);
  EXPECT_EQ(ApplicationMain::create(config), 0);
  EXPECT_TRUE(firstStateIsCaching);
  EXPECT_EQ(librariesAtFirstState, 12u);
  // The meta data went to the platform application, whose name the system knows.
  const struct {
    const char* key;
    const char* value;
  } meta[] = {{"build", "173"},        {"company", "quenmoor"},
              {"file", "Quenmoor"},    {"name", "Quenmoor"},
              {"packageName", "com.breldev.brelengine"}, {"version", "1.7"}};
  for (const auto& m : meta) EXPECT_EQ(kit::Application::meta(m.key), m.value) << m.key;
  EXPECT_EQ(programName, "Quenmoor");
  // The exit event has shut presence down; the document root is gone.
  EXPECT_FALSE(DiscordClient::running());
  EXPECT_EQ(Main::root(), nullptr);
}

}  // namespace
}  // namespace game::test
