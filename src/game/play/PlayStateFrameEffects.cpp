#include <algorithm>

#include "game/play/Character.h"
#include "game/play/HealthIcon.h"
#include "game/play/PlayState.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "game/settings/Controls.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/LoadingState.h"
#include "game/shell/Paths.h"
#include "pxe/PxCamera.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/ui/PxBar.h"

namespace game {

// Song effects that run every frame (meteors, the pallowin death and its
// restart), the floating texts, and the script hooks on the chart.

namespace {

using pxe::PxG;

std::shared_ptr<pxe::PxSound> music() { return PxG::sound ? PxG::sound->music : nullptr; }

// The default position of a floating text, drawn near the opponent.
constexpr double NOT_GIVEN = -1111111111;

}  // namespace

void PlayState::fallMeteors() {
  if (!Stage || Stage->curStage != "reri") return;
  struct Meteor {
    std::shared_ptr<pxe::PxSprite> game::Stage::*sprite;
    double below;
    int32_t minX, maxX;
    double y;
  };
  static const Meteor meteors[] = {{&Stage::meteor1, 600, 100, 300, -2000},
                                   {&Stage::meteor2, 700, 500, 1200, -1350},
                                   {&Stage::meteor3, 900, 800, 1400, -1600}};
  for (const Meteor& m : meteors) {
    const auto& sprite = (*Stage).*m.sprite;
    if (sprite && sprite->y() > PxG::height + m.below) {
      sprite->set_x(PxG::random->int_(m.minX, m.maxX));
      sprite->set_y(m.y);
    }
  }
}

void PlayState::monoDeath() {
  if (boyfriend) boyfriend->stunned = true;
  persistentUpdate = false;
  persistentDraw = false;
  paused = true;
  startedCountdown = false;
  talking = true;
  if (auto m = music()) m->pause();
  if (vocals && vocals->playing()) vocals->pause();
  // In the reduced mode there is only the player's row of four.
  if (strumLineNotes)
    for (int i = 4; i < 8 && i < strumLineNotes->length; ++i)
      if (auto arrow = strumLineNotes->at(i))
        pxe::PxTween::tween(arrow, {{"x", -2200}}, 0.00001, {.ease = pxe::PxEase::linear});
  if (vocals) vocals->stop();
  if (auto m = music()) m->stop();
  isMonoDead = true;

  if (dad) {
    dad->debugMode = true;
    dad->playAnim("appearnotext", false, true);
    if (dad->animation) {
      std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
      dad->animation->finishCallback = [self](const std::string&) {
        if (auto screen = self.lock(); screen && dad) screen->remove(dad);
      };
    }
  }

  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  if (healthBar)
    pxe::PxTween::tween(healthBar, {{"alpha", 0}}, 1,
                        {.onComplete =
                             [self](pxe::PxTween&) {
                               auto screen = self.lock();
                               if (!screen) return;
                               for (const std::shared_ptr<pxe::PxSprite>& part :
                                    {std::static_pointer_cast<pxe::PxSprite>(screen->healthBar), screen->healthBarBG,
                                     std::static_pointer_cast<pxe::PxSprite>(screen->scoreTxt),
                                     std::static_pointer_cast<pxe::PxSprite>(screen->iconP1),
                                     std::static_pointer_cast<pxe::PxSprite>(screen->iconP2)})
                                 if (part) part->set_visible(false);
                             },
                         .ease = pxe::PxEase::linear});
  for (const std::shared_ptr<pxe::PxSprite>& part :
       {healthBarBG, std::static_pointer_cast<pxe::PxSprite>(scoreTxt), std::static_pointer_cast<pxe::PxSprite>(iconP1),
        std::static_pointer_cast<pxe::PxSprite>(iconP2)})
    if (part) pxe::PxTween::tween(part, {{"alpha", 0}}, 1, {.ease = pxe::PxEase::linear});
  if (playerStrums)
    playerStrums->forEach([](const std::shared_ptr<StaticArrow>& arrow) {
      pxe::PxTween::tween(arrow, {{"alpha", 0}}, 1, {.ease = pxe::PxEase::linear});
    });

  DiscordClient::changePresence("GAME OVER -- " + presenceSongLine(), presenceScoreLine(), iconRPC);
}

void PlayState::monoRestart() {
  if (!isMonoDead) return;
  auto c = controls();
  if (!c || !c->_accept || !c->_accept->check()) return;
  if (auto m = music()) m->stop();
  PxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), false));
}

