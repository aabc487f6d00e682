/*
 * Builds a fixed table that describes each playable or stage character as data: where its frames
 * come from, its animations, its offsets and a last step to run on the finished character. Small
 * helpers make the animation lists and the last steps, and buildRows puts them together in one
 * vector. The vector is made on first use and kept for the whole run; find looks ids up through an
 * index of pointers into it, so the vector must not change afterwards. The last steps are stored
 * as callbacks and do not run while the table is being built. loadCharacterAtlas turns a row's
 * atlas entry into frames and also serves the spike sprites here.
 */
#include "game/play/CharacterTable.h"

#include <map>
#include <memory>

#include "game/play/Character.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CachedFrames.h"
#include "game/shell/Paths.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/animation/PxAnimationController.h"

namespace game {
namespace {

using Form = CharacterAtlasForm;

// The index list stays empty, which marks the animation as one found by prefix alone.
CharacterAnimation once(std::string name, std::string prefix) { return {std::move(name), std::move(prefix), {}, false}; }
CharacterAnimation loop(std::string name, std::string prefix) { return {std::move(name), std::move(prefix), {}, true}; }
// The list picks frames within the prefix and sets their order. An empty list would turn the entry
// into a plain prefix animation.
CharacterAnimation indices(std::string name, std::string prefix, std::vector<int> frames, bool looped) {
  return {std::move(name), std::move(prefix), std::move(frames), looped};
}
// Both ends are included: range(0, 12) gives 13 numbers. When from is above to, the list is empty,
// which an animation entry would read as "by prefix".
std::vector<int> range(int from, int to) {
  std::vector<int> out;
  for (int i = from; i <= to; ++i) out.push_back(i);
  return out;
}

// The name is captured by value because the callback lives on in the table long after this call
// has returned.
std::function<void(Character&)> start(std::string name) {
  return [name](Character& c) { c.playAnim(name); };
}

// The four sing and four miss animations of the player sheets.
std::vector<CharacterAnimation> bfSingAndMiss() {
  // The closing 0 belongs to the frame number. "BF NOTE UP" alone also begins "BF NOTE UP MISS",
  // so without the 0 the sing animation would match the miss frames too.
  return {once("singUP", "BF NOTE UP0"),          once("singLEFT", "BF NOTE LEFT0"),
          once("singRIGHT", "BF NOTE RIGHT0"),    once("singDOWN", "BF NOTE DOWN0"),
          once("singUPmiss", "BF NOTE UP MISS"),  once("singLEFTmiss", "BF NOTE LEFT MISS"),
          once("singRIGHTmiss", "BF NOTE RIGHT MISS"), once("singDOWNmiss", "BF NOTE DOWN MISS")};
}
std::vector<CharacterAnimation> bfIdles() {
  // The digit inside "B1F" and "B2F" keeps the three idles apart, since neither name begins with
  // "BF idle dance".
  return {once("idle", "BF idle dance"), once("idle-alt1", "B1F idle dance"), once("idle-alt2", "B2F idle dance")};
}
std::vector<CharacterAnimation> gfDances() {
  // Both dances cut up one sheet animation. The left one starts on frame 30, the one after the
  // right dance's last frame 29, and then runs 0 to 14. That makes 16 frames on the left against
  // 15 on the right.
  std::vector<int> left{30};
  for (int i = 0; i <= 14; ++i) left.push_back(i);
  return {indices("sad", "gf sad", range(0, 12), false), indices("danceLeft", "GF Dancing Beat", left, false),
          indices("danceRight", "GF Dancing Beat", range(15, 29), false)};
}
// Joins lists in argument order, which becomes the order of registration. Names are not checked
// for duplicates, so the lists passed in must not share any.
template <class... Lists>
std::vector<CharacterAnimation> join(Lists... lists) {
  std::vector<CharacterAnimation> out;
  (out.insert(out.end(), lists.begin(), lists.end()), ...);
  return out;
}

// Sub-characters stand at (100, 100) on the opponent's side; the order is
// the order playAnim selects them in.
std::function<void(Character&)> withSubCharacters(std::vector<std::string> ids) {
  // Each run drops the earlier sub-characters and makes new ones. The list is filled before
  // playAnim because playAnim selects from it. The ids used below name bigSheetSub rows, whose
  // last step only starts "idle", so the making of sub-characters stops one level down.
  return [ids](Character& c) {
    c.otherFrames.clear();
    for (const auto& id : ids) c.otherFrames.push_back(std::make_shared<Character>(100, 100, id, false));
    c.playAnim("idle");
  };
}

// The spikes stand at fixed stage positions, wherever the character is.
std::function<void(Character&)> withSpikes() {
  return [](Character& c) {
    // A pointer to member lets one loop fill four separately named fields of the character.
    struct Spike {
      std::shared_ptr<pxe::PxSprite> Character::*field;
      double x, y;
      const char* prefix;
      bool mirrored;
    };
    // Two pictures serve four spikes: the pairs 1 and 2, and 3 and 4, share a prefix and a height,
    // and the right-hand one of each pair is mirrored.
    const Spike spikes[] = {{&Character::spikes1, -725, 140, "spike patch 1", false},
                            {&Character::spikes2, 700, 140, "spike patch 1", true},
                            {&Character::spikes3, -865, -90, "spike patch 2", false},
                            {&Character::spikes4, 730, -90, "spike patch 2", true}};
    for (const auto& s : spikes) {
      auto sprite = std::make_shared<pxe::PxSprite>(s.x, s.y);
      // Frames go in before addByPrefix, which searches the sprite's current frames for matching
      // names.
      sprite->set_frames(loadCharacterAtlas({Form::PlainSheet, "hellbg/spike patch", "mirelok"}));
      // This only registers the animation. Nothing here plays it, so whoever wants the spikes to
      // move must start "spike".
      sprite->animation->addByPrefix("spike", s.prefix, 24, false);
      sprite->set_antialiasing(SaveSlotData::readBool("antialiasing"));
      // A horizontal scale of -1 mirrors the picture, while 1 keeps its height.
      if (s.mirrored) sprite->scale->set(-1, 1);
      c.*s.field = sprite;
    }
    c.playAnim("idle");
  };
}

// The game-over players: the death animation waits on its first frame until
// a later playAnim lets it run.
std::function<void(Character&)> deathStart(bool flip) {
  // flip is true for "bf-dead" and false for "bf-dead2", whose sheet is shown as drawn.
  return [flip](Character& c) {
    c.animation->play("firstDeath");
    c.playAnim("firstDeath");
    // The pause has to follow both starts, since starting the animation again would set it
    // running. The test covers a character that has no current animation.
    if (const auto& current = c.animation->curAnim()) current->pause();
    c.updateHitbox();
    if (flip) c.set_flipX(true);
  };
}

// Pixel art: six times the sheet, without smoothing.
void enlargePixelArt(Character& c) {
  // The factor applies to the current width, and updateHitbox then fits the hitbox to the larger
  // picture. Call this once per character: a width of 20 becomes 120, and a second call would make
  // it 720.
  c.setGraphicSize(static_cast<int>(c.width() * 6));
  c.updateHitbox();
}

// Makes the row of a character that has a single looping "idle" on a sheet of its own, with (x, y)
// as the offset of that animation. The key names the picture in the cache, so each sheet needs its
// own: the Mirelok_Big sheets use "down2" or "left2" where the Mirk sheets use "down" or "left".
CharacterRow bigSheetSub(std::string id, std::string key, std::string sheet, std::string prefix, double x, double y) {
  return {std::move(id), {Form::BigSheet, std::move(key), std::move(sheet)}, {loop("idle", prefix)}, false,
          {{"idle", x, y}}, start("idle")};
}

// Each row fills the fields in the order of CharacterRow. Offsets come from one place per row:
// either the flag is true and the inline list is empty, or it is false and the list holds them.
// Ids must be unique, because find returns one row per id. Row order has no effect on a lookup.
std::vector<CharacterRow> buildRows() {
  std::vector<CharacterRow> rows;
  // This row's own sheet holds only the idle; the other six pictures are sub-characters. Their
  // order is left, right, up, down, rage, cool, at positions 0 to 5, so moving an id changes which
  // one a given position selects.
  rows.push_back({"mirelok",
                  {Form::BigSheet, "idle", "characters/Mirk/Idle"},
                  {loop("idle", "idle")},
                  false,
                  {{"idle", 0, 0}},
                  withSubCharacters({"vorpexHLeft", "vorpexHRight", "vorpexHUp", "vorpexHDown", "vorpexHRage",
                                     "vorpexHCool"})});
  // The first four positions have the same meaning as in "mirelok"; there is no rage or cool here,
  // so the list ends at position 3.
  rows.push_back({"mirelokH",
                  {Form::BigSheet, "idle2", "characters/Mirelok_Big/Idle"},
                  {loop("idle", "idle")},
                  false,
                  {{"idle", 325, 20}},
                  withSubCharacters({"mirelokHLeft", "mirelokHRight", "mirelokHUp", "mirelokHDown"})});
  rows.push_back(bigSheetSub("mirelokHDown", "down2", "characters/Mirelok_Big/Down", "down", 360, 195));
  rows.push_back(bigSheetSub("mirelokHLeft", "left2", "characters/Mirelok_Big/Left", "left", 480, 120));
  rows.push_back(bigSheetSub("mirelokHRight", "right2", "characters/Mirelok_Big/right", "right", 140, 40));
  rows.push_back(bigSheetSub("mirelokHUp", "up2", "characters/Mirelok_Big/Up", "up", 610, 85));
  rows.push_back({"mirelokplayer",
                  {Form::PlainSheet, "vorpexweek/mirelok", "mirelok"},
                  {loop("idle", "idle"), once("singUP", "sing up"), once("singLEFT", "sing left"),
                   once("singRIGHT", "sing right"), once("singDOWN", "sing down"), once("singUPmiss", "up miss"),
                   once("singLEFTmiss", "left miss"), once("singRIGHTmiss", "right miss"),
                   once("singDOWNmiss", "down miss")},
                  false,
                  {{"idle", 0, 0},
                   {"singUP", -5, 14},
                   {"singLEFT", 40, -84},
                   {"singRIGHT", 70, -14},
                   {"singDOWN", 240, -4},
                   {"singUPmiss", 78, 25},
                   {"singLEFTmiss", 115, -66},
                   {"singRIGHTmiss", 169, -16},
                   {"singDOWNmiss", 189, -20}},
                  start("idle")});
  // "idle-alt" uses the same prefix as "idle", so asking for either name shows the same frames.
  rows.push_back({"mevk",
                  {Form::CharacterSheet, "mevk", ""},
                  {loop("idle", "idle"), loop("idle-alt", "idle"), once("singUP", "up"), once("singDOWN", "down"),
                   once("singLEFT", "left"), once("singRIGHT", "right")},
                  true,
                  {},
                  withSpikes()});
  // Shared by the rows "bf", "bf-car", "bf-christmas" and "bf-dark", so a change here reaches all
  // four. It starts the idle and then turns the character round.
  auto flippedIdle = [](Character& c) {
    c.playAnim("idle");
    c.set_flipX(true);
  };
  rows.push_back({"bf",
                  {Form::CharacterSheet, "BOYFRIEND", ""},
                  join(bfIdles(), bfSingAndMiss(),
                       std::vector<CharacterAnimation>{once("dodge", "boyfriend dodge"), once("hey", "BF HEY"),
                                                       once("firstDeath", "BF dies"),
                                                       once("deathLoop", "BF Dead Loop"),
                                                       once("deathConfirm", "BF Dead confirm"),
                                                       loop("scared", "BF idle shaking")}),
                  true,
                  {},
                  flippedIdle});
  rows.push_back({"bf-car",
                  {Form::CharacterSheet, "bfCar", ""},
                  join(std::vector<CharacterAnimation>{once("idle", "BF idle dance")}, bfSingAndMiss()),
                  true,
                  {},
                  flippedIdle});
  rows.push_back({"bf-christmas",
                  {Form::CharacterSheet, "bfChristmas", ""},
                  join(std::vector<CharacterAnimation>{once("idle", "BF idle dance")}, bfSingAndMiss(),
                       std::vector<CharacterAnimation>{once("hey", "BF HEY")}),
                  true,
                  {},
                  flippedIdle});
  // Each offset carries the name of its animation, so this list need not follow the order of the
  // animations: "idle-alt2" stands before "idle-alt1" here.
  rows.push_back({"bf-dark",
                  {Form::CharacterSheet, "BF_1rd_phase", ""},
                  join(bfIdles(), bfSingAndMiss(),
                       std::vector<CharacterAnimation>{loop("scared", "BF idle shaking"), once("stunned", "BF hit")}),
                  false,
                  {{"idle", -5, 0},
                   {"idle-alt2", -3, 26},
                   {"idle-alt1", -5, 0},
                   {"singUP", -29, 27},
                   {"singRIGHT", -38, -7},
                   {"singLEFT", 12, -6},
                   {"singDOWN", -10, -50},
                   {"singUPmiss", -29, 27},
                   {"singRIGHTmiss", -30, 21},
                   {"singLEFTmiss", 12, 24},
                   {"singDOWNmiss", -11, -19},
                   {"scared", -4, 0}},
                  flippedIdle});
  // Three stages of a game over: "firstDeath" and "deathConfirm" play once, and "deathLoop"
  // repeats between them until something else is played.
  rows.push_back({"bf-dead",
                  {Form::PlainSheet, "bf_death", "mirelok"},
                  {once("firstDeath", "BF dies"), loop("deathLoop", "BF Dead Loop"),
                   once("deathConfirm", "BF Dead confirm")},
                  false,
                  {{"firstDeath", 490, 220}, {"deathLoop", 372, 65}, {"deathConfirm", 490, 65}},
                  deathStart(true)});
  rows.push_back({"bf-dead2",
                  {Form::PlainSheet, "vorpexweek/mirkDeath", "mirelok"},
                  {once("firstDeath", "death anim"), loop("deathLoop", "death loop"),
                   once("deathConfirm", "death confirm")},
                  false,
                  {{"firstDeath", 1124, 780}, {"deathLoop", -99, -440}, {"deathConfirm", 9, -6}},
                  deathStart(false)});
  rows.push_back({"bf-pixel",
                  {Form::CharacterSheet, "bfPixel", ""},
                  {once("idle", "BF IDLE"), once("singUP", "BF UP NOTE"), once("singLEFT", "BF LEFT NOTE"),
                   once("singRIGHT", "BF RIGHT NOTE"), once("singDOWN", "BF DOWN NOTE"),
                   once("singUPmiss", "BF UP MISS"), once("singLEFTmiss", "BF LEFT MISS"),
                   once("singRIGHTmiss", "BF RIGHT MISS"), once("singDOWNmiss", "BF DOWN MISS")},
                  true,
                  {},
                  [](Character& c) {
                    // Enlarging comes first because it refits the hitbox. Done after the two cuts
                    // below, it would overwrite them. With a hitbox 260 wide after enlarging, the
                    // cut leaves 160.
                    enlargePixelArt(c);
                    c.playAnim("idle");
                    // A smaller hitbox; the picture keeps its size.
                    c.set_width(c.width() - 100);
                    c.set_height(c.height() - 100);
                    c.set_antialiasing(false);
                    c.set_flipX(true);
                  }});
  rows.push_back({"dad",
                  {Form::CharacterSheet, "BRONNEVAR", ""},
                  {once("idle", "Dad idle dance"), once("singUP", "Dad Sing Note UP"),
                   once("singRIGHT", "Dad Sing Note RIGHT"), once("singDOWN", "Dad Sing Note DOWN"),
                   once("singLEFT", "Dad Sing Note LEFT")},
                  true,
                  {},
                  start("idle")});
  // There is no "idle" in this row, so the last step starts "danceRight". The name given to start
  // must be one that the row registers.
  rows.push_back({"gf",
                  {Form::CharacterSheet, "GF_assets", ""},
                  join(gfDances(), std::vector<CharacterAnimation>{loop("firegf", "gf depressed"),
                                                                   loop("scared", "GF FEAR")}),
                  false,
                  {{"sad", -2, -12}, {"danceLeft", 0, 0}, {"danceRight", 0, 0}, {"firegf", 0, 140}, {"scared", -2, -8}},
                  start("danceRight")});
  // gfDances is reused because this sheet names its sad and dance frames as "GF_assets" does.
  // "hairBlow" repeats frames 0 to 3, while "hairFall" runs frames 0 to 11 once.
  rows.push_back({"gf-dark",
                  {Form::CharacterSheet, "GF_1rd_phase", ""},
                  join(std::vector<CharacterAnimation>{once("cheer", "GF Cheer"), once("singLEFT", "GF left note"),
                                                       once("singRIGHT", "GF Right Note"), once("singUP", "GF Up Note"),
                                                       once("singDOWN", "GF Down Note")},
                       gfDances(),
                       std::vector<CharacterAnimation>{
                           indices("hairBlow", "GF Dancing Beat Hair blowing", range(0, 3), true),
                           indices("hairFall", "GF Dancing Beat Hair Landing", range(0, 11), false),
                           loop("scared", "GF SHIELD")}),
                  false,
                  {{"sad", -2, -12}, {"danceLeft", 0, 0}, {"danceRight", 0, 0}, {"scared", -2, -8}},
                  start("danceRight")});
  // "i2dle_eyes" does not begin with "idle", so the plain idle leaves those frames out and the two
  // loops stay separate.
  rows.push_back({"hellmirk",
                  {Form::CharacterSheet, "hellmirk", ""},
                  {loop("idle", "idle"), loop("idle-alt", "i2dle_eyes"), once("singUP", "up"),
                   once("singRIGHT", "right"), once("singDOWN", "down"), once("singLEFT", "left"), once("sus", "sus")},
                  true,
                  {},
                  withSpikes()});
  rows.push_back({"pallowin_mirk",
                  {Form::CharacterSheet, "pallowin_mirelok", ""},
                  {loop("idle", "idle"), once("singUP", "up"), once("singDOWN", "down"), once("singLEFT", "left"),
                   once("singRIGHT", "right"), once("appear", "appear"), once("appearnotext", "appearnotext")},
                  true,
                  {},
                  start("idle")});
  // One sheet holds two singers. The plain sing names use the Dad frames, and the names ending in
  // "-alt" use the Mom frames.
  rows.push_back({"parents-christmas",
                  {Form::CharacterSheet, "mom_dad_christmas_assets", ""},
                  {once("idle", "Parent Christmas Idle"), once("singUP", "Parent Up Note Dad"),
                   once("singDOWN", "Parent Down Note Dad"), once("singLEFT", "Parent Left Note Dad"),
                   once("singRIGHT", "Parent Right Note Dad"), once("singUP-alt", "Parent Up Note Mom"),
                   once("singDOWN-alt", "Parent Down Note Mom"), once("singLEFT-alt", "Parent Left Note Mom"),
                   once("singRIGHT-alt", "Parent Right Note Mom")},
                  true,
                  {},
                  start("idle")});
  // Idle is started before enlarging, so the hitbox is refitted while idle is showing. Both Kovrin
  // rows share these steps.
  auto kovrinSteps = [](Character& c) {
    c.playAnim("idle");
    enlargePixelArt(c);
    c.set_antialiasing(false);
  };
  rows.push_back({"kovrin",
                  {Form::CharacterSheet, "kovrin", ""},
                  {once("idle", "Kovrin Idle"), once("singUP", "KOVRIN UP NOTE"), once("singLEFT", "KOVRIN LEFT NOTE"),
                   once("singRIGHT", "KOVRIN RIGHT NOTE"), once("singDOWN", "KOVRIN DOWN NOTE")},
                  true,
                  {},
                  kovrinSteps});
  // Uses the same sheet as "kovrin". The leading "Angry" separates the two sets, since neither
  // set's prefixes begin the other's frame names.
  rows.push_back({"kovrin-angry",
                  {Form::CharacterSheet, "kovrin", ""},
                  {once("idle", "Angry Kovrin Idle"), once("singUP", "Angry Kovrin UP NOTE"),
                   once("singLEFT", "Angry Kovrin LEFT NOTE"), once("singRIGHT", "Angry Kovrin RIGHT NOTE"),
                   once("singDOWN", "Angry Kovrin DOWN NOTE")},
                  true,
                  {},
                  kovrinSteps});
  // The one row cut by packer text instead of an XML description.
  rows.push_back({"vedevi",
                  {Form::PackerSheet, "vedevi", ""},
                  {once("idle", "idle vedevi_"), once("singUP", "up_"), once("singRIGHT", "right_"),
                   once("singLEFT", "left_"), once("singDOWN", "vedevi down_")},
                  true,
                  {},
                  [](Character& c) {
                    enlargePixelArt(c);
                    c.playAnim("idle");
                    c.set_antialiasing(false);
                  }});
  rows.push_back(bigSheetSub("vorpexHCool", "altmove", "characters/Mirk/Cool", "altmove", 0, 60));
  rows.push_back(bigSheetSub("vorpexHDown", "down", "characters/Mirk/Down", "down", -53, 54));
  rows.push_back(bigSheetSub("vorpexHLeft", "left", "characters/Mirk/Left", "left", 164, 45));
  rows.push_back(bigSheetSub("vorpexHRage", "BleatWorkPlzIfuckingwaste3hours", "characters/Mirk/Rage",
                             "BleatWorkPlzIfuckingwaste3hours", 100, 45));
  rows.push_back(bigSheetSub("vorpexHRight", "right", "characters/Mirk/right", "right", -45, -37));
  rows.push_back(bigSheetSub("vorpexHUp", "up", "characters/Mirk/Up", "up", -10, 62));
  // The last step is empty here, and calling an empty std::function throws, so code that runs
  // finish must test it first.
  rows.push_back({"vorpexnew",
                  {Form::PlainSheet, "vorpexweek/vorpex", "mirelok"},
                  {loop("idle", "idle"), loop("singUP", "up"), loop("singLEFT", "left"), loop("singRIGHT", "right"),
                   loop("singDOWN", "down")},
                  false,
                  {{"idle", 0, 0}, {"singUP", 10, 93}, {"singRIGHT", -100, -145}, {"singLEFT", 0, -20},
                   {"singDOWN", -100, -95}},
                  nullptr});
  return rows;
}

}  // namespace

const std::vector<CharacterRow>& CharacterTable::rows() {
  // Built on the first call and never changed, so references to the vector and pointers to its
  // rows stay valid until the program ends.
  static const std::vector<CharacterRow> table = buildRows();
  return table;
}

const CharacterRow* CharacterTable::find(const std::string& id) {
  // The index is built on the first lookup, and calling rows() in here makes sure the table exists
  // by then. It holds pointers, not copies of the rows. emplace keeps the first entry for a key,
  // so a later row with a repeated id could not be found.
  static const std::map<std::string, const CharacterRow*> byId = [] {
    std::map<std::string, const CharacterRow*> m;
    for (const auto& row : rows()) m.emplace(row.id, &row);
    return m;
  }();
  auto it = byId.find(id);
  // An unknown id gives null, so callers must test the result before reading the row.
  return it == byId.end() ? nullptr : it->second;
}

}  // namespace game

