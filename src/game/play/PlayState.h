#pragma once

#include <array>
#include <deque>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/chart/ReplayData.h"
#include "game/chart/ScrollChanges.h"
#include "game/chart/SectionLookup.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/SongData.h"
#include "game/shell/MusicBeatState.h"
#include "pxe/group/PxTypedGroup.h"
#include "pxe/input/PxStageListeners.h"

namespace kit {
struct KeyboardEvent;
}

namespace pxe {
class PxBar;
class PxCamera;
class PxObject;
class PxSound;
class PxSprite;
class PxState;
class PxSubState;
class PxText;
class PxTimer;
}  // namespace pxe

namespace game {

class Boyfriend;
class Character;
class DialogueBox;
class HealthIcon;
class MP4Handler;
class ModchartState;
class Note;
class Replay;
class SMFile;
class Stage;
class StaticArrow;
class WebmHandler;
class WiggleEffect;
struct PlayTally;

using NoteGroup = pxe::PxTypedGroup<Note>;
using StrumGroup = pxe::PxTypedGroup<StaticArrow>;

// The play screen: plays one chart from the countdown to the result.
//
// The statics are shared with the menus, overlays, gameplay sprites and song
// scripts and outlive one screen; every song, every song of a week and every
// restart is a new PlayState. The operations live in several files by
// concern (set-up, chart, receptors, countdown, HUD, stage, frame update,
// pause, camera, input, judgement).
class PlayState : public MusicBeatState {
  KIT_CLASS(PlayState)
  explicit PlayState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                     std::shared_ptr<pxe::TransitionData> transOut = nullptr);
  ~PlayState() override;

  // ---- statics ------------------------------------------------------------

  // The running screen, as a play screen and as the state sprites join.
  static inline std::weak_ptr<PlayState> instance;
  static inline std::weak_ptr<pxe::PxState> staticVar;
  // The chart being played; its "song", "speed", "stage" and "noteStyle".
  static inline SongData SONG;
  static inline bool isStoryMode = false;
  static inline int32_t storyWeek = 0;
  // Songs still to play in the week; the first is the current one.
  static inline std::vector<std::string> storyPlaylist;
  // 0 easy, 1 normal, 2 hard, 3 hell.
  static inline int32_t storyDifficulty = 2;
  static inline int32_t campaignScore = 0;
  static inline int32_t campaignMisses = 0;
  static inline int32_t campaignSicks = 0;
  static inline int32_t campaignGoods = 0;
  static inline int32_t campaignBads = 0;
  static inline int32_t campaignShits = 0;
  // Judgement counts of the current song.
  static inline int32_t sicks = 0;
  static inline int32_t goods = 0;
  static inline int32_t bads = 0;
  static inline int32_t shits = 0;
  static inline int32_t misses = 0;
  static inline int32_t highestCombo = 0;
  // The playback rate.
  static inline double songMultiplier = 1;
  // Song position in ms at which the next play starts; the song start
  // consumes it.
  static inline double startTime = 0;
  // The song's timing offset in ms (from its offset file).
  static inline double songOffset = 0;
  static inline bool isSM = false;
  // Folder of the StepMania song being played.
  static inline std::string pathToSm;
  // The StepMania file being played.
  static inline std::shared_ptr<SMFile> sm;
  static inline bool loadRep = false;
  // The replay played back, or the one being recorded.
  static inline std::shared_ptr<Replay> rep;
  static inline bool offsetTesting = false;
  static inline bool inResults = false;
  // The chart's notes have been built.
  static inline bool generatedMusic = false;
  // Camera target handed from one story song to the next.
  static inline std::shared_ptr<pxe::PxObject> prevCamFollow;
  static inline std::shared_ptr<Character> dad;
  static inline std::shared_ptr<Character> gf;
  static inline std::shared_ptr<Boyfriend> boyfriend;
  // The scenery of the song (named as scripts reach it).
  static inline std::shared_ptr<game::Stage> Stage;
  static inline std::shared_ptr<StrumGroup> strumLineNotes;
  static inline std::shared_ptr<StrumGroup> playerStrums;
  static inline std::shared_ptr<StrumGroup> cpuStrums;
  static inline std::shared_ptr<pxe::PxSprite> songPosBG;
  static inline std::shared_ptr<pxe::PxBar> songPosBar;
  static inline std::shared_ptr<ModchartState> luaModchart;
  static inline std::shared_ptr<WebmHandler> webmHandler;
  // The scale of pixel-art sprites.
  static inline double daPixelZoom = 6;
  // Notes that pass the strum line unhit count as misses.
  static inline bool theFunne = true;
  static inline int32_t repPresses = 0;
  static inline int32_t repReleases = 0;
  // The chain effect's geometry uses this value, not a library constant.
  static inline double pi = 3.141592654;

