/*
 * Sets up and tears down the play screen for one song, and publishes its statics, fields and
 * methods by name. Set-up clears the last song's counts, reads the settings, lets a modchart or a
 * replay override some of them, then builds cameras, tempo data, characters, receptors, notes,
 * script, HUD and key listeners in that order. Later steps read what earlier ones left in members
 * and statics, so the order matters. The statics outlive the screen, so whatever the next song
 * must not inherit has to be reset or replaced here. Teardown stops key input first and runs the
 * base teardown last.
 */
#include "game/play/PlayState.h"

#include <algorithm>

#include "game/chart/Conductor.h"
#include "game/chart/Event.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/EtternaFunctions.h"
#include "game/chart/Ratings.h"
#include "game/chart/Replay.h"
#include "game/lua/ModchartState.h"
#include "game/play/Character.h"
#include "game/play/DialogueBox.h"
#include "game/play/HealthIcon.h"
#include "game/play/Note.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "game/play/WiggleEffect.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/HelperFunctions.h"
#include "game/shell/Main.h"
#include "game/shell/Paths.h"
#include "game/shell/WebmHandler.h"
#include "platform/assets/Assets.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/input/PxMouse.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/PxSprite.h"
#include "pxe/system/PxSound.h"
#include "pxe/text/PxText.h"
#include "pxe/ui/PxBar.h"

namespace game {

namespace {

// A static reached by name through any play screen.
template <class V>
void bindStatic(kit::ClassBuilder<PlayState>& b, const char* name, V& ref) {
  // The getter and setter ignore the screen they are given and go straight to the captured
  // reference. The variable behind it must therefore live as long as the binding, which a static
  // does and a local would not.
  b.custom(
      name, [&ref](const PlayState&) { return kit::toValue(ref); },
      [&ref](PlayState&, const kit::Value& v) { ref = kit::fromValue<V>(v); });
}

}  // namespace

// Statics go through bindStatic, since they have no pointer to member; the per-screen values
// further down use field. The strings are the names others look up, so renaming a C++ member does
// not require changing its string, but changing the string breaks its users.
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

  // From here on a name reads or writes the one screen it is used on, so the value starts afresh
  // with each new PlayState.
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
  b.method("getKey", &PlayState::getKey);
  b.method("camera_on_gf", &PlayState::camera_on_gf);
  b.method("jumpscare", &PlayState::jumpscare);
  b.method("gruntdead", &PlayState::gruntdead);
  b.method("backgroundVideo", &PlayState::backgroundVideo);
  b.method("playCutscene", &PlayState::playCutscene);
  b.method("playEndCutscene", &PlayState::playEndCutscene);
  b.method("resetSpookyTextManual", &PlayState::resetSpookyTextManual);
  b.method("manuallymanuallyresetspookytextmanual", &PlayState::manuallymanuallyresetspookytextmanual);
  b.method("bfNotesBack", &PlayState::bfNotesBack);
  b.method("dadNotesBack", &PlayState::dadNotesBack);
  b.method("notemove", &PlayState::notemove);
  b.method("heartbeat", &PlayState::heartbeat);
  b.method("spikeDodge", &PlayState::spikeDodge);
  b.method("poggers", &PlayState::poggers);
  b.method("vorpRoomFlash", &PlayState::vorpRoomFlash);
  b.method("mirelokRage", &PlayState::mirelokRage);
  b.method("trelgo_hi", &PlayState::trelgo_hi);
  b.method("pellian_hi", &PlayState::pellian_hi);
  b.method("trailershit", &PlayState::trailershit);
}

// The rate stored here is provisional, because create computes previousRate again. The wiggle
// effect is made here and so exists before create runs.
PlayState::PlayState(std::shared_ptr<pxe::TransitionData> transIn, std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)),
      previousRate(songMultiplier),
      wiggleShit(std::make_shared<WiggleEffect>()) {}

// A screen dropped without destroy (the game ending over the game-over
// screen) still closes its script while the objects the script refers to
// are alive.
PlayState::~PlayState() { ModchartState::closeWith(this); }

