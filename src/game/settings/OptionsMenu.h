#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/settings/OptionCategory.h"
#include "game/shell/MusicBeatState.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

class Alphabet;

// The options screen: the four option categories, then the options of the
// chosen one. Confirm presses an option; left and right step an option that
// takes values, or else the saved note offset; the info line at the bottom
// shows the offset (or the option's value) and the selected entry's help.
// The slot is written at the end of every update, so every change is on
// disk the frame it is made.
class OptionsMenu : public MusicBeatState {
  KIT_CLASS(OptionsMenu)
  explicit OptionsMenu(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                       std::shared_ptr<pxe::TransitionData> transOut = nullptr);

  // The options screen created last: the key-binding option and the
  // rebinding overlay reach it here.
  static inline OptionsMenu* instance = nullptr;
  // The info line.
  static inline std::shared_ptr<pxe::PxText> versionShit;

  std::shared_ptr<pxe::PxText> selector;  // unused
  int curSelected = 0;
  std::vector<std::shared_ptr<OptionCategory>> options;
  // Off while the rebinding overlay is open.
  bool acceptInput = true;
  std::string currentDescription;
  std::shared_ptr<pxe::PxTypedGroup<Alphabet>> grpControls;
  std::shared_ptr<OptionCategory> currentSelectedCat;
  std::shared_ptr<pxe::PxSprite> blackBorder;
  bool isCat = false;
  bool isSettingControl = false;  // unused

  // The four categories with their options, in screen order.
  static std::vector<std::shared_ptr<OptionCategory>> buildCategories();

  void create() override;
  void update(double elapsed) override;
  void destroy() override;
  void changeSelection(int change = 0);

  // The info line for the current selection.
  std::string infoText() const;
  // "Offset (Left, Right, Shift for slow): " ... with the saved offset.
  std::string offsetLine() const;

 private:
  // The selected option when a category is open, else null.
  std::shared_ptr<Option> selectedOption() const;
  bool selectedTakesValues() const;
  // One bold menu row per text, the first one selected.
  void showRows(const std::vector<std::string>& texts);
  void showCategories();
  void handleBack();
  void handleMoves();
  void handleLeftRight();
  void handleConfirm();
  void changeOffset(double by);
};

}  // namespace game
