#include "SoakGame.h"

#include "DriverHeap.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <typeinfo>

#include "game/shell/ApplicationMain.h"
#include "game/shell/CachedFrames.h"
#include "game/shell/ManifestResources.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxGame.h"

// The window's own renderer, drawing one frame in `every` (none for 0).
class SoakGame::EveryNthFrame : public kit::StageRenderer {
 public:
  explicit EveryNthFrame(int every) : every(every), inner_(kit::createStageRenderer()) {}
  void render(kit::Stage& stage) override {
    if (every > 0 && ++count_ % every == 0) inner_->render(stage);
  }
  int every;

 private:
  int count_ = 0;
  std::unique_ptr<kit::StageRenderer> inner_;
};

SoakGame::SoakGame(const std::filesystem::path& tree, int frameMs, int drawEvery)
    : frameMs_(frameMs), drawEvery_(drawEvery) {
  previousDir_ = std::filesystem::current_path();
  std::filesystem::current_path(tree);
  kit::Assets::setRoot(std::filesystem::current_path());
  // Both clocks move only when a frame says so; the sound device mixes as
  // far as the frames have gone.
  kit::Audio::useManualTime(true, true);
  timerBase_ = kit::getTimer();
  kit::setTimerSource([this] { return timerBase_ + static_cast<int32_t>(clockMs_); });

  kit::Value config = kit::Value::map();
  config.set("hidden", true);
  game::ManifestResources::init(config);
  game::ApplicationMain::applyMeta();
  if (!kit::Application::init(game::ApplicationMain::windowConfig(game::ApplicationMain::windowAttributes(config))))
    return;
  // The GL driver is loaded now: its heap is counted apart from here on.
  driverHeap::start();
  // The libraries load here at once rather than behind the engine's
  // preloading screen, which only shows their progress.
  for (const auto& name : game::ManifestResources::preloadLibraryNames) kit::AssetLibraries::loadLibrary(name);
  game::ApplicationMain::start(kit::Application::stage());
  // The window's renderer goes before the one that takes its place is made.
  kit::Application::setRenderer(nullptr);
  auto renderer = std::make_unique<EveryNthFrame>(drawEvery);
  renderer_ = renderer.get();
  kit::Application::setRenderer(std::move(renderer));
  started_ = true;
}

SoakGame::~SoakGame() {
  // The program's own way out.
  game::ApplicationMain::dispatchExit(0);
  game::CachedFrames::stopLoaders();
  if (kit::Application::isInitialized()) kit::Application::stage().removeChildren();
  pxe::PxG::shutdown();
  kit::Application::shutdown();
  kit::Audio::useManualTime(false);
  kit::setTimerSource(nullptr);
  kit::AssetLibraries::clear();
  std::filesystem::current_path(previousDir_);
}

void SoakGame::useRealClock(bool on) {
  if (on == realClock_) return;
  realClock_ = on;
  kit::Audio::useManualTime(!on, true);
  lastFrame_ = std::chrono::steady_clock::now();
}

void SoakGame::frame() {
  if (realClock_) {
    // Frames of a few milliseconds at least: a frame loop that spins
    // faster only takes the processor from the audio thread.
    constexpr auto kShortest = std::chrono::milliseconds(4);
    auto now = std::chrono::steady_clock::now();
    if (now - lastFrame_ < kShortest) {
      std::this_thread::sleep_for(kShortest - (now - lastFrame_));
      now = std::chrono::steady_clock::now();
    }
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastFrame_);
    clockMs_ += whole.count();
    lastFrame_ += whole;
    ++frames_;
    kit::Application::frame();
    return;
  }
  // Under the fixed time step of the menus the engine runs at most two
  // updates a frame however long the frame was (a slow frame is slow
  // motion), so frames there last one update. The play screen runs one
  // update per frame of any length up to its cap: songs run in long frames.
  int ms = frameMs_;
  if (pxe::PxG::fixedTimestep && pxe::PxG::game) ms = std::max(1, static_cast<int>(pxe::PxG::game->_stepMS));
  clockMs_ += ms;
  ++frames_;
  kit::Audio::advanceTime(ms);
  kit::Application::frame();
}

void SoakGame::tap(int key) {
  auto send = [key](const char* type) {
    kit::KeyboardEvent e(type);
    e.keyCode = key;
    e.charCode = key >= 'A' && key <= 'Z' ? key + ('a' - 'A') : 0;
    kit::Application::stage().dispatchEvent(e);
  };
  send(kit::KeyboardEvent::KEY_DOWN);
  frame();
  // On the real clock a frame may be shorter than an update: a key let go
  // before any update has read it down counts only as released, and the
  // tap is lost. It is held until at least one update's time has passed.
  if (realClock_ && pxe::PxG::game) {
    const int64_t held = clockMs_ + static_cast<int64_t>(std::ceil(pxe::PxG::game->_stepMS));
    while (clockMs_ <= held && !interrupted()) frame();
  }
  send(kit::KeyboardEvent::KEY_UP);
  frame();
}

void SoakGame::seconds(double s) {
  const int64_t end = clockMs_ + static_cast<int64_t>(s * 1000);
  while (clockMs_ < end && !interrupted()) frame();
}

bool SoakGame::interrupted() const { return kit::Application::quitRequested(); }

bool SoakGame::until(const std::function<bool()>& condition, double seconds, bool realTime) {
  // On the real clock the game's time runs slower than the wall's when a
  // busy machine makes frames longer than the engine's longest update: a
  // wait there is a minute at least.
  if (realClock_) seconds = std::max(seconds, 60.0);
  const int64_t end = clockMs_ + static_cast<int64_t>(seconds * 1000);
  const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (interrupted() || (realTime ? std::chrono::steady_clock::now() >= wallEnd : clockMs_ >= end)) return false;
    frame();
    if (realTime) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void SoakGame::settle(int drawn) {
  if (drawEvery_ == 0) return seconds(1);
  renderer_->every = 1;
  for (int i = 0; i < drawn && !interrupted(); ++i) frame();
  renderer_->every = drawEvery_;
}

std::string SoakGame::where() const {
  auto state = pxe::PxG::state();
  if (!state) return "no screen";
  auto name = [](const auto& object) {
    int status = 0;
    char* plain = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && plain ? plain : typeid(object).name();
    std::free(plain);
    return text;
  };
  return name(*state) + (state->subState ? " under " + name(*state->subState) : "");
}
