/*
 * Turns a character id into a sprite with named animations and offsets, and decides which
 * animation follows another. The constructor fills the sprite from its CharacterTable row, starts
 * the first dance and then flips a player character. playAnim is where sing, idle and dance names
 * arrive; it plays them on the sprite itself or hands a sing name to a sub-character.
 * Character::update adds up the sing time in holdTimer and, past a limit counted in song steps,
 * calls dance, which goes back through playAnim. Boyfriend applies its own timer, miss and death
 * rules before that base update.
 */
#include "game/play/Character.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "game/chart/Conductor.h"
#include "game/play/CharacterTable.h"
#include "game/play/PlayState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/Paths.h"
#include "platform/core/Log.h"
#include "pxe/PxState.h"
#include "pxe/animation/PxAnimationController.h"

namespace game {

KIT_BIND(Character, pxe::PxSprite, "game.play.Character") {
  b.field("debugMode", &Character::debugMode);
  b.field("isPlayer", &Character::isPlayer);
  b.field("curCharacter", &Character::curCharacter);
  b.field("idleSuffix", &Character::idleSuffix);
  b.field("holdTimer", &Character::holdTimer);
  b.field("dodgetime", &Character::dodgetime);
  b.field("danced", &Character::danced);
  b.field("spikes1", &Character::spikes1);
  b.field("spikes2", &Character::spikes2);
  b.field("spikes3", &Character::spikes3);
  b.field("spikes4", &Character::spikes4);
  // Scripts may leave out trailing arguments; a missing one is read as an empty Value.
  b.method("playAnim", [](Character& c, const std::vector<kit::Value>& a) {
    auto arg = [&](size_t i) { return i < a.size() ? a[i] : kit::Value(); };
    c.playAnim(arg(0).asString(), arg(1).asBool(), arg(2).asBool(), arg(3).asInt());
    return kit::Value();
  });
  b.method("dance", &Character::dance);
  b.method("addOffset", &Character::addOffset);
}

KIT_BIND(Boyfriend, Character, "game.play.Boyfriend") { b.field("stunned", &Boyfriend::stunned); }

namespace {

// With start position 0, rfind can match only at the beginning and does not search the rest of the
// string.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// playAnim's sing names, in the order of a multi-atlas character's sub-characters.
constexpr const char* kSubCharacterNames[] = {"singLEFT", "singRIGHT", "singUP", "singDOWN", "singRAGE", "singCOOL"};

// Sub-characters: the hold rule never sends them back to their idle.
bool isSubCharacter(const std::string& id) {
  static const char* const ids[] = {"vorpexHLeft",  "vorpexHRight",  "vorpexHDown",  "vorpexHUp",
                                    "vorpexHRage",  "vorpexHCool",   "mirelokHLeft", "mirelokHRight",
                                    "mirelokHDown", "mirelokHUp",    "mirelokHRage"};
  return std::any_of(std::begin(ids), std::end(ids), [&](const char* s) { return id == s; });
}

}  // namespace

// For example "-12px" gives -12, "0x1F" gives 31 and "px" gives nothing.
std::optional<long long> parseOffsetNumber(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  // The prefix counts only when a hexadecimal digit follows. "0xZ" stays decimal: the 0 is read,
  // the x ends the number, and the result is 0.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
      std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
    base = 16;
    i += 2;
  }
  // Growth stops once the value reaches 2^40, so the largest result is (2^40 - 1) * 16 + 15 = 2^44
  // - 1. Later digits are still consumed but dropped.
  long long value = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int d;
    if (std::isdigit(c))
      d = c - '0';
    else if (base == 16 && std::isxdigit(c))
      d = std::tolower(c) - 'a' + 10;
    else
      break;
    // Beyond any offset a sheet could use; stop growing rather than overflow.
    if (value < (1LL << 40)) value = value * base + d;
  }
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