// ---- floating texts -----------------------------------------------------------

void PlayState::createSpookyText(const std::string&, double x, double y) {
  spookySteps = curStep;
  spookyRendered = true;
  if (PxG::sound) PxG::sound->play(Paths::sound("staticSound", "mirelok"), 0.3);

  const double dadX = dad ? dad->x() : 0, dadY = dad ? dad->y() : 0;
  const double px = x != NOT_GIVEN ? x : PxG::random->float_(dadX + 40, dadX + 120);
  const double py = y != NOT_GIVEN ? y : PxG::random->float_(dadY + 200, dadY + 300);
  const std::string stage = Stage && Stage->curStage ? *Stage->curStage : "";

  if (textonetimelol) {
    mireloktextusual = std::make_shared<pxe::PxSprite>(0, 0);
    const bool reri = stage == "reri";
    mireloktextusual->set_frames(
        Paths::getSparrowAtlas(reri ? "characters/MirelokExStrings" : "characters/MirelokSingStrings", "mirelok"));
    const int count = reri ? 18 : 15;
    for (int i = 1; i <= count; ++i) {
      const std::string name = "text" + std::to_string(i);
      mireloktextusual->animation->addByPrefix(name, name, 24, false);
      mireloktextusual->animation->play(name);
    }
    textonetimelol = false;
    if (stage == "ostrand") mireloktextusual->setGraphicSize(static_cast<int>(mireloktextusual->width() * 2));
  }

  if (stage == "ostrand") {
    mireloktextusual->set_x(px + 1200);
    mireloktextusual->set_y(py + 300);
  } else if (stage == "reri") {
    mireloktextusual->set_x(px + 200);
    mireloktextusual->set_y(py - 40);
  } else {
    mireloktextusual->set_x(px);
    mireloktextusual->set_y(py);
  }
  // A number the sheet lacks (16 of the fifteen) keeps the current text.
  mireloktextusual->animation->play("text" + std::to_string(PxG::random->int_(1, 16)));
  add(mireloktextusual);
}

void PlayState::resetSpookyTextManual() {
  spookySteps = curStep;
  spookyRendered = true;
  if (PxG::sound) PxG::sound->play(Paths::sound("staticSound", "mirelok"), 1);
  resetSpookyText = true;
}

void PlayState::manuallymanuallyresetspookytextmanual() {
  if (mireloktextusual) remove(mireloktextusual);
  spookyRendered = false;
}

// ---- chart cleaning ---------------------------------------------------------------

void PlayState::poggers(bool cleanTheSong) {
  if (cleanTheSong) cleanedSong = SONG;
  SongData& song = cleanTheSong ? cleanedSong : SONG;
  auto time = [](const kit::Value& note) {
    auto array = note.asArray();
    return array && !array->empty() ? (*array)[0].asFloat() : 0.0;
  };
  auto notesOf = [](const SectionData& section) { return section.get("sectionNotes").asArray(); };

  const std::vector<SectionData> sections = song.sections();
  std::vector<kit::Value> pending;
  for (const SectionData& section : sections) {
    auto list = notesOf(section);
    if (!list) continue;
    std::vector<kit::Value> misplaced;
    for (const kit::Value& note : *list)
      if (time(note) < section.startTime() || time(note) > section.endTime()) misplaced.push_back(note);
    for (const kit::Value& note : misplaced) {
      pending.push_back(note);
      auto at = std::find_if(list->begin(), list->end(),
                             [&](const kit::Value& n) { return n.asArray() == note.asArray(); });
      if (at != list->end()) list->erase(at);
    }
  }
  for (const SectionData& section : sections) {
    auto list = notesOf(section);
    if (!list) continue;
    std::vector<kit::Value> placed;
    for (const kit::Value& note : pending)
      if (time(note) >= section.startTime() && time(note) < section.endTime()) {
        list->push_back(note);
        placed.push_back(note);
      }
    for (const kit::Value& note : placed) {
      auto at = std::find_if(pending.begin(), pending.end(),
                             [&](const kit::Value& n) { return n.asArray() == note.asArray(); });
      if (at != pending.end()) pending.erase(at);
    }
  }
  if (cleanTheSong) SONG = cleanedSong;
}

}  // namespace game
