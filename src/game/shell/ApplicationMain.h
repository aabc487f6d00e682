#pragma once

#include <functional>
#include <string>

#include "platform/app/Application.h"
#include "platform/core/Value.h"

namespace game {

// The process from its entry to a running game: the window with its
// attributes, the asset libraries loaded behind the engine's preloader
// screen, then the document root; and the last resort for an error that
// nothing below caught.
class ApplicationMain {
 public:
  ApplicationMain() = delete;

  // Start-up milestones the game reports (kit::reportMilestone): the asset
  // libraries registered, the preloading screen's loading finished (its
  // closing fade starts), the title screen's first frame on screen.
  static constexpr const char* LIBRARIES_LOADED = "libraries loaded";
  static constexpr const char* PRELOADING_DONE = "preloading done";
  static constexpr const char* TITLE_SHOWN = "title shown";

  // Entry point: runs start-up and the event loop inside the error guard;
  // returns the process's exit code.
  static int main(int argc, char** argv);
  // The start-up sequence with an optional configuration (a map whose
  // fields override window and context attributes of the same name, and
  // may give "rootPath"); runs the event loop and returns its result.
  static int create(const kit::Value& config);
  // Once the preloader screen is done: the document root, then "resize" on
  // the stage (and "fullScreen" when the window is in full screen).
  static void start(kit::Stage& stage);

  // The application's meta data, in the order it is set.
  static kit::Value meta();
  // Hands the meta data to the platform application (before its window).
  static void applyMeta();
  // The window attribute record with its "context" record, after the
  // configuration's overrides.
  static kit::Value windowAttributes(const kit::Value& config);
  static kit::WindowConfig windowConfig(const kit::Value& attributes);

  // The application's exit event: listeners get the exit code, once.
  static void addExitListener(std::function<void(int)> listener);
  static void dispatchExit(int code);

  // Runs `body`; an error that escapes it shows the "Error" box with its
  // text and ends the process with -1.
  static int guard(const std::function<int()>& body);
};

}  // namespace game