  // The position of a note's centre line relative to its receptor, in game
  // pixels (positive once its time has passed), at the current song
  // position, scroll speed and playback rate.
  static double noteScrollDistance(double strumTime);
  // The same at a note speed (noteSpeed: the scroll speed setting, or the
  // chart's when it is 1, to two decimals).
  static double noteScrollDistance(double strumTime, double speed);
  static double noteSpeed();

  // ---- the playback rate in one place --------------------------------------

  // The judgement of a note hit now, at the current playback rate.
  static const std::string& judgeNote(double strumTime);
  // The accuracy weight of a hit `maxms` early (negative: late) at the
  // current playback rate.
  static double wife3(double maxms);
  // What the rating texts need of the song being played.
  static PlayTally tally();

  // ---- song, chart and clock -----------------------------------------------

  std::string curSong;
  std::shared_ptr<pxe::PxSound> vocals;
  std::shared_ptr<NoteGroup> notes;
  // The notes and hold pieces not in play yet, by time: taken from the
  // front as they come into play.
  std::deque<std::shared_ptr<Note>> unspawnNotes;
  // The heads of the holds in play: their pieces ask them whether they were
  // hit and which piece is the last, after the head itself has left play.
  std::vector<std::shared_ptr<Note>> holdHeads;
  std::optional<SectionData> currentSection;
  double songLength = 0;  // seconds
  // The song's music could not be loaded: the clock runs on frame time
  // alone, and the song ends where its chart does, in silence.
  bool silentSong = false;
  double silentEndMs = 0;
  // Where the song ends on its clock (ms): the music's end, or the chart's
  // for a silent song.
  double songEndMs() const;
  // Where the chart ends (ms): past its last note, or its last section.
  double chartEndMs() const;
  // Read by name by the song-position bar.
  double songPositionBar = 0;
  double songTime = 0;
  int32_t previousFrameTime = 0;
  int32_t lastReportedPlayheadPosition = 0;
  double previousRate = 1;
  bool startingSong = false;
  bool songStarted = false;
  bool startedCountdown = false;
  bool endingSong = false;
  bool paused = false;
  bool canPause = true;
  bool stopUpdate = false;
  int32_t updateFrame = 0;
  // The chart's scroll speed changes, passed as the song reaches them.
  ScrollChanges scrollChanges;
  // The song has a Lua script.
  bool executeModchart = false;
  int32_t currentLuaIndex = 0;
  std::shared_ptr<pxe::PxTimer> startTimer;
  bool showCountdown = true;

  // ---- judgement, score and replay recording -------------------------------

  // Read by name by the health bar.
  double health = 1.0;
  int32_t combo = 0;
  int32_t songScore = 0;
  int32_t songScoreDef = 0;
  double accuracy = 0;
  double totalNotesHit = 0;
  int32_t totalPlayed = 0;
  int32_t nps = 0;
  int32_t maxNPS = 0;
  std::vector<double> notesHitArray;
  std::vector<double> hits;
  double offsetTest = 0;
  bool ss = false;
  int32_t timeShown = 0;
  std::shared_ptr<pxe::PxText> currentTimingShown;
  std::vector<std::shared_ptr<pxe::PxSprite>> visibleCombos;
  int32_t mashing = 0;
  int32_t mashViolations = 0;
  bool perfectMode = false;
  // Direction keys held: left, down, up, right.
  std::array<bool, 4> keys{};
  std::vector<std::shared_ptr<Note>> closestNotes;
  std::vector<std::vector<double>> saveNotes;
  std::vector<std::string> saveJudge;
  Analysis replayAna;

  // ---- characters, stage and camera target ---------------------------------

