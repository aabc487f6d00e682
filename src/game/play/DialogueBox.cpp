/*
 * Runs the talk before a song: a box opens, lines are typed one at a time, and the accept key
 * moves on until the box fades and hands over to finishThing. The constructor chooses the look and
 * music by song name, and update drives everything after that. The front of dialogueList is the
 * current line; moving on erases it and starts the next. The flags go one way, from dialogueOpened
 * to dialogueStarted to isEnding, so each stage is entered once.
 */
#include "game/play/DialogueBox.h"

#include <algorithm>
#include <cctype>

#include "game/play/PlayState.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/addons/text/PxTypeText.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/util/PxTimer.h"

namespace game {

KIT_BIND(DialogueBox, pxe::PxBaseSpriteGroup, "game.play.DialogueBox") {
  b.field("curCharacter", &DialogueBox::curCharacter);
  b.field("dialogueOpened", &DialogueBox::dialogueOpened);
  b.field("dialogueStarted", &DialogueBox::dialogueStarted);
  b.field("isEnding", &DialogueBox::isEnding);
}

namespace {

constexpr const char* kFont = "Pixel Arial 11 Bold";

// White space as the dialogue file knows it: tab to carriage return, blank.
bool isBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Text made only of blanks gives an empty string, because begin then meets end.
std::string trimmed(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && isBlank(s[begin])) ++begin;
  while (end > begin && isBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// Each link may be null, for instance before a player has controls; that counts as not pressed.
bool acceptPressed() {
  auto player = PlayerSettings::player1;
  return player && player->controls && player->controls->_accept && player->controls->_accept->check();
}

}  // namespace

std::string DialogueBox::songName() {
  // Lower case lets the comparisons ignore how the song is spelled. The lambda takes unsigned char
  // because tolower is undefined for negative values.
  std::string name = PlayState::SONG.song();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

DialogueBox::DialogueBox(bool, std::vector<std::string> lines) : pxe::PxTypedSpriteGroup<pxe::PxSprite>(0, 0) {
  const std::string song = songName();
  if (song == "kovrin") startMusic("Satchel");
  if (song == "gastrel") startMusic("SatchelScary");

  // Larger than the screen and shifted up and left to cover it all. At 1280 by 720 it is 1664 by
  // 936 and reaches from -200 to 1464 across and from -200 to 736 down.
  bgFade = std::make_shared<pxe::PxSprite>(-200, -200);
  bgFade->makeGraphic(static_cast<int>(pxe::PxG::width * 1.3), static_cast<int>(pxe::PxG::height * 1.3),
                      0xFFB3DFD8);
  bgFade->scrollFactor->set(0, 0);
  bgFade->set_alpha(0);
  add(bgFade);
  // The timer holds only a weak pointer, so it does not keep the sprite alive. Five steps of 0.14
  // bring alpha from 0 to 0.7, and min stops rounding from passing it.
  std::weak_ptr<pxe::PxSprite> fade = bgFade;
  std::make_shared<pxe::PxTimer>()->start(
      0.83,
      [fade](pxe::PxTimer&) {
        if (auto f = fade.lock()) f->set_alpha(std::min(f->alpha() + 0.14, 0.7));
      },
      5);

  box = std::make_shared<pxe::PxSprite>(-20, 45);
  if (song == "pomidel") {
    pxe::PxG::sound->play(Paths::sound("ANGRY_TEXT_BOX"));
    giveBoxAtlas("tamble/pixelUI/dialogueBox-kovrinMad", "KOVRIN ANGRY IMPACT SPEECH", 4);
  } else if (song == "kovrin") {
    giveBoxAtlas("tamble/pixelUI/dialogueBox-pixel", "Text Box Appear", 4);
  } else if (song == "gastrel") {
    giveBoxAtlas("tamble/pixelUI/dialogueBox-evil", "Vedevi Textbox spawn", 11);
    auto face = std::make_shared<pxe::PxSprite>(320, 170);
    face->loadGraphic(Paths::image("tamble/vedeviFaceForward"));
    face->setGraphicSize(static_cast<int>(face->width() * 6));
    // Added before the portraits and the box, so it is drawn behind them.
    add(face);
  } else {
    // No look for this song: the box never opens.
    dialogueList = std::move(lines);
    // The portraits and both texts stay null after this return, so later methods must test them
    // before use.
    return;
  }
  dialogueList = std::move(lines);

  portraitLeft = makePortrait(-20, "tamble/kovrinPortrait", "Kovrin Portrait Enter");
  portraitRight = makePortrait(0, "tamble/bfPortrait", "Boyfriend portrait enter");

  box->animation->play("normalOpen");
  box->setGraphicSize(static_cast<int>(box->width() * PlayState::daPixelZoom * 0.9));
  box->updateHitbox();
  add(box);
  // Centring uses the width, so it has to follow updateHitbox. It replaces the x given at
  // construction.
  box->screenCenter(pxe::PxAxes::X);
  portraitLeft->screenCenter(pxe::PxAxes::X);

  handSelect = std::make_shared<pxe::PxSprite>(pxe::PxG::width * 0.9, pxe::PxG::height * 0.9);
  handSelect->loadGraphic(Paths::image("tamble/pixelUI/hand_textbox"));
  add(handSelect);

  const int fieldWidth = static_cast<int>(pxe::PxG::width * 0.6);
  // Sits two pixels right of and below swagDialogue and is added first, so it shows as a shadow.
  // update copies the typed text into it each frame.
  dropText = std::make_shared<pxe::PxText>(242, 502, fieldWidth, "", 32);
  dropText->set_font(kFont);
  dropText->set_color(0xFFD89494);
  add(dropText);

  swagDialogue = std::make_shared<pxe::PxTypeText>(240, 500, fieldWidth, "", 32);
  swagDialogue->set_font(kFont);
  swagDialogue->set_color(0xFF3F2021);
  if (auto typing = pxe::PxG::sound->load(Paths::sound("pixelText"), 0.6)) swagDialogue->sounds = {typing};
  add(swagDialogue);
}

// Loops the track and raises it from silence to 0.8 in one second. The sound is kept in a member
// so that endDialogue can fade it out.
void DialogueBox::startMusic(const std::string& key) {
  sound = std::make_shared<pxe::PxSound>();
  sound->loadEmbedded(Paths::music(key), true);
  sound->set_volume(0);
  pxe::PxG::sound->list->add(sound);
  sound->fadeIn(1, 0, 0.8);
}

// "normal" is a single frame of the opening animation, held once the box is open: frame 4 or 11,
// depending on the sheet. box must already exist.
void DialogueBox::giveBoxAtlas(const std::string& atlas, const std::string& openPrefix, int normalFrame) {
  box->set_frames(Paths::getSparrowAtlas(atlas));
  box->animation->addByPrefix("normalOpen", openPrefix, 24, false);
  box->animation->addByIndices("normal", openPrefix, {normalFrame}, "", 24);
}

std::shared_ptr<pxe::PxSprite> DialogueBox::makePortrait(double x, const std::string& atlas,
                                                         const std::string& prefix) {
  auto portrait = std::make_shared<pxe::PxSprite>(x, 40);
  portrait->set_frames(Paths::getSparrowAtlas(atlas));
  portrait->animation->addByPrefix("enter", prefix, 24, false);
  portrait->setGraphicSize(static_cast<int>(portrait->width() * PlayState::daPixelZoom * 0.9));
  portrait->updateHitbox();
  portrait->scrollFactor->set(0, 0);
  add(portrait);
  portrait->set_visible(false);
  return portrait;
}

// Splits the front line into speaker and text, and overwrites it with the text alone, so it must
// run once per line. ":dad:Hello: you" gives the speaker "dad" and the text "Hello: you".
void DialogueBox::cleanDialog() {
  if (dialogueList.empty()) return;
  const std::string& line = dialogueList[0];
  // The speaker sits between the first two colons; later colons stay in
  // the text. A line without a colon has no speaker.
  std::vector<std::string> fields;
  size_t begin = 0;
  for (size_t colon; (colon = line.find(':', begin)) != std::string::npos; begin = colon + 1)
    fields.push_back(line.substr(begin, colon - begin));
  fields.push_back(line.substr(begin));
  curCharacter = fields.size() > 1 ? fields[1] : std::string();
  // Counts the speaker and two colons, 3 + 2 = 5 for ":dad:", which relies on the line starting
  // with a colon.
  const size_t cut = curCharacter.size() + 2;
  dialogueList[0] = trimmed(cut < line.size() ? line.substr(cut) : std::string());
}

void DialogueBox::startDialogue() {
  cleanDialog();
  if (swagDialogue) {
    swagDialogue->resetText(dialogueList.empty() ? std::string() : dialogueList[0]);
    swagDialogue->start(0.04, true);
  }
  auto enter = [](const std::shared_ptr<pxe::PxSprite>& shown, const std::shared_ptr<pxe::PxSprite>& hidden) {
    if (!shown || !hidden) return;
    hidden->set_visible(false);
    // The entrance plays only for a hidden portrait, so a speaker with several lines in a row does
    // not enter again.
    if (!shown->visible()) {
      shown->set_visible(true);
      shown->animation->play("enter");
    }
  };
  if (curCharacter == "dad") enter(portraitLeft, portraitRight);
  if (curCharacter == "bf") enter(portraitRight, portraitLeft);
}

void DialogueBox::update(double elapsed) {
  const std::string song = songName();
  // Repeated each frame because startDialogue shows this portrait whenever "dad" speaks.
  if ((song == "pomidel" || song == "gastrel") && portraitLeft) portraitLeft->set_visible(false);
  if (song == "gastrel" && swagDialogue && dropText) {
    swagDialogue->set_color(0xFFFFFFFF);
    dropText->set_color(0xFF000000);
  }
  if (dropText && swagDialogue) dropText->set_text(swagDialogue->text());

  const auto& current = box->animation->curAnim();
  // Playing "normal" changes the current name, so this branch runs once.
  if (current && current->name == "normalOpen" && current->finished) {
    box->animation->play("normal");
    dialogueOpened = true;
  }
  if (dialogueOpened && !dialogueStarted) {
    startDialogue();
    dialogueStarted = true;
  }

  if (dialogueStarted && acceptPressed()) {
    pxe::PxG::sound->play(Paths::sound("clickText"), 0.8);
    // The last line stays in the list. With three lines, two presses move on and the third ends
    // the talk; isEnding keeps further presses from ending it again.
    if (dialogueList.size() < 2) {
      if (!isEnding) endDialogue();
    } else {
      dialogueList.erase(dialogueList.begin());
      startDialogue();
    }
  }
  pxe::PxTypedSpriteGroup<pxe::PxSprite>::update(elapsed);
}

// Five steps 0.2 seconds apart take the box from 1 to 0 and the background from 0.7 to 0. The
// second timer fires at 1.2 seconds, after the last step at 1.0.
void DialogueBox::endDialogue() {
  isEnding = true;
  const std::string song = songName();
  if ((song == "kovrin" || song == "gastrel") && sound) sound->fadeOut(2.2, 0);

  // The weak pointer lets the owner drop the box while timers are pending. shared_from_this
  // requires that a shared_ptr owns this object.
  std::weak_ptr<DialogueBox> self = std::static_pointer_cast<DialogueBox>(shared_from_this());
  std::make_shared<pxe::PxTimer>()->start(
      0.2,
      [self](pxe::PxTimer&) {
        auto box = self.lock();
        if (!box) return;
        box->box->set_alpha(box->box->alpha() - 0.2);
        box->bgFade->set_alpha(box->bgFade->alpha() - 0.14);
        if (box->portraitLeft) box->portraitLeft->set_visible(false);
        if (box->portraitRight) box->portraitRight->set_visible(false);
        if (box->swagDialogue) {
          box->swagDialogue->set_alpha(box->swagDialogue->alpha() - 0.2);
          if (box->dropText) box->dropText->set_alpha(box->swagDialogue->alpha());
        }
      },
      5);
  std::make_shared<pxe::PxTimer>()->start(1.2, [self](pxe::PxTimer&) {
    // Locking keeps the box alive through finishThing, even if that callback releases the owner's
    // pointer, so kill still has an object to act on.
    auto box = self.lock();
    if (!box) return;
    // An owner that set no callback still gets its box taken down.
    if (box->finishThing) box->finishThing();
    box->kill();
  });
}

}  // namespace game