namespace game {

std::shared_ptr<pxe::PxFramesCollection> loadCharacterAtlas(const CharacterAtlas& atlas) {
  switch (atlas.form) {
    case Form::BigSheet: {
      // With no cache in place the result is null, the same as for a sheet that could not be
      // loaded.
      auto cache = CachedFrames::cachedInstance;
      auto frames = cache ? cache->fromSparrow(atlas.name, atlas.source) : nullptr;
      // The big sheets stay for the whole run, whatever switches states.
      if (frames)
        if (auto graphic = frames->parent()) {
          // Two settings are needed: persist keeps the picture when the graphics cache is cleared
          // between states, and the other keeps it when its last user lets go.
          graphic->persist = true;
          graphic->set_destroyOnNoUse(false);
        }
      return frames;
    }
    case Form::CharacterSheet:
      // The library is fixed for this form, so atlas.source is not read and the rows leave it
      // empty.
      return Paths::getSparrowAtlas(atlas.name, "shared", true);
    case Form::PlainSheet:
      return Paths::getSparrowAtlas(atlas.name, atlas.source);
    case Form::PackerSheet:
      return Paths::getPackerAtlas(atlas.name, "shared", true);
  }
  // Each form returns from its own case, so this is reached only by a value that matches none of
  // them.
  return nullptr;
}

}  // namespace game
