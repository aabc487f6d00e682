#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pxe/PxSprite.h"

namespace pxe {
class PxAnimationTable;
class PxFramesCollection;
}  // namespace pxe

namespace game {

// One arrow of a chart: a tap note or one piece of a held note. The note
// picks its skin (standard, type 2 or pixel), its colour and turn when
// colouring by rhythm is on, sizes its hold pieces so that a chain joins
// without gaps, and knows every frame whether it may be hit. Spawning,
// scrolling and judging belong to the play screen.
class Note : public pxe::PxSprite {
  KIT_CLASS(Note)
  // Lanes and colours share one numbering.
  static constexpr int32_t PURP_NOTE = 0;
  static constexpr int32_t BLUE_NOTE = 1;
  static constexpr int32_t GREEN_NOTE = 2;
  static constexpr int32_t RED_NOTE = 3;
  // Lane width in game pixels.
  static constexpr double swagWidth = 112;

  // `prevNote` is the previous piece of the lane's chain; a note built
  // without one is its own. `sustain` makes a hold piece.
  explicit Note(double strumTime = 0, int32_t noteData = 0, std::shared_ptr<Note> prevNote = nullptr,
                bool sustain = false, bool inEditor = false, bool isAlt = false, double beat = 0,
                int32_t noteType = 0);

  // Time in the song, ms; never negative.
  double strumTime = 0;
  double baseStrum = 0;
  bool charterSelected = false;
  // The time exactly as given, negative values kept.
  double rStrumTime = 0;
  bool mustPress = false;
  int32_t noteData = 0;
  int32_t rawNoteData = 0;
  bool canBeHit = false;
  bool tooLate = false;
  bool wasGoodHit = false;
  bool modifiedByLua = false;
  double sustainLength = 0;
  bool isSustainNote = false;
  // The colour index shown; hold pieces take the head's.
  int32_t originColor = 0;
  int32_t noteType = 0;
  int32_t luaID = 0;
  bool isAlt = false;
  std::shared_ptr<kit::Object> noteCharterObject;
  // Vertical draw correction of a stretched hold piece, game pixels.
  int32_t noteYOff = 0;
  double beat = 0;
  std::string rating = "shit";
  double modAngle = 0;
  double localAngle = 0;
  double originAngle = 0;
  // The same for every note: kept once, not in each of thousands of notes.
  static inline const std::array<std::string, 4> dataColor{"purple", "blue", "green", "red"};
  // Colouring by rhythm; only the even positions are read.
  static constexpr std::array<int32_t, 8> quantityColor{RED_NOTE, 2, BLUE_NOTE, 2, PURP_NOTE, 2, GREEN_NOTE, 2};
  // The direction each colour's arrow art points to, screen degrees.
  static constexpr std::array<int32_t, 4> arrowAngles{180, 90, 270, 0};
  bool isParent = false;
  // The head of the chain this piece belongs to.
  std::weak_ptr<Note> parent;
  int32_t spotInLine = 0;
  bool sustainActive = true;
  // The pieces of a head's chain.
  std::vector<std::shared_ptr<Note>> children;

  // The previous piece; the note itself when it was built without one.
  std::shared_ptr<Note> prevNote();
  void set_prevNote(const std::shared_ptr<Note>& note);

  void update(double elapsed) override;

  // The distance, in game pixels, that notes travel in one step at the
  // current scroll speed.
  static double stepHeight();

  // Notes share the frames and animations of their skin, looked up once and
  // kept while the skin's picture stays cached; a new song looks them up
  // afresh.
  static void forgetSkins();

  // While one lives, the notes built read the settings and the chart's note
  // style as they stood when it was made, rather than looking each up again
  // for every note: the play screen builds thousands at once, with nothing
  // run in between that could change them.
  class SettingsSnapshot {
   public:
    SettingsSnapshot();
    ~SettingsSnapshot();
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

    double offset = 0;
    bool antialiasing = false;
    bool stepMania = false;
    bool downscroll = false;
    std::string style;

   private:
    const SettingsSnapshot* outer_;
  };

 private:
  // Shows the skin of that name: its frames, found by `find` when not known
  // yet, and the animations `describe` gives them.
  void wearSkin(const std::string& name, const std::function<std::shared_ptr<pxe::PxFramesCollection>()>& find,
                const std::function<void(pxe::PxAnimationTable&)>& describe);
  void loadSkin(bool inEditor);
  void loadStandardSkin(const std::string& atlas);
  void loadPixelSkin();
  void colourByRhythm();
  // Turns this piece and its previous one into a tail and a middle piece.
  void joinHoldPieces(Note& previous, bool inEditor);
  // The three animations of each colour: its arrow, a middle piece of a
  // hold and the hold's tail ("Scroll", "hold" and "holdend" after the
  // colour's name).
  enum class Piece { Arrow, Middle, Tail };
  void playColour(int32_t colour, Piece piece);
  // Whether the skin has the animation playColour(colour, piece) plays.
  bool hasColour(int32_t colour, Piece piece) const;

  std::weak_ptr<Note> prevNote_;
  bool prevIsSelf_ = true;
};

}  // namespace game
