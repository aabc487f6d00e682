/*
 * Runs the options screen as one list with two levels: the categories and, after a confirm, the
 * options of the chosen one, with isCat telling which is showing. While acceptInput is set, update
 * handles back, moves, left and right, then confirm; these change the index, an option or the
 * offset in the save slot. changeSelection brings row positions, description and info line into
 * step with curSelected, so code that replaces the rows sets the index and calls it afterwards.
 * The static instance lets KeyBindMenu suspend this screen's input.
 */
#include "game/settings/OptionsMenu.h"

#include "game/menus/Alphabet.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/ConfirmOption.h"
#include "game/settings/Controls.h"
#include "game/settings/DFJKOption.h"
#include "game/settings/InfoLine.h"
#include "game/settings/Judgement.h"
#include "platform/core/Parse.h"
#include "game/settings/PlayerSettings.h"
#include "game/settings/SaveSlotData.h"
#include "game/settings/ToggleOption.h"
#include "game/shell/HelperFunctions.h"
#include "game/shell/Paths.h"
#include "platform/core/Log.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/util/PxSave.h"

namespace game {

KIT_BIND(OptionsMenu, MusicBeatState, "game.settings.OptionsMenu") {
  b.field("curSelected", &OptionsMenu::curSelected);
  b.field("acceptInput", &OptionsMenu::acceptInput);
  b.field("isCat", &OptionsMenu::isCat);
  b.method("changeSelection", &OptionsMenu::changeSelection);
}

namespace {

using pxe::PxKey;

// Without a keyboard object this is false, so held and tapped need no check of their own.
bool key(int code, int status) { return pxe::PxG::keys && pxe::PxG::keys->checkStatus(code, status); }
bool held(int code) { return key(code, pxe::PxInputState::PRESSED); }
bool tapped(int code) { return key(code, pxe::PxInputState::JUST_PRESSED); }

void playScroll(double volume = 1) {
  if (pxe::PxG::sound) pxe::PxG::sound->play(Paths::sound("scrollMenu"), volume);
}

// The main menu belongs to the menus; it is made by its registered name.
void switchToMainMenu() {
  // The cast also gives null when the created object is not a PxState; either way the screen stays
  // and logs a warning.
  auto menu = std::dynamic_pointer_cast<pxe::PxState>(kit::ClassRegistry::create("game.menus.MainMenuState"));
  if (menu)
    pxe::PxG::switchState(menu);
  else
    kit::logWarning("The main menu is not available; staying on the options screen.");
}

}  // namespace

OptionsMenu::OptionsMenu(std::shared_ptr<pxe::TransitionData> transIn, std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)), options(buildCategories()) {}

// The order here is the order on screen, and curSelected indexes these lists directly, so moving
// an entry moves its row with it. The options are built once, in the constructor, and keep their
// labels while the player moves between categories.
std::vector<std::shared_ptr<OptionCategory>> OptionsMenu::buildCategories() {
  using std::make_shared;
  // Without a first player this is null, and DFJKOption is built with that null.
  auto controls = PlayerSettings::player1 ? PlayerSettings::player1->controls : nullptr;
  return {
      make_shared<OptionCategory>(
          "Gameplay",
          std::vector<std::shared_ptr<Option>>{
              make_shared<DFJKOption>(controls),
              make_shared<DownscrollOption>("Toggle making the notes scroll down rather than up."),
              make_shared<GhostTapOption>(
                  "Toggle counting pressing a directional input when no arrow is there as a miss."),
              make_shared<Judgement>("Customize your Hit Timings. (LEFT or RIGHT)"),
              make_shared<ResetButtonOption>("Toggle pressing R to gameover."),
              make_shared<InstantRespawn>("Toggle if you instantly respawn after dying.")}),
      make_shared<OptionCategory>(
          "Appearance",
          std::vector<std::shared_ptr<Option>>{
              make_shared<EditorRes>("Not showing the editor grid will greatly increase editor performance"),
              make_shared<DistractionsAndEffectsOption>("Toggle stage distractions that can hinder your gameplay."),
              make_shared<StepManiaOption>(
                  "Sets the colors of the arrows depending on quantization instead of direction."),
              make_shared<SongPositionOption>("Show the song's current position as a scrolling bar."),
              make_shared<NPSDisplayOption>("Shows your current Notes Per Second on the info bar."),
              make_shared<RainbowFPSOption>("Make the FPS Counter flicker through rainbow colors.")}),
      make_shared<OptionCategory>(
          "Misc",
          std::vector<std::shared_ptr<Option>>{
              make_shared<FPSOption>("Toggle the FPS Counter"),
              make_shared<FlashingLightsOption>(
                  "Toggle flashing lights that can cause epileptic seizures and strain."),
              make_shared<AntialiasingOption>(
                  "Toggle antialiasing, improving graphics quality at a slight performance penalty."),
              make_shared<MissSoundsOption>("Toggle miss sounds playing when you don't hit a note."),
              make_shared<Optimization>("No characters or backgrounds. Just a usual rhythm game layout."),
              make_shared<ScrollDirChanges>("Disables the changing of scroll direction in a certain song"),
              make_shared<BotPlay>("if you click on it, you suck.")}),
      make_shared<OptionCategory>(
          "Saves and Data",
          std::vector<std::shared_ptr<Option>>{
              make_shared<ResetScoreOption>("Reset your score on all songs and weeks. This is irreversible!"),
              make_shared<LockWeeksOption>("Reset your story mode progress. This is irreversible!"),
              make_shared<ResetSettings>("Reset ALL your settings. This is irreversible!")}),
  };
}

