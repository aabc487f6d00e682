#pragma once

#include <memory>
#include <string>

#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxActionDigital;
class PxBasic;
class PxSound;
}  // namespace pxe

namespace game {

class Alphabet;

// What the pause, game-over and results overlays share.
namespace overlay {

// The ID of a sound that the pause overlay's hold on sounds passes over.
inline constexpr int kOwnSoundID = 9000;

// Whether a menu action fired this frame; a missing action never does.
bool fires(const std::shared_ptr<pxe::PxActionDigital>& action);

// The main menu lives with the menus and is made by its registered name; when
// it is not there the switch is logged and the current screen stays.
void switchToMainMenu();

// The difficulty of a play as the overlays show it: the three chart
// difficulties by name, 3 the hidden "RERI", anything else empty; upper case.
std::string difficultyLabel(int difficulty);

// The quiet menu loop: "breakfast", looped, silent, from a random point in
// its first half, registered in the engine's sound list.
std::shared_ptr<pxe::PxSound> startMenuLoop(int id = 0);

// Pauses every playing sound of the engine's list but those with the
// overlay's own ID.
void holdOtherSounds();

// Draws the object on the camera drawn last, over everything else.
void drawOnTopCamera(pxe::PxBasic& object);

// Menu rows relative to the selected one: each row's slot and, full for the
// selected row, 0.6 for the others, its alpha.
void highlightRows(pxe::PxTypedGroup<Alphabet>& rows, int selected);

// The save key of a song: blanks to "-", with the two renamed songs.
std::string scoreKey(const std::string& song);

}  // namespace overlay
}  // namespace game
