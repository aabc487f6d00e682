#include "platform/app/Alert.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/Log.h"

namespace kit {
namespace {
// An alert's text in its log line: long enough for a compile error and the
// path of a saved file.
constexpr size_t kLoggedAlertBytes = 2000;

std::mutex& alertMutex() {
  static std::mutex m;
  return m;
}
AlertHandler& handler() {
  static AlertHandler h;
  return h;
}
AlertHandler& fallback() {
  static AlertHandler f;
  return f;
}

// The desktop's message box; false, with the reason logged, when none shows.
bool showBox(const std::string& title, const std::string& message) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "offscreen") return false;  // nobody to show it to
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), nullptr) == 0) return true;
  logWarning("The message \"" + logQuote(title) + "\" could not be shown in a box: " + logQuote(SDL_GetError()));
  return false;
}
}  // namespace

bool alert(const std::string& title, const std::string& message) {
  logInfo("alert: " + logQuote(title) + ": " + logQuote(message, kLoggedAlertBytes));
  AlertHandler taker, other;
  {
    std::lock_guard lock(alertMutex());
    taker = handler();
    other = fallback();
  }
  if (taker) {
    taker(title, message);
    return true;
  }
  if (showBox(title, message)) return true;
  if (other) other(title, message);
  return false;
}

AlertHandler setAlertHandler(AlertHandler h) {
  std::lock_guard lock(alertMutex());
  AlertHandler old = std::move(handler());
  handler() = std::move(h);
  return old;
}

AlertHandler setAlertFallback(AlertHandler f) {
  std::lock_guard lock(alertMutex());
  AlertHandler old = std::move(fallback());
  fallback() = std::move(f);
  return old;
}

void fatalError(const std::string& message) {
  logError(message);
  alert("Error", message);
  std::exit(-1);
}

}  // namespace kit
