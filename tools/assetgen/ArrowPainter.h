#pragma once

#include <string>

#include "Canvas.h"

namespace assetgen::ArrowPainter {

// What a note-skin picture shows: a receptor at rest, a scrolling note head,
// a receptor pressed without a note, a receptor hitting a note, the middle
// piece of a hold and its end.
enum class Look { Static, Note, Press, Confirm, Hold, Tail };

// "static", "note", "press", "confirm", "hold", "tail"; throws
// std::runtime_error for another name.
Look lookNamed(const std::string& name);

// The game's lanes, left to right: 0 left (purple), 1 down (blue), 2 up
// (green), 3 right (red).
Rgba laneColour(int lane);

struct Arrow {
  int lane = 0;
  Look look = Look::Note;
  // The frame within its animation, so that pressed and confirm frames move.
  int step = 0, steps = 1;
  // The type-2 note skin: dark arrows with a red rim.
  bool hell = false;
  // Hard edges, for the pixel-art skin drawn at a few pixels a cell.
  bool pixelated = false;
};

// Draws the arrow centred in the box, pointing the way of its lane, on what
// the box holds (normally clear).
void paint(Canvas& canvas, int x, int y, int w, int h, const Arrow& arrow);

}  // namespace assetgen::ArrowPainter
