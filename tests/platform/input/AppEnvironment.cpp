#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "platform/input/InputEvents.h"

namespace {

// One hidden window for every input test, with the input layer listening.
class InputAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The hidden window never has focus; SDL drops joystick input without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Input needs no GL context (and the GL driver's own allocations would
    // read as leaks).
    ASSERT_TRUE(kit::Application::init({.hidden = true, .forceSoftware = true}));
    ASSERT_TRUE(kit::InputEvents::attach());
  }
  void TearDown() override {
    kit::InputEvents::detach();
    kit::Application::shutdown();
  }
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new InputAppEnvironment);

}  // namespace
