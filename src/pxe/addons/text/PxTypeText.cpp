/*
 * Turns elapsed time into a count of visible characters, _length, and rebuilds the shown text from
 * prefix and _finalText on each update. The flags _typing, _waiting and _erasing say which clock
 * runs: start sets the first, onComplete moves on to waiting or erasing, and onErased ends the
 * cycle. Sounds follow the steps of _length, while the end callbacks follow a change of the shown
 * text.
 */
#include "pxe/addons/text/PxTypeText.h"

#include <cmath>

#include "platform/core/Utf8.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/input/PxInputState.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace pxe {

KIT_BIND(PxTypeText, PxText, "pxe.addons.text.PxTypeText") {
  b.field("delay", &PxTypeText::delay);
  b.field("eraseDelay", &PxTypeText::eraseDelay);
  b.field("showCursor", &PxTypeText::showCursor);
  b.field("prefix", &PxTypeText::prefix);
  b.field("autoErase", &PxTypeText::autoErase);
  b.field("waitTime", &PxTypeText::waitTime);
  b.field("paused", &PxTypeText::paused);
  b.method("resetText", &PxTypeText::resetText);
  b.method("skip", &PxTypeText::skip);
}

// Rebuilt in full by each update before it is read, so nothing carries over from one instance to
// the next.
std::string PxTypeText::helperString;

PxTypeText::PxTypeText(double x, double y, int width, const std::string& text, int size, bool embeddedFont)
    : PxText(x, y, width, std::string(), size, embeddedFont), _finalText(text) {}

PxTypeText::~PxTypeText() = default;

// Without forceRestart, _length is kept. It stays valid because insertBreakLines swaps single
// spaces for single line breaks and so never changes the character count.
void PxTypeText::start(std::optional<double> newDelay, bool forceRestart, bool erase,
                       std::optional<std::vector<int>> keys, std::function<void()> onComplete) {
  if (newDelay) delay = *newDelay;
  _typing = true;
  _erasing = false;
  paused = false;
  _waiting = false;
  if (forceRestart) {
    set_text("");
    _length = 0;
  }
  autoErase = erase;
  if (keys) skipKeys = std::move(*keys);
  completeCallback = std::move(onComplete);
  insertBreakLines();
  if (useDefaultSound) loadDefaultSound();
}

void PxTypeText::resetText(const std::string& value) {
  set_text("");
  _finalText = value;
  _typing = _erasing = paused = _waiting = false;
  _length = 0;
}

// Only moves the counter. Since update calls this before it builds the text, a key press takes
// effect in the same frame, and cut-short typing still ends through onComplete.
void PxTypeText::skip() {
  if (_erasing || _waiting) {
    _length = 0;
    _waiting = false;
  } else if (_typing) {
    _length = int(kit::utf8Length(_finalText));
  }
}

