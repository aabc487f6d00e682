/*
 * Runs the rebinding overlay as a small state machine stepped by update: "select" moves between
 * rows, "input" puts the placeholder into the chosen one, "waiting" takes the next key or button,
 * and "exiting" ignores input while the overlay fades out. The lists keys and gpKeys are working
 * copies, read from the slot in the constructor and completed with defaults in create; save writes
 * them back and has the controls reload. While a row waits, tempKey holds the entry that the
 * placeholder covers, for a cancel, a swap or a refusal to put back.
 */
#include "game/settings/KeyBindMenu.h"

#include <algorithm>

#include "game/settings/KeyBinds.h"
#include "game/settings/OptionsMenu.h"
#include "game/settings/PlayerSettings.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/gamepad/PxGamepad.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"

namespace game {

KIT_BIND(KeyBindMenu, pxe::PxSubState, "game.settings.KeyBindMenu") {
  b.field("curSelected", &KeyBindMenu::curSelected);
  b.field("state", &KeyBindMenu::state);
  b.method("save", &KeyBindMenu::save);
  b.method("quit", &KeyBindMenu::quit);
}

// Both lists follow keyText's order, so index 2 is UP in keyText, "upBind" here and "W" in
// defaultKeys. The names must match those in KeyBinds::BINDINGS, which lists them in another
// order.
const std::array<std::string, 4> KeyBindMenu::KEY_SAVES{"leftBind", "downBind", "upBind", "rightBind"};
const std::array<std::string, 4> KeyBindMenu::GAMEPAD_SAVES{"gpleftBind", "gpdownBind", "gpupBind", "gprightBind"};

namespace {

// A null in the slot becomes nullopt, which create later replaces with the default for that
// direction.
std::optional<std::string> storedName(const std::string& key) {
  kit::Value value = SaveSlotData::get(key);
  if (value.isNull()) return std::nullopt;
  return value.asString();
}

bool listed(const std::vector<std::string>& names, const std::optional<std::string>& name) {
  return name && std::find(names.begin(), names.end(), *name) != names.end();
}

bool justPressed(int key) { return pxe::PxG::keys && pxe::PxG::keys->checkStatus(key, pxe::PxInputState::JUST_PRESSED); }

void styleText(pxe::PxText& text, int size) {
  text.scrollFactor->set(0, 0);
  text.setFormat("VCR OSD Mono", size, 0xFFFFFFFF, "center", pxe::PxTextBorderStyle::OUTLINE, 0xFF000000);
  text.set_borderSize(2);
  text.set_borderQuality(3);
}

}  // namespace

KeyBindMenu::KeyBindMenu(uint32_t bgColor) : pxe::PxSubState(bgColor) {
  for (size_t i = 0; i < 4; ++i) {
    keys[i] = storedName(KEY_SAVES[i]);
    gpKeys[i] = storedName(GAMEPAD_SAVES[i]);
  }
}

void KeyBindMenu::playSound(const std::string& key) {
  if (pxe::PxG::sound) pxe::PxG::sound->play(Paths::sound(key));
}

// Missing entries are filled before textUpdate shows them. These defaults stay in memory until
// save runs.
void KeyBindMenu::create() {
  for (size_t i = 0; i < 4; ++i) {
    if (!keys[i]) keys[i] = defaultKeys[i];
    if (!gpKeys[i]) gpKeys[i] = defaultGpKeys[i];
  }

  keyTextDisplay = std::make_shared<pxe::PxText>(-10, 0, 1280, "");
  styleText(*keyTextDisplay, 42);

  // Far larger than the screen, so that no camera zoom shows its edge.
  blackBox = std::make_shared<pxe::PxSprite>(0, 0);
  blackBox->makeSolid(pxe::PxG::width * 9, pxe::PxG::height * 9, 0xFF000000);
  add(blackBox);

  infoText = std::make_shared<pxe::PxText>(-10, 580, 1280, helpLine(false));
  styleText(*infoText, 24);
  infoText->set_alpha(0);
  infoText->screenCenter(pxe::PxAxes::X);
  add(infoText);
  add(keyTextDisplay);

  // Everything starts transparent and fades in. The box stops at 0.7, so the options screen stays
  // faintly visible behind the texts.
  blackBox->set_alpha(0);
  keyTextDisplay->set_alpha(0);
  pxe::TweenOptions fade;
  fade.ease = pxe::PxEase::expoInOut;
  pxe::PxTween::tween(keyTextDisplay, {{"alpha", 1}}, 1, fade);
  pxe::PxTween::tween(infoText, {{"alpha", 1}}, 1.4, fade);
  pxe::PxTween::tween(blackBox, {{"alpha", 0.7}}, 1, fade);

  // OptionsMenu::update skips its input handlers while this is false; otherwise the same arrow
  // press would move both lists. quit sets it back.
  if (OptionsMenu::instance) OptionsMenu::instance->acceptInput = false;
  textUpdate();
}

// The words of the second line once promised "leave without saving" for the
// key that restores the default keyboard keys; they now say what it does.
std::string KeyBindMenu::helpLine(bool withWarning) const {
  const bool pad = KeyBinds::gamepad;
  std::string line = std::string("Current Mode: ") + (pad ? "GAMEPAD" : "KEYBOARD") + ". Press TAB to switch\n(" +
                     (pad ? "LEFT Trigger" : "Escape") + " to save, " + (pad ? "RIGHT Trigger" : "Backspace") +
                     " to reset keyboard keys. " + (pad ? "START To change a keybind" : "");
  // The opening form ends after the second line. The other form keeps its third line even when
  // lastKey is empty.
  if (!withWarning) return line + ")";
  return line + ")\n" + (lastKey.empty() ? std::string() : lastKey + " is blacklisted!");
}

// With A bound to the selected LEFT, the keyboard row reads "> LEFT: A / LEFT ARROW"; with LEFT
// itself bound it is just "> LEFT: LEFT ARROW", so the arrow is not named twice.
void KeyBindMenu::textUpdate() {
  std::string text = "\n\n";
  for (size_t i = 0; i < 4; ++i) {
    const std::string prefix = static_cast<int>(i) == curSelected ? "> " : "  ";
    if (KeyBinds::gamepad) {
      text += prefix + keyText[i] + ": " + gpKeys[i].value_or("") + "\n";
    } else {
      // The arrow key always works beside the bound one.
      const std::string bound = keys[i].value_or("");
      text += prefix + keyText[i] + ": " + (bound != keyText[i] ? bound + " / " : "") + keyText[i] + " ARROW\n";
    }
  }
  keyTextDisplay->set_text(text);
  keyTextDisplay->screenCenter();
}

// Wraps at both ends for steps of one: 3 + 1 = 4 becomes 0, and 0 - 1 = -1 becomes 3.
void KeyBindMenu::changeItem(int amount) {
  curSelected += amount;
  if (curSelected > 3) curSelected = 0;
  if (curSelected < 0) curSelected = 3;
}

void KeyBindMenu::update(double elapsed) {
  std::shared_ptr<pxe::PxGamepad> gamepad = pxe::PxG::gamepads ? pxe::PxG::gamepads->lastActive : nullptr;
  if (frames <= 10) ++frames;
  infoText->set_text(helpLine(true));

  // Marking the row takes an update of its own, so the ENTER or START that chose it is not read
  // again by updateWaiting, where the same press would restore the default.
  if (state == "input") {
    editingGamepad_ = KeyBinds::gamepad;
    tempKey = editedList()[curSelected];
    editedList()[curSelected] = PLACEHOLDER;
    textUpdate();
    state = "waiting";
  } else if (state == "select") {
    updateSelect(gamepad);
  } else if (state == "waiting") {
    updateWaiting(gamepad);
  }

  // Redraws after the state handlers have run. Keyboard moves and the keyboard half of
  // updateWaiting rely on this; gamepad presses do not trigger it, so their branches call
  // textUpdate themselves.
  if (pxe::PxG::keys && pxe::PxG::keys->justPressed->ANY()) textUpdate();
  pxe::PxSubState::update(elapsed);
}

void KeyBindMenu::updateSelect(const std::shared_ptr<pxe::PxGamepad>& gamepad) {
  using pxe::PxKey;
  if (justPressed(PxKey::UP)) {
    playSound("scrollMenu");
    changeItem(-1);
  }
  if (justPressed(PxKey::DOWN)) {
    playSound("scrollMenu");
    changeItem(1);
  }
  if (justPressed(PxKey::TAB)) {
    KeyBinds::gamepad = !KeyBinds::gamepad;
    textUpdate();
  }
  if (justPressed(PxKey::ENTER)) {
    // Without a gamepad there is nothing to read a gamepad button from.
    if (!KeyBinds::gamepad || gamepad) {
      playSound("scrollMenu");
      state = "input";
    }
  } else if (justPressed(PxKey::ESCAPE)) {
    quit();
  } else if (justPressed(PxKey::BACKSPACE)) {
    reset();
  }

  if (!gamepad) return;
  using ID = pxe::PxGamepadInputID;
  const auto& pad = *gamepad->justPressed;
  if (pad.check(ID::DPAD_UP)) {
    playSound("scrollMenu");
    changeItem(-1);
    textUpdate();
  }
  if (pad.check(ID::DPAD_DOWN)) {
    playSound("scrollMenu");
    changeItem(1);
    textUpdate();
  }
  // frames reaches 11 on the eleventh update, so START does nothing during the first ten. This
  // keeps a press made while the overlay opens from starting a rebind.
  if (pad.check(ID::START) && frames > 10) {
    playSound("scrollMenu");
    state = "input";
  } else if (pad.check(ID::LEFT_TRIGGER)) {
    quit();
  } else if (pad.check(ID::RIGHT_TRIGGER)) {
    reset();
  }
}

// The control keys are tested before the general case, since ESCAPE cancels and ENTER or START
// restores the row's default instead of being bound. With a gamepad row waiting, ESCAPE on the
// keyboard still cancels.
void KeyBindMenu::updateWaiting(const std::shared_ptr<pxe::PxGamepad>& gamepad) {
  using pxe::PxKey;
  auto cancel = [this] {
    editedList()[curSelected] = tempKey;
    state = "select";
  };
  if (editingGamepad_) {
    if (justPressed(PxKey::ESCAPE)) {
      cancel();
      playSound("confirmMenu");
    } else if (!gamepad) {
      cancel();  // the gamepad went away while waiting
    } else if (gamepad->justPressed->check(pxe::PxGamepadInputID::START)) {
      addKeyGamepad(defaultGpKeys[curSelected]);
      save();
      state = "select";
      textUpdate();
    } else if (gamepad->justPressed->ANY()) {
      // The raw button number depends on the device, so the mapping turns it into a logical ID
      // first, whose name is what gets stored.
      int logical = gamepad->mapping->getID(gamepad->firstJustPressedRawID());
      addKeyGamepad(pxe::PxGamepadInputID::toString(logical));
      save();
      state = "select";
      textUpdate();
    }
    return;
  }
  if (justPressed(PxKey::ESCAPE)) {
    cancel();
    playSound("confirmMenu");
  } else if (justPressed(PxKey::ENTER)) {
    addKey(defaultKeys[curSelected]);
    save();
    state = "select";
  } else if (pxe::PxG::keys->justPressed->ANY()) {
    auto down = pxe::PxG::keys->getIsDown();
    if (!down.empty()) addKey(PxKey::toString(down.front()->ID));
    save();
    state = "select";
  }
}

void KeyBindMenu::addKey(const std::string& r) { bindInto(keys, blacklist, r); }
void KeyBindMenu::addKeyGamepad(const std::string& r) { bindInto(gpKeys, gpBlacklist, r); }

// Swaps when another direction already holds r. With A, S, W, D and LEFT selected, the list is ?,
// S, W, D and tempKey is A; pressing W empties index 2, puts A there and W at index 0, giving W,
// S, A, D. Pressing the row's old key finds no match, because the placeholder stands in its place,
// and simply writes it back.
void KeyBindMenu::bindInto(Entries& list, const std::vector<std::string>& refused, const std::string& r) {
  int swap = -1;
  for (size_t x = 0; x < list.size(); ++x) {
    // A copy, because list[x] may be emptied before the entry is compared with the refused names
    // and moved into lastKey.
    const std::optional<std::string> entry = list[x];
    if (entry == r) {
      swap = static_cast<int>(x);
      list[x] = std::nullopt;
    }
    if (listed(refused, entry)) {
      // A refused key stored elsewhere: it is dropped and named, and the
      // selected direction keeps its key rather than the placeholder.
      list[x] = std::nullopt;
      lastKey = *entry;
      list[curSelected] = tempKey;
      return;
    }
  }
  // The new key itself is refused: the old entry replaces the placeholder, and helpLine shows the
  // warning until a later bind succeeds and clears lastKey.
  if (listed(refused, r)) {
    list[curSelected] = tempKey;
    lastKey = r;
    return;
  }
  lastKey.clear();
  if (swap != -1) list[swap] = tempKey;
  list[curSelected] = r;
  playSound("scrollMenu");
}

// An empty entry is stored as null, which storedName reads back as missing. The controls reload
// last, so that they see the values just stored.
void KeyBindMenu::save() {
  auto store = [](const std::string& key, const std::optional<std::string>& name) {
    SaveSlotData::set(key, name ? kit::Value(*name) : kit::Value());
  };
  // Up, down, left, right: the slot's own order.
  for (size_t i : {2, 1, 0, 3}) store(KEY_SAVES[i], keys[i]);
  for (size_t i : {2, 1, 0, 3}) store(GAMEPAD_SAVES[i], gpKeys[i]);
  if (pxe::PxG::save) pxe::PxG::save->flush();
  if (PlayerSettings::player1) PlayerSettings::player1->controls->loadKeyBinds();
}

// Restores the keyboard list only; gpKeys keeps its entries. quit then saves both and closes the
// overlay.
void KeyBindMenu::reset() {
  for (size_t i = 0; i < 4; ++i) keys[i] = defaultKeys[i];
  quit();
}

void KeyBindMenu::quit() {
  // No branch in update matches this state, so further presses cannot rebind or quit again during
  // the fade.
  state = "exiting";
  save();
  if (OptionsMenu::instance) OptionsMenu::instance->acceptInput = true;
  pxe::TweenOptions fade;
  fade.ease = pxe::PxEase::expoInOut;
  pxe::PxTween::tween(keyTextDisplay, {{"alpha", 0}}, 1, fade);
  pxe::TweenOptions closing = fade;
  // The callback runs after the fade, when the overlay may already be gone, so it holds a weak
  // reference and does nothing if the lock fails.
  std::weak_ptr<kit::Object> self = weak_from_this();
  closing.onComplete = [self](pxe::PxTween&) {
    if (auto overlay = std::dynamic_pointer_cast<pxe::PxSubState>(self.lock())) overlay->close();
  };
  // The box fades for 1.1 seconds and the texts for 1, so closing on the box's completion lets the
  // texts finish first.
  pxe::PxTween::tween(blackBox, {{"alpha", 0}}, 1.1, closing);
  pxe::PxTween::tween(infoText, {{"alpha", 0}}, 1, fade);
}

}  // namespace game
