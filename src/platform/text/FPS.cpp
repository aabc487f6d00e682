/*
 * Keeps the timestamps of recent frames in a queue and shows how many remain as the field's text.
 * Being added to a stage starts listening for that stage's frame event, which feeds countFrame();
 * being removed, or destroyed, stops it through the stored listener id.
 */
#include "platform/text/FPS.h"

#include "platform/core/Timer.h"
#include "platform/display/Stage.h"

namespace kit {

KIT_BIND(FPS, TextField, "kit.FPS") {
  b.readOnly("currentFPS", &FPS::currentFPS);
  b.property("textColor", &FPS::textColor, &FPS::set_textColor);
}

FPS::FPS(double x, double y, uint32_t color) {
  this->x = x;
  this->y = y;
  selectable = false;
  TextFormat format;
  format.size = 12;
  format.color = color & 0xFFFFFF;
  set_defaultTextFormat(format);
  set_autoSize(TextFieldAutoSize::LEFT);
  set_text("FPS: ");
  addEventListener(Event::ADDED_TO_STAGE, [this](Event&) { attach(); });
  addEventListener(Event::REMOVED_FROM_STAGE, [this](Event&) { detach(); });
}

FPS::~FPS() { detach(); }

uint32_t FPS::textColor() const { return defaultTextFormat().color.value_or(0); }

void FPS::set_textColor(uint32_t color) {
  TextFormat format = defaultTextFormat();
  format.color = color & 0xFFFFFF;
  set_defaultTextFormat(format);
  // The default format serves text set later, so the characters already shown are recoloured
  // separately, with colour as the one attribute set.
  TextFormat colorOnly;
  colorOnly.color = format.color;
  setTextFormat(colorOnly);
}

void FPS::countFrame(int32_t now) {
  // The window leaves out its far edge: at 2000 ms a frame stamped 1000 is dropped and one stamped
  // 1001 still counts.
  times_.push_back(now);
  while (!times_.empty() && times_.front() <= now - 1000) times_.pop_front();
  int count = static_cast<int>(times_.size());
  if (count == currentFPS_) return;
  currentFPS_ = count;
  set_text("FPS: " + std::to_string(currentFPS_));
}

void FPS::attach() {
  Stage* s = stage();
  detach();
  if (s) frameListener_ = s->addEventListener(Event::ENTER_FRAME, [this](Event&) { countFrame(getTimer()); });
}

// While the field is being taken off the stage (and in its destructor, when
// a parent is still there) stage() is the stage it listens on.
void FPS::detach() {
  if (Stage* s = stage(); s && frameListener_) s->removeEventListener(Event::ENTER_FRAME, frameListener_);
  frameListener_ = 0;
}

}  // namespace kit
