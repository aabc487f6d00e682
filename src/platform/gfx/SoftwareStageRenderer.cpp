/*
 * Composes each frame in memory and then copies it to the window. render() sizes and clears
 * frame_, lets a DisplayListRenderer draw through a SoftwareBackend on it, and calls present();
 * readPixels() reads the same buffer afterwards.
 */
#include "platform/gfx/SoftwareStageRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/gfx/DisplayListRenderer.h"
#include "platform/gfx/PixelMath.h"
#include "platform/gfx/SoftwareBackend.h"

namespace kit {

void SoftwareStageRenderer::render(Stage& stage) {
  auto* window = static_cast<SDL_Window*>(Application::sdlWindow());
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (surface) {
    width_ = surface->w, height_ = surface->h;
  } else {
    Application::windowSize(width_, height_);
  }
  // The background is forced opaque whatever alpha stage.color holds.
  frame_.assign(size_t(std::max(0, width_)) * size_t(std::max(0, height_)), stage.color | 0xFF000000u);
  SoftwareBackend backend(frame_.data(), width_, height_);
  DisplayListRenderer(backend).drawStage(stage);
  present();
}

void SoftwareStageRenderer::present() {
  auto* window = static_cast<SDL_Window*>(Application::sdlWindow());
  // Fetched anew, since SDL invalidates the surface when the window is resized. If the size no
  // longer matches frame_, this frame is not shown, and the next render() takes the new size.
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || surface->w != width_ || surface->h != height_) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  SDL_ConvertPixels(width_, height_, SDL_PIXELFORMAT_ARGB8888, frame_.data(), width_ * 4, surface->format->format,
                    surface->pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

std::vector<uint32_t> SoftwareStageRenderer::readPixels(int x, int y, int width, int height) {
  std::vector<uint32_t> out(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      int fx = x + col, fy = y + row;
      // Positions outside the frame stay 0, as does everything before the first render().
      if (fx >= 0 && fy >= 0 && fx < width_ && fy < height_) out[size_t(row) * width + col] = frame_[size_t(fy) * width_ + fx];
    }
  return out;
}

}  // namespace kit
