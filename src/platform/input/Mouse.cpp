/*
 * Keeps the last recorded pointer position in two globals, while cursor visibility lives in SDL,
 * which SDL_QUERY reads without changing it.
 */
#include "platform/input/Mouse.h"

#include <SDL2/SDL.h>

namespace kit {
namespace {
double gX = 0;
double gY = 0;
}  // namespace

void Mouse::show() { SDL_ShowCursor(SDL_ENABLE); }
void Mouse::hide() { SDL_ShowCursor(SDL_DISABLE); }
bool Mouse::isVisible() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

double Mouse::stageX() { return gX; }
double Mouse::stageY() { return gY; }

void Mouse::setPosition(double x, double y) {
  gX = x;
  gY = y;
}

}  // namespace kit
