// The main menu's three button rows: building and flying them in, taking the
// song rows away again, and moving and showing each row's selection.
#include <array>

#include "game/menus/Eased.h"
#include "game/menus/MainMenuState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxPoint.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

namespace game {

// What tells the rows apart.
struct MainMenuState::RowLook {
  // Names under which appearRow registers the three animations and changeRow plays them.
  const char* idle;
  const char* selected;
  const char* locked;  // null: the row has no locks
  // A factor of the screen height: -1.6 starts a row above the screen and 1.6 starts it below.
  double startY;       // in game heights
  double x;
  // Button i comes to rest at restY + gapY * i, so row 1 stops at 100, 280 and 460.
  double restY, gapY;
  // Raised by the fly-in tweens through this bare pointer, without a check that the menu still
  // exists, so the flag must outlive them.
  bool* finished;
  // The save key that locks each button, by ID; null never locks.
  std::array<const char*, 4> lockKeys;
};

// The row is 1, 2 or 3 and is not checked; any other number would read outside the table.
const MainMenuState::RowLook& MainMenuState::rowLook(int row) {
  // Row 3's second and third buttons show each other's lock: kept as the
  // menu has always shown them.
  static const RowLook rows[] = {
      {"idle", "selected", nullptr, -1.6, 30, 100, 180, &finishedFunnyMove, {}},
      {"idle2", "selected2", "locked2", 1.6, 30, 60, 160, &finishedFunnyMove2,
       {nullptr, "drellwinterUnlocked", "calvorneUnlocked", "ostrandUnlocked"}},
      {"idle3", "selected3", "locked3", 1.6, 810, 60, 160, &finishedFunnyMove3,
       {"week2", "morquellUnlocked", "tesvanilUnlocked", "peltriskUnlocked"}},
  };
  return rows[row - 1];
}

// Returned by reference, so that changeRow moves the member itself. Anything but 1 or 2 means row
// 3, here and in the helpers below.
int32_t& MainMenuState::selection(int row) { return row == 1 ? curSelected : row == 2 ? curSelected2 : curSelected3; }

std::shared_ptr<MainMenuState::ButtonGroup> MainMenuState::group(int row) const {
  return row == 1 ? menuItems : row == 2 ? menuItems2 : menuItems3;
}

// For rows 2 and 3 this counts the unlocked entries and not the buttons drawn, so it is the
// smaller number while something is still locked.
int MainMenuState::bound(int row) const {
  if (row == 1) return static_cast<int>(optionShit.size());
  return static_cast<int>(row == 2 ? optionShitCount2.size() : optionShitCount3.size());
}

// A row cannot be stepped through until its fly-in has raised its flag, and rows 2 and 3 must also
// be the active row.
bool MainMenuState::stepAllowed(int row) const {
  if (row == 1) return finishedFunnyMove;
  return row == 2 ? finishedFunnyMove2 && startbuttons2 : finishedFunnyMove3 && startbuttons3;
}

// Differs from stepAllowed only for row 3, which is not highlighted while row 2 is active, so the
// two song rows never show a selection together.
bool MainMenuState::highlightAllowed(int row) const {
  if (row == 1) return finishedFunnyMove;
  return row == 2 ? finishedFunnyMove2 && startbuttons2 : finishedFunnyMove3 && startbuttons3 && !startbuttons2;
}

// A step of 0 only redraws the row, which is how the callers refresh it after a flag or a button
// has changed. With 3 entries, a step of 1 from 2 wraps to 0 and a step of -1 from 0 wraps to 2.
void MainMenuState::changeRow(int row, int huh) {
  const RowLook& look = rowLook(row);
  int32_t& selected = selection(row);
  if (stepAllowed(row)) {
    const int n = bound(row);
    selected += huh;
    // An empty row (nothing unlocked yet) keeps its selection on the first
    // button instead of pointing before it.
    if (selected >= n || n == 0)
      selected = 0;
    else if (selected < 0)
      selected = n - 1;
  }
  const bool highlight = highlightAllowed(row);
  group(row)->forEach([&](const std::shared_ptr<pxe::PxSprite>& button) {
    // The last animation played wins: idle first, then locked over it, then selected over both.
    button->animation->play(look.idle);
    // The ID indexes the four lock keys, so it is checked against their number first.
    if (look.locked && button->ID >= 0 && button->ID < 4) {
      const char* key = look.lockKeys[button->ID];
      if (key && !SaveSlotData::readBool(key)) button->animation->play(look.locked);
    }
    if (button->ID == selected && highlight) button->animation->play(look.selected, true);
    button->updateHitbox();
  });
}

void MainMenuState::changeItem(int huh) { changeRow(1, huh); }
void MainMenuState::changeItem2(int huh) { changeRow(2, huh); }
void MainMenuState::changeItem3(int huh) { changeRow(3, huh); }

void MainMenuState::appearRow(int row) {
  const RowLook& look = rowLook(row);
  const auto& items = row == 1 ? optionShit : row == 2 ? optionShit2 : optionShit3;
  auto frames = Paths::getSparrowAtlas("menuu/menubuttons", "mirelok");
  const bool antialiasing = SaveSlotData::readBool("antialiasing");
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& name = items[i];
    auto button = std::make_shared<pxe::PxSprite>(0, look.startY * pxe::PxG::height);
    button->set_frames(frames);
    button->setGraphicSize(static_cast<int>(button->width() * 0.62));
    button->animation->addByPrefix(look.idle, name + " off", 24);
    button->animation->addByPrefix(look.selected, name + " on", 24);
    if (look.locked) button->animation->addByPrefix(look.locked, name + " locked", 24);
    if (row == 1) button->animation->play(look.idle);
    // Has to be set before changeRow below, which finds the lock key and the selected button by
    // ID.
    button->ID = static_cast<int32_t>(i);
    // Row 1 gets a new set of buttons on each call. A button of the other rows joins its group
    // only while firstStart is set; otherwise changeRow does not reach it, though its tween still
    // runs and raises the row's flag.
    if (row == 1 || firstStart) group(row)->add(button);
    button->scrollFactor->set(0, 0);
    button->set_antialiasing(antialiasing);
    changeRow(row, 0);
    button->set_x(look.x);
    bool* finished = look.finished;
    // Each button takes 0.1 s longer than the one before it, and each raises the same flag when it
    // arrives. The row therefore accepts steps after 1 s, when button 0 is in place, while the
    // others are still moving.
    pxe::PxTween::tween(button, {{"y", look.restY + look.gapY * static_cast<double>(i)}},
                        1 + 0.1 * static_cast<double>(i),
                        eased(pxe::PxEase::expoInOut, [finished](pxe::PxTween&) { *finished = true; }));
  }
  if (row != 1) changeRow(row, 0);
}

