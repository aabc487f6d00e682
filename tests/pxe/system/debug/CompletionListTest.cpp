/*
 * Puts a five-row completion list, made by name through the class registry, on the stage of a
 * running game and drives it as a user would. Key presses are dispatched to the stage, candidates
 * come through setItems or through originalItems and a filter, and the results are read back from
 * rows, indices and the scroll bar. The three callbacks append to one shared log, so a test clears
 * the log just before the step whose reports it wants to judge, and the order of the entries is
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include "DebugFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/text/TextField.h"
#include "pxe/system/debug/completion/CompletionList.h"
#include "pxe/system/debug/completion/CompletionListEntry.h"
#include "pxe/system/debug/completion/CompletionListScrollBar.h"

namespace pxe::test {
namespace {

constexpr int kEnter = 13, kEscape = 27, kUp = 38, kDown = 40;

class Completion : public DebuggerTest {
 protected:
  void SetUp() override {
    DebuggerTest::SetUp();
    // A skip in the base SetUp only returns from that function, so the flag has to be tested here
    // too. The list then stays null, which is why TearDown checks it.
    if (IsSkipped()) return;
    list = std::dynamic_pointer_cast<CompletionList>(
        kit::ClassRegistry::create("pxe.system.debug.completion.CompletionList", {kit::Value(5)}));
    ASSERT_TRUE(list);
    layer->addChild(list);
    list->selectionChanged = [this](const CompletionList::Candidate& c) { log.push_back("sel:" + c.value_or("null")); };
    list->closed = [this] { log.push_back("closed"); };
    list->completed = [this](const CompletionList::Candidate& c) { log.push_back("done:" + c.value_or("null")); };
  }
  void TearDown() override {
    // The list listens on the stage, so it goes before the base class drops the game. One test has
    // already destroyed it by then, so a second destroy must be harmless.
    if (list) list->destroy();
    DebuggerTest::TearDown();
  }
  void press(int code) { key(stage(), kit::KeyboardEvent::KEY_DOWN, code); }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& e : list->entries) out.push_back(e->label->text());
    return out;
  }
  // Gives the row on screen, not the candidate's index: with candidate 5 selected and the view
  // starting at 1, the answer is 4. It is -1 when no row is selected.
  int highlighted() const {
    for (size_t i = 0; i < list->entries.size(); ++i)
      if (list->entries[i]->selected()) return static_cast<int>(i);
    return -1;
  }
  static std::vector<std::string> numbered(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("c" + std::to_string(i));
    return out;
  }

  std::shared_ptr<CompletionList> list;
  std::vector<std::string> log;
};

TEST_F(Completion, NewListIsHiddenWithTheFirstRowHighlighted) {
  EXPECT_FALSE(list->visible);
  // Five rows of 20 make 100, and the last row therefore starts at 4 * 20 = 80.
  EXPECT_EQ(list->actualHeight, 100);
  EXPECT_EQ(labels(), std::vector<std::string>(5, ""));
  EXPECT_EQ(highlighted(), 0);
  EXPECT_EQ(list->entries[0]->background->bitmapData, CompletionListEntry::highlightBitmapData);
  EXPECT_EQ(list->entries[1]->background->bitmapData, CompletionListEntry::normalBitmapData);
  EXPECT_DOUBLE_EQ(list->entries[4]->y, 80);
  EXPECT_DOUBLE_EQ(list->scrollBar->x, 150);
  press(kDown);  // hidden lists ignore keys
  EXPECT_EQ(list->selectedIndex, 0);
}

TEST_F(Completion, ArrowsMoveTheHighlightAndTheViewFollows) {
  list->setItems(numbered(10));
  list->visible = true;
  EXPECT_EQ(labels(), (std::vector<std::string>{"c0", "c1", "c2", "c3", "c4"}));
  // Each step goes on from where the one before ended, so their order matters. Four downs reach 4
  // without scrolling, the fifth moves the view to 1, and ten more stop at 9 with the view at 5.
  // Going up, the view stays at 5 until the selection passes its top row. In each step the row
  // equals selected minus lower.
  struct {
    int key, presses;
    int selected, lower, row;
  } steps[] = {{kDown, 4, 4, 0, 4}, {kDown, 1, 5, 1, 4}, {kDown, 10, 9, 5, 4}, {kUp, 4, 5, 5, 0},
               {kUp, 1, 4, 4, 0},   {kUp, 10, 0, 0, 0}};
  for (const auto& s : steps) {
    for (int i = 0; i < s.presses; ++i) press(s.key);
    EXPECT_EQ(list->selectedIndex, s.selected);
    EXPECT_EQ(list->lowerVisibleIndex, s.lower);
    EXPECT_EQ(list->upperVisibleIndex, s.lower + 4);
    EXPECT_EQ(highlighted(), s.row);
    EXPECT_EQ(list->entries[0]->label->text(), "c" + std::to_string(s.lower));
  }
  // The handle shows half the bar at the view's place.
  list->setItems(numbered(10));
  // Nine downs select the last of ten, so the view starts at 5. Five rows of ten give a handle of
  // 50 on a bar of 100, and 5 / 10 of the bar puts it at 50.
  for (int i = 0; i < 9; ++i) press(kDown);
  EXPECT_DOUBLE_EQ(list->scrollBar->handle->scaleY, 50);
  EXPECT_DOUBLE_EQ(list->scrollBar->handle->y, 50);

  log.clear();
  press(kEnter);
  EXPECT_EQ(log, (std::vector<std::string>{"done:c9", "closed"}));
  EXPECT_FALSE(list->visible);
}

TEST_F(Completion, FewCandidatesLeaveEmptyRows) {
  list->setItems(std::vector<std::string>{"a", "b", "c"});
  list->visible = true;
  EXPECT_EQ(labels(), (std::vector<std::string>{"a", "b", "c", "", ""}));
  // More presses than candidates: the selection stops at the last candidate, index 2, and never
  // enters the two empty rows.
  for (int i = 0; i < 5; ++i) press(kDown);
  EXPECT_EQ(list->selectedIndex, 2);
  EXPECT_EQ(list->lowerVisibleIndex, 0);
  EXPECT_DOUBLE_EQ(list->scrollBar->handle->scaleY, 100) << "the handle fills the bar";
  EXPECT_DOUBLE_EQ(list->scrollBar->handle->y, 0);
}

TEST_F(Completion, FilterKeepsContainingCandidatesAndRanksPrefixesFirst) {
  // The filter draws from originalItems and writes its result to items. For "ab" the ranks are 2
  // for "abc", 1 for "_abd" with its leading underscore skipped, and 0 for "cab". Equal rank and
  // length keep the given order, and an empty filter does no sorting at all. The last case leaves
  // "y" set, which the repeat below relies on.
  list->originalItems = {"cab", "abc", "_abd", "xy"};
  struct {
    const char* filter;
    std::vector<std::string> want;
  } cases[] = {{"ab", {"abc", "_abd", "cab"}},
               {"AB", {"cab", "abc", "_abd"}},  // contained ignoring case, ranked by case: length alone
               {"", {"cab", "abc", "_abd", "xy"}},
               {"y", {"xy"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    list->set_filter(std::string(c.filter));
    ASSERT_TRUE(list->items);
    EXPECT_EQ(*list->items, c.want);
    EXPECT_EQ(list->filter(), std::optional<std::string>(c.filter));
  }
  EXPECT_EQ(CompletionList::startsWithExt("__abd", "ab"), 1);
  EXPECT_EQ(CompletionList::startsWithExt("abd", "ab"), 2);
  EXPECT_EQ(CompletionList::startsWithExt("cab", "ab"), 0);

  // The same filter again changes nothing.
  log.clear();
  list->set_filter(std::string("y"));
  EXPECT_TRUE(log.empty());
  // By name, as an owner sets it.
  list->setProperty("filter", kit::Value("c"));
  EXPECT_EQ(list->getProperty("items").asArray()->size(), 2u);
}

TEST_F(Completion, AFilterThatMatchesNothingClosesTheList) {
  list->originalItems = {"alpha", "beta"};
  list->set_filter(std::string("a"));
  list->visible = true;
  log.clear();
  list->set_filter(std::string("zzz"));
  EXPECT_FALSE(list->visible);
  // The old candidate is reported once more before the close, and null only after it. Closing by
  // itself resets the filter to null, yet the filter asked for must still be in place at the end.
  EXPECT_EQ(log, (std::vector<std::string>{"sel:alpha", "closed", "sel:null"}));
  ASSERT_TRUE(list->items);
  EXPECT_TRUE(list->items->empty());
  EXPECT_EQ(list->filter(), std::optional<std::string>("zzz"));

  // Enter with nothing offered reports nothing; without a callback it still closes.
  list->visible = true;
  log.clear();
  press(kEnter);
  EXPECT_EQ(log.front(), "done:null");
  // Calling an empty std::function throws, so the key press passes only if the list never calls
  // the cleared callback unguarded.
  list->completed = nullptr;
  list->visible = true;
  press(kEscape);
  EXPECT_FALSE(list->visible);
}

TEST_F(Completion, NewFilterWithoutCandidatesEndsInsteadOfRecursing) {
  // No originalItems are set, so both filters match nothing. A close inside set_filter resets the
  // filter and could enter it again; the call has to return with "a" kept.
  list->set_filter(std::string("x"));
  list->set_filter(std::string("a"));
  EXPECT_FALSE(list->visible);
  ASSERT_TRUE(list->items);
  EXPECT_TRUE(list->items->empty());
  EXPECT_EQ(list->filter(), std::optional<std::string>("a"));
  list->close();
  EXPECT_EQ(list->filter(), std::nullopt);
}

TEST_F(Completion, LongCandidatesAreCutAndTheRowStaysCut) {
  const std::string longText(80, 'W');
  list->setItems(std::vector<std::string>{longText});
  // The reference stays good across setItems only because the rows are reused and not rebuilt.
  auto& label = list->entries[0]->label;
  EXPECT_DOUBLE_EQ(label->width(), 150);
  EXPECT_EQ(label->autoSize(), kit::TextFieldAutoSize::NONE);
  list->setItems(std::vector<std::string>{"i"});
  EXPECT_DOUBLE_EQ(label->width(), 150);
  // A row that never held a long text still takes its width from its own text.
  EXPECT_LT(list->entries[1]->label->width(), 150);
}

TEST_F(Completion, DestroyedListNoLongerHearsKeys) {
  // Taken with the list already listening, hence one less after destroy.
  const size_t before = stage().listenerCount(kit::KeyboardEvent::KEY_DOWN);
  list->setItems(numbered(10));
  list->visible = true;
  list->destroy();
  EXPECT_EQ(stage().listenerCount(kit::KeyboardEvent::KEY_DOWN), before - 1);
  press(kDown);
  // The fixture's pointer keeps the destroyed list readable.
  EXPECT_EQ(list->selectedIndex, 0);
}

}  // namespace
}  // namespace pxe::test
