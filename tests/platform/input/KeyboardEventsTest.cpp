/*
 * Checks the key codes, characters, locations and flags that key presses produce. Some tests push
 * SDL events through a frame and read them back from a StageLog, which covers the whole path;
 * others call translateKey directly, which lets them try many modifiers and layouts without
 * queueing anything. The table built by keyRows() is the shared expectation: it drives the full
 * event test, shows which codes can be reached, and supplies the keys for the search for forbidden
 * pairs.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/input/InputTestSupport.h"
#include "platform/input/KeyTable.h"

namespace {

using inputtest::frame;
using inputtest::pushKey;
using inputtest::StageLog;
using kit::KeyLocation;

// What one physical key should give on a US layout. A character of 0 means the key types nothing,
// and keys that share a keyCode are told apart by location.
struct KeyRow {
  SDL_Scancode scancode;
  int keyCode;
  int plainChar;    // also with CONTROL held
  int shiftedChar;  // with SHIFT held
  KeyLocation location = KeyLocation::Standard;
};

std::vector<KeyRow> keyRows() {
  std::vector<KeyRow> rows;
  // Relies on SDL numbering the letter scancodes in a row: i = 2 gives SDL_SCANCODE_C with keyCode
  // 67, plain 'c' and shifted 'C'.
  for (int i = 0; i < 26; ++i)
    rows.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), 'A' + i, 'a' + i, 'A' + i});
  // In the order of the keys 1 to 9, so index 0 is the shifted 1.
  const char* shiftedDigits = "!@#$%^&*(";
  for (int i = 0; i < 9; ++i)
    rows.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), '1' + i, '1' + i, shiftedDigits[i]});
  // Apart from the loop because SDL places the scancode of 0 after that of 9, not before 1.
  rows.push_back({SDL_SCANCODE_0, '0', '0', ')'});
  // F1 to F12 give 112 to 123. F13 to F15 go on from 124 but need their own loop, as their
  // scancodes do not follow F12.
  for (int i = 0; i < 12; ++i) rows.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), 112 + i, 0, 0});
  for (int i = 0; i < 3; ++i) rows.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + i), 124 + i, 0, 0});
  // Keys whose codes follow no run. Left and right modifiers share one keyCode, such as 16 for
  // both SHIFT keys, and the two enter keys share 13, so only the location separates them.
  const KeyRow fixed[] = {
      {SDL_SCANCODE_MINUS, 189, '-', '_'},
      {SDL_SCANCODE_EQUALS, 187, '=', '+'},
      {SDL_SCANCODE_LEFTBRACKET, 219, '[', '{'},
      {SDL_SCANCODE_RIGHTBRACKET, 221, ']', '}'},
      {SDL_SCANCODE_BACKSLASH, 220, '\\', '|'},
      {SDL_SCANCODE_SEMICOLON, 186, ';', ':'},
      {SDL_SCANCODE_APOSTROPHE, 222, '\'', '"'},
      {SDL_SCANCODE_GRAVE, 192, '`', '~'},
      {SDL_SCANCODE_COMMA, 188, ',', '<'},
      {SDL_SCANCODE_PERIOD, 190, '.', '>'},
      {SDL_SCANCODE_SLASH, 191, '/', '?'},
      {SDL_SCANCODE_SPACE, 32, ' ', ' '},
      {SDL_SCANCODE_RETURN, 13, 13, 13},
      {SDL_SCANCODE_ESCAPE, 27, 27, 27},
      {SDL_SCANCODE_BACKSPACE, 8, 8, 8},
      {SDL_SCANCODE_TAB, 9, 9, 9},
      {SDL_SCANCODE_DELETE, 46, 127, 127},
      {SDL_SCANCODE_INSERT, 45, 0, 0},
      {SDL_SCANCODE_HOME, 36, 0, 0},
      {SDL_SCANCODE_END, 35, 0, 0},
      {SDL_SCANCODE_PAGEUP, 33, 0, 0},
      {SDL_SCANCODE_PAGEDOWN, 34, 0, 0},
      {SDL_SCANCODE_LEFT, 37, 0, 0},
      {SDL_SCANCODE_UP, 38, 0, 0},
      {SDL_SCANCODE_RIGHT, 39, 0, 0},
      {SDL_SCANCODE_DOWN, 40, 0, 0},
      {SDL_SCANCODE_CAPSLOCK, 20, 0, 0},
      {SDL_SCANCODE_PRINTSCREEN, 301, 0, 0},
      {SDL_SCANCODE_SCROLLLOCK, 145, 0, 0},
      {SDL_SCANCODE_PAUSE, 19, 0, 0},
      {SDL_SCANCODE_APPLICATION, 93, 0, 0},
      {SDL_SCANCODE_NUMLOCKCLEAR, 144, 0, 0, KeyLocation::NumPad},
      {SDL_SCANCODE_KP_DIVIDE, 111, '/', '/', KeyLocation::NumPad},
      {SDL_SCANCODE_KP_MULTIPLY, 106, '*', '*', KeyLocation::NumPad},
      {SDL_SCANCODE_KP_MINUS, 109, '-', '-', KeyLocation::NumPad},
      {SDL_SCANCODE_KP_PLUS, 107, '+', '+', KeyLocation::NumPad},
      {SDL_SCANCODE_KP_PERIOD, 110, '.', '.', KeyLocation::NumPad},
      {SDL_SCANCODE_KP_ENTER, 13, 13, 13, KeyLocation::NumPad},
      {SDL_SCANCODE_KP_0, 96, '0', '0', KeyLocation::NumPad},
      {SDL_SCANCODE_LCTRL, 17, 0, 0, KeyLocation::Left},
      {SDL_SCANCODE_RCTRL, 17, 0, 0, KeyLocation::Right},
      {SDL_SCANCODE_LSHIFT, 16, 0, 0, KeyLocation::Left},
      {SDL_SCANCODE_RSHIFT, 16, 0, 0, KeyLocation::Right},
      {SDL_SCANCODE_LALT, 18, 0, 0, KeyLocation::Left},
      {SDL_SCANCODE_RALT, 18, 0, 0, KeyLocation::Right},
      {SDL_SCANCODE_LGUI, 15, 0, 0, KeyLocation::Left},
      {SDL_SCANCODE_RGUI, 15, 0, 0, KeyLocation::Right},
  };
  rows.insert(rows.end(), std::begin(fixed), std::end(fixed));
  // Numpad 1 to 9 give 97 to 105. Numpad 0 has code 96 but a scancode after that of 9, so it sits
  // in the fixed rows.
  for (int i = 0; i < 9; ++i)
    rows.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i), 97 + i, '1' + i, '1' + i, KeyLocation::NumPad});
  return rows;
}

std::string keyName(SDL_Scancode sc) { return SDL_GetScancodeName(sc); }

// Num lock is on in every case: the usual state, and the numpad types digits.
struct ModCase {
  const char* name;
  Uint16 mod;
  bool shifted;
};
// CONTROL alone keeps the plain character, and SHIFT picks the shifted one even with CONTROL held.
// The last case uses the right-hand modifiers, so handling only the left bits would fail.
constexpr ModCase kModCases[] = {
    {"plain", KMOD_NUM, false},
    {"control", KMOD_NUM | KMOD_LCTRL, false},
    {"shift", KMOD_NUM | KMOD_LSHIFT, true},
    {"control+shift", KMOD_NUM | KMOD_RCTRL | KMOD_RSHIFT, true},
};

TEST(KeyboardEvents, EveryKeyCarriesItsCodesThroughRealSdlEvents) {
  StageLog log;
  auto rows = keyRows();
  for (const auto& mods : kModCases) {
    // Drops the records of the previous modifier case, so that index 0 is again the first row.
    log.clear();
    for (const auto& row : rows) {
      pushKey(row.scancode, true, mods.mod);
      pushKey(row.scancode, false, mods.mod);
    }
    // The whole table goes through one frame, so this also shows that a long queue is emptied in
    // order.
    frame();
    // Must be fatal, because the indexing below relies on exactly two records for each row.
    ASSERT_EQ(log.keys.size(), rows.size() * 2) << mods.name;
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& row = rows[i];
      int wantChar = mods.shifted ? row.shiftedChar : row.plainChar;
      for (int half = 0; half < 2; ++half) {
        // Row i has its press at 2i and its release at 2i + 1; row 3, for instance, is found at 6
        // and 7.
        const auto& e = log.keys[i * 2 + half];
        SCOPED_TRACE(keyName(row.scancode) + " " + mods.name + (half ? " up" : " down"));
        EXPECT_EQ(e.type, half ? "keyUp" : "keyDown");
        EXPECT_EQ(e.keyCode, row.keyCode);
        EXPECT_EQ(e.charCode, wantChar);
        EXPECT_EQ(e.keyLocation, row.location);
        // KMOD_CTRL covers both sides, so the left and the right key both count.
        EXPECT_EQ(e.ctrlKey, (mods.mod & KMOD_CTRL) != 0);
        EXPECT_EQ(e.shiftKey, mods.shifted);
        EXPECT_FALSE(e.altKey);
        EXPECT_FALSE(e.repeat);
      }
    }
  }
}

// The engine names 93 keys; each must be reachable from some physical key.
TEST(KeyboardEvents, EveryKeyOfTheEngineKeyTableHasAKey) {
  std::set<int> produced;
  // A set, since several keys give the same code. It may hold more than the engine names, such as
  // 124 for F13; only the other direction is checked.
  for (const auto& row : keyRows()) produced.insert(row.keyCode);
  std::vector<int> engineCodes = {33, 34, 36, 35, 45, 27, 189, 187, 46, 8, 219, 221, 220, 20, 186, 222, 13, 16, 188,
                                  190, 191, 192, 17, 18, 32, 38, 40, 37, 39, 9, 301, 106, 107, 109, 110};
  for (int c = 'A'; c <= 'Z'; ++c) engineCodes.push_back(c);
  for (int c = '0'; c <= '9'; ++c) engineCodes.push_back(c);
  for (int c = 112; c <= 123; ++c) engineCodes.push_back(c);
  for (int c = 96; c <= 105; ++c) engineCodes.push_back(c);
  // Guards the list itself: 35 codes written out, 26 letters, 10 digits, 12 function keys and 10
  // numpad digits make 93.
  ASSERT_EQ(engineCodes.size(), 93u);
  for (int code : engineCodes) EXPECT_TRUE(produced.count(code)) << "no key gives code " << code;
}

// The engine's keyboard rewrites a few (charCode, keyCode) pairs that other
// platforms send; a real key of ours must never hit one, or CONTROL+P would
// read as F1 and E as no key at all.
TEST(KeyboardEvents, NoKeyHitsTheEngineCorrectionPairs) {
  // Pairs are (charCode, keyCode). Many have charCode 0, so a letter that lost its character under
  // CONTROL would land on one: P has keyCode 80, and (0, 80) is added below, while (112, 80) is
  // harmless.
  std::set<std::pair<int, int>> corrections = {{0, 64},    {0, 65},    {0, 67},   {0, 69},   {0, 73},   {0, 266},
                                               {123, 222}, {125, 187}, {126, 233}, {48, 224}, {49, 38},  {50, 233},
                                               {51, 34},   {52, 222},  {53, 40},  {54, 189}, {55, 232}, {56, 95},
                                               {57, 231},  {43, 75},   {45, 77},  {47, 79},  {46, 78},  {42, 74}};
  for (int k = 80; k <= 90; ++k) corrections.insert({0, k});
  for (int d = 0; d <= 9; ++d) corrections.insert({48 + d, 64 + d});
  // 24 pairs written out, 11 from the first loop and 10 from the second. The set drops duplicates,
  // so a pair entered twice would show up here as a lower count.
  ASSERT_EQ(corrections.size(), 45u);
  for (const auto& mods : kModCases) {
    // Each extra modifier is combined with each case above, which makes twelve modifier states for
    // every key.
    for (int extra : {int(KMOD_NONE), int(KMOD_CAPS), int(KMOD_LALT)}) {
      for (const auto& row : keyRows()) {
        auto mod = static_cast<Uint16>(mods.mod | extra);
        // Takes the sym from the current layout, as pushKey does, so the pairs checked are those
        // that real presses would give.
        auto t = kit::translateKey(row.scancode, SDL_GetKeyFromScancode(row.scancode), mod);
        EXPECT_FALSE(corrections.count({t.charCode, t.keyCode}))
            << keyName(row.scancode) << " with modifiers " << mod << " gives " << t.charCode << "_" << t.keyCode;
      }
    }
  }
}

TEST(KeyboardEvents, PlayKeysResolveWithAndWithoutControl) {
  StageLog log;
  struct Want {
    SDL_Scancode sc;
    int code;
    int ch;
  };
  const Want wants[] = {{SDL_SCANCODE_P, 80, 'p'}, {SDL_SCANCODE_E, 69, 'e'}, {SDL_SCANCODE_A, 65, 'a'},
                        {SDL_SCANCODE_1, 49, '1'}};
  // The same expectations hold in both rounds: CONTROL must neither remove the character nor turn
  // it into a control code.
  for (Uint16 mod : {Uint16(KMOD_NONE), Uint16(KMOD_LCTRL)}) {
    log.clear();
    for (const auto& w : wants) pushKey(w.sc, true, mod);
    frame();
    ASSERT_EQ(log.keys.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(log.keys[i].keyCode, wants[i].code);
      EXPECT_EQ(log.keys[i].charCode, wants[i].ch);
    }
    // Lets the keys go before the next round presses them again; these records are cleared at its
    // start.
    for (const auto& w : wants) pushKey(w.sc, false, mod);
    frame();
  }
}

TEST(KeyboardEvents, CapsLockUpperCasesLettersAndShiftUndoesIt) {
  EXPECT_EQ(kit::translateKey(SDL_SCANCODE_G, SDLK_g, KMOD_CAPS).charCode, 'G');
  // The two cancel out for letters: either one alone gives 'G', both together give 'g'.
  EXPECT_EQ(kit::translateKey(SDL_SCANCODE_G, SDLK_g, KMOD_CAPS | KMOD_LSHIFT).charCode, 'g');
  // Caps lock acts on letters only, so a digit is not shifted to '%'.
  EXPECT_EQ(kit::translateKey(SDL_SCANCODE_5, SDLK_5, KMOD_CAPS).charCode, '5');
}

TEST(KeyboardEvents, NumpadTypesNothingWithNumLockOff) {
  // SDL orders the numpad digits 1 to 9 and then 0, so i = 9 is numpad 0, whose code is 96 and not
  // 106.
  for (int i = 0; i < 10; ++i) {
    auto sc = static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i);
    auto t = kit::translateKey(sc, SDL_GetKeyFromScancode(sc), KMOD_NONE);
    EXPECT_EQ(t.keyCode, i == 9 ? 96 : 97 + i);
    // Only the character goes; the keyCode remains that of the numpad digit and does not turn into
    // an arrow or another navigation key.
    EXPECT_EQ(t.charCode, 0);
  }
  EXPECT_EQ(kit::translateKey(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE).charCode, 0);
  // Operators do not depend on num lock, unlike the digits and the period.
  EXPECT_EQ(kit::translateKey(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE).charCode, '+');
}

// Letters and plain punctuation follow the layout; the digit row stays put.
TEST(KeyboardEvents, LettersFollowTheLayoutDigitsThePosition) {
  struct Case {
    const char* what;
    SDL_Scancode sc;
    SDL_Keycode sym;
    int code;
    int ch;
  };
  // The scancode is the position and the sym is what the layout puts there. Q's position with sym
  // a gives keyCode 65, from the sym; the 1 key with an ampersand keeps 49, from the position, and
  // only its charCode follows the layout. A letter with no Latin code, such as 0x444, falls back
  // to the position's keyCode, 65, and keeps its own character.
  const Case cases[] = {
      {"AZERTY A on the Q key", SDL_SCANCODE_Q, SDLK_a, 65, 'a'},
      {"AZERTY comma on the M key", SDL_SCANCODE_M, SDLK_COMMA, 188, ','},
      {"AZERTY M on the semicolon key", SDL_SCANCODE_SEMICOLON, SDLK_m, 77, 'm'},
      {"AZERTY ampersand on the 1 key", SDL_SCANCODE_1, SDLK_AMPERSAND, 49, '&'},
      {"AZERTY minus on the 6 key", SDL_SCANCODE_6, SDLK_MINUS, 54, '-'},
      {"AZERTY e-acute on the 2 key", SDL_SCANCODE_2, 0xE9, 50, 0xE9},
      {"Cyrillic ef on the A key", SDL_SCANCODE_A, 0x444, 65, 0x444},
  };
  for (const auto& c : cases) {
    auto t = kit::translateKey(c.sc, c.sym, KMOD_NONE);
    EXPECT_EQ(t.keyCode, c.code) << c.what;
    EXPECT_EQ(t.charCode, c.ch) << c.what;
  }
}

TEST(KeyboardEvents, PressAndReleaseInOneFrameArriveInOrder) {
  StageLog log;
  // LEFT is tapped twice while D is held. Comparing key states once a frame would find both keys
  // up before and after, and miss all six events.
  pushKey(SDL_SCANCODE_LEFT, true);
  pushKey(SDL_SCANCODE_D, true);
  pushKey(SDL_SCANCODE_LEFT, false);
  pushKey(SDL_SCANCODE_LEFT, true);
  pushKey(SDL_SCANCODE_D, false);
  pushKey(SDL_SCANCODE_LEFT, false);
  frame();
  std::vector<std::string> got;
  for (const auto& k : log.keys) got.push_back(k.type + ":" + std::to_string(k.keyCode));
  EXPECT_EQ(got, (std::vector<std::string>{"keyDown:37", "keyDown:68", "keyUp:37", "keyDown:37", "keyUp:68",
                                           "keyUp:37"}));
}

TEST(KeyboardEvents, AutoRepeatArrivesAsFlaggedKeyDown) {
  StageLog log;
  pushKey(SDL_SCANCODE_S, true);
  // The last argument marks this press as a repeat; the release after it must come back unmarked.
  pushKey(SDL_SCANCODE_S, true, KMOD_NONE, true);
  pushKey(SDL_SCANCODE_S, false);
  frame();
  ASSERT_EQ(log.keys.size(), 3u);
  EXPECT_FALSE(log.keys[0].repeat);
  EXPECT_EQ(log.keys[1].type, "keyDown");
  EXPECT_TRUE(log.keys[1].repeat);
  EXPECT_EQ(log.keys[1].keyCode, 83);
  EXPECT_FALSE(log.keys[2].repeat);
}

TEST(KeyboardEvents, AltIsReportedAndLeavesTheCharacter) {
  StageLog log;
  pushKey(SDL_SCANCODE_F, true, KMOD_LALT);
  frame();
  ASSERT_EQ(log.keys.size(), 1u);
  EXPECT_TRUE(log.keys[0].altKey);
  EXPECT_EQ(log.keys[0].charCode, 'f');
  // Releases the key so that the next test does not start with it held.
  pushKey(SDL_SCANCODE_F, false);
  frame();
}

// The engine's keyboard stops the events of its prevent-default keys.
TEST(KeyboardEvents, StoppedEventSkipsLaterListeners) {
  auto& stage = kit::Application::stage();
  std::vector<std::string> calls;
  auto first = stage.addEventListener(kit::KeyboardEvent::KEY_DOWN, [&](kit::Event& e) {
    calls.push_back("first");
    e.stopImmediatePropagation();
    e.preventDefault();
    EXPECT_TRUE(e.isDefaultPrevented());
  });
  // Added after the first, so it would be called next if the event were not stopped.
  auto second = stage.addEventListener(kit::KeyboardEvent::KEY_DOWN, [&](kit::Event&) { calls.push_back("second"); });
  pushKey(SDL_SCANCODE_Q, true);
  pushKey(SDL_SCANCODE_Q, false);
  frame();
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  // Both listeners hold a reference to the local calls, and the stage outlives this test, so they
  // have to come off here.
  stage.removeEventListener(kit::KeyboardEvent::KEY_DOWN, first);
  stage.removeEventListener(kit::KeyboardEvent::KEY_DOWN, second);
}

TEST(KeyboardEvents, TextInputArrivesAsTyped) {
  StageLog log;
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The last two bytes are the UTF-8 form of U+00E9. They must arrive unchanged, as UTF-8 and not
  // as a single character code.
  SDL_strlcpy(e.text.text, "h\xC3\xA9", sizeof(e.text.text));
  inputtest::push(e);
  frame();
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0].text, "h\xC3\xA9");
}

}  // namespace
