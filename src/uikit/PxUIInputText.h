#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "pxe/input/PxStageListeners.h"
#include "pxe/text/PxText.h"

namespace kit {
struct KeyboardEvent;
struct TextEvent;
}  // namespace kit

namespace uikit {

// A one-line text field the player types into. A click on the field gives
// it the keyboard focus (taking it from any other field); a click anywhere
// else, ENTER, ESCAPE, or hiding the field gives it back. While focused it
// takes typed text from the platform's text events (so keyboard layouts and
// composed characters work), edits with BACKSPACE, DELETE, LEFT, RIGHT, HOME
// and END, and shows a blinking caret. Positions in the text count
// characters, not bytes.
//
// While a field has the focus, every key pressed is the field's: the press
// never reaches the engine keyboard, so no screen command, volume key or
// other shortcut runs on a character typed into a field (the ENTER that
// ends typing included). Screens whose mouse commands should rest while
// the player types ask `anyHasFocus()`.
class PxUIInputText : public pxe::PxText {
  KIT_CLASS(PxUIInputText)
  static constexpr const char* CHANGE_EVENT = "change_input_text";
  static constexpr const char* INPUT_ACTION = "input";
  static constexpr const char* BACKSPACE_ACTION = "backspace";
  static constexpr const char* DELETE_ACTION = "delete";
  static constexpr const char* ENTER_ACTION = "enter";
  // The priority of the fields' key listeners on the stage: above the
  // engine keyboard's, so a focused field hears a key first and keeps it.
  static constexpr int KEY_PRIORITY = 100;

  explicit PxUIInputText(double x = 0, double y = 0, double width = 150, std::string text = "", int size = 8,
                         uint32_t textColor = 0xFF000000, uint32_t backgroundColor = 0xFFFFFFFF);
  ~PxUIInputText() override;

  std::string name;
  // The most characters the field takes; 0 for no limit.
  int maxLength = 0;
  std::vector<kit::Value> params;
  // Called after every edit and on ENTER, with the text and the action.
  std::function<void(const std::string& text, const std::string& action)> callback;
  std::function<void()> focusGained, focusLost;

  bool hasFocus() const { return hasFocus_; }
  bool set_hasFocus(bool value);
  // The field that has the keyboard focus; null when none has.
  static std::shared_ptr<PxUIInputText> focused();
  static bool anyHasFocus() { return focused() != nullptr; }

  // The caret as a character position, 0 to the text's length.
  int caretIndex() const { return caretIndex_; }
  int set_caretIndex(int value);
  std::string set_text(std::string text) override;
  // A hidden field gives the focus back.
  bool set_visible(bool value) override;

  void update(double elapsed) override;
  void draw() override;
  void destroy() override;

  // The editing the field does for one key or one piece of typed text;
  // public so screens can forward input they intercept.
  void onKeyDown(const kit::KeyboardEvent& event);
  void onTextInput(const kit::TextEvent& event);

 private:
  void edit(std::string text, int caret, const char* action);
  double caretX();

  std::shared_ptr<pxe::PxSprite> background_, caret_;
  pxe::PxStageListeners listeners_;
  bool hasFocus_ = false;
  int caretIndex_ = 0;
  double blink_ = 0;
  bool pressedOver_ = false;
};

}  // namespace uikit
