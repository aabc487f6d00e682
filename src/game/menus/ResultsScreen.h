#pragma once

#include <memory>
#include <string>

#include "pxe/PxState.h"

namespace pxe {
class PxSound;
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

class HitGraph;
class OFLSprite;

// The overlay at a song's end: judgement counts, score, accuracy, rank and
// rate slide in, with a graph of where each note was hit taken from the
// replay record of the song just played. Accept saves the result and goes to
// the main menu; F1 saves it and plays the song again.
class ResultsScreen : public pxe::PxSubState {
  KIT_CLASS(ResultsScreen)
  ResultsScreen();
  ~ResultsScreen() override;

  std::shared_ptr<pxe::PxSprite> background;
  std::shared_ptr<pxe::PxText> text;
  std::shared_ptr<pxe::PxSprite> anotherBackground;
  std::shared_ptr<HitGraph> graph;
  std::shared_ptr<OFLSprite> graphSprite;
  std::shared_ptr<pxe::PxText> comboText;
  std::shared_ptr<pxe::PxText> contText;
  std::shared_ptr<pxe::PxText> settingsText;
  std::shared_ptr<pxe::PxSound> music;

  void create() override;
  void update(double elapsed) override;
  void destroy() override;

 private:
  void saveResult();
  void fadeMusic();
};

}  // namespace game
