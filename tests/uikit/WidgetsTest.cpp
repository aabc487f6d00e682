/*
 * Drives the check box, stepper, drop-down, text field and tab menu through WidgetTest, with
 * clicks, wheel turns and keys at fixed places in a 1280 by 720 game. The tests then compare three
 * things: the widget's own state, its callback, and the events in the screen's inbox. Several of
 * them also set a value from code, which is expected to change the widget without a callback or an
 * event. The fixture aliases only group the tests by widget; each test gets a fresh game.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WidgetHarness.h"
#include "pxe/input/PxInputState.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "uikit/PxUICheckBox.h"
#include "uikit/PxUIPointer.h"
#include "uikit/PxUIDropDownMenu.h"
#include "uikit/PxUIInputText.h"
#include "uikit/PxUINumericStepper.h"
#include "uikit/PxUITabMenu.h"

namespace uikit::test {
namespace {

using pxe::PxKey;

using CheckBoxTest = WidgetTest;

TEST_F(CheckBoxTest, AClickOnTheBoxOrTheLabelFlipsTheMarkCallsBackAndTellsTheScreen) {
  int calls = 0;
  bool seenInCallback = false;
  // Declared before it is built, because the callback captures the variable by reference and reads
  // it when the click comes.
  std::shared_ptr<PxUICheckBox> box;
  box = std::make_shared<PxUICheckBox>(100, 100, "Has voice track", 100, std::vector<kit::Value>{},
                                       [&] { ++calls, seenInCallback = box->checked(); });
  screen->add(box);
  EXPECT_EQ(box->getLabel()->text(), "Has voice track");

  click(105, 105);
  EXPECT_TRUE(box->checked());
  EXPECT_TRUE(box->mark->visible());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(seenInCallback) << "the callback sees the new state";
  ASSERT_EQ(eventIds(), std::vector<std::string>{"click_check_box"});
  EXPECT_EQ(screen->inbox[0].sender, box);
  EXPECT_TRUE(screen->inbox[0].data.asBool());

  click(140, 100);  // on the label
  EXPECT_FALSE(box->checked());
  EXPECT_EQ(calls, 2);

  // Pressed on the box, released elsewhere: no click. Set from code: no call.
  kit::Mouse::setPosition(105, 105);
  h->update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  h->update();
  kit::Mouse::setPosition(600, 600);
  // The press began on the box, but the release comes far away from it.
  mouse(kit::MouseEvent::MOUSE_UP);
  h->update();
  box->set_checked(true);
  // Still the two calls of the two full clicks, although set_checked() has changed the state.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(screen->inbox.size(), 2u);
}

TEST_F(CheckBoxTest, ACallbackThatDestroysTheBoxIsSafe) {
  std::shared_ptr<PxUICheckBox> box = std::make_shared<PxUICheckBox>(100, 100, "Gone");
  // Runs in the middle of the click's handling and gives up the screen's and the test's references
  // to the box. reset() comes last because the lines before it still use the pointer. The click
  // must nevertheless be reported to the screen exactly once.
  box->callback = [&] {
    screen->remove(box, true);
    box->destroy();
    box.reset();
  };
  screen->add(box);
  click(105, 105);
  EXPECT_FALSE(box);
  EXPECT_EQ(eventIds(), std::vector<std::string>{"click_check_box"});
}

using StepperTest = WidgetTest;

TEST_F(StepperTest, ValuesAreClampedAndShownWithTheirDecimals) {
  // `set` is the value asked for, `value` the one kept after clamping, and `text` what the field
  // shows.
  struct Case {
    double step, defaultValue, min, max;
    int decimals;
    double set;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, 1, 1, 5000, 1, 120, 120, "120.0"},     {0.1, 1, 1, 5000, 1, 0, 1, "1.0"},
      {0.1, 1, 1, 5000, 1, 9000, 5000, "5000.0"},  {0.1, 1, 0.1, 10, 1, 0, 0.1, "0.1"},
      {1, 0, -1000, 1000, 2, 12.75, 12.75, "12.75"}, {1, 0, -1000, 1000, 0, -1001, -1000, "-1000"},
      {1, 0, -1000, 1000, 0, 2.5, 2.5, "2"},        {0.1, 1, 0.1, 10, 1, 1.26, 1.26, "1.3"},
      {0.1, 1, 1, 5000, 1, NAN, 1, "1.0"},          {1, 0, -1000, 1000, 0, 1000, 1000, "1000"},
      {1, 0, -1000, 1000, 0, 1001, 1000, "1000"},   {1, 0, -1000, 1000, 0, -1000, -1000, "-1000"},
  };
  // Decimals affect only the text: 1.26 with one decimal is kept as 1.26 and shown as "1.3", and
  // 2.5 with none is shown as "2". Below the range the minimum is kept and above it the maximum,
  // while the limits themselves pass. Not-a-number ends as 1, which is both default and minimum in
  // that case.
  for (const auto& c : cases) {
    PxUINumericStepper stepper(0, 0, c.step, c.defaultValue, c.min, c.max, c.decimals);
    EXPECT_DOUBLE_EQ(stepper.set_value(c.set), c.value) << c.set;
    EXPECT_DOUBLE_EQ(stepper.value(), c.value);
    EXPECT_EQ(stepper.text_field->text(), c.text) << c.set;
    // The stepper was never added to a screen, so the test has to destroy it itself.
    stepper.destroy();
  }
}

TEST_F(StepperTest, ButtonsAndTypingChangeTheValueAndTellTheScreen) {
  auto stepper = std::make_shared<PxUINumericStepper>(200, 200, 0.1, 1, 1, 5000, 1);
  stepper->name = "song_bpm";
  stepper->set_value(100);
  screen->add(stepper);
  EXPECT_TRUE(screen->inbox.empty()) << "a value set from code sends nothing";

  click(stepper->button_plus->x() + 5, stepper->button_plus->y() + 5);
  // 0.1 has no exact binary form, so repeated steps are compared with a small tolerance. One step
  // up and two down lead from 100 to 100.1 and then to 99.9.
  EXPECT_NEAR(stepper->value(), 100.1, 1e-9);
  click(stepper->button_minus->x() + 5, stepper->button_minus->y() + 5);
  click(stepper->button_minus->x() + 5, stepper->button_minus->y() + 5);
  EXPECT_NEAR(stepper->value(), 99.9, 1e-9);
  ASSERT_EQ(screen->inbox.size(), 3u);
  EXPECT_EQ(screen->inbox[2].id, "change_numeric_stepper");
  // The event id does not say which stepper changed; the sender's name does.
  EXPECT_EQ(std::dynamic_pointer_cast<PxUINumericStepper>(screen->inbox[2].sender)->name, "song_bpm");
  EXPECT_NEAR(screen->inbox[2].data.asFloat(), 99.9, 1e-9);

  // Typed text takes effect on ENTER, clamped; text that is no number
  // brings the old value back without an event.
  auto field = stepper->text_field;
  click(field->x() + 3, field->y() + 3);
  ASSERT_TRUE(field->hasFocus());
  // More presses than "99.9" has characters.
  for (int i = 0; i < 10; ++i) key(PxKey::BACKSPACE);
  type("9999");
  key(PxKey::ENTER);
  EXPECT_DOUBLE_EQ(stepper->value(), 5000);
  EXPECT_EQ(field->text(), "5000.0");
  EXPECT_FALSE(field->hasFocus());
  // Typing and the buttons have filled the inbox already, so only events from here on are counted.
  const size_t before = screen->inbox.size();
  click(field->x() + 3, field->y() + 3);
  // With the caret at the front the "x" comes before the digits, so the text does not start as a
  // number.
  key(PxKey::HOME);
  type("x");
  click(900, 600);  // focus leaves the field
  EXPECT_DOUBLE_EQ(stepper->value(), 5000);
  EXPECT_EQ(field->text(), "5000.0");
  // Counted by id, because the text field reports its own edits to the same inbox.
  size_t changes = 0;
  for (size_t i = before; i < screen->inbox.size(); ++i) changes += screen->inbox[i].id == "change_numeric_stepper";
  EXPECT_EQ(changes, 0u);
}

using DropDownTest = WidgetTest;

TEST_F(DropDownTest, EntriesByIndexOpenChooseAndClose) {
  // With `true` the ids are positions, so "dad" gets "1"; without it, as checked below, the label
  // serves as the id too.
  const auto entries = PxUIDropDownMenu::makeStrIdLabelArray({"bf", "dad", "gf"}, true);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1], (StrNameLabel{"1", "dad"}));
  EXPECT_EQ(PxUIDropDownMenu::makeStrIdLabelArray({"a"})[0], (StrNameLabel{"a", "a"}));

  std::vector<std::string> chosen;
  auto menu = std::make_shared<PxUIDropDownMenu>(400, 100, entries, [&](const std::string& id) { chosen.push_back(id); });
  screen->add(menu);
  // Chosen from code: the selection moves to the third entry, id "2", but `chosen` and the inbox
  // stay empty, as the checks after the click show.
  menu->set_selectedLabel("gf");
  EXPECT_EQ(menu->selectedId(), "2");
  EXPECT_FALSE(menu->list[0]->visible());

  click(menu->dropButton->x() + 5, menu->dropButton->y() + 5);
  ASSERT_TRUE(menu->dropped());
  EXPECT_TRUE(menu->list[2]->visible());
  // The menu's own row takes 100 to 120 and each entry 20 more: 100 + 20 + 1 * 20 = 140.
  EXPECT_EQ(menu->list[1]->y(), 140);

  click(410, 145);  // the second entry
  EXPECT_EQ(chosen, std::vector<std::string>{"1"});
  // The id goes to the callback and the event, while the menu shows the label.
  EXPECT_EQ(menu->selectedLabel(), "dad");
  EXPECT_FALSE(menu->dropped());
  EXPECT_EQ(eventIds(), std::vector<std::string>{"click_dropdown"});
  EXPECT_EQ(screen->inbox[0].data.asString(), "1");

  // A click outside an open list closes it and chooses nothing.
  click(menu->dropButton->x() + 5, menu->dropButton->y() + 5);
  click(1000, 600);
  EXPECT_FALSE(menu->dropped());
  EXPECT_EQ(chosen.size(), 1u);

  // A label that is in no entry is shown with no id.
  menu->set_selectedLabel("pico");
  EXPECT_EQ(menu->selectedLabel(), "pico");
  EXPECT_EQ(menu->selectedId(), "");
}

TEST_F(DropDownTest, ALongListShowsAWindowThatTheWheelScrolls) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("stage" + std::to_string(i));
  std::vector<std::string> chosen;
  auto menu = std::make_shared<PxUIDropDownMenu>(10, 600, PxUIDropDownMenu::makeStrIdLabelArray(names, true),
                                                 [&](const std::string& id) { chosen.push_back(id); });
  screen->add(menu);
  EXPECT_EQ(menu->visibleEntries(), 5);  // (720 - 620) / 20
  click(menu->dropButton->x() + 5, menu->dropButton->y() + 5);
  // The pointer has to be over the open list, here in its first row, 620 to 640.
  kit::Mouse::setPosition(20, 630);
  // Negative notches move towards the end of the list.
  wheel(-3);
  EXPECT_EQ(menu->currentScroll(), 3);
  wheel(-100);
  // The scroll stops at the last full window: 20 entries less the 5 shown is 15.
  EXPECT_EQ(menu->currentScroll(), 15);
  wheel(1);
  EXPECT_EQ(menu->currentScroll(), 14);
  wheel(14);
  // Fourteen notches up from 14 land exactly on the top; the next one must not go below 0.
  EXPECT_EQ(menu->currentScroll(), 0);
  wheel(1);
  EXPECT_EQ(menu->currentScroll(), 0) << "the first entry is the top";
  // The window now holds entries 14 to 18.
  wheel(-14);
  int shown = 0;
  for (auto& b : menu->list) shown += b->visible();
  EXPECT_EQ(shown, 5);
  EXPECT_TRUE(menu->list[14]->visible());
  // The row under the pointer belongs to entry 14 now, so the click must give "14" and not "0".
  click(20, 630);  // the first row shown
  EXPECT_EQ(chosen, std::vector<std::string>{"14"});
}

using InputTextTest = WidgetTest;

TEST_F(InputTextTest, TypingEditsByCharactersAtTheCaret) {
  auto field = std::make_shared<PxUIInputText>(200, 200, 100, "");
  std::vector<std::pair<std::string, std::string>> calls;
  // Records the whole text after the action, together with the action's name.
  field->callback = [&](const std::string& text, const std::string& action) { calls.emplace_back(text, action); };
  screen->add(field);

  type("ignored");  // no focus yet
  EXPECT_EQ(field->text(), "");
  click(205, 203);
  ASSERT_TRUE(field->hasFocus());
  EXPECT_EQ(PxUIInputText::focused(), field);

  type("héllo");
  EXPECT_EQ(field->text(), "héllo");
  // Six bytes in UTF-8 but five characters; the caret counts characters.
  EXPECT_EQ(field->caretIndex(), 5);
  key(PxKey::LEFT);
  key(PxKey::LEFT);
  key(PxKey::LEFT);
  // Three steps left bring the caret from 5 to 2, just behind the accented letter.
  key(PxKey::BACKSPACE);  // the accented letter, both of its bytes
  EXPECT_EQ(field->text(), "hllo");
  EXPECT_EQ(field->caretIndex(), 1);
  type("€");
  // The new character goes in at the caret, after "h", and not at the end.
  EXPECT_EQ(field->text(), "h€llo");
  key(PxKey::HOME);
  key(PxKey::DELETE);
  EXPECT_EQ(field->text(), "€llo");
  key(PxKey::END);
  type("\n\t!");  // no line breaks or tabs in one line
  // The line break and the tab are dropped, but the rest of the same text event is kept.
  EXPECT_EQ(field->text(), "€llo!");
  EXPECT_EQ(field->caretIndex(), 5);
  key(PxKey::BACKSPACE);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), (std::pair<std::string, std::string>{"€llo", "backspace"}));

  key(PxKey::ENTER);
  EXPECT_EQ(calls.back(), (std::pair<std::string, std::string>{"€llo", "enter"}));
  // ENTER reports the text and then gives up the focus.
  EXPECT_FALSE(field->hasFocus());
  EXPECT_FALSE(PxUIInputText::anyHasFocus());
  int edits = 0;
  for (const auto& r : screen->inbox) edits += r.id == "change_input_text";
  // The six edits are "héllo", the backspace, "€", the delete, "!" and the last backspace. Caret
  // moves, ENTER and the text typed without focus report no edit.
  EXPECT_EQ(edits, 6);
}

TEST_F(InputTextTest, FocusMovesBetweenFieldsAndLeavesOnAClickElsewhere) {
  auto a = std::make_shared<PxUIInputText>(200, 200, 80, "a");
  auto b = std::make_shared<PxUIInputText>(200, 300, 80, "b");
  a->maxLength = 3;
  int gained = 0, lost = 0;
  a->focusGained = [&] { ++gained; };
  a->focusLost = [&] { ++lost; };
  screen->add(a);
  screen->add(b);

  click(205, 203);
  EXPECT_TRUE(a->hasFocus());
  type("bcdef");
  // Text that is too long is cut to what fits and not refused whole: "a" has room for two more of
  // the five letters.
  EXPECT_EQ(a->text(), "abc") << "at most three characters";
  // Counted in characters, not bytes: letters of two bytes each fit, one
  // at a time, up to the third.
  key(PxKey::BACKSPACE);
  key(PxKey::BACKSPACE);
  type("é");
  type("è");
  EXPECT_EQ(a->text(), "aéè");
  type("à");
  // The field is full, so the fourth letter changes nothing.
  EXPECT_EQ(a->text(), "aéè");
  // A click on another field moves the focus in one go, without a click on empty ground in
  // between.
  click(205, 303);
  EXPECT_FALSE(a->hasFocus());
  EXPECT_TRUE(b->hasFocus());
  type("x");
  EXPECT_EQ(a->text(), "aéè");
  EXPECT_EQ(b->text(), "bx");
  click(900, 600);
  EXPECT_FALSE(b->hasFocus());
  // The first field gained and lost the focus once each; the later click outside concerned only
  // the second.
  EXPECT_EQ(gained, 1);
  EXPECT_EQ(lost, 1);

  // A destroyed field gives the focus back and hears no more keys.
  click(205, 203);
  // The field has the focus again at this point and loses it by being destroyed, with no click
  // elsewhere.
  screen->remove(a, true);
  a->destroy();
  EXPECT_FALSE(PxUIInputText::anyHasFocus());
  type("z");
  EXPECT_EQ(b->text(), "bx");
}

TEST_F(InputTextTest, AFocusedFieldKeepsItsKeysFromTheKeyboard) {
  auto field = std::make_shared<PxUIInputText>(200, 200, 100, "");
  screen->add(field);
  const auto& keys = pxe::PxG::keys;
  // Taken before ZERO is typed, so that the check below holds whatever the setting was.
  const bool wasMuted = pxe::PxG::sound->muted;
  // True if the keyboard noticed the key at all, either held or released since the last update.
  auto seen = [&](int key) {
    return keys->checkStatus(key, pxe::PxInputState::PRESSED) || keys->checkStatus(key, pxe::PxInputState::JUST_RELEASED);
  };
  click(205, 203);
  ASSERT_TRUE(field->hasFocus());
  // Digits, letters, the volume keys and the ENTER that ends typing: none
  // of them reaches the keyboard, in the update after the press or after
  // the release.
  for (int k : {PxKey::ONE, PxKey::E, PxKey::ZERO, PxKey::MINUS, PxKey::SPACE, PxKey::ENTER}) {
    // ENTER is last in the list because it ends the focus, which the other keys need. Its release
    // comes when the field has already let go, and must still stay hidden from the keyboard.
    h->keyDown(k);
    h->update();
    EXPECT_FALSE(seen(k)) << k;
    h->keyUp(k);
    h->update();
    EXPECT_FALSE(seen(k)) << k;
  }
  EXPECT_FALSE(field->hasFocus()) << "ENTER gave the focus back";
  EXPECT_EQ(pxe::PxG::sound->muted, wasMuted) << "ZERO typed into a field is no mute key";
  // A key held from before the focus is still let go.
  h->keyDown(PxKey::SHIFT);
  click(205, 203);
  // Pressed without focus and released with it. If the field kept this release to itself, the
  // keyboard would go on reporting SHIFT as held.
  h->keyUp(PxKey::SHIFT);
  h->update();
  EXPECT_FALSE(keys->checkStatus(PxKey::SHIFT, pxe::PxInputState::PRESSED));
  // Without the focus the keyboard hears every key.
  click(900, 600);
  h->keyDown(PxKey::ONE);
  h->update();
  EXPECT_TRUE(keys->checkStatus(PxKey::ONE, pxe::PxInputState::JUST_PRESSED));
  // Leaves no key held when the test ends.
  h->keyUp(PxKey::ONE);
}

using TabMenuTest = WidgetTest;

TEST_F(TabMenuTest, TabsSelectTheirPages) {
  auto menu = std::make_shared<PxUITabMenu>(
      std::vector<PxUITabInfo>{{"Song", "Song Data"}, {"Section", "Section Data"}, {"Note", "Note Data"}}, true);
  // The width is shared by the three tabs, 100 pixels each, so the second starts at 680 + 100 =
  // 780.
  menu->resize(300, 400);
  menu->set_x(680);
  menu->set_y(20);
  screen->add(menu);
  ASSERT_EQ(menu->tabs.size(), 3u);
  EXPECT_EQ(menu->tabs[1]->x(), 780);
  EXPECT_EQ(menu->tabs[1]->width(), 100);
  EXPECT_EQ(menu->tabs[1]->label()->text(), "Section Data");

  auto song = std::make_shared<PxUI>(menu);
  // Pages find their tab by name and not by the order they are added: "Note" is added second but
  // belongs to the third tab, and "Section" gets no page at all.
  song->name = "Song";
  // The position counts from the page's corner until the page joins the menu. It then becomes 680
  // + 10 = 690 across, and the menu's y plus the tab row plus 25 down.
  auto box = std::make_shared<PxUICheckBox>(10, 25, "Has voice track");
  song->add(box);
  auto note = std::make_shared<PxUI>(menu);
  note->name = "Note";
  note->add(std::make_shared<PxUICheckBox>(10, 25, "Toggle Alternative Animation"));
  menu->addGroup(song);
  menu->addGroup(note);
  EXPECT_EQ(box->x(), 690);
  EXPECT_EQ(box->y(), 20 + PxUITabMenu::TAB_HEIGHT + 25);
  EXPECT_EQ(menu->getTabGroup("Note"), note);
  // The first tab is selected from the start, without a click.
  EXPECT_EQ(menu->selected_tab_id(), "Song");
  EXPECT_TRUE(song->visible());
  EXPECT_FALSE(note->visible());

  click(menu->tabs[2]->x() + 10, menu->tabs[2]->y() + 10);
  EXPECT_EQ(menu->selected_tab(), 2);
  EXPECT_FALSE(song->visible());
  EXPECT_TRUE(note->visible());
  EXPECT_EQ(eventIds(), std::vector<std::string>{"click_tab"});
  // The event carries the tab's name and not the longer label that it shows.
  EXPECT_EQ(screen->inbox[0].data.asString(), "Note");

  // A hidden page takes no clicks.
  click(box->x() + 3, box->y() + 3);
  EXPECT_FALSE(box->checked());
  // Selected from code this time, after which the same click does reach the box.
  menu->showTabId("Song");
  click(box->x() + 3, box->y() + 3);
  EXPECT_TRUE(box->checked());
  // An id that no tab has leaves the selection alone, and the setter returns the tab still
  // selected.
  EXPECT_EQ(menu->set_selected_tab_id("nothing"), "Song");
}

}  // namespace
}  // namespace uikit::test
