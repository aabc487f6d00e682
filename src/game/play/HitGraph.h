#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace kit {
class Bitmap;
class Shape;
class TextField;
}  // namespace kit

namespace game {

// After a song: where each judged note fell in time (x: position in the
// song, y: how early or late it was hit) over coloured bands at the
// judgement distances, optionally with the player's raw key presses. A
// platform display object drawn with vector calls; the results screen shows
// it through an engine sprite.
class HitGraph : public kit::Sprite {
  KIT_CLASS(HitGraph)
  struct Entry {
    double diff = 0;  // ms; positive is early
    std::string judge;
    double time = 0;  // song time, ms
  };

  HitGraph(int x = 0, int y = 0, int width = 0, int height = 0);

  // The offsets drawn at the bottom and top edges, ms.
  double minValue = 0;
  double maxValue = 0;
  bool showInput = false;
  // Outline colour of the judgement bands.
  int graphColor = 0;
  std::vector<Entry> history;
  // A snapshot of the graph, replaced by every update.
  std::shared_ptr<kit::Bitmap> bitmap;
  // The safe-frame window against the default ten frames.
  double ts = 1;
  std::shared_ptr<kit::Shape> _axis;
  int _width = 0;
  int _height = 0;
  int _labelWidth = 0;

  void addToHistory(double diff, const std::string& judge, double time);
  // Redraws everything.
  void update();
  void drawAxes();
  void drawJudgementLine(double ms);
  void drawGraph();
  // The x of a song time: the width of what the graph shows, scaled by the
  // time's share of the music's length.
  double fitX(double x);
  // The y of an offset: maxValue at the top, minValue at the bottom.
  double valueY(double value) const;

  static std::shared_ptr<kit::TextField> createTextField(double x = 0, double y = 0, uint32_t color = 0xFFFFFFFF,
                                                         int size = 12);
  static std::shared_ptr<kit::TextField> initTextField(const std::shared_ptr<kit::TextField>& textField, double x = 0,
                                                       double y = 0, uint32_t color = 0xFFFFFFFF, int size = 12);

 private:
  // The width of everything the graph currently shows.
  double displayWidth();
  // The music's length in ms; nothing without music or with no length.
  static std::optional<double> musicLength();
  // The safe-zone width of the replay being shown, ms.
  static int safeZone();
  void takeSnapshot();
};

}  // namespace game
