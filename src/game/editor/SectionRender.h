#pragma once

#include <memory>

#include "game/chart/SongData.h"
#include "pxe/PxSprite.h"

namespace game {

// The grey background of one chart section on the editor's strip. It knows
// the section it stands for and the health icon drawn beside it. It never
// animates or moves by itself.
class SectionRender : public pxe::PxSprite {
  KIT_CLASS(SectionRender)
  static constexpr uint32_t COLOR = 0xFFE7E6E6;

  SectionRender(double x, double y, int cellSize, int rows = 16);
  ~SectionRender() override;
  // A background as the strip makes it: flat, or checkered with square cells
  // while the "editorBG" setting is on.
  static std::shared_ptr<SectionRender> make(double x, double y, int cellSize, int rows = 16);

  SectionData section;
  std::shared_ptr<pxe::PxSprite> icon;
  // The side the current icon was made for.
  bool lastUpdated = false;

  void update(double elapsed) override {}
};

// The translucent square over a selected note of the editor.
class Note;
class ChartingBox : public pxe::PxSprite {
  KIT_CLASS(ChartingBox)
  ChartingBox(double x, double y, std::shared_ptr<Note> note);
  ~ChartingBox() override;

  std::shared_ptr<Note> connectedNote;
  // The note's entry in its section's list (shared with the chart).
  NoteEntry connectedNoteData;
};

}  // namespace game
