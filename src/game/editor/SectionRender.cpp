#include "game/editor/SectionRender.h"

#include "game/play/Note.h"
#include "pxe/PxG.h"
#include "pxe/addons/display/PxGridOverlay.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "game/settings/SaveSlotData.h"

namespace game {

KIT_BIND(SectionRender, pxe::PxSprite, "game.editor.SectionRender") {
  b.field("lastUpdated", &SectionRender::lastUpdated);
}

SectionRender::SectionRender(double x, double y, int cellSize, int rows) : pxe::PxSprite(x, y) {
  // Every flat background of one size shares one cached picture.
  makeGraphic(cellSize * 8, cellSize * rows, COLOR);
}

std::shared_ptr<SectionRender> SectionRender::make(double x, double y, int cellSize, int rows) {
  auto render = std::make_shared<SectionRender>(x, y, cellSize, rows);
  if (SaveSlotData::readBool("editorBG")) {
    // Every checkered background of one size shares one picture too, kept
    // apart from the flat one; the checkers are drawn once, onto the first.
    const int width = cellSize * 8, height = cellSize * rows;
    const std::string key = "editor section grid " + std::to_string(width) + "x" + std::to_string(height);
    const bool made = pxe::PxG::bitmap && pxe::PxG::bitmap->checkCache(key);
    render->makeGraphic(width, height, COLOR, false, key);
    if (!made)
      pxe::PxGridOverlay::overlay(render, cellSize, cellSize, width, height, true, pxe::PxGridOverlay::kColor1,
                                  pxe::PxGridOverlay::kColor2);
  }
  return render;
}

SectionRender::~SectionRender() = default;

KIT_BIND(ChartingBox, pxe::PxSprite, "game.editor.ChartingBox") {}

ChartingBox::ChartingBox(double x, double y, std::shared_ptr<Note> note) : pxe::PxSprite(x, y), connectedNote(std::move(note)) {
  makeGraphic(40, 40, 0xFFADD8E6);
  set_alpha(0.4);
}

ChartingBox::~ChartingBox() = default;

}  // namespace game