const std::string& PlayState::judgeNote(double strumTime) { return Ratings::judgeNote(strumTime, songMultiplier); }

// Besides the playback rate this passes the Conductor's current time scale, so the same offset can
// weigh differently once either has changed.
double PlayState::wife3(double maxms) { return EtternaFunctions::wife3(maxms, Conductor::timeScale, songMultiplier); }

// Returns a copy, so a tally kept by a caller does not follow later hits. It carries no count of
// sicks; a rating text that needs one has to get it elsewhere.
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

namespace {

// Makes a new one-entry list on each call, so changing one returned list leaves the others alone.
pxe::PxCameraListPtr only(const std::shared_ptr<pxe::PxCamera>& camera) {
  return std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{camera});
}

}  // namespace

// Runs once per screen, and the screen must already be owned by a shared_ptr, because
// shared_from_this throws without an owner.
void PlayState::create() {
  // A screen opened with no chart chosen still gets one, as everything below reads SONG.
  if (!SONG) SONG = Song::loadFromJson("drellwinter", "drellwinter");
  if (auto mouse = pxe::PxG::mouse()) mouse->set_visible(false);
  // A weak reference: it lets others find the running screen without keeping it alive after the
  // game has dropped it.
  instance = std::static_pointer_cast<PlayState>(shared_from_this());
  generatedMusic = false;
  // Starts 0.05 below the playback rate but never under 1: a rate of 1.5 gives 1.45, while 1.0
  // gives 0.95 and is raised to 1.0.
  previousRate = std::max(songMultiplier - 0.05, 1.0);

  // A save without a frame cap is null and leaves the cap as it is. A stored value above 290 asks
  // for 800, and 290 itself changes nothing.
  kit::Value cap = SaveSlotData::get("fpsCap");
  if (!cap.isNull() && cap.asFloat() > 290) Main::setFPSCap(800);
  if (pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->stop();

  // These counts are static and still hold the last song's values, after a restart too. The
  // campaign totals are left alone because they add up over a week.
  sicks = bads = shits = goods = misses = highestCombo = 0;
  repPresses = repReleases = 0;
  inResults = false;
  resetSpookyText = true;
  // Has to come before the modchart and replay steps below, which overwrite some of these
  // settings; read later, the saved values would undo them.
  readSettings();

  const std::string folder = songFolderName(SONG.song());
  staticVar = instance;
  removedVideo = false;
  detectModchart(folder);
  // A scripted song is played with Optimize off and at normal speed, whatever the player chose.
  if (executeModchart) {
    PlayStateChangeables::Optimize = false;
    songMultiplier = 1;
  }

  // A number without a difficulty name gives an empty text instead of failing.
  storyDifficultyText = CoolUtil::difficultyFromInt(storyDifficulty).value_or("");
  // Difficulty 3 replaces the text looked up above and is the one value that turns isReriMode on
  // here.
  if (storyDifficulty == 3) {
    storyDifficultyText = "reri";
    isReriMode = true;
  }
  // Character variants share the icon of their base character, so \"mom-car\" is shown as \"mom\".
  // Other names pass through unchanged.
  iconRPC = SONG.player2();
  if (iconRPC == "mom-car") iconRPC = "mom";
  else if (iconRPC == "zidiviv-edudodede") iconRPC = "monster";
  else if (iconRPC == "kovrin-angry") iconRPC = "kovrin";
  detailsText = isStoryMode ? "Story Mode: " : "Freeplay";
  detailsPausedText = "Paused - " + detailsText;
  // Needs the difficulty, icon and details texts from the lines above, and the cleared counts, or
  // it would report the last song's misses.
  reportPresence();

  makeCameras();
  Conductor::mapBPMChanges(SONG);
  Conductor::changeBPM(SONG.bpm());
  buildTempoSegments();
  recalculateAllSectionTimes();

  // Just these three songs read a dialogue file; the others keep the two default lines the member
  // starts with.
  if (folder == "ravev" || folder == "kovrin" || folder == "zaviza")
    dialogue = CoolUtil::coolTextFile(Paths::getPath("data/" + folder + "/dialogue.txt", "TEXT", std::nullopt));
  // Story songs run at normal speed, even when a faster or slower rate is left over from free
  // play.
  if (isStoryMode) songMultiplier = 1;

  buildCharacters();
  layerStage();
  // The camera starts on the opponent as the builder placed it.
  auto start = dad->getGraphicMidpoint();
  // The coordinates are copied out before put gives the point back, since it must not be read
  // after that.
  const double startX = start->x(), startY = start->y();
  start->put();
  placeCharacters();
  addStageExtras();

  // A replay has to run under the conditions it was recorded with, so its scroll direction and
  // safe frames replace the player's. This comes before buildStrumLine, which places the line by
  // useDownscroll.
  if (loadRep && rep) {
    PlayStateChangeables::useDownscroll = rep->replay.isDownscroll;
    PlayStateChangeables::safeFrames = rep->replay.sf;
    PlayStateChangeables::botPlay = true;
  }
  // The countdown of a story song can be started by the dialogue's end. The callback holds a plain
  // this, because a shared_ptr would make the screen and its box own each other.
  if (isStoryMode) {
    doof = std::make_shared<DialogueBox>(false, dialogue);
    doof->scrollFactor->set(0, 0);
    doof->finishThing = [this] { startCountdown(); };
  }

  // The clock starts five seconds before the chart's zero, so no note is already past when the
  // chart is built. It must be set before the notes are made.
  Conductor::songPosition = -5000;
  Conductor::rawPosition = -5000;
  buildStrumLine();
  generateSong(SONG.song());
  // The script starts after receptors and notes have been built, and before the camera target and
  // the HUD exist.
  if (executeModchart)
    startModchart(folder);
  else
    luaModchart = nullptr;  // never an earlier song's script
  followCameraTarget(startX, startY);

  pxe::PxG::worldBounds->set(0, 0, pxe::PxG::width, pxe::PxG::height);
  pxe::PxG::fixedTimestep = false;

  buildHud();
  giveHudCameras();
  addHudExtras();
  startingSong = true;
  startIntro();

  // Normal play gets an empty replay to record into; playback keeps the loaded one, which this
  // would otherwise discard.
  if (!loadRep) rep = std::make_shared<Replay>("na");
  addKeyListeners();
  MusicBeatState::create();
  buildFrameLookups();
}

// Runs at the end of create, when the chart, its tempo segments and its sections are in place.
void PlayState::buildFrameLookups() {
  // The result is dropped on purpose: the call is made to fill the cached lookup, so that the
  // first frame does not have to.
  timing();
  sectionLookup_.sections(SONG);
  readScrollChanges();
}

// Copies the saved settings into statics shared with the rest of the game. An override made later
// in set-up lasts until the next screen reads them again, and never touches the save itself.
void PlayState::readSettings() {
  PlayStateChangeables::useDownscroll = SaveSlotData::readBool("downscroll");
  PlayStateChangeables::safeFrames = SaveSlotData::get("frames").asInt(0);
  PlayStateChangeables::scrollSpeed = SaveSlotData::readFloat("scrollSpeed");
  PlayStateChangeables::botPlay = SaveSlotData::readBool("botplay");
  PlayStateChangeables::Optimize = SaveSlotData::readBool("optimize");
  PlayStateChangeables::zoom = SaveSlotData::readFloat("zoom");
}

// Sends the song line with the letter rank, the score line, and the opponent's icon. In free play
// the first line reads like \"Freeplay Song (difficulty) rank\".
void PlayState::reportPresence() {
  DiscordClient::changePresence(
      detailsText + " " + SONG.song() + " (" + storyDifficultyText + ") " +
          Ratings::GenerateLetterRank(accuracy, tally()),
      "\nAcc: " + kit::Value(HelperFunctions::truncateFloat(accuracy, 2)).asString() +
          "% | Score: " + std::to_string(songScore) + " | Misses: " + std::to_string(misses),
      iconRPC);
}

// Sets executeModchart on every path, so no earlier value survives. A StepMania song is looked up
// in its own folder and the folder argument is not used; other songs have their name checked
// before a path is built from it.
void PlayState::detectModchart(const std::string& folder) {
  if (isSM) {
    executeModchart = kit::Assets::exists(pathToSm + "/modchart.lua");
    return;
  }
  // A song name that names no folder has no script.
  if (Paths::nameProblem(folder)) {
    executeModchart = false;
    return;
  }
  const std::string path = Paths::getPath("data/" + folder + "/modchart.lua", "TEXT", std::nullopt);
  // Only a plain file counts: an id inside a library is no file on disk.
  executeModchart = path.find(':') == std::string::npos && kit::Assets::exists(path);
}

void PlayState::makeCameras() {
  camGame = std::make_shared<pxe::PxCamera>();
  camChains = std::make_shared<pxe::PxCamera>();
  camHUD = std::make_shared<pxe::PxCamera>();
  camHUD2 = std::make_shared<pxe::PxCamera>();
  camSustains = std::make_shared<pxe::PxCamera>();
  camNotes = std::make_shared<pxe::PxCamera>();
  // The mask clears the alpha byte and keeps the colour: 0xFF000000 becomes 0x00000000. With an
  // opaque background these cameras would cover the game camera beneath them.
  for (const auto& camera : {camChains, camHUD, camHUD2, camSustains, camNotes}) camera->bgColor &= 0x00FFFFFF;
  // The reset comes first because it replaces the camera list; cameras added before it would be
  // lost. The order of the adds below is the stacking order, with camNotes last.
  pxe::PxG::cameras->reset(camGame);
  for (const auto& camera : {camChains, camHUD, camHUD2, camSustains, camNotes}) pxe::PxG::cameras->add(camera);
  camHUD->set_zoom(PlayStateChangeables::zoom);
  // Sprites that are given no cameras of their own are drawn on the game camera alone, not once on
  // each of the six.
  pxe::PxCamera::defaultCameras = only(camGame);
  persistentUpdate = true;
  persistentDraw = true;
}

// A chart with no event list gets a single tempo event at position 0 with the song's own BPM, so
// the segments have something to start from. The list is stored in SONG, so later readers see it
// too. An existing list is kept, even an empty one.
void PlayState::buildTempoSegments() {
  if (SONG.get("eventObjects").isNull()) SONG.setEvents({Event("Init BPM", 0, SONG.bpm(), "BPM Change")});
  TimingStruct::rebuildFromEvents(SONG.events());
}

// Each character whose art gives no frames is replaced by a stock one at the same position, so the
// screen does not run with an invisible figure. For example, an opponent without frames becomes
// \"dad\" at 100, 100.
void PlayState::buildCharacters() {
  std::string partner = SONG.gfVersion();
  // Applies when the chart names no partner; with no stage set, the plain \"gf\" is used.
  if (partner.empty()) partner = Stage && Stage->curStage == "drellwinter" ? "gf-dark" : "gf";
  gf = std::make_shared<Character>(400, 130, partner);
  if (!gf->frames()) gf = std::make_shared<Character>(400, 130, "gf");
  boyfriend = std::make_shared<Boyfriend>(770, 450, SONG.player1());
  if (!boyfriend->frames()) boyfriend = std::make_shared<Boyfriend>(770, 450, "bf");
  dad = std::make_shared<Character>(100, 100, SONG.player2());
  if (!dad->frames()) dad = std::make_shared<Character>(100, 100, "dad");
}

// The strum line is not added to the screen here; it is a position to measure from. It sits at y
// 50, or with downscroll 165 above the bottom edge, which is y 555 on a screen 720 high.
void PlayState::buildStrumLine() {
  strumLine = std::make_shared<pxe::PxSprite>(0, 50);
  strumLine->makeGraphic(pxe::PxG::width, 10);
  strumLine->scrollFactor->set(0, 0);
  if (PlayStateChangeables::useDownscroll) strumLine->set_y(pxe::PxG::height - 165);

  // All three groups are static, so new ones are made to leave the last screen's receptors behind.
  // They have to exist before the rows are generated, and strumLineNotes is the one added to the
  // screen.
  strumLineNotes = std::make_shared<StrumGroup>();
  add(strumLineNotes);
  playerStrums = std::make_shared<StrumGroup>();
  cpuStrums = std::make_shared<StrumGroup>();
  generateStaticArrows(0);
  generateStaticArrows(1);
}

void PlayState::startModchart(const std::string& folder) {
  luaModchart = ModchartState::createModchartState(isStoryMode);
  // Without a script object the song goes on unscripted, so users of luaModchart have to check it
  // for null.
  if (!luaModchart) return;
  // The start hook runs before the screen's objects are registered, so a script cannot count on
  // those registrations inside start.
  luaModchart->executeState("start", {kit::Value(folder)});
  luaModchart->registerScreenObjects(*this);
}

void PlayState::followCameraTarget(double startX, double startY) {
  camFollow = std::make_shared<pxe::PxObject>(0, 0, 1, 1);
  camFollow->setPosition(startX, startY);
  // A target handed over by the previous song wins over the given position, so the camera carries
  // on from where it was. The static is cleared at once, so that a later screen does not pick it
  // up again.
  if (prevCamFollow) {
    camFollow = prevCamFollow;
    prevCamFollow = nullptr;
  }
  add(camFollow);
  // The follow factor shrinks as the frame rate grows, keeping the camera's speed about the same:
  // 0.04 * 30 / 60 is 0.02 per frame at 60 frames per second, and 0.01 at 120.
  auto& camera = *pxe::PxG::camera;
  // At 0 frames per second the lerp is infinite and the camera bounds it.
  camera.follow(camFollow, pxe::PxCameraFollowStyle::LOCKON, 0.04 * (30 / Main::getFPS()));
  // Reads the stage without a null check, so the stage must have been set up before this step.
  camera.set_zoom(Stage->camZoom);
  // Centres the view on the target at once; otherwise the song would open with a glide from the
  // old scroll. With a target x of 600 and a camera 1280 wide, the scroll x is 600 - 640 = -40.
  camera.scroll->set(camFollow->x() - camera.width() * 0.5, camFollow->y() - camera.height() * 0.5);
}

void PlayState::addKeyListeners() {
  // The screen owns the listeners, so a shared_ptr in their callbacks would keep it alive for
  // good. With a weak one, a key event that arrives after the screen has gone fails to lock and is
  // ignored.
  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  keyListeners_ = std::make_unique<pxe::PxStageListeners>();
  keyListeners_->add(kit::KeyboardEvent::KEY_DOWN, [self](kit::Event& e) {
    if (auto screen = self.lock()) screen->handleInput(static_cast<const kit::KeyboardEvent&>(e));
  });
  keyListeners_->add(kit::KeyboardEvent::KEY_UP, [self](kit::Event& e) {
    if (auto screen = self.lock()) screen->releaseInput(static_cast<const kit::KeyboardEvent&>(e));
  });
}

// Input goes first, so that no key press reaches a half-dismantled screen. The script is closed
// while the screen's objects still exist, and the destructor makes the same call for screens that
// never get here.
void PlayState::destroy() {
  removeKeyListeners();
  // Every way out of the screen closes its script: no later song may call
  // the hooks of this one.
  ModchartState::closeWith(this);
  // The window's focus events must not call a screen that is gone.
  if (useVideo) removeVideoFocusListeners();
  // The vocals leave the sound list with the screen: each song (and each
  // restart) makes new ones.
  if (vocals && pxe::PxG::sound) pxe::PxG::sound->list->remove(vocals, true);
  // Comes last, because the steps above still use what the base class holds.
  MusicBeatState::destroy();
}

// Dropping the object is what ends the listening, and listening() is false from then on. A second
// call finds nothing to drop, so the song end and destroy can both call it.
void PlayState::removeKeyListeners() { keyListeners_.reset(); }

std::string PlayState::songFolderName(const std::string& song) { return Paths::songFolder(song); }

}  // namespace game
