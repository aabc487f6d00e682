/*
 * Draws a song's hit offsets as dots over judgement bands and keeps a bitmap copy of the result.
 * The constructor sets the vertical range from the safe zone and puts labels and axes in child
 * objects, so clearing the graph's own graphics leaves them alone. Callers fill the history with
 * addToHistory, then call update, which redraws bands and dots from scratch and ends by taking a
 * new bitmap. Offsets become heights through valueY, while times become x through the music's
 * length and the drawn width.
 */
#include "game/play/HitGraph.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/chart/Conductor.h"
#include "game/chart/Replay.h"
#include "game/play/PlayState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "platform/core/Parse.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayBounds.h"
#include "platform/gfx/Graphics.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/debug/DebuggerUtil.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game {

KIT_BIND(HitGraph, kit::Sprite, "game.play.HitGraph") {
  b.field("minValue", &HitGraph::minValue);
  b.field("maxValue", &HitGraph::maxValue);
  b.field("showInput", &HitGraph::showInput);
  b.field("graphColor", &HitGraph::graphColor);
  b.field("ts", &HitGraph::ts);
  b.method("addToHistory", &HitGraph::addToHistory);
  b.method("update", &HitGraph::update);
}

namespace {

struct Band {
  double ms;
  uint32_t color;
};
// Distances for a safe zone of 166 ms; drawJudgementLine scales them to the real one. From the
// inside out the colours are those judgeColor gives to good, bad, shit and miss.
constexpr Band kBands[] = {{45, 0x00FF00},  {90, 0xFF0000},  {135, 0x8B0000},  {166, 0x580000},
                           {-45, 0x00FF00}, {-90, 0xFF0000}, {-135, 0x8B0000}, {-166, 0x580000}};

uint32_t judgeColor(const std::string& judge) {
  if (judge == "sick") return 0x00FFFF;
  if (judge == "good") return 0x00FF00;
  if (judge == "bad") return 0xFF0000;
  if (judge == "shit") return 0x8B0000;
  if (judge == "miss") return 0x580000;
  return 0xFFFFFF;
}

}  // namespace

// Rounds down: 10 frames at 60 a second are 166.67 ms, which gives 166, the figure that ts and the
// band scale divide by.
int HitGraph::safeZone() {
  // Held to the options' range here too: a record made in code is not read
  // through the replay reader's ranges.
  const int frames = PlayState::rep ? PlayState::rep->replay.sf : Conductor::safeFrames;
  const double held = std::clamp(static_cast<double>(frames), replaylimits::kSafeFrames.low, replaylimits::kSafeFrames.high);
  return static_cast<int>(std::floor(held / 60.0 * 1000));
}

std::optional<double> HitGraph::musicLength() {
  if (!pxe::PxG::sound || !pxe::PxG::sound->music) return std::nullopt;
  const double length = pxe::PxG::sound->music->length();
  // Written as a negation so that a NaN length is refused as well as zero or less.
  if (!(length > 0)) return std::nullopt;
  return length;
}

HitGraph::HitGraph(int x, int y, int width, int height) {
  showInput = SaveSlotData::readBool("inputShow");
  const int s = safeZone();
  // The outermost band lands at s itself, so 95 ms more keep it off the edges: s = 166 gives a
  // range of -261 to 261.
  maxValue = s + 95;
  minValue = -95 - s;
  this->x = x;
  this->y = y;
  _width = width;
  _height = height;
  // Gives bitmap a value before the first update; nothing has been drawn or added yet, so the
  // picture is empty.
  takeSnapshot();
  _axis = std::make_shared<kit::Shape>();
  _axis->x = _labelWidth + 10;
  ts = s / 166.0;

  auto early = createTextField(10, 10, 0xFFFFFFFF, 12);
  early->set_text("Early (" + kit::numberText(ts * -166) + "ms)");
  auto late = createTextField(10, height - 20, 0xFFFFFFFF, 12);
  late->set_text("Late (" + kit::numberText(ts * 166) + "ms)");
  addChild(early);
  addChild(late);
  addChild(_axis);
  drawAxes();
}

void HitGraph::addToHistory(double diff, const std::string& judge, double time) {
  history.push_back({diff, judge, time});
}

void HitGraph::update() { drawGraph(); }