  std::shared_ptr<pxe::PxObject> camFollow;
  bool camZooming = false;
  int32_t gfSpeed = 1;
  bool idleToBeat = false;
  int32_t idleBeat = 2;
  bool idlecam = false;
  bool camgf = false;
  bool allowedToHeadbang = false;
  bool talking = true;
  bool cannotDie = false;
  bool isMonoDead = false;
  bool inCutscene = false;
  std::shared_ptr<WiggleEffect> wiggleShit;
  std::vector<std::string> dialogue = {"dad:blah blah blah", "bf:coolswag"};
  std::shared_ptr<DialogueBox> doof;
  bool isReriMode = false;

  // ---- cameras --------------------------------------------------------------

  std::shared_ptr<pxe::PxCamera> camGame;
  std::shared_ptr<pxe::PxCamera> camChains;
  std::shared_ptr<pxe::PxCamera> camHUD;
  std::shared_ptr<pxe::PxCamera> camHUD2;
  std::shared_ptr<pxe::PxCamera> camSustains;
  std::shared_ptr<pxe::PxCamera> camNotes;

  // ---- HUD ------------------------------------------------------------------

  std::shared_ptr<pxe::PxSprite> strumLine;
  std::shared_ptr<pxe::PxSprite> healthBarBG;
  std::shared_ptr<pxe::PxBar> healthBar;
  // The dark band behind the score.
  std::shared_ptr<pxe::PxSprite> scoreBand;
  std::shared_ptr<HealthIcon> iconP1;
  std::shared_ptr<HealthIcon> iconP2;
  std::shared_ptr<pxe::PxText> scoreTxt;
  // The score text's centred x.
  double originalX = 0;
  std::shared_ptr<pxe::PxText> replayTxt;
  std::shared_ptr<pxe::PxText> botPlayState;
  std::shared_ptr<pxe::PxText> brelEngineWatermark;

  // ---- chat presence ---------------------------------------------------------

  std::string storyDifficultyText;
  std::string iconRPC;
  std::string detailsText;
  std::string detailsPausedText;

  // ---- receptor look-ups -------------------------------------------------------

  std::array<std::string, 4> dataSuffix = {"LEFT", "DOWN", "UP", "RIGHT"};
  std::array<std::string, 4> dataColor = {"purple", "blue", "green", "red"};

  // ---- background video ------------------------------------------------------

  bool useVideo = false;
  bool removedVideo = false;
  std::shared_ptr<pxe::PxSprite> videoSprite;
  std::shared_ptr<MP4Handler> video;

  // ---- song-effect state -------------------------------------------------------

  std::shared_ptr<pxe::PxSprite> blac;
  std::shared_ptr<pxe::PxSprite> vorpWall;
  std::shared_ptr<pxe::PxSprite> vorpLight;
  std::shared_ptr<pxe::PxSprite> redlightcool2;
  std::shared_ptr<pxe::PxSprite> transit;
  std::shared_ptr<pxe::PxSprite> jumpScare;
  double jumpscareSizeInterval = 1.625;
  int32_t jumpScareTimer = 0;
  std::shared_ptr<pxe::PxSprite> gruntdie;
  std::shared_ptr<pxe::PxSprite> blackBox;
  std::shared_ptr<pxe::PxSprite> mireloktextusual;
  int32_t spookySteps = 0;
  bool spookyRendered = false;
  bool resetSpookyText = true;
  bool textonetimelol = true;
  std::shared_ptr<pxe::PxSprite> mirelokeyes;
  int32_t fakemusthitsection = 0;
  bool usedTimeTravel = false;
  // Chain attack.
  int32_t loopsLeft = 4;
  std::shared_ptr<pxe::PxSprite> chainleft;
  std::shared_ptr<pxe::PxSprite> chaindown;
  std::shared_ptr<pxe::PxSprite> chainup;
  std::shared_ptr<pxe::PxSprite> chainright;
  int32_t generalNoteY = 0, leftNoteY = 0, downNoteY = 0, upNoteY = 0, rightNoteY = 0;
  // The attack was told to keep the player's scroll direction.
  bool chainKeepsSide = false;
  int32_t leftNoteX = 0, downNoteX = 0, upNoteX = 0, rightNoteX = 0, centerX = 0, quadrant = 0;
  double noteY = 0, noteX = 0, bigX = 0, bigY = 0, smallX = 0, smallY = 0, scaleFactor = 0;
  double tempChainX = 0, tempChainY = 0, chainAngle = 0;
  double leftChainX = 0, leftChainY = 0, leftTempChainX = 0, leftTempChainY = 0, leftChainAngle = 0;
  double downChainX = 0, downChainY = 0, downTempChainX = 0, downTempChainY = 0, downChainAngle = 0;
  double upChainX = 0, upChainY = 0, upTempChainX = 0, upTempChainY = 0, upChainAngle = 0;
  double rightChainX = 0, rightChainY = 0, rightTempChainX = 0, rightTempChainY = 0, rightChainAngle = 0;
  // Spike dodge.
  double beatcounter = 0;
  double spacecounter = 0;
  std::shared_ptr<pxe::PxText> beatText;
  std::shared_ptr<pxe::PxText> spaceText;
  std::shared_ptr<pxe::PxSprite> spacePrompt;

