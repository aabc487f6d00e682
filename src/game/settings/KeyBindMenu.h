#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pxe/PxState.h"

namespace pxe {
class PxGamepad;
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

// The overlay over the options screen in which the player rebinds the four
// direction keys, of the keyboard or of a gamepad (KeyBinds::gamepad says
// which; TAB switches). A refused key leaves the old one and a warning; a
// key another direction holds is swapped with it. Every bind is saved to the
// slot at once and the player's controls are reloaded from it.
class KeyBindMenu : public pxe::PxSubState {
  KIT_CLASS(KeyBindMenu)
  explicit KeyBindMenu(uint32_t bgColor = 0);

  using Entries = std::array<std::optional<std::string>, 4>;

  std::shared_ptr<pxe::PxText> keyTextDisplay;
  // The list order of every four-entry list below.
  const std::array<std::string, 4> keyText{"LEFT", "DOWN", "UP", "RIGHT"};
  const std::array<std::string, 4> defaultKeys{"A", "S", "W", "D"};
  const std::array<std::string, 4> defaultGpKeys{"DPAD_LEFT", "DPAD_DOWN", "DPAD_UP", "DPAD_RIGHT"};
  int curSelected = 0;
  Entries keys;
  Entries gpKeys;
  // What the selected direction held before input began.
  std::optional<std::string> tempKey = std::string();
  const std::vector<std::string> blacklist{"ESCAPE", "ENTER", "BACKSPACE", "SPACE", "TAB"};
  const std::vector<std::string> gpBlacklist{"START"};
  std::shared_ptr<pxe::PxSprite> blackBox;
  std::shared_ptr<pxe::PxText> infoText;
  // "select", "input", "waiting" or "exiting".
  std::string state = "select";
  // Updates since opening, counted up to 11.
  int frames = 0;
  // The key last refused; empty when there is no warning.
  std::string lastKey;

  // The save keys of the four directions, in list order.
  static const std::array<std::string, 4> KEY_SAVES;
  static const std::array<std::string, 4> GAMEPAD_SAVES;
  // The value a direction shows while it waits for its new key.
  static constexpr const char* PLACEHOLDER = "?";

  void create() override;
  void update(double elapsed) override;

  void textUpdate();
  void changeItem(int amount);
  void addKey(const std::string& r);
  void addKeyGamepad(const std::string& r);
  void save();
  void reset();
  void quit();

  // The help line: its opening form, or with the warning line after it.
  std::string helpLine(bool withWarning) const;

 private:
  void updateSelect(const std::shared_ptr<pxe::PxGamepad>& gamepad);
  void updateWaiting(const std::shared_ptr<pxe::PxGamepad>& gamepad);
  void bindInto(Entries& list, const std::vector<std::string>& refused, const std::string& r);
  Entries& editedList() { return editingGamepad_ ? gpKeys : keys; }
  static void playSound(const std::string& key);

  // Which list "input" marked with the placeholder: the waiting state binds
  // into that list and no other.
  bool editingGamepad_ = false;
};

}  // namespace game
