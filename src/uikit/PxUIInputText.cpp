/*
 * Turns key presses and typed text into edits of one line, and draws it between a background and a
 * caret. Two stage listeners feed onKeyDown and onTextInput while the field has the focus; both
 * change the text through edit, which then tells the callback and the UI state. The focus is
 * shared by all fields through one weak pointer that only set_hasFocus moves. Taking the focus and
 * editing use shared_from_this, so a shared_ptr must own the field by then.
 */
#include "uikit/PxUIInputText.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Utf8.h"
#include "platform/input/InputEvent.h"
#include "platform/text/TextField.h"
#include "platform/text/TextLayout.h"
#include "pxe/input/keyboard/PxKey.h"
#include "uikit/PxUIPointer.h"
#include "uikit/PxUIState.h"

namespace uikit {

namespace {
// One field at a time holds the keyboard.
std::weak_ptr<PxUIInputText> g_focused;
constexpr double kBlinkPeriod = 0.5;
}  // namespace

KIT_BIND(PxUIInputText, pxe::PxText, "uikit.PxUIInputText") {
  b.property("hasFocus", &PxUIInputText::hasFocus, &PxUIInputText::set_hasFocus);
  b.property("caretIndex", &PxUIInputText::caretIndex, &PxUIInputText::set_caretIndex);
  b.field("maxLength", &PxUIInputText::maxLength);
  b.field("name", &PxUIInputText::name);
}

PxUIInputText::PxUIInputText(double x, double y, double width, std::string text, int size, uint32_t textColor,
                             uint32_t backgroundColor)
    : pxe::PxText(x, y, width, std::move(text), size) {
  setFormat(std::nullopt, size, textColor);
  const int w = std::max(1, int(width));
  const int h = std::max(1, int(height()));
  background_ = std::make_shared<pxe::PxSprite>(x, y);
  background_->makeGraphic(w, h, backgroundColor);
  caret_ = std::make_shared<pxe::PxSprite>(x, y);
  caret_->makeGraphic(1, std::max(1, h - 2), textColor);
  // Read through this->text(), since the parameter of the same name has been moved from. The caret
  // starts behind the last character: 3 for "abc".
  caretIndex_ = int(kit::utf8Decode(this->text()).size());
  listeners_.add(
      kit::KeyboardEvent::KEY_DOWN,
      [this](kit::Event& e) {
        if (!hasFocus_) return;
        // The key is the field's alone; its release still reaches the
        // keyboard, which then finds it not down and reports nothing.
        e.stopImmediatePropagation();
        onKeyDown(static_cast<kit::KeyboardEvent&>(e));
      },
      KEY_PRIORITY);
  listeners_.add(kit::TextEvent::TEXT_INPUT, [this](kit::Event& e) {
    if (hasFocus_) onTextInput(static_cast<kit::TextEvent&>(e));
  });
}

PxUIInputText::~PxUIInputText() = default;

std::shared_ptr<PxUIInputText> PxUIInputText::focused() {
  auto field = g_focused.lock();
  return field && field->hasFocus_ ? field : nullptr;
}

bool PxUIInputText::set_hasFocus(bool value) {
  if (value == hasFocus_) return value;
  if (value) {
    // The other field lets go first, so its focusLost runs while no field is focused.
    if (auto other = focused(); other && other.get() != this) other->set_hasFocus(false);
    g_focused = std::static_pointer_cast<PxUIInputText>(shared_from_this());
  } else if (g_focused.lock().get() == this) {
    g_focused.reset();
  }
  // Set before the callbacks, so a set_hasFocus(false) made inside focusLost returns at once
  // instead of recursing.
  hasFocus_ = value;
  blink_ = 0;
  if (value && focusGained) focusGained();
  if (!value && focusLost) focusLost();
  return value;
}

int PxUIInputText::set_caretIndex(int value) {
  const int length = int(kit::utf8Decode(text()).size());
  caretIndex_ = std::clamp(value, 0, length);
  blink_ = 0;
  return caretIndex_;
}

std::string PxUIInputText::set_text(std::string value) {
  std::string shown = pxe::PxText::set_text(std::move(value));
  // The caret keeps its place unless the new text is shorter: caret 5 with "abc" becomes 3.
  caretIndex_ = std::min(caretIndex_, int(kit::utf8Decode(shown).size()));
  return shown;
}

bool PxUIInputText::set_visible(bool value) {
  if (!value) set_hasFocus(false);
  return pxe::PxText::set_visible(value);
}

void PxUIInputText::edit(std::string value, int caret, const char* action) {
  // Held for the call: the callback may destroy the field.
  auto self = std::static_pointer_cast<PxUIInputText>(shared_from_this());
  // The text goes in before the caret, which is clamped to the current text: typing "d" after
  // "abc" asks for 4, and the old text would cut that to 3.
  set_text(std::move(value));
  set_caretIndex(caret);
  if (callback) callback(text(), action);
  // The text is read again here, so a change made by the callback is what the event carries.
  PxUIState::sendEvent(CHANGE_EVENT, self, text(), params);
}

void PxUIInputText::onTextInput(const kit::TextEvent& event) {
  std::u32string chars = kit::utf8Decode(text());
  std::u32string typed;
  for (char32_t c : kit::utf8Decode(event.text))
    if (c >= 0x20 && c != 0x7F) typed.push_back(c);  // one line: no control characters
  if (maxLength > 0) {
    // With maxLength 5 and 3 characters there is room for 2. A text already over the limit gives
    // 0, where the unsigned subtraction would wrap round to a huge number.
    const size_t room = size_t(maxLength) > chars.size() ? size_t(maxLength) - chars.size() : 0;
    if (typed.size() > room) typed.resize(room);
  }
  if (typed.empty()) return;
  chars.insert(size_t(caretIndex_), typed);
  edit(kit::utf8Encode(chars), caretIndex_ + int(typed.size()), INPUT_ACTION);
}

void PxUIInputText::onKeyDown(const kit::KeyboardEvent& event) {
  std::u32string chars = kit::utf8Decode(text());
  const int length = int(chars.size());
  switch (event.keyCode) {
    // Moves past either end need no check here, as set_caretIndex clamps them.
    case pxe::PxKey::LEFT: set_caretIndex(caretIndex_ - 1); break;
    case pxe::PxKey::RIGHT: set_caretIndex(caretIndex_ + 1); break;
    case pxe::PxKey::HOME: set_caretIndex(0); break;
    case pxe::PxKey::END: set_caretIndex(length); break;
    case pxe::PxKey::BACKSPACE:
      if (caretIndex_ > 0) {
        // With "abc" and the caret at 2 this removes "b" and leaves the caret at 1; DELETE would
        // remove "c" and leave it at 2.
        chars.erase(size_t(caretIndex_ - 1), 1);
        edit(kit::utf8Encode(chars), caretIndex_ - 1, BACKSPACE_ACTION);
      }
      break;
    case pxe::PxKey::DELETE:
      if (caretIndex_ < length) {
        chars.erase(size_t(caretIndex_), 1);
        edit(kit::utf8Encode(chars), caretIndex_, DELETE_ACTION);
      }
      break;
    case pxe::PxKey::ENTER: {
      // Keeps the field alive for set_hasFocus below, should the callback drop its last other
      // owner.
      auto self = std::static_pointer_cast<PxUIInputText>(shared_from_this());
      if (callback) callback(text(), ENTER_ACTION);
      set_hasFocus(false);
      break;
    }
    // The typed text stays, and focusLost runs just as it does after ENTER.
    case pxe::PxKey::ESCAPE: set_hasFocus(false); break;
    default: break;
  }
}

void PxUIInputText::update(double elapsed) {
  pxe::PxText::update(elapsed);
  blink_ += elapsed;
  if (!active() || !visible()) return;
  bool over = PxUIPointer::over(*this);
  if (PxUIPointer::justPressed()) {
    // Remembered until the release, so a press that began elsewhere and ends over the field
    // doesn't focus it.
    pressedOver_ = over;
    if (!over && hasFocus_) set_hasFocus(false);
  }
  if (PxUIPointer::justReleased()) {
    if (pressedOver_ && over && !hasFocus_) {
      set_hasFocus(true);
      set_caretIndex(int(kit::utf8Decode(text()).size()));
    }
    pressedOver_ = false;
  }
}

double PxUIInputText::caretX() {
  if (!textField) return 2;
  const auto& lines = textField->layout().lines();
  if (lines.empty()) return kit::TextLayout::kGutter;
  const auto& glyphs = lines.front().glyphs;
  // The caret stands at the left edge of the first glyph at or after its index; behind the last
  // glyph it stands at that glyph's right edge.
  for (const auto& g : glyphs)
    if (g.index >= caretIndex_) return g.x;
  if (glyphs.empty()) return lines.front().x + kit::TextLayout::kGutter;
  return glyphs.back().x + glyphs.back().advance;
}

void PxUIInputText::draw() {
  if (background_) {
    // The background and the caret belong to no group, so the field copies its cameras, scroll
    // factor and position to them on each draw.
    background_->set_cameras(cameras());
    background_->scrollFactor->set(scrollFactor->x(), scrollFactor->y());
    background_->set_x(x());
    background_->set_y(y());
    background_->draw();
  }
  pxe::PxText::draw();
  // Shown for the first half of each second: at 1.2 the remainder is 0.2 and the caret shows, at
  // 1.7 it is 0.7 and it doesn't. Resetting blink_ to 0 shows it at once after a move.
  if (caret_ && hasFocus_ && std::fmod(blink_, 2 * kBlinkPeriod) < kBlinkPeriod) {
    caret_->set_cameras(cameras());
    caret_->scrollFactor->set(scrollFactor->x(), scrollFactor->y());
    caret_->set_x(x() + caretX());
    caret_->set_y(y() + 1);
    caret_->draw();
  }
}

void PxUIInputText::destroy() {
  // Done while focusLost is still set, so an owner hears of the loss even when the field is
  // destroyed.
  set_hasFocus(false);
  listeners_.remove();
  callback = nullptr;
  focusGained = nullptr;
  focusLost = nullptr;
  if (background_) background_->destroy();
  if (caret_) caret_->destroy();
  background_.reset();
  caret_.reset();
  pxe::PxText::destroy();
}

}  // namespace uikit
