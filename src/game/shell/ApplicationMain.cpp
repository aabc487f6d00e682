/*
 * Brings the process up, runs the event loop and takes everything down again. The entry point
 * calls create inside the guard; create merges the configuration into the window attributes, opens
 * the window and loads the asset libraries behind a preloader on the stage. Two events, libraries
 * complete and preloader unloaded, meet in one check that starts the game. When the loop returns,
 * exit listeners run first, then the sheet loaders, stage, engine and platform are shut down in
 * that order.
 */
#include "game/shell/ApplicationMain.h"

#include <exception>
#include <vector>

#include "game/shell/CachedFrames.h"
#include "game/shell/Main.h"
#include "game/shell/ManifestResources.h"
#include "platform/app/Alert.h"
#include "platform/assets/LibraryPreloader.h"
#include "platform/core/Log.h"
#include "platform/core/Milestones.h"
#include "platform/display/ProgressEvent.h"
#include "platform/display/Stage.h"
#include "pxe/PxG.h"
#include "pxe/system/PxPreloader.h"

namespace game {
namespace {

std::vector<std::function<void(int)>>& exitListeners() {
  // Built on first use, so a listener can be added even during static initialisation.
  static std::vector<std::function<void(int)>> listeners;
  return listeners;
}

kit::Value contextAttributes() {
  kit::Value context = kit::Value::map();
  context.set("antialiasing", 0);
  context.set("background", 0);
  context.set("colorDepth", 32);
  context.set("depth", true);
  context.set("hardware", true);
  context.set("stencil", true);
  context.set("type", nullptr);
  context.set("vsync", false);
  return context;
}

}  // namespace

kit::Value ApplicationMain::meta() {
  kit::Value meta = kit::Value::map();
  // Even the build number is a string, because applyMeta passes each value on with asString.
  meta.set("build", "173");
  meta.set("company", "quenmoor");
  meta.set("file", "Quenmoor");
  meta.set("name", "Quenmoor");
  meta.set("packageName", "com.breldev.brelengine");
  meta.set("version", "1.7");
  return meta;
}

kit::Value ApplicationMain::windowAttributes(const kit::Value& config) {
  kit::Value window = kit::Value::map();
  window.set("allowHighDPI", false);
  window.set("alwaysOnTop", false);
  window.set("borderless", false);
  window.set("element", nullptr);
  window.set("frameRate", nullptr);
  window.set("fullscreen", false);
  window.set("height", 720);
  window.set("hidden", false);
  window.set("maximized", false);
  window.set("minimized", false);
  window.set("parameters", kit::Value::map());
  window.set("resizable", true);
  window.set("title", "Quenmoor");
  window.set("width", 1280);
  window.set("x", nullptr);
  window.set("y", nullptr);
  kit::Value context = contextAttributes();
  if (auto fields = config.asMap()) {
    for (const auto& [name, value] : *fields) {
      // Only names already present are overridden, the window record first; others are ignored,
      // even "context", which is attached after the loop. A width of 800 and a vsync of true land
      // in the window and context records respectively.
      if (window.has(name))
        window.set(name, value);
      else if (context.has(name))
        context.set(name, value);
    }
  }
  window.set("context", context);
  return window;
}

kit::WindowConfig ApplicationMain::windowConfig(const kit::Value& attributes) {
  kit::WindowConfig config;
  const kit::Value context = attributes.get("context");
  config.title = attributes.get("title").asString();
  config.width = attributes.get("width").asInt(1280);
  config.height = attributes.get("height").asInt(720);
  config.resizable = attributes.get("resizable").asBool();
  config.fullscreen = attributes.get("fullscreen").asBool();
  config.hidden = attributes.get("hidden").asBool();
  config.vsync = context.get("vsync").asBool();
  // An unset rate leaves the platform's own until the game sets its cap.
  if (attributes.get("frameRate").isNumber()) config.frameRate = attributes.get("frameRate").asFloat();
  // Forces the alpha byte to opaque: the default 0 becomes 0xFF000000, and 0x336699 would become
  // 0xFF336699.
  config.background = 0xFF000000u | static_cast<uint32_t>(context.get("background").asInt());
  return config;
}

int ApplicationMain::main(int argc, char** argv) {
  return guard([] { return create(kit::Value()); });
}

void ApplicationMain::applyMeta() {
  if (auto entries = meta().asMap())
    for (const auto& [key, value] : *entries) kit::Application::setMeta(key, value.asString());
}

int ApplicationMain::create(const kit::Value& config) {
  ManifestResources::init(config);
  applyMeta();
  if (!kit::Application::init(windowConfig(windowAttributes(config)))) {
    kit::logError("the window cannot be made");
    // Nothing is on the stage yet, and exit listeners are not called on this path.
    return 1;
  }
  kit::Stage& stage = kit::Application::stage();

  auto preloader = std::make_shared<pxe::PxPreloader>();
  stage.addChild(preloader);
  kit::LibraryPreloader libraries;
  for (const auto& name : ManifestResources::preloadLibraryNames) libraries.addLibraryName(name);

  // The game starts once every library is loaded and the preloader screen
  // has had its time, whichever comes last.
  bool screenDone = false;
  bool started = false;
  // Runs from both callbacks, in either order. If the libraries finish first, the call from
  // onComplete stops at screenDone and the later UNLOAD starts the game; `started` keeps a
  // repeated event from starting it twice. The captured locals outlive the event loop, which runs
  // inside this function.
  auto startWhenReady = [&] {
    if (started || !screenDone || !libraries.complete()) return;
    started = true;
    stage.removeChild(preloader);
    start(stage);
  };
  libraries.onProgress = [&](int loaded, int total) {
    kit::ProgressEvent progress(loaded, total);
    preloader->dispatchEvent(progress);
  };
  libraries.onComplete = [&] {
    kit::reportMilestone(LIBRARIES_LOADED);
    preloader->dispatchEvent(kit::Event::COMPLETE);
    startWhenReady();
  };
  preloader->addEventListener(pxe::DefaultPreloader::UNLOAD, [&](kit::Event&) {
    screenDone = true;
    startWhenReady();
  });
  // Comes after the handlers are set, so that even a load that finishes at once reaches them.
  libraries.load(stage);

  kit::Application::run();
  dispatchExit(0);
  // The sheet loaders fill the engine's graphic cache: they stop first.
  CachedFrames::stopLoaders();
  stage.removeChildren();
  pxe::PxG::shutdown();
  kit::Application::shutdown();
  return 0;
}

void ApplicationMain::start(kit::Stage& stage) {
  Main::main(&stage);
  // Sent after Main::main, so that stage listeners registered there receive it.
  stage.dispatchEvent(kit::Event::RESIZE);
  if (stage.displayState != kit::StageDisplayState::Normal) stage.dispatchEvent("fullScreen");
}

void ApplicationMain::addExitListener(std::function<void(int)> listener) {
  exitListeners().push_back(std::move(listener));
}

void ApplicationMain::dispatchExit(int code) {
  // The list is taken out before the calls: a second dispatch finds it empty, and a listener that
  // adds another does not disturb this loop.
  auto listeners = std::move(exitListeners());
  exitListeners().clear();
  for (auto& listener : listeners) listener(code);
}

int ApplicationMain::guard(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    // Neither handler returns a value, so this relies on fatalError not coming back.
    kit::fatalError(e.what());
  } catch (...) {
    kit::fatalError("unknown error");
  }
}

}  // namespace game
