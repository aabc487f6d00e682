#include "platform/app/Alert.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/core/Log.h"

namespace kit {
namespace {
AlertHandler& handler() {
  static AlertHandler h;
  return h;
}
}  // namespace

void alert(const std::string& title, const std::string& message) {
  logInfo("alert: " + title + ": " + message);
  if (handler()) {
    handler()(title, message);
    return;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "offscreen") return;  // nobody to show it to
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), nullptr);
}

AlertHandler setAlertHandler(AlertHandler h) {
  AlertHandler old = std::move(handler());
  handler() = std::move(h);
  return old;
}

void fatalError(const std::string& message) {
  logError(message);
  alert("Error", message);
  std::exit(-1);
}

}  // namespace kit