void HitGraph::drawAxes() {
  auto& g = _axis->graphics();
  g.clear();
  g.lineStyle(1, 0xFFFFFF, 0.5);
  g.moveTo(0, 0);
  g.lineTo(0, _height);
  g.moveTo(0, _height);
  g.lineTo(_width, _height);
  g.moveTo(0, _height * 0.5);
  g.lineTo(_width, _height * 0.5);
}

// With limits of -261 and 261 and a height of 200, offset 0 gives 200 - 100 - 1 = 99.
double HitGraph::valueY(double value) const {
  double range = maxValue - minValue;
  // Keeps the divisor above zero for a positive maxValue, even if both public limits are set to
  // the same number.
  if (range < maxValue * 0.1) range = maxValue * 0.1;
  return _height - _height * ((value - minValue) / range) - 1;
}

void HitGraph::drawJudgementLine(double ms) {
  auto& g = graphics();
  g.lineStyle(1, static_cast<uint32_t>(graphColor), 0.3);
  // A zone of 83 ms halves the distances, so the 45 band moves to 22.5.
  const double scale = safeZone() / 166.0;
  const double y = valueY(scale * ms) + _axis->y;
  if (ms == 45) g.moveTo(_axis->x + 1, _axis->y + y);
  // A band one pixel high, in the current fill.
  g.drawRect(_axis->x + 1, y, _width, 1);
  // Back to full opacity for the outlines of whatever is drawn next.
  g.lineStyle(1, static_cast<uint32_t>(graphColor), 1);
}

double HitGraph::displayWidth() {
  auto bounds = kit::contentBounds(*this, kit::Matrix());
  return bounds ? bounds->width : 0;
}

// Measures the contents anew at each call and gives 0 when there is no music length to divide by.
double HitGraph::fitX(double x) {
  auto length = musicLength();
  return length ? displayWidth() * (x / *length) : 0;
}

void HitGraph::drawGraph() {
  auto& g = graphics();
  g.clear();
  g.lineStyle(1, static_cast<uint32_t>(graphColor), 1);
  // The bands must be drawn before displayWidth is called, since the clear above removed the old
  // ones.
  for (const auto& band : kBands) {
    g.beginFill(band.color, 1);
    drawJudgementLine(band.ms);
    g.endFill();
  }

  // Dots need the song's length; without music only the bands are drawn.
  const auto length = musicLength();
  // The bands' width places every dot: measured once, as each measure walks
  // all that is drawn (a dot past the song's end moves no other dot).
  const double width = length ? displayWidth() : 0;
  // A time that is no number (a record made in code) places no dot.
  auto across = [&](double time) -> std::optional<double> {
    const double x = width * (time / *length);
    if (!std::isfinite(x)) return std::nullopt;
    return x;
  };
  if (showInput && length && PlayState::rep) {
    for (const auto& press : PlayState::rep->replay.ana.anaArray) {
      const auto x = across(press.hitTime);
      if (!x || press.hitTime < 0) continue;
      g.beginFill(press.hit ? 0xFFFF00 : 0xC2B280, 1);
      // A press is placed by its key, not by an offset, in rows 25 ms apart: key 0 at 0, key 3 at
      // 75.
      g.drawRect(*x + _axis->x + 1, valueY(press.key * 25.0), 2, 2);
      g.endFill();
    }
  }
  if (length) {
    for (const auto& entry : history) {
      const auto x = across(entry.time);
      if (!x || !std::isfinite(entry.diff)) continue;
      g.beginFill(judgeColor(entry.judge), 1);
      g.drawRect(*x, valueY(entry.diff), 4, 4);
      g.endFill();
    }
  }
  // Comes last so that the copy holds the dots just drawn.
  takeSnapshot();
}

// Makes a new Bitmap instead of changing the old one, so a pointer taken earlier keeps showing the
// earlier picture.
void HitGraph::takeSnapshot() {
  auto data = std::make_shared<kit::BitmapData>(_width, _height);
  data->draw(*this);
  bitmap = std::make_shared<kit::Bitmap>(data);
}

std::shared_ptr<kit::TextField> HitGraph::createTextField(double x, double y, uint32_t color, int size) {
  return initTextField(std::make_shared<kit::TextField>(), x, y, color, size);
}

std::shared_ptr<kit::TextField> HitGraph::initTextField(const std::shared_ptr<kit::TextField>& textField, double x,
                                                        double y, uint32_t color, int size) {
  return pxe::DebuggerUtil::initTextFieldInFont(textField, Paths::font("vcr.ttf"), x, y, color, size);
}

}  // namespace game
