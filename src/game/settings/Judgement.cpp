#include "game/settings/Judgement.h"

#include "game/chart/Conductor.h"
#include "platform/core/Parse.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/HelperFunctions.h"

namespace game {

Judgement::Judgement(std::string description) {
  init(std::move(description));
  acceptValues = true;
}

// The slot's reader keeps the stored value within the range; the steps stop
// at its ends.
bool Judgement::left() {
  if (Conductor::safeFrames > MIN_FRAMES) step(-1);
  return true;
}

bool Judgement::right() {
  if (Conductor::safeFrames < MAX_FRAMES) step(1);
  return true;
}

void Judgement::step(int change) {
  Conductor::safeFrames += change;
  SaveSlotData::set("frames", Conductor::safeFrames);
  Conductor::recalculateTimings();
}

// The per-rating windows shown here follow the safe frames; the judgement
// itself uses fixed windows, only the total is the real one.
std::string Judgement::getValue() {
  auto ms = [](double x) { return kit::numberText(HelperFunctions::truncateFloat(x, 0)); };
  const double scale = Conductor::timeScale;
  return "Safe Frames: " + std::to_string(Conductor::safeFrames) + " - SIK: " + ms(45 * scale) +
         "ms GD: " + ms(90 * scale) + "ms BD: " + ms(135 * scale) + "ms SHT: " + ms(166 * scale) +
         "ms TOTAL: " + ms(Conductor::safeZoneOffset) + "ms";
}

}  // namespace game
