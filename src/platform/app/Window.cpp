/*
 * Exposes the window's position and size as bound properties. The object stores none of them: each
 * getter asks Application afresh, and each setter passes the new value on together with the
 * current value of the other axis.
 */
#include "platform/app/Window.h"

#include "platform/app/Application.h"

namespace kit {

KIT_BIND(Window, Object, "kit.Window") {
  b.property("x", &Window::x, &Window::set_x);
  b.property("y", &Window::y, &Window::set_y);
  b.property("width", &Window::width, &Window::set_width);
  b.property("height", &Window::height, &Window::set_height);
}

const std::shared_ptr<Window>& Window::main() {
  static const std::shared_ptr<Window> window = std::make_shared<Window>();
  return window;
}

int Window::x() const {
  int x = 0, y = 0;
  Application::windowPosition(x, y);
  return x;
}

int Window::set_x(int value) {
  // Application takes both coordinates at once, so y is read back to keep it. The value returned
  // is the one requested, not what the window system settled on.
  Application::setWindowPosition(value, y());
  return value;
}

int Window::y() const {
  int x = 0, y = 0;
  Application::windowPosition(x, y);
  return y;
}

int Window::set_y(int value) {
  Application::setWindowPosition(x(), value);
  return value;
}

int Window::width() const {
  int w = 0, h = 0;
  Application::windowSize(w, h);
  return w;
}

int Window::set_width(int value) {
  Application::resizeWindow(value, height());
  return value;
}

int Window::height() const {
  int w = 0, h = 0;
  Application::windowSize(w, h);
  return h;
}

int Window::set_height(int value) {
  Application::resizeWindow(width(), value);
  return value;
}

}  // namespace kit
