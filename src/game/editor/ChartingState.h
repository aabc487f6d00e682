#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "game/chart/SongData.h"
#include "game/shell/MusicBeatState.h"
#include "pxe/group/PxTypedGroup.h"

namespace kit {
class FileReference;
}
namespace pxe {
class PxObject;
class PxSprite;
class PxSound;
class PxText;
}  // namespace pxe
namespace uikit {
class PxUI;
class PxUICheckBox;
class PxUIDropDownMenu;
class PxUIInputText;
class PxUINumericStepper;
class PxUITabMenu;
}  // namespace uikit

namespace game {

class ChartingBox;
class HealthIcon;
class Note;
class SectionRender;

// The chart editor: the song's chart as one vertical strip of sections with
// eight lanes, edited with the mouse, the keyboard and two tab menus, played
// back against the song's audio at an adjustable rate, autosaved into the
// save slot, saved as a chart file and play-tested on the play screen.
//
// Strip geometry: lane n stands at x = n x GRID_SIZE; a song time t (ms)
// stands at y = t x zoomFactor; section backgrounds stand 640 pixels apart.
class ChartingState : public MusicBeatState {
  KIT_CLASS(ChartingState)
  explicit ChartingState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                         std::shared_ptr<pxe::TransitionData> transOut = nullptr);
  ~ChartingState() override;

  // ---- statics (they outlive one opening of the editor) ----------------------
  static inline SongData _song;
  static inline std::weak_ptr<ChartingState> instance;
  static inline std::shared_ptr<HealthIcon> leftIcon, rightIcon;
  // The section shown when the editor opens; play-testing stores it.
  static inline int32_t lastSection = 0;
  static inline double lengthInSteps = 0, lengthInBeats = 0;
  static inline const std::string latestChartVersion = "2";

  // Snap values and their placement positions per beat.
  static constexpr int32_t SNAPS[7] = {4, 8, 12, 16, 24, 32, 64};

  // ---- fields -------------------------------------------------------------
  std::shared_ptr<kit::FileReference> _file;
  bool playClaps = false;
  int32_t snap = 16;
  std::map<int32_t, int32_t> deezNuts;
  std::shared_ptr<uikit::PxUITabMenu> UI_box, UI_options;
  double speed = 1.0;
  double zoomFactor = 0.4;
  int32_t curSection = 0;
  std::shared_ptr<pxe::PxText> bpmTxt;
  std::shared_ptr<pxe::PxSprite> strumLine;
  std::shared_ptr<pxe::PxText> writingNotesText;
  const int32_t GRID_SIZE = 40;
  double subDivisions = 1.0;
  bool defaultSnap = true;
  std::shared_ptr<pxe::PxSprite> dummyArrow;
  std::shared_ptr<pxe::PxTypedGroup<Note>> curRenderedNotes;
  std::shared_ptr<pxe::PxTypedGroup<pxe::PxSprite>> curRenderedSustains;
  std::shared_ptr<pxe::PxSprite> gridBG;
  std::shared_ptr<pxe::PxTypedGroup<SectionRender>> sectionRenderes;
  std::shared_ptr<uikit::PxUIInputText> typingShit;
  // The chart entry of the note selected last (shared with the chart).
  NoteEntry curSelectedNote;
  double tempBpm = 0;
  std::shared_ptr<pxe::PxSprite> gridBlackLine;
  std::shared_ptr<pxe::PxSound> vocals;
  // y of the last section background: the lower end of the placing area.
  int32_t height = 0;
  std::shared_ptr<Note> lastNote;
  std::shared_ptr<pxe::PxTypedGroup<pxe::PxSprite>> lines;
  std::vector<std::shared_ptr<Note>> claps;
  std::shared_ptr<pxe::PxText> snapText;
  std::shared_ptr<pxe::PxObject> camFollow;
  std::shared_ptr<pxe::PxTypedGroup<pxe::PxText>> texts;
  std::shared_ptr<uikit::PxUICheckBox> check_snap;
  std::shared_ptr<uikit::PxUIDropDownMenu> listOfEvents;
  std::string currentSelectedEventName;
  std::string savedType = "BPM Change";
  std::string savedValue = "100";
  double currentEventPosition = 0;
  std::vector<Event> chartEvents;
  // The Events tab's inputs.
  std::vector<std::shared_ptr<uikit::PxUIInputText>> Typeables;
  std::shared_ptr<uikit::PxUICheckBox> check_mustHitSection, check_CPUAltAnim, check_playerAltAnim;
  std::shared_ptr<uikit::PxUINumericStepper> stepperSusLength;
  std::shared_ptr<uikit::PxUI> tab_group_note;
  std::shared_ptr<uikit::PxUICheckBox> check_naltAnim;
  bool doSnapShit = false;
  double currentBPM = 0;
  int32_t updateFrame = 0;
  SectionData lastUpdatedSection;
  std::vector<std::shared_ptr<Note>> shownNotes;
  int32_t snapSelection = 3;
  std::shared_ptr<pxe::PxTypedGroup<ChartingBox>> selectedBoxes;
  bool waitingForRelease = false;
  std::shared_ptr<pxe::PxSprite> selectBox;
  // Clipboard: [time relative to the first copied note, lane, sustain, alt, beat].
  std::vector<std::vector<double>> copiedNotes;
  std::vector<std::shared_ptr<Note>> pastedNotes;
  // [time, lane, sustain] of the notes deleted last, for undo.
  std::vector<std::vector<double>> deletedNotes;
  double selectInitialX = 0, selectInitialY = 0;
  std::string lastAction;
  std::shared_ptr<Note> curSelectedNoteObject;
  int32_t noteType = 0;

