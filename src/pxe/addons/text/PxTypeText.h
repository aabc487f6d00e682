#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pxe/text/PxText.h"

namespace pxe {

class PxSound;

// A text that types itself one character at a time, like a typewriter. It
// can erase itself again after a pause, show a blinking cursor, play a
// typing sound whenever characters appear or vanish (once per frame, however
// many), be finished early by a key, and call back when typing or erasing
// ends. Before typing it turns the word-wrap points into line breaks, so a
// word being typed never jumps to the next line.
//
// `text` is what is shown; `_finalText` the whole text being typed.
class PxTypeText : public PxText {
  KIT_CLASS(PxTypeText)
  // A positive field width wraps words.
  explicit PxTypeText(double x = 0, double y = 0, int width = 0, const std::string& text = "", int size = 8,
                      bool embeddedFont = true);
  ~PxTypeText() override;

  // The default typing sound.
  static constexpr const char* TYPE_SOUND = "pxe/sounds/type.ogg";
  // Scratch text built during update, shared by every instance.
  static std::string helperString;

  // Seconds per typed and per erased character.
  double delay = 0.05;
  double eraseDelay = 0.02;
  bool showCursor = false;
  // Only its first character is shown.
  std::string cursorCharacter = "|";
  // One blink cycle in seconds; the cursor shows in its second half.
  double cursorBlinkSpeed = 0.5;
  // Always shown in front of the typed part.
  std::string prefix;
  bool autoErase = false;
  // Seconds between completing and erasing, with autoErase.
  double waitTime = 1.0;
  // Freezes the typing, erasing and waiting clocks.
  bool paused = false;
  // One is chosen at random per step.
  std::vector<std::shared_ptr<PxSound>> sounds;
  bool useDefaultSound = false;
  // Let a sound play to its end instead of cutting it at the next step.
  bool finishSounds = false;
  // Keys that finish the current typing or erasing at once.
  std::vector<int> skipKeys;
  std::function<void()> completeCallback;
  std::function<void()> eraseCallback;

  std::string _finalText;
  double _timer = 0;
  double _waitTimer = 0;
  int _length = 0;
  bool _typing = false;
  bool _erasing = false;
  bool _waiting = false;
  double _cursorTimer = 0;
  bool _typingVariation = false;
  double _typeVarPercent = 0.5;
  std::shared_ptr<PxSound> _sound;

  // Starts typing; given values replace delay and skipKeys, and the callback
  // (none clears it) becomes completeCallback. With forceRestart the shown
  // text starts again from nothing; otherwise typing goes on from where it is.
  void start(std::optional<double> delay = std::nullopt, bool forceRestart = false, bool autoErase = false,
             std::optional<std::vector<int>> skipKeys = std::nullopt, std::function<void()> onComplete = nullptr);
  // Shows nothing and holds the new text, without starting.
  void resetText(const std::string& text);
  // While typing, all is shown at the next update; while erasing or waiting,
  // nothing is.
  void skip();
  void update(double elapsed) override;

  void insertBreakLines();
  void onComplete();
  void onErased();
  void loadDefaultSound();

 private:
  // The step's sound: one of `sounds` (the others stopped unless
  // finishSounds), or the default one.
  void playStepSound();
  void stopSounds();
};

}  // namespace pxe
