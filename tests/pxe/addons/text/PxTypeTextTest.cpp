#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextField.h"
#include "pxe/addons/text/PxTypeText.h"
#include "pxe/input/InputHarness.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxAssets.h"
#include "pxe/system/SoundGameFixture.h"

namespace pxe::test {
namespace {

// A game with the monospaced test font as the default; texts are driven by
// hand-given elapsed times (the "clock" is the argument of update).
struct TypeTextTest : ::testing::Test {
  std::unique_ptr<InputHarness> h;
  void SetUp() override {
    ASSERT_TRUE(kit::FontRegistry::registerFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                                PxAssets::FONT_DEFAULT));
    h = std::make_unique<InputHarness>([] { return std::make_shared<PxState>(); });
    h->frame(0);
  }
  void TearDown() override {
    h.reset();
    kit::FontRegistry::clear();
  }
  static std::shared_ptr<PxTypeText> typing(const std::string& text, int width = 0) {
    return std::make_shared<PxTypeText>(0, 0, width, text, 16);
  }
};

TEST_F(TypeTextTest, FramesRevealWholeCharactersAndKeepTheRest) {
  auto t = typing("abcdefgh");
  EXPECT_EQ(t->text(), "");
  t->start(0.25);
  t->update(0.625);  // two and a half characters' time
  EXPECT_EQ(t->text(), "ab");
  EXPECT_EQ(t->_timer, 0.125);
  t->update(0.0625);
  EXPECT_EQ(t->text(), "ab");
  t->update(0.0625);
  EXPECT_EQ(t->text(), "abc");
  // The game's dialogue pace: 0.1 s at 0.04 a character gives two.
  auto d = typing("dialogue");
  d->start(0.04, true);
  d->update(0.1);
  EXPECT_EQ(d->text(), "di");
  EXPECT_NEAR(d->_timer, 0.02, 1e-12);
}

// Accented and multi-byte texts are paced by characters: the shown text never
// ends in half a character, and completion, skipping and erasing count the
// same characters.
struct PacingCase {
  std::string text;
  double typed;           // seconds of typing at 0.25 a character
  std::string shown;      // after that time
};

TEST_F(TypeTextTest, TextIsPacedInCharactersNotBytes) {
  const PacingCase cases[] = {
      {"h\u00E9llo", 0.5, "h\u00E9"},
      {"h\u00E9llo", 0.75, "h\u00E9l"},
      {"\u2192\u2192\u2192", 0.5, "\u2192\u2192"},
      {"\U0001F3B5 la", 0.25, "\U0001F3B5"},
      {"\u00E7a\u00E7a", 1.0, "\u00E7a\u00E7a"},
  };
  for (const auto& c : cases) {
    auto t = typing(c.text);
    int completes = 0;
    t->start(0.25, true, false, std::nullopt, [&] { ++completes; });
    t->update(c.typed);
    EXPECT_EQ(t->text(), c.shown) << c.text << " after " << c.typed;
    EXPECT_EQ(completes, c.shown == c.text ? 1 : 0) << c.text;
  }
  // Skipping shows the whole text and completes; erasing takes it away a
  // character at a time.
  auto t = typing("d\u00E9j\u00E0");
  int completes = 0, erases = 0;
  t->eraseCallback = [&] { ++erases; };
  t->eraseDelay = 0.25;
  t->waitTime = 0;
  t->start(0.25, true, true, std::nullopt, [&] { ++completes; });
  t->update(0.25);
  t->skip();
  t->update(0.0);
  EXPECT_EQ(t->text(), "d\u00E9j\u00E0");
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(t->_erasing);
  t->update(0.25);
  EXPECT_EQ(t->text(), "d\u00E9j");
  t->update(0.5);
  EXPECT_EQ(t->text(), "d");
  t->update(0.25);
  EXPECT_EQ(t->text(), "");
  EXPECT_EQ(erases, 1);
}

TEST_F(TypeTextTest, AMultiByteCursorShowsWhole) {
  auto t = typing("\u00E9t\u00E9");
  t->showCursor = true;
  t->cursorCharacter = "\u2588\u2588";  // only the first character is used
  t->start(0.25);
  t->update(0.375);
  EXPECT_EQ(t->text(), "\u00E9\u2588");
}

TEST_F(TypeTextTest, TypingCompletesOnceThenWaitsAndErases) {
  auto t = typing("abcd");
  int completes = 0, erases = 0;
  t->eraseCallback = [&] { ++erases; };
  t->waitTime = 0.5;
  t->eraseDelay = 0.25;
  t->start(0.25, false, true, std::nullopt, [&] { ++completes; });
  t->update(1.0);
  EXPECT_EQ(t->text(), "abcd");
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(t->_waiting);
  t->update(0.25);
  EXPECT_EQ(t->text(), "abcd");
  t->update(0.25);  // the wait ends and erasing starts in the same update
  EXPECT_TRUE(t->_erasing);
  EXPECT_EQ(t->text(), "abc");
  t->update(0.75);
  EXPECT_EQ(t->text(), "");
  EXPECT_EQ(erases, 1);
  EXPECT_EQ(completes, 1);
}

TEST_F(TypeTextTest, ErasingKeepsTheRemainderOfTheTypingDelay) {
  auto t = typing("abcdef");
  t->start(0.05);
  t->skip();
  t->update(0.01);
  t->_typing = false;
  t->_erasing = true;
  t->_timer = 0.02;
  t->update(0.01);  // 0.03: one character, and 0.03 (mod 0.05) stays
  EXPECT_EQ(t->text(), "abcde");
  EXPECT_NEAR(t->_timer, 0.03, 1e-12);
  t->update(0.0001);  // still past the erase delay: erases again however short the frame
  EXPECT_EQ(t->text(), "abcd");
}

TEST_F(TypeTextTest, AnEmptyTextNeverCompletes) {
  auto t = typing("");
  int completes = 0;
  t->start(0.1, true, false, std::nullopt, [&] { ++completes; });
  for (int i = 0; i < 5; ++i) t->update(0.1);
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(t->_typing);
}

TEST_F(TypeTextTest, TheCursorBlinksInTheSecondHalfOfEachCycleAndNotBeforeABreak) {
  auto t = typing("ab\ncd");
  t->showCursor = true;
  t->start(0.25);
  t->update(0.125);  // no character yet, first half of the cycle
  EXPECT_EQ(t->text(), "");
  t->update(0.25);  // 0.375 into the cycle: "a" and the cursor
  EXPECT_EQ(t->text(), "a|");
  t->update(0.1875);  // 0.5625: past the cycle, which starts again
  EXPECT_EQ(t->text(), "ab");
  EXPECT_EQ(t->_cursorTimer, 0);
  t->delay = 1.0;
  t->update(0.375);  // second half again, but the next character is the line break
  EXPECT_EQ(t->text(), "ab") << "no cursor before a line break";
  t->update(0.75);  // the break is typed: the cursor shows again after it
  EXPECT_EQ(t->text(), "ab\n|");
}

TEST_F(TypeTextTest, ASkipKeyFinishesTypingAndSkippingAWaitCallsNoEraseCallback) {
  auto t = typing("a long line");
  PxG::state()->add(t);
  t->start(1.0, false, true, std::vector<int>{PxKey::X});
  int erases = 0;
  t->eraseCallback = [&] { ++erases; };
  h->update();
  EXPECT_EQ(t->text(), "");
  h->keyDown(PxKey::X);
  h->update();
  EXPECT_EQ(t->text(), "a long line");
  EXPECT_TRUE(t->_waiting);
  h->keyUp(PxKey::X);
  h->update();
  t->prefix = "> ";
  h->keyDown(PxKey::X);
  h->update();
  EXPECT_EQ(t->text(), "> ");
  EXPECT_FALSE(t->_waiting);
  EXPECT_FALSE(t->_erasing);
  EXPECT_EQ(erases, 0);
}

TEST_F(TypeTextTest, PausingFreezesTheClocks) {
  auto t = typing("abc");
  t->start(0.25);
  t->paused = true;
  t->update(1.0);
  EXPECT_EQ(t->text(), "");
  t->paused = false;
  t->update(0.25);
  EXPECT_EQ(t->text(), "a");
  t->start(0.25);  // without a forced restart typing goes on
  t->update(0.25);
  EXPECT_EQ(t->text(), "ab");
  t->start(0.25, true);
  t->update(0.25);
  EXPECT_EQ(t->text(), "a");
}

TEST_F(TypeTextTest, WrapPointsBecomeLineBreaks) {
  auto probe = typing("x");
  probe->set_text("aaaa bbbb");
  probe->regenGraphic();
  const double nineChars = probe->textField->textWidth();
  // Room for "aaaa bbbb" but not for a third word.
  auto t = typing("aaaa bbbb cccc", int(nineChars) + 8);
  t->start(0.1);
  EXPECT_EQ(t->_finalText, "aaaa bbbb\ncccc");
  EXPECT_EQ(t->text(), "");
  auto wide = typing("aaaa bbbb cccc", 1000);
  wide->start(0.1);
  EXPECT_EQ(wide->_finalText, "aaaa bbbb cccc");
}

// Sounds follow the platform's manual clock here.
struct TypeTextSoundTest : SoundGameTest {};

TEST_F(TypeTextSoundTest, OneSoundStartsPerFrameWithProgress) {
  startGame([] { return std::make_shared<PxState>(); });
  tick(0);
  auto a = PxG::sound->load(toneSound(2000));
  auto b = PxG::sound->load(toneSound(2000));
  auto t = std::make_shared<PxTypeText>(0, 0, 0, "abcdefgh");
  t->sounds = {a, b};
  t->start(0.25);
  auto playing = [&] { return int(a->playing()) + int(b->playing()); };
  auto position = [&](PxSound& s) {
    s.update(0);
    return s.time();
  };
  t->update(0.75);  // three characters, one sound
  EXPECT_EQ(playing(), 1);
  auto first = a->playing() ? a : b;
  kit::Audio::advanceTime(100);
  t->update(0.0625);  // no progress: nothing restarts
  EXPECT_EQ(playing(), 1);
  EXPECT_NEAR(position(*first), 100, 1);
  for (int i = 0; i < 4; ++i) {
    t->update(0.25);
    EXPECT_EQ(playing(), 1) << "the others are stopped first";
    auto now = a->playing() ? a : b;
    EXPECT_NEAR(position(*now), 0, 1) << "from its start";
    kit::Audio::advanceTime(30);
  }
  t->skip();
  t->update(0.01);
  EXPECT_EQ(playing(), 0) << "completion stops the sounds";
}

}  // namespace
}  // namespace pxe::test
