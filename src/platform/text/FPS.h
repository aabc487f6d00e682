#pragma once

#include <cstdint>
#include <deque>

#include "platform/text/TextField.h"

namespace kit {

// A text field that counts the frames the stage actually ran during the last
// second and shows "FPS: <count>". It counts while it is on a stage.
class FPS : public TextField {
  KIT_CLASS(FPS)
  explicit FPS(double x = 10, double y = 10, uint32_t color = 0x000000);
  ~FPS() override;

  int currentFPS() const { return currentFPS_; }
  uint32_t textColor() const;
  void set_textColor(uint32_t color);

  // One frame at the given time (ms, kit::getTimer); the stage's
  // "enterFrame" calls it.
  void countFrame(int32_t now);

 private:
  void attach();
  void detach();

  std::deque<int32_t> times_;
  int currentFPS_ = 0;
  ListenerId frameListener_ = 0;
};

}  // namespace kit
