/*
 * Runs a timed opening sequence and then hands over to another state. create() saves the engine
 * settings it changes, builds a sprite and a text field on the stage, and starts one timer per
 * logo part. The timers share _curPart, which picks the next drawing function and colour and,
 * after the fifth, starts the fade. The end of the fade leads to onComplete(), which restores the
 * settings and switches state.
 */
#include "pxe/system/PxSplash.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/gfx/Graphics.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/system/PxAssets.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

namespace pxe {

PxStateFactory PxSplash::nextState;
bool PxSplash::muted = false;

KIT_BIND(PxSplash, PxState, "pxe.system.PxSplash") { b.field("_curPart", &PxSplash::_curPart); }

namespace {

const char* const kJingleId = "pxe/sounds/pxe.ogg";

// Prefers the game's own stage and asks the application only once it is initialized. A null result
// is allowed: create() then lays out for 0 x 0 and puts nothing on a stage.
kit::Stage* stageOfGame() {
  if (PxG::game && PxG::game->stage()) return PxG::game->stage();
  if (kit::Application::isInitialized()) return &kit::Application::stage();
  return nullptr;
}

// The logo's parts are drawn centred on the holder's origin.
constexpr double kLogoCentre = -50;

}  // namespace

PxSplash::PxSplash() { _curPart = 0; }

PxSplash::~PxSplash() { removeDisplay(); }

void PxSplash::create() {
  // Each setting is cached before it is overwritten, since onComplete() has only these copies to
  // restore from.
  _cachedBgColor = PxG::cameras->get_bgColor();
  PxG::cameras->set_bgColor(0xFF000000);
  _cachedTimestep = PxG::fixedTimestep;
  PxG::fixedTimestep = false;
  _cachedAutoPause = PxG::autoPause;
  PxG::autoPause = false;
  if (PxG::keys) PxG::keys->enabled = false;

  // The three lists run in parallel. A timer does not know its part: each one that fires takes the
  // next index, so the times must ascend and the lists keep equal lengths.
  _times = {0.041, 0.184, 0.334, 0.495, 0.636};
  _colors = {0x00B922, 0xFFC132, 0xF5274E, 0x3641FF, 0x04CDFB};
  _functions = {[this] { drawGreen(); }, [this] { drawYellow(); }, [this] { drawRed(); }, [this] { drawBlue(); },
                [this] { drawLightBlue(); }};

  // The timers hold a weak pointer, so they neither keep the splash alive nor call into one that
  // is gone.
  std::weak_ptr<PxSplash> weak = std::static_pointer_cast<PxSplash>(weak_from_this().lock());
  for (double time : _times)
    std::make_shared<PxTimer>()->start(time, [weak](PxTimer& timer) {
      if (auto self = weak.lock()) self->timerCallback(timer);
    });

  kit::Stage* stage = stageOfGame();
  int stageWidth = stage ? stage->stageWidth : 0;
  int stageHeight = stage ? stage->stageHeight : 0;

  _sprite = std::make_shared<kit::Sprite>();
  if (stage) stage->addChild(_sprite);
  // Points into _sprite, so it is valid only as long as the sprite; destroy() clears both
  // together.
  _gfx = &_sprite->graphics();

  _text = std::make_shared<kit::TextField>();
  _text->selectable = false;
  _text->embedFonts = true;
  kit::TextFormat format = PxAssets::defaultFontFormat(16, 0xFFFFFF);
  format.align = kit::TextFormatAlign::CENTER;
  _text->set_defaultTextFormat(format);
  _text->set_text(PxVersion::BANNER);
  if (stage) stage->addChild(_text);

  // Needs both display objects to exist, as onResize() returns early without them.
  onResize(stageWidth, stageHeight);

  if (!muted) {
    if (auto jingle = PxSound::soundAsset(kJingleId)) {
      if (auto sound = PxG::sound ? PxG::sound->load(jingle) : nullptr) sound->play();
    } else {
      kit::logWarning(std::string("the splash jingle is missing: ") + kJingleId);
    }
  }
}

// Centres the logo slightly above the middle and puts the text below it. For 800 x 600 at scale 2
// the sprite goes to (400, 260) and the text to y 420; the text width is 400, which its own scale
// of 2 stretches back to the full 800.
void PxSplash::onResize(int width, int height) {
  if (!_sprite || !_text) return;
  double gameScaleX = PxG::game ? PxG::game->scaleX : 1;
  double gameScaleY = PxG::game ? PxG::game->scaleY : 1;
  _sprite->x = width * 0.5;
  _sprite->y = height * 0.5 - 20 * gameScaleY;
  _text->set_width(width / gameScaleX);
  _text->x = 0;
  _text->y = _sprite->y + 80 * gameScaleY;
  _sprite->scaleX = _text->scaleX = gameScaleX;
  _sprite->scaleY = _text->scaleY = gameScaleY;
}

void PxSplash::timerCallback(PxTimer&) {
  // Also stops a timer that fires after destroy(), which leaves _functions empty.
  if (_curPart >= static_cast<int>(_functions.size())) return;
  _functions[static_cast<size_t>(_curPart)]();
  // Setting the text applies the default format, so the colour goes there.
  kit::TextFormat format = _text->defaultTextFormat();
  format.color = _colors[static_cast<size_t>(_curPart)];
  _text->set_defaultTextFormat(format);
  _text->set_text(PxVersion::BANNER);
  _curPart++;
  if (_curPart != 5) return;
  std::weak_ptr<PxSplash> weak = std::static_pointer_cast<PxSplash>(weak_from_this().lock());
  TweenOptions fade;
  fade.ease = PxEase::quadOut;
  PxTween::tween(_text, {{"alpha", 0}}, 3.0, fade);
  // Added after the text's tween is started, for the sprite's tween: one ending is enough, and a
  // second would switch state again.
  fade.onComplete = [weak](PxTween& tween) {
    if (auto self = weak.lock()) self->onComplete(tween);
  };
  PxTween::tween(_sprite, {{"alpha", 0}}, 3.0, fade);
}

// Restores the settings before the switch, so the next state starts with the game's own values.
// Without a nextState they are still restored, but no switch is made.
void PxSplash::onComplete(PxTween&) {
  PxG::cameras->set_bgColor(_cachedBgColor);
  PxG::fixedTimestep = _cachedTimestep;
  PxG::autoPause = _cachedAutoPause;
  if (PxG::keys) PxG::keys->enabled = true;
  removeDisplay();
  if (nextState) PxG::switchState(nextState());
  if (PxG::game) PxG::game->_gameJustStarted = true;
}

// Reached from onComplete(), destroy() and the destructor; the parent check makes repeated calls
// harmless.
void PxSplash::removeDisplay() {
  for (std::shared_ptr<kit::DisplayObject> shown : {std::shared_ptr<kit::DisplayObject>(_sprite),
                                                    std::shared_ptr<kit::DisplayObject>(_text)})
    if (shown && shown->parent()) shown->parent()->removeChild(shown);
}

void PxSplash::destroy() {
  // Taken off the stage also when the splash is left before its end.
  removeDisplay();
  _sprite = nullptr;
  _gfx = nullptr;
  _text = nullptr;
  _times.clear();
  _colors.clear();
  _functions.clear();
  PxState::destroy();
}

void PxSplash::drawGreen() { PxAssets::drawLogoPart(*_gfx, 0, kLogoCentre, kLogoCentre); }
void PxSplash::drawYellow() { PxAssets::drawLogoPart(*_gfx, 1, kLogoCentre, kLogoCentre); }
void PxSplash::drawRed() { PxAssets::drawLogoPart(*_gfx, 2, kLogoCentre, kLogoCentre); }
void PxSplash::drawBlue() { PxAssets::drawLogoPart(*_gfx, 3, kLogoCentre, kLogoCentre); }
void PxSplash::drawLightBlue() { PxAssets::drawLogoPart(*_gfx, 4, kLogoCentre, kLogoCentre); }

}  // namespace pxe