void OptionsMenu::create() {
  clean();
  instance = this;

  auto background = std::make_shared<pxe::PxSprite>(0, 0, Paths::image("menuDesat"));
  background->setGraphicSize(static_cast<int>(background->width() * 1.1));
  background->updateHitbox();
  background->screenCenter();
  background->set_antialiasing(SaveSlotData::readBool("antialiasing"));
  add(background);

  grpControls = std::make_shared<pxe::PxTypedGroup<Alphabet>>();
  add(grpControls);
  showCategories();

  // The band is made from the text, so the text comes first. It is added after the band, and both
  // exist before changeSelection writes the first description into the line.
  versionShit = InfoLine::makeText(offsetLine(), 12);
  blackBorder = InfoLine::makeBand(*versionShit);
  add(blackBorder);
  add(versionShit);
  InfoLine::slideUp(versionShit, blackBorder);

  changeSelection();
  MusicBeatState::create();
}

void OptionsMenu::destroy() {
  // Clears the pointer only if it is still this screen's, so that destroying an old screen does
  // not unset a newer one that has already registered itself.
  if (instance == this) instance = nullptr;
  MusicBeatState::destroy();
}

// Replaces the whole list. Row i starts at y = 30 + 70 * i, so the third row starts at 170; row
// order equals the order of texts, which lets handleConfirm use curSelected as a row index.
void OptionsMenu::showRows(const std::vector<std::string>& texts) {
  grpControls->clear();
  for (size_t i = 0; i < texts.size(); ++i) {
    auto row = std::make_shared<Alphabet>(0, 30 + 70.0 * static_cast<double>(i), texts[i], true, false);
    row->isMenuItem = true;
    row->targetY = static_cast<double>(i);
    grpControls->add(row);
  }
}

void OptionsMenu::showCategories() {
  std::vector<std::string> names;
  for (const auto& category : options) names.push_back(category->getName());
  showRows(names);
}

// Null on the category level and for an index outside the list. isCat is tested as well as the
// pointer because currentSelectedCat keeps its old category after the player goes back.
std::shared_ptr<Option> OptionsMenu::selectedOption() const {
  if (!isCat || !currentSelectedCat) return nullptr;
  const auto& list = currentSelectedCat->getOptions();
  return curSelected >= 0 && curSelected < static_cast<int>(list.size()) ? list[curSelected] : nullptr;
}

bool OptionsMenu::selectedTakesValues() const {
  auto option = selectedOption();
  return option && option->getAccept();
}

// Only the shown number goes through truncateFloat; the slot keeps the full sum, in which repeated
// steps of 0.1 can leave digits such as 0.30000000000000004.
std::string OptionsMenu::offsetLine() const {
  const double offset = HelperFunctions::truncateFloat(SaveSlotData::readFloat("offset"), 2);
  return "Offset (Left, Right, Shift for slow): " + kit::numberText(offset) + " - Description - " + currentDescription;
}

std::string OptionsMenu::infoText() const {
  // getValue is asked for only after getAccept has said yes, since the base version throws.
  if (selectedTakesValues()) return selectedOption()->getValue() + " - Description - " + currentDescription;
  return offsetLine();
}