  // ---- state --------------------------------------------------------------
  void create() override;
  void update(double elapsed) override;
  void getEvent(const std::string& id, const std::shared_ptr<kit::Object>& sender, const kit::Value& data,
                const std::vector<kit::Value>& params = {}) override;
  void destroy() override;

  // ---- strip --------------------------------------------------------------
  double getYfromStrum(double strumTime) const;
  double getStrumTime(double y) const;
  double stepStartTime(int32_t step) const;
  void addGrid(double divisions = 1);
  void regenerateLines();
  void resizeEverything() { regenerateLines(); }
  void updateGrid();
  void updateHeads();

  // ---- notes --------------------------------------------------------------
  void addNote(std::shared_ptr<Note> n = nullptr);
  void deleteNote(const std::shared_ptr<Note>& note);
  void selectNote(const std::shared_ptr<Note>& note, bool deleteAllBoxes = true);
  void clearSelection();
  void changeNoteSustain(double value);
  void pasteNotesFromArray(const std::vector<std::vector<double>>& array, bool fromStrum = true);
  void poggers();
  SectionData getSectionByTime(double ms, bool changeCurSectionIndex = false);
  void goToSection(int32_t section);
  void resetSection(bool songBeginning = false);
  double sectionStartTime(int32_t section = -1) const;
  SectionData getNoteByTime(double ms) const;
  std::vector<std::vector<NoteEntry>> getNotes() const;

  // ---- sections -----------------------------------------------------------
  SectionData newSection(int32_t lengthInSteps = 16, bool mustHitSection = false, bool CPUAltAnim = true,
                         bool playerAltAnim = true) const;
  void addSection(int32_t lengthInSteps = 16);
  void copySection(int32_t sectionNum = 1);
  void clearSection();
  void clearSong();
  void shiftNotes(int32_t measure = 0, int32_t step = 0, int32_t ms = 0);
  void changeSection(int32_t sec = 0, bool updateMusic = true);
  void updateSectionUI();
  void updateNoteUI();

  // ---- tabs ---------------------------------------------------------------
  void addSongUI();
  void addSectionUI();
  void addNoteUI();
  void addOptionsUI();
  void addEventsUI();
  // The Section tab's buttons and the toggles of its check boxes.
  void swapSection();
  void refreshSection();
  void playHere();
  void resetChart();
  void onMustHitChanged(bool checked);
  void onNoteAltChanged(bool checked);

  // ---- events and tempo ----------------------------------------------------
  static std::optional<size_t> containsName(const std::string& name, const std::vector<Event>& events);
  // The shared tempo segments from the chart's "BPM Change" events.
  void rebuildTimings();
  void recalculateAllSectionTimes();
  void saveEvent();
  void addEvent();
  void removeEvent();
  void updateEventPosition();
  void selectEvent(const std::string& name);

  // ---- files --------------------------------------------------------------
  void loadSong(const std::string& daSong);
  void loadJson(const std::string& song);
  void loadAutosave();
  // The chart the save slot's autosave holds, read through the checks of a
  // chart file (counts while it is read, then every number): a null record
  // and one logged line when there is none or it is refused. The autosave
  // stays in the slot either way.
  static SongData readAutosave();
  void autosaveSong();
  void saveLevel();
  void onSaveComplete();
  void onSaveCancel();
  void onSaveError(const std::string& message);

  // ---- commands (run by the frame update) ------------------------------------
  bool typing() const;
  // Whether the chart's song name names one song folder, as a play needs it
  // to (its music, offset and script are found there); when it does not,
  // one line says why and the editor stays open.
  bool songNamePlays() const;
  void playTest();
  void pausePlayback();

  // The song's folder for audio: blanks to dashes, lower case, two renames.
  static std::string audioFolder(const std::string& song);
  // The difficulty suffix of PlayState::storyDifficulty.
  static std::string difficultySuffix();

 private:
  void buildStrip();
  // A new editor on PlayState::SONG, through the loading screen's way in.
  void reopen();
  std::shared_ptr<pxe::PxSprite> makeSectionIcon(bool mustHit, double y) const;
  std::shared_ptr<pxe::PxSprite> makeSustainBar(const Note& note, double sustainLength) const;
  std::shared_ptr<Note> makeNoteSprite(double time, int32_t lane, bool alt, double beat, int32_t type,
                                       double sustain) const;
  void replaceSectionIcon(SectionRender& render, bool mustHit);
  void showEventInFields(const Event& e);
  void refreshEventList(const std::string& select);
  void afterTempoChange();
  void handleWheel();
  void handleSelectionBox();
  void handleClipboard();
  void handleLaneKeys();
  void handleClick();
  void placeMarker();
  // Whether the pointer stands on the strip's grid, its first row and column included.
  bool overGrid() const;
  void handleLateKeys();
  // C: the current section turns to the other side, with its icon.
  void toggleSectionSide();
  void setMusicTime(double ms);

  std::shared_ptr<uikit::PxUIInputText> eventNameInput_, eventValueInput_, eventPositionInput_;
  std::shared_ptr<uikit::PxUIDropDownMenu> eventTypeList_;
  std::vector<std::string> eventTypes_{"BPM Change", "Scroll Speed Change"};
};

}  // namespace game
