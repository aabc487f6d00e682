#include "game/play/PlayState.h"

#include "game/chart/Conductor.h"
#include "game/chart/EtternaFunctions.h"
#include "game/chart/Ratings.h"
#include "game/chart/Replay.h"
#include "game/lua/ModchartState.h"
#include "game/play/Character.h"
#include "game/play/HealthIcon.h"
#include "game/play/Note.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "game/play/WiggleEffect.h"
#include "game/shell/Paths.h"
#include "game/shell/WebmHandler.h"
#include "pxe/PxCamera.h"
#include "pxe/PxSprite.h"
#include "pxe/system/PxSound.h"
#include "pxe/text/PxText.h"
#include "pxe/ui/PxBar.h"

namespace game {

namespace {

// A static reached by name through any play screen.
template <class V>
void bindStatic(kit::ClassBuilder<PlayState>& b, const char* name, V& ref) {
  b.custom(
      name, [&ref](const PlayState&) { return kit::toValue(ref); },
      [&ref](PlayState&, const kit::Value& v) { ref = kit::fromValue<V>(v); });
}

}  // namespace

KIT_BIND(PlayState, MusicBeatState, "game.play.PlayState") {
  bindStatic(b, "isStoryMode", PlayState::isStoryMode);
  bindStatic(b, "storyWeek", PlayState::storyWeek);
  bindStatic(b, "storyDifficulty", PlayState::storyDifficulty);
  bindStatic(b, "campaignScore", PlayState::campaignScore);
  bindStatic(b, "campaignMisses", PlayState::campaignMisses);
  bindStatic(b, "campaignSicks", PlayState::campaignSicks);
  bindStatic(b, "campaignGoods", PlayState::campaignGoods);
  bindStatic(b, "campaignBads", PlayState::campaignBads);
  bindStatic(b, "campaignShits", PlayState::campaignShits);
  bindStatic(b, "sicks", PlayState::sicks);
  bindStatic(b, "goods", PlayState::goods);
  bindStatic(b, "bads", PlayState::bads);
  bindStatic(b, "shits", PlayState::shits);
  bindStatic(b, "misses", PlayState::misses);
  bindStatic(b, "highestCombo", PlayState::highestCombo);
  bindStatic(b, "songMultiplier", PlayState::songMultiplier);
  bindStatic(b, "startTime", PlayState::startTime);
  bindStatic(b, "songOffset", PlayState::songOffset);
  bindStatic(b, "isSM", PlayState::isSM);
  bindStatic(b, "pathToSm", PlayState::pathToSm);
  bindStatic(b, "loadRep", PlayState::loadRep);
  bindStatic(b, "offsetTesting", PlayState::offsetTesting);
  bindStatic(b, "inResults", PlayState::inResults);
  bindStatic(b, "generatedMusic", PlayState::generatedMusic);
  bindStatic(b, "prevCamFollow", PlayState::prevCamFollow);
  bindStatic(b, "dad", PlayState::dad);
  bindStatic(b, "gf", PlayState::gf);
  bindStatic(b, "boyfriend", PlayState::boyfriend);
  bindStatic(b, "Stage", PlayState::Stage);
  bindStatic(b, "strumLineNotes", PlayState::strumLineNotes);
  bindStatic(b, "playerStrums", PlayState::playerStrums);
  bindStatic(b, "cpuStrums", PlayState::cpuStrums);
  bindStatic(b, "songPosBG", PlayState::songPosBG);
  bindStatic(b, "songPosBar", PlayState::songPosBar);
  bindStatic(b, "luaModchart", PlayState::luaModchart);
  bindStatic(b, "webmHandler", PlayState::webmHandler);
  bindStatic(b, "daPixelZoom", PlayState::daPixelZoom);
  bindStatic(b, "theFunne", PlayState::theFunne);
  bindStatic(b, "repPresses", PlayState::repPresses);
  bindStatic(b, "repReleases", PlayState::repReleases);
  bindStatic(b, "pi", PlayState::pi);

  b.field("curSong", &PlayState::curSong);
  b.field("vocals", &PlayState::vocals);
  b.field("notes", &PlayState::notes);
  b.field("songLength", &PlayState::songLength);
  b.field("songPositionBar", &PlayState::songPositionBar);
  b.field("songTime", &PlayState::songTime);
  b.field("previousFrameTime", &PlayState::previousFrameTime);
  b.field("lastReportedPlayheadPosition", &PlayState::lastReportedPlayheadPosition);
  b.field("previousRate", &PlayState::previousRate);
  b.field("startingSong", &PlayState::startingSong);
  b.field("songStarted", &PlayState::songStarted);
  b.field("startedCountdown", &PlayState::startedCountdown);
  b.field("endingSong", &PlayState::endingSong);
  b.field("paused", &PlayState::paused);
  b.field("canPause", &PlayState::canPause);
  b.field("stopUpdate", &PlayState::stopUpdate);
  b.field("updateFrame", &PlayState::updateFrame);
  b.field("executeModchart", &PlayState::executeModchart);
  b.field("currentLuaIndex", &PlayState::currentLuaIndex);
  b.field("showCountdown", &PlayState::showCountdown);
  b.field("health", &PlayState::health);
  b.field("combo", &PlayState::combo);
  b.field("songScore", &PlayState::songScore);
  b.field("songScoreDef", &PlayState::songScoreDef);
  b.field("accuracy", &PlayState::accuracy);
  b.field("totalNotesHit", &PlayState::totalNotesHit);
  b.field("totalPlayed", &PlayState::totalPlayed);
  b.field("nps", &PlayState::nps);
  b.field("maxNPS", &PlayState::maxNPS);
  b.field("offsetTest", &PlayState::offsetTest);
  b.field("timeShown", &PlayState::timeShown);
  b.field("camFollow", &PlayState::camFollow);
  b.field("camZooming", &PlayState::camZooming);
  b.field("gfSpeed", &PlayState::gfSpeed);
  b.field("idleToBeat", &PlayState::idleToBeat);
  b.field("idleBeat", &PlayState::idleBeat);
  b.field("idlecam", &PlayState::idlecam);
  b.field("camgf", &PlayState::camgf);
  b.field("allowedToHeadbang", &PlayState::allowedToHeadbang);
  b.field("talking", &PlayState::talking);
  b.field("cannotDie", &PlayState::cannotDie);
  b.field("isMonoDead", &PlayState::isMonoDead);
  b.field("inCutscene", &PlayState::inCutscene);
  b.field("isReriMode", &PlayState::isReriMode);
  b.field("camGame", &PlayState::camGame);
  b.field("camChains", &PlayState::camChains);
  b.field("camHUD", &PlayState::camHUD);
  b.field("camHUD2", &PlayState::camHUD2);
  b.field("camSustains", &PlayState::camSustains);
  b.field("camNotes", &PlayState::camNotes);
  b.field("strumLine", &PlayState::strumLine);
  b.field("healthBarBG", &PlayState::healthBarBG);
  b.field("healthBar", &PlayState::healthBar);
  b.field("iconP1", &PlayState::iconP1);
  b.field("iconP2", &PlayState::iconP2);
  b.field("scoreTxt", &PlayState::scoreTxt);
  b.field("originalX", &PlayState::originalX);
  b.field("replayTxt", &PlayState::replayTxt);
  b.field("botPlayState", &PlayState::botPlayState);
  b.field("storyDifficultyText", &PlayState::storyDifficultyText);
  b.field("iconRPC", &PlayState::iconRPC);
  b.field("detailsText", &PlayState::detailsText);
  b.field("detailsPausedText", &PlayState::detailsPausedText);
  b.field("useVideo", &PlayState::useVideo);
  b.field("removedVideo", &PlayState::removedVideo);
  b.field("jumpscareSizeInterval", &PlayState::jumpscareSizeInterval);
  b.field("jumpScareTimer", &PlayState::jumpScareTimer);
  b.field("spookySteps", &PlayState::spookySteps);
  b.field("spookyRendered", &PlayState::spookyRendered);
  b.field("resetSpookyText", &PlayState::resetSpookyText);
  b.field("textonetimelol", &PlayState::textonetimelol);
  b.field("fakemusthitsection", &PlayState::fakemusthitsection);
  b.field("usedTimeTravel", &PlayState::usedTimeTravel);
  b.field("loopsLeft", &PlayState::loopsLeft);
  b.field("beatcounter", &PlayState::beatcounter);
  b.field("spacecounter", &PlayState::spacecounter);

  b.method("startCountdown", &PlayState::startCountdown);
  b.method("startSong", &PlayState::startSong);
  b.method("endSong", &PlayState::endSong);
  b.method("resyncVocals", &PlayState::resyncVocals);
  b.method("tweenCamIn", &PlayState::tweenCamIn);
  b.method("updateAccuracy", &PlayState::updateAccuracy);
  b.method("appearStaticArrows", &PlayState::appearStaticArrows);
  b.method("recalculateAllSectionTimes", &PlayState::recalculateAllSectionTimes);
  b.method("findByTimeIndex", &PlayState::findByTimeIndex);
  b.method("camera_on_gf", &PlayState::camera_on_gf);
  b.method("jumpscare", &PlayState::jumpscare);
  b.method("gruntdead", &PlayState::gruntdead);
}

PlayState::PlayState(std::shared_ptr<pxe::TransitionData> transIn, std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)),
      previousRate(songMultiplier),
      wiggleShit(std::make_shared<WiggleEffect>()) {}

PlayState::~PlayState() = default;

std::string PlayState::judgeNote(double strumTime) { return Ratings::judgeNote(strumTime, songMultiplier); }

double PlayState::wife3(double maxms) { return EtternaFunctions::wife3(maxms, Conductor::timeScale, songMultiplier); }

PlayTally PlayState::tally() {
  PlayTally t;
  t.misses = misses;
  t.goods = goods;
  t.bads = bads;
  t.shits = shits;
  t.botPlay = PlayStateChangeables::botPlay;
  t.loadRep = loadRep;
  return t;
}

void PlayState::create() {}

void PlayState::destroy() {
  removeKeyListeners();
  MusicBeatState::destroy();
}

void PlayState::removeKeyListeners() { keyListeners_.reset(); }

std::string PlayState::songFolderName(const std::string& song) { return Paths::songFolder(song); }

}  // namespace game
