/*
 * Passes a page address to the handler when one is set and otherwise to SDL's opener; both
 * functions share one function-local slot.
 */
#include "platform/app/Browser.h"

#include <SDL2/SDL.h>

#include "platform/core/Log.h"

namespace kit {
namespace {
URLHandler& urlHandler() {
  static URLHandler h;
  return h;
}
}  // namespace

void openURL(const std::string& url, const std::string& target) {
  logInfo("open URL: " + logQuote(url, kLogQuotePathBytes));
  if (urlHandler()) {
    urlHandler()(url, target);
    return;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // A null driver means SDL video is not running; the page is still handed to the system then.
  if (driver && std::string(driver) == "offscreen") return;  // no desktop to open it on
  if (SDL_OpenURL(url.c_str()) != 0) logWarning(std::string("the browser cannot be opened: ") + SDL_GetError());
}

URLHandler setURLHandler(URLHandler h) {
  URLHandler old = std::move(urlHandler());
  urlHandler() = std::move(h);
  return old;
}

}  // namespace kit