void PxTypeText::update(double elapsed) {
  // Keeps the text alive through callbacks that may drop it.
  auto self = shared_from_this();
  if (!skipKeys.empty() && PxG::keys && PxG::keys->checkKeyArrayState(skipKeys, PxInputState::JUST_PRESSED)) skip();

  if (_waiting && !paused) {
    _waitTimer -= elapsed;
    if (_waitTimer <= 0) {
      _waiting = false;
      _erasing = true;
    }
  }
  // Paced in characters, not bytes: a cut never shows half a character.
  const int total = int(kit::utf8Length(_finalText));
  if (!_waiting && !paused) {
    if (_typing && _length < total) _timer += elapsed;
    if (_erasing && _length > 0) _timer += elapsed;
  }
  // Guarded divisions: a delay of 0 or less shows (or erases) everything at once.
  const bool typeStep = _typing && _timer >= delay;
  const bool eraseStep = _erasing && _timer >= eraseDelay;
  // With a delay of 0.05 and 0.12 on the timer, two characters are added and the remainder of 0.02
  // counts towards the next step.
  if (typeStep) _length = delay > 0 ? int(std::min<double>(total, _length + std::floor(_timer / delay))) : total;
  if (eraseStep)
    _length = eraseDelay > 0 ? int(std::max<double>(0, _length - std::floor(_timer / eraseDelay))) : 0;
  if (typeStep || eraseStep) {
    if (!_typingVariation) {
      // The remainder is taken by the typing delay, also while erasing.
      _timer = delay > 0 ? std::fmod(_timer, delay) : 0;
    } else {
      const double d = _typing ? delay : eraseDelay;
      // For a delay of 0.05 and the default 0.5, spread is 0.0125, so the next step comes after
      // 0.0375 to 0.0625 seconds.
      const double spread = d * _typeVarPercent * 0.5;
      _timer = PxG::random ? PxG::random->float_(-spread, spread) : 0;
    }
    playStepSound();
  }

  helperString = prefix + _finalText.substr(0, kit::utf8Offset(_finalText, size_t(std::clamp(_length, 0, total))));
  if (showCursor) {
    _cursorTimer += elapsed;
    const std::string whole = prefix + _finalText;
    // The cursor is left out where the next character is a line break, since that line may already
    // be full.
    const bool beforeBreak = helperString.size() < whole.size() && whole[helperString.size()] == '\n';
    if (_cursorTimer > cursorBlinkSpeed / 2 && !beforeBreak)
      helperString += cursorCharacter.substr(0, kit::utf8Offset(cursorCharacter, 1));
    if (_cursorTimer > cursorBlinkSpeed) _cursorTimer = 0;
  }

  // Both end callbacks are reached only in a frame that changes the shown text.
  if (helperString != text()) {
    set_text(helperString);
    if (_length >= total && _typing && !_waiting && !_erasing) onComplete();
    if (_length == 0 && _erasing && !_typing && !_waiting) onErased();
  }
  PxText::update(elapsed);
}

void PxTypeText::playStepSound() {
  if (!useDefaultSound) {
    if (!finishSounds)
      for (auto& s : sounds)
        if (s) s->stop();
    // A null entry in the list can be picked; that step is then silent.
    if (!sounds.empty() && PxG::random)
      if (auto* pick = PxG::random->getObject(sounds); pick && *pick) (*pick)->play(!finishSounds);
  } else if (_sound) {
    _sound->play(!finishSounds);
  }
}

void PxTypeText::stopSounds() {
  if (useDefaultSound) {
    if (_sound) _sound->stop();
  } else {
    for (auto& s : sounds)
      if (s) s->stop();
  }
}

// State is settled before the callback runs, and the callback is copied so that it may replace
// completeCallback. autoErase and waitTime are read afterwards, so the callback can still change
// them.
void PxTypeText::onComplete() {
  _timer = 0;
  _typing = false;
  stopSounds();
  if (auto call = completeCallback) call();
  if (autoErase) {
    if (waitTime <= 0) {
      _erasing = true;
    } else {
      _waitTimer = waitTime;
      _waiting = true;
    }
  }
}

void PxTypeText::onErased() {
  _timer = 0;
  _erasing = false;
  if (auto call = eraseCallback) call();
}

void PxTypeText::loadDefaultSound() {
  if (PxG::sound) _sound = PxG::sound->load(TYPE_SOUND);
}

// Measures by laying out the whole text in the real field, prefix included because it takes up
// room on the first line, then restores what was shown. It walks from the last space to the first.
// If "one two three" wraps after "two", a break there keeps two lines and stays; a break after
// "one" would make three and is dropped.
void PxTypeText::insertBreakLines() {
  if (!textField) return;
  const std::string saved = text();
  size_t position = _finalText.rfind(' ');
  while (position != std::string::npos && position > 0) {
    set_text(prefix + _finalText);
    const int lines = textField->numLines();
    std::string candidate = _finalText.substr(0, position) + "\n" + _finalText.substr(position + 1);
    set_text(prefix + candidate);
    // The same count means the space was already where the line wrapped.
    if (textField->numLines() == lines) _finalText = candidate;
    position = _finalText.rfind(' ', position - 1);
  }
  set_text(saved);
}

}  // namespace pxe