Character::Character(double x, double y, std::string character, bool player)
    : pxe::PxSprite(x, y), isPlayer(player), curCharacter(std::move(character)) {
  set_antialiasing(SaveSlotData::readBool("antialiasing"));

  if (const CharacterRow* row = CharacterTable::find(curCharacter)) {
    set_frames(loadCharacterAtlas(row->atlas));
    for (const auto& a : row->animations) {
      if (a.indices.empty())
        animation->addByPrefix(a.name, a.prefix, 24, a.looped);
      else
        animation->addByIndices(a.name, a.prefix, a.indices, "", 24, a.looped);
    }
    // The file is read before the row's own offsets, so where both name an animation the row's
    // entry wins.
    if (row->offsetsFile) loadOffsetFile(curCharacter);
    for (const auto& o : row->offsets) addOffset(o.name, o.x, o.y);
    if (row->finish) row->finish(*this);
  } else {
    // The name comes from a chart or a song's script: a long one is cut,
    // and what it holds is shown escaped.
    kit::logWarning("character \"" + kit::logQuote(curCharacter, 64) + "\" is not known: it has no frames");
  }

  // Inside the constructor this runs Character's own dance and playAnim, even when a derived class
  // is being built.
  dance();
  if (isPlayer && frames()) flipForPlayer();
}

std::string Character::currentAnimation() const {
  const auto& current = animation ? animation->curAnim() : nullptr;
  return current ? current->name : std::string();
}

void Character::flipForPlayer() {
  set_flipX(!flipX());
  // The sheets of the other characters face the other way: their left and
  // right sing animations change places, names and offsets staying put.
  if (startsWith(curCharacter, "bf")) return;
  swapFrames("singLEFT", "singRIGHT");
  if (animation->exists("singRIGHTmiss")) swapFrames("singLEFTmiss", "singRIGHTmiss");
}

// Only the frame lists are exchanged, and only when both animations exist; a sheet with just one
// of them keeps it as it is.
void Character::swapFrames(const std::string& a, const std::string& b) {
  auto first = animation->getByName(a);
  auto second = animation->getByName(b);
  if (first && second) std::swap(first->frames, second->frames);
}

void Character::addOffset(const std::string& name, double x, double y) { animOffsets[name] = {x, y}; }

void Character::loadOffsetFile(const std::string& character, const std::string& library) {
  const auto lines =
      CoolUtil::coolTextFile(Paths::getPath("images/characters/" + character + "Offsets.txt", "TEXT", library));
  for (const auto& line : lines) {
    // Fields are split at every single blank: two blanks make an empty field.
    std::vector<std::string> fields;
    // "idle -6 50" gives x -6 and y 50. "idle  5", with two blanks, splits into "idle", "" and
    // "5", so x is 0 and y is 5.
    size_t begin = 0;
    for (size_t blank; (blank = line.find(' ', begin)) != std::string::npos; begin = blank + 1)
      fields.push_back(line.substr(begin, blank - begin));
    // The piece after the last blank is added unconditionally, so fields[0] exists even for an
    // empty line.
    fields.push_back(line.substr(begin));
    // A missing or unreadable field counts as 0.
    auto number = [&](size_t i) -> double {
      if (i >= fields.size()) return 0;
      return static_cast<double>(parseOffsetNumber(fields[i]).value_or(0));
    };
    addOffset(fields[0], number(1), number(2));
  }
}

void Character::applyOffset(const std::string& name) {
  // Without an entry the offset is reset, since the one set for the previous animation would
  // otherwise still shift the sprite.
  auto it = animOffsets.find(name);
  if (it != animOffsets.end())
    offset->set(it->second[0], it->second[1]);
  else
    offset->set(0, 0);
}

void Character::playAnim(const std::string& name, bool force, bool reversed, int frame) {
  // While PlayState::dad is unset, a multi-atlas character falls through to the plain path at the
  // end.
  if (hasOtherFrames()) {
    if (debugMode) return;
    if (PlayState::dad) {
      if (!PlayState::generatedMusic) {
        // Before the chart's notes exist the antagonist only idles in person.
        set_visible(true);
        animation->play("idle", force, reversed, frame);
        applyOffset("idle");
        return;
      }
      set_visible(false);
      // All sub-characters are hidden and placed again on each call, so they follow the character
      // when it moves and the one shown last disappears. This also undoes the extra 20 that
      // playSubCharacter adds for "singUP": with y at 100 the sub-character goes to 160, then to
      // 180, and starts from 160 again next time.
      for (const auto& sub : otherFrames) {
        sub->set_visible(false);
        sub->set_x(x());
        sub->set_y(y() + 60);
      }
      const auto* names = std::begin(kSubCharacterNames);
      const auto* found = std::find(names, std::end(kSubCharacterNames), name);
      const size_t index = static_cast<size_t>(found - names);
      // A sing name past the sub-characters (the four-piece antagonist has no
      // rage or cool one) is played like any other name.
      if (found != std::end(kSubCharacterNames) && index < otherFrames.size()) {
        playSubCharacter(index, force, reversed, frame, name == "singUP");
        return;
      }
      // Undoes the hiding above: the character plays this name in person while its sub-characters
      // stay hidden.
      set_visible(true);
      animation->play(name, force, reversed, frame);
      applyOffset(name);
      return;
    }
  }

  animation->play(name, force, reversed, frame);
  if (curCharacter == "hellmirk" || curCharacter == "mevk") driveSpikes(name);
  applyOffset(name);
  // Singing also sets which step comes next, because dance flips the flag before using it: after
  // "singLEFT" it turns true into false and plays "danceLeft".
  if (curCharacter == "gf") {
    if (name == "singLEFT")
      danced = true;
    else if (name == "singRIGHT")
      danced = false;
    else if (name == "singUP" || name == "singDOWN")
      danced = !danced;
  }
}