void OptionsMenu::changeSelection(int change) {
  playScroll(0.4);
  const int rows = grpControls ? static_cast<int>(grpControls->members->size()) : 0;
  // Wraps at both ends. With the six Gameplay rows, going up from 0 gives -1 and then 5, and going
  // down from 5 gives 6 and then 0.
  curSelected += change;
  if (curSelected < 0) curSelected = rows - 1;
  if (curSelected >= rows) curSelected = 0;

  auto option = selectedOption();
  currentDescription = isCat && option ? option->getDescription() : "Please select a category";
  if (versionShit) versionShit->set_text(infoText());

  if (!grpControls) return;
  int i = 0;
  for (const auto& row : *grpControls->members) {
    if (!row) continue;
    // Positions are relative to the selection: with row 2 selected, row 0 gets -2 and row 2 gets
    // 0, the one value drawn at full opacity.
    row->targetY = i - curSelected;
    row->set_alpha(row->targetY == 0 ? 1 : 0.6);
    ++i;
  }
}

void OptionsMenu::update(double elapsed) {
  MusicBeatState::update(elapsed);
  if (acceptInput) {
    handleBack();
    handleMoves();
    handleLeftRight();
    // Refreshed after the left and right step, so the line shows the new value in the same update.
    versionShit->set_text(infoText());
    auto playerControls = controls();
    if (playerControls && playerControls->_reset->check()) SaveSlotData::set("offset", 0);
    handleConfirm();
  }
  // Outside the acceptInput test, so values stored while an overlay has the input are flushed too.
  if (pxe::PxG::save) pxe::PxG::save->flush();
}

// Back goes up one level: from a category to the category list, and from there to the main menu.
void OptionsMenu::handleBack() {
  auto playerControls = controls();
  if (!playerControls || !playerControls->_back->check()) return;
  if (!isCat) {
    switchToMainMenu();
    return;
  }
  isCat = false;
  showCategories();
  // The old index belongs to the other list: the last row of Misc is 6, while the category list
  // ends at 3.
  curSelected = 0;
  changeSelection(0);
}

void OptionsMenu::handleMoves() {
  if (auto gamepad = pxe::PxG::gamepads ? pxe::PxG::gamepads->lastActive : nullptr) {
    if (gamepad->justPressed->check(pxe::PxGamepadInputID::DPAD_UP)) {
      playScroll();
      changeSelection(-1);
    }
    if (gamepad->justPressed->check(pxe::PxGamepadInputID::DPAD_DOWN)) {
      playScroll();
      changeSelection(1);
    }
  }
  if (tapped(PxKey::UP)) changeSelection(-1);
  if (tapped(PxKey::DOWN)) changeSelection(1);
}

void OptionsMenu::handleLeftRight() {
  const bool slow = held(PxKey::SHIFT);
  if (isCat && selectedTakesValues()) {
    auto option = selectedOption();
    // With SHIFT the value follows the held key every frame.
    auto active = slow ? held : tapped;
    // Two separate tests, so with both keys active the option steps right and then left. For the
    // offset below, right wins and left is ignored.
    if (active(PxKey::RIGHT)) option->right();
    if (active(PxKey::LEFT)) option->left();
    return;
  }
  // Here SHIFT is the slow mode: one step per press instead of per frame.
  auto active = slow ? tapped : held;
  if (active(PxKey::RIGHT))
    changeOffset(0.1);
  else if (active(PxKey::LEFT))
    changeOffset(-0.1);
}

// Clamping to the range of the offset keeps a held key from storing a value beyond its ends.
void OptionsMenu::changeOffset(double by) {
  SaveSlotData::set("offset", BrelEngineData::OFFSET.clamp(SaveSlotData::readFloat("offset") + by));
}

void OptionsMenu::handleConfirm() {
  auto playerControls = controls();
  if (!playerControls || !playerControls->_accept->check()) return;
  if (isCat) {
    auto option = selectedOption();
    // A true result means the label changed, so only that row is retyped and the rest of the list
    // stays in place.
    if (option && option->press()) {
      auto row = (*grpControls->members)[curSelected];
      if (row) row->reType(option->getDisplay());
    }
  } else {
    // Opens the category under the cursor. The index returns to 0 before changeSelection, which
    // then describes the first option instead of the category's position.
    currentSelectedCat = options[curSelected];
    isCat = true;
    std::vector<std::string> labels;
    for (const auto& option : currentSelectedCat->getOptions()) labels.push_back(option->getDisplay());
    showRows(labels);
    curSelected = 0;
  }
  changeSelection();
}

}  // namespace game