  // ---- operations ---------------------------------------------------------------

  // Set-up; PlayState.cpp, with PlayStateStage.cpp and PlayStateHud.cpp.
  void create() override;
  void destroy() override;

  // Frame update and note flow; PlayStateUpdate.cpp.
  void update(double elapsed) override;

  // Sub-states, pause and focus; PlayStatePause.cpp.
  void openSubState(std::shared_ptr<pxe::PxSubState> subState) override;
  void closeSubState() override;
  void focusOut();
  void focusIn();
  void resyncVocals();

  // Camera; PlayStateCamera.cpp.
  void tweenCamIn();
  // Follows the opponent's singing with the camera and presses the matching
  // receptor of the opponent's row.
  void pressArrowCamera(const std::shared_ptr<StaticArrow>& spr, int32_t idCheck, const std::shared_ptr<Note>& note);

  // Chart to notes; PlayStateChart.cpp.
  void generateSong(const std::string& dataPath);
  static int sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b);

  // Receptor rows; PlayStateReceptors.cpp.
  void generateStaticArrows(int32_t player);
  void appearStaticArrows();
  void pressArrow(const std::shared_ptr<StaticArrow>& spr, int32_t idCheck, const std::shared_ptr<Note>& daNote);

  // Countdown and song start; PlayStateCountdown.cpp.
  void startCountdown();
  void startSong();

  // Section and replay lookups; PlayStateChart.cpp.
  std::optional<SectionData> getSectionByTime(double ms) const;
  // The tempo segments as they are now, for lookups in logarithmic time.
  const TimingLookup& timing() const;
  std::shared_ptr<TimingStruct> segmentAtTime(double ms) const override;
  void recalculateAllSectionTimes();
  std::optional<std::vector<double>> findByTime(double time) const;
  int32_t findByTimeIndex(double time) const;

  // Key input; PlayStateInput.cpp.
  void handleInput(const kit::KeyboardEvent& evt);
  void releaseInput(const kit::KeyboardEvent& evt);
  void keyShit();
  // The name of a key code ("LEFT" for 37); null for a code without a name.
  kit::Value getKey(int32_t keyCode) const;
  int32_t getKeyPresses(const std::shared_ptr<Note>& note) const;
  void noteCheck(bool keyP, const std::shared_ptr<Note>& note);
  static bool NearlyEquals(double value1, double value2, double unimportantDifference = 10);

  // Hits, misses, score and accuracy; PlayStateJudge.cpp.
  void goodNoteHit(const std::shared_ptr<Note>& note, bool resetMashViolation = true);
  void noteMiss(int32_t direction = 1, const std::shared_ptr<Note>& daNote = nullptr);
  void popUpScore(const std::shared_ptr<Note>& daNote);
  void updateAccuracy();
  static double getRatesScore(double rate, double score);
  static double truncateFloat(double number, int32_t precision);

  // Beat and step events and song end.
  void stepHit() override;
  void beatHit() override;
  void endSong();

  // Per-song effects reached from the set-up and the beat/step events.
  void createSpookyText(const std::string& text, double x = -1111111111, double y = -1111111111);
  void playCutscene(const std::string& name, bool atEndOfSong = false);
  void playEndCutscene(const std::string& name);
  void backgroundVideo(const std::string& source);
  void camera_on_gf();
  // Shows the jump scare for `steps` steps.
  void jumpscare(int32_t steps = 0);
  // One more dying grunt at (b x 85 - 130, 260 - a x 40).
  void gruntdead(double a = 0, double b = 0);
  void addObject(const std::shared_ptr<pxe::PxBasic>& object);
  void removeObject(const std::shared_ptr<pxe::PxBasic>& object);

  // ---- song effects on steps and beats -------------------------------------

  // The scripted effects of the running stage for the current step, in
  // their fixed order; PlayStateStageEffects.cpp.
  void stageStepEffects();
  // The room flash and the stage calvorne's second table run at their own
  // places of the step sequence.
  void roomFlashEffects();
  void calvorneLateEffects();
  // The stage ostrand's table, receptor moves and camera side.
  void ostrandEffects();
  // The stage lost's jump-scare countdown, scares and grunt deaths.
  void lostScares();
  // Told of every scripted row as it runs: its block ("calvorne", "reri",
  // "lost-beat", ...) and its step (or beat). The debugger and tests listen.
  static inline std::function<void(const std::string& block, int32_t at)> cueObserver;

  // Stage animation cues.
  void vorpRoomFlash();
  void mirelokRage();
  void trelgo_hi();
  void pellian_hi();
  void trailershit();

  // Receptor moves and the chain attack; PlayStateChain.cpp.
  void bfNotesBack(int32_t duration);
  void dadNotesBack(int32_t duration);
  void notemove(bool keepSide);
  void chaintime1();
  void chaintime2();
  void chaintime3();
  void chaintime4();
  void chaintime5();

  // Heartbeat pulse and spike dodge; PlayStateChain.cpp.
  void heartbeat();
  void spikeDodge(double beats, double presses);
  // The beat's countdown of a running dodge.
  void spikeDodgeCountdown();
  // The frame's SPACE presses of a running dodge.
  void spikeDodgePresses();

  // Floating text restarted or removed by hand (reachable by name).
  void resetSpookyTextManual();
  void manuallymanuallyresetspookytextmanual();

  // Moves the chart's misplaced notes into the sections whose span holds them.
  void poggers(bool cleanTheSong = false);
  SongData cleanedSong;

  // Song end; PlayStateSongEnd.cpp. The state a finished song leaves for
  // when it goes to the main menu; null asks the registry for the menu.
  std::shared_ptr<pxe::PxState> mainMenuState() const;
  // Leaves a song that cannot go on for the main menu, with nothing more
  // played or heard of it.
  void leaveForMainMenu();
  // Opens the results overlay over the finished song; false when the game
  // has none, and the song end then goes to the main menu.
  bool openResults();
  // The registered name of the results overlay.
  static inline std::string resultsScreenClass = "ResultsScreen";
  // Unlocks the week after `week` and saves; set by the story menu, and
  // the save slot is flushed without it.
  static inline std::function<void(int32_t week)> unlockNextWeek;
  // The black cover under an end-of-song video.
  void showBlackCover(bool tweenFirst = false);
  // Takes focusOut and focusIn off the window's focus events, which the
  // background video put there; harmless when they are not there.
  void removeVideoFocusListeners();

  // The song folder name of a chart's song name (blanks to "-", lower case,
  // the two renamed folders).
  static std::string songFolderName(const std::string& song);

  // The main menu as whoever opened the play screen makes it (the menus,
  // tests); when none is set the song end asks the registry for it.
  static inline std::function<std::shared_ptr<pxe::PxState>()> returnState;

  // True while the key listeners are on the platform stage.
  bool listening() const { return keyListeners_ != nullptr; }
  // Takes the key listeners off the platform stage (the song end and the
  // way into the chart editor).
  void removeKeyListeners();

 private:
  // Set-up steps, in the order create runs them.
  void readSettings();
  void reportPresence();
  void makeCameras();
  void buildTempoSegments();
  // Its segments are its chart's, built before the base set-up runs.
  void resetTempoSegments() override {}
  // What every frame looks up, made before the first frame.
  void buildFrameLookups();
  void detectModchart(const std::string& folder);
  void buildCharacters();
  void layerStage();
  void placeCharacters();
  void addStageExtras();
  void buildStrumLine();
  void startModchart(const std::string& folder);
  void followCameraTarget(double startX, double startY);
  void buildHud();
  void giveHudCameras();
  void addHudExtras();
  void startIntro();
  void startOstrandTransition();
  void addKeyListeners();

  // Chart to notes.
  void readSongOffset();
  void buildNotes();

  // The countdown's tick, `counter` counting from 0.
  void countdownTick(int32_t counter);

  // Frame-update steps, in the order update runs them.
  void respawnMeteors();
  void spawnNotes();
  void applyTempoAndScrollChanges();
  // The chart's scroll changes, read again when its event list is another.
  void readScrollChanges();
  void exchangeWithScript(double elapsed);
  void countNotesPerSecond();
  void pauseGame();
  void openChartEditor();
  void placeHealthIcons();
  void lowHealthFeedback();
  void showIconFaces();
  void advanceSongClock();
  void followCamera();
  void easeCameraZoom();
  void applyPartnerTables();
  void die();
  // The special death of one song: the HUD goes, the opponent leaves, and
  // the accept action restarts the song.
  void monoDeath();

  // Every frame looks up its section, its tempo segment and the scroll
  // changes it passed through these, made again only when the chart's
  // sections or tempo segments change.
  mutable SectionLookup sectionLookup_;
  // While the base update runs (its steps), and whether a beat among them
  // sorted the notes.
  bool inSteps_ = false, notesSortedInSteps_ = false;
  mutable std::optional<TimingLookup> timingLookup_;
  mutable uint64_t timingLookupAt_ = 0;
  // The replay's recorded notes by time, for the replay it was made from
  // (held, so that no other replay takes its address) at the count it had.
  mutable std::unordered_map<double, int32_t> replayIndex_;
  mutable std::shared_ptr<Replay> replayIndexOf_;
  mutable size_t replayIndexSize_ = 0;
  std::shared_ptr<kit::ValueArray> scrollChangesOf_;  // held: no other list takes its address
  size_t scrollChangesOfSize_ = 0;
  bool scrollChangesRead_ = false;

  // What the notes of a frame read of the chart and the settings, read once
  // per frame before they move.
  double frameNoteSpeed_ = 1;
  bool framePixelNotes_ = false;

  // Note flow: one living note per frame.
  void moveNote(const std::shared_ptr<Note>& note, const std::array<bool, 4>& holdArray);
  void placeNote(Note& note, const StaticArrow& receptor, bool held);
  void singOpponentNote(const std::shared_ptr<Note>& note, int lane);
  void passNote(const std::shared_ptr<Note>& note);

  // Key input.
  int32_t laneOfKey(int32_t keyCode) const;
  void pressGamepadLanes(const std::array<bool, 4>& pressed);
  void botPlayNote(const std::shared_ptr<Note>& note);
  // Sorted by time, truncated to whole ms as the comparison sees them.
  static void sortByTime(std::vector<std::shared_ptr<Note>>& list);
  static void sortByTime(std::deque<std::shared_ptr<Note>>& list);

  // Judgement pop-ups of one hit.
  void showJudgementPopups(const std::shared_ptr<Note>& daNote, const std::string& daRating, double offset);

  // The presence texts of the song and of the score.
  std::string presenceSongLine() const;
  std::string presenceScoreLine() const;

  // A hit counted for notes per second.
  void recordHitTime();
  // Runs the music and vocals at the playback rate.
  static void setSoundPitch(const std::shared_ptr<pxe::PxSound>& sound);

  std::unique_ptr<pxe::PxStageListeners> keyListeners_;
};

// The six gameplay switches the play screen reads from the settings once per
// set-up. Statics only.
class PlayStateChangeables {
 public:
  PlayStateChangeables() = delete;

  static inline bool useDownscroll = false;
  static inline bool botPlay = false;
  static inline bool Optimize = false;
  static inline int32_t safeFrames = 0;
  // Exactly 1 means the chart's own speed.
  static inline double scrollSpeed = 0;
  static inline double zoom = 0;
};

}  // namespace game