// The sub-character plays its own "idle" whatever the sing name was, and its playAnim applies the
// offset from its own table.
void Character::playSubCharacter(size_t index, bool force, bool reversed, int frame, bool up) {
  const auto& sub = otherFrames[index];
  sub->set_visible(true);
  sub->playAnim("idle", force, reversed, frame);
  if (up) sub->set_y(sub->y() + 20);
}

void Character::driveSpikes(const std::string& name) {
  std::shared_ptr<pxe::PxSprite> spike;
  if (name == "singRIGHT")
    spike = spikes1;
  else if (name == "singLEFT")
    spike = spikes3;
  else if (name == "singUP")
    spike = spikes2;
  else if (name == "singDOWN")
    spike = spikes4;
  // Names other than the four above end here, as does a direction whose spike sprite was not set.
  if (!spike) return;
  spike->animation->play("spike");
  spike->set_alpha(1);
}

void Character::dance() {
  if (debugMode) return;
  const std::string current = currentAnimation();
  if (curCharacter == "bf") {
    if (!startsWith(current, "dodge")) playAnim("idle" + idleSuffix);
  } else if (curCharacter == "gf" || curCharacter == "gf-dark") {
    // Returning before the flip keeps the step order intact for the next dance.
    if (startsWith(current, "scared") || startsWith(current, "firegf")) return;
    danced = !danced;
    playAnim(danced ? "danceRight" : "danceLeft");
  } else {
    playAnim("idle" + idleSuffix);
  }
}

void Character::addOtherFrames() {
  // With no running play state the sub-characters are still hidden, just not added anywhere.
  auto state = PlayState::staticVar.lock();
  for (const auto& sub : otherFrames) {
    if (state) state->add(sub);
    sub->set_visible(false);
  }
}

void Character::update(double elapsed) {
  if (dodgetime > 0) dodgetime -= 1;

  const auto& current = animation->curAnim();
  if (!startsWith(curCharacter, "bf") && current && curCharacter != "mirelokplayer") {
    if (startsWith(current->name, "sing")) holdTimer += elapsed;
    // At a stepCrochet of 150 ms the limit is 150 * 4 * 0.001 = 0.6 s, and 0.915 s for "dad".
    const double singSteps = curCharacter == "dad" ? 6.1 : 4;
    if (holdTimer >= Conductor::stepCrochet * singSteps * 0.001 && !isSubCharacter(curCharacter) &&
        !startsWith(current->name, "dodge")) {
      dance();
      holdTimer = 0;
    }
  }
  // Only "gf-dark" has a "hairFall"; the rule is kept for "gf" as it stands.
  if (curCharacter == "gf") {
    const auto& now = animation->curAnim();
    if (now && now->name == "hairFall" && now->finished) playAnim("danceRight");
  }
  pxe::PxSprite::update(elapsed);
}

Boyfriend::Boyfriend(double x, double y, std::string character) : Character(x, y, std::move(character), true) {}

void Boyfriend::update(double elapsed) {
  if (!debugMode) {
    const auto& current = animation->curAnim();
    // Any other animation clears the timer, so here it measures one unbroken run of singing,
    // unlike the base rule, which resets it only after a dance.
    if (current && startsWith(current->name, "sing"))
      holdTimer += elapsed;
    else
      holdTimer = 0;
    // The idle is forced and entered at frame 10 instead of its beginning.
    if (current && endsWith(current->name, "miss") && current->finished) playAnim("idle", true, false, 10);
    // Fetched again because the miss rule may just have changed the animation.
    const auto& now = animation->curAnim();
    if (now && now->name == "firstDeath" && now->finished) playAnim("deathLoop");
  }
  Character::update(elapsed);
}

}  // namespace game
