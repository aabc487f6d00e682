/*
 * Builds the volume overlay once and then only moves, shows and dims it. show puts it at the top
 * and restarts a one-second timer; update counts that down, slides the tray up and, when it is out
 * of view, hides it and saves the sound settings.
 */
#include "pxe/system/ui/PxSoundTray.h"

#include <cmath>

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayBounds.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/system/PxAssets.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace pxe {

KIT_BIND(PxSoundTray, kit::Sprite, "pxe.system.ui.PxSoundTray") {
  b.field("active", &PxSoundTray::active);
  b.field("_timer", &PxSoundTray::_timer);
}

namespace {

const char* const kBeepId = "pxe/sounds/beep.ogg";

// The stage the tray will be on: its own, the game's, or the window's.
const kit::Stage* stageOf(const kit::DisplayObject& tray) {
  if (const kit::Stage* s = tray.stage()) return s;
  if (PxG::game && PxG::game->stage()) return PxG::game->stage();
  if (kit::Application::isInitialized()) return &kit::Application::stage();
  return nullptr;
}

}  // namespace

PxSoundTray::PxSoundTray() {
  _width = 80;
  _defaultScale = 2;
  visible = false;
  scaleX = scaleY = _defaultScale;

  auto background = std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(_width, 30, true, 0x7F000000));
  // Can run before any child exists, since it centres by _width and the scale, not by measured
  // content.
  screenCenter();
  addChild(background);

  label_ = std::make_shared<kit::TextField>();
  label_->set_width(background->bitmapData->width());
  label_->set_height(background->bitmapData->height());
  label_->multiline = true;
  label_->set_wordWrap(true);
  label_->selectable = false;
  kit::TextFormat format = PxAssets::defaultFontFormat(10, 0xFFFFFF);
  format.align = kit::TextFormatAlign::CENTER;
  label_->set_defaultTextFormat(format);
  addChild(label_);
  label_->set_text("VOLUME");
  label_->y = 16;

  for (int n = 1; n <= 10; ++n) {
    auto bar = std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(4, n, false, 0xFFFFFFFF));
    // Bars stand 6 pixels apart on a common baseline at 15: bar 1 is 1 pixel high at y 14, bar 10
    // is 10 high at x 64, y 5.
    bar->x = 10 + 6 * (n - 1);
    bar->y = 15 - n;
    addChild(bar);
    _bars.push_back(bar);
  }

  // Must follow the addChild calls, because height measures the children. The tray starts just
  // above the top edge.
  y = -height();
  visible = false;
}

double PxSoundTray::height() {
  auto bounds = kit::contentBounds(*this, localMatrix());
  return bounds ? bounds->height : 0;
}

int PxSoundTray::litBars() {
  if (!PxG::sound || PxG::sound->muted) return 0;
  // Adding 0.5 before the floor rounds to the nearest bar, so a volume of 0.7 that is stored
  // slightly low still lights 7.
  return static_cast<int>(std::floor(PxG::sound->volume * 10 + 0.5));
}

void PxSoundTray::show(bool silent) {
  if (!silent) beep();
  // Calling show again while the tray is visible or sliding starts the full second anew.
  _timer = 1;
  y = 0;
  visible = true;
  active = true;
  int lit = litBars();
  for (int i = 0; i < static_cast<int>(_bars.size()); ++i) _bars[i]->alpha = i < lit ? 1 : 0.5;
}

void PxSoundTray::beep() {
  auto sound = PxSound::soundAsset(kBeepId);
  if (!sound) {
    // Static, so a missing beep is logged once and not at each key press.
    static bool reported = false;
    if (!reported) kit::logWarning(std::string("the volume beep is missing: ") + kBeepId);
    reported = true;
    return;
  }
  if (!PxG::sound) return;
  // Auto-destroyed, so that the finished beep is recycled by the next one
  // instead of every key press adding a sound to the list.
  if (auto s = PxG::sound->load(sound, 1, false, nullptr, true)) s->play();
}

void PxSoundTray::update(double ms) {
  // The slide starts with the first call that finds the timer used up, so the call that ends the
  // wait does not move the tray.
  if (_timer > 0) {
    _timer -= ms / 1000;
    return;
  }
  double top = -height();
  // Already out of view: leaving here keeps the settings from being saved again.
  if (y <= top) return;
  // Moves two game heights per second: with a height of 480, a 16 ms step is about 15 pixels.
  y -= ms / 1000 * PxG::height * 2;
  if (y > top) return;
  visible = false;
  active = false;
  // Saving waits until the tray has gone, so a run of key presses leads to one write.
  if (PxG::sound) PxG::sound->savePrefs();
}

void PxSoundTray::screenCenter() {
  scaleX = scaleY = _defaultScale;
  const kit::Stage* s = stageOf(*this);
  double stageWidth = s ? s->stageWidth : 0;
  double gameX = PxG::game ? PxG::game->x : 0;
  // The tray's x is relative to the game, so the game's own offset is taken off: a stage of 800
  // and a game at 100 give 0.5 * (800 - 160) - 100 = 220.
  x = 0.5 * (stageWidth - _width * _defaultScale) - gameX;
}

}  // namespace pxe