void MainMenuState::appearbuttons1() { appearRow(1); }
void MainMenuState::appearbuttons2() { appearRow(2); }
void MainMenuState::appearbuttons3() { appearRow(3); }

void MainMenuState::backappearbuttons1() {
  auto self = weakSelf();
  // Holds the menu weakly, so a timer that fires after the menu has gone does nothing.
  auto later = [self](double seconds, std::function<void(MainMenuState&)> action) {
    std::make_shared<pxe::PxTimer>()->start(seconds, [self, action = std::move(action)](pxe::PxTimer&) {
      if (auto menu = self.lock()) action(*menu);
    });
  };
  auto glide = [](const std::shared_ptr<pxe::PxSprite>& sprite, double y, double duration) {
    pxe::PxTween::tween(sprite, {{"y", y}}, duration, eased(pxe::PxEase::quadInOut));
  };
  // confirmRow1 has sent the credits up and faded them to 0, so they are made visible again before
  // they come down.
  later(1.2, [glide](MainMenuState& menu) {
    menu.credits->set_y(-2000);
    menu.credits->set_alpha(1);
    glide(menu.credits, -418, 0.8);
  });
  // This lift ends at 0.4 s, well before the descent that starts at 1.0 s, so two tweens never
  // pull on the same chain at once.
  later(0.1, [glide](MainMenuState& menu) { glide(menu.chain3, -2762, 0.3); });
  later(1.0, [](MainMenuState& menu) { menu.appearbuttons1(); });
  later(1.0, [glide](MainMenuState& menu) { glide(menu.chain3, -385, 1.0); });
  later(0.1, [glide](MainMenuState& menu) { glide(menu.chain4, -2762, 0.3); });
  later(1.0, [glide](MainMenuState& menu) { glide(menu.chain4, -385, 1.0); });
  for (const auto& row : {menuItems3, menuItems2})
    row->forEach([&](const std::shared_ptr<pxe::PxSprite>& button) {
      // A weak pointer, so the waiting timer does not keep a removed button alive. The target is
      // worked out from where the button stands when the timer fires.
      std::weak_ptr<pxe::PxSprite> weakButton = button;
      later(1.0, [weakButton](MainMenuState&) {
        auto b = weakButton.lock();
        if (!b) return;
        pxe::PxTween::tween(b, {{"y", b->y() + 3000}}, 0.5,
                            eased(pxe::PxEase::quadInOut, [weakButton](pxe::PxTween&) {
                                   if (auto gone = weakButton.lock()) gone->kill();
                                 }));
      });
    });
}

}  // namespace game
