// Widgets on a tab page in a real hidden window: hiding and showing the page
// (or the menu holding it, or a group holding the menu) leaves every part
// looking and acting as it did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "platform/app/Application.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/gfx/RenderFixture.h"
#include "platform/text/FontRegistry.h"
#include "pxe/PxGame.h"
#include "pxe/system/PxAssets.h"
#include "uikit/PxUICheckBox.h"
#include "uikit/PxUIDropDownMenu.h"
#include "uikit/PxUIInputText.h"
#include "uikit/PxUIStyle.h"
#include "uikit/PxUITabMenu.h"

namespace uikit::test {
namespace {

// Runs a real application and window, since these tests read back what was drawn. Clicks and steps
// change the state of the widgets; only draw() brings that state to the window, so it has to come
// before pixel(). The game's clock is the counter `now`, which makes time independent of the
// machine's speed.
class WidgetPixelsTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;
  static constexpr uint32_t kPanel = PxUIStyle::PANEL;

  void SetUp() override {
    if (const char* source = std::getenv("PXE_SOURCE_DIR")) kit::Assets::setRoot(std::filesystem::path(source) / "gen");
    // The engine registers its font once per run; an earlier test may have
    // run without the asset tree.
    if (!kit::FontRegistry::findFamily(pxe::PxAssets::FONT_DEFAULT))
      kit::FontRegistry::registerFont("pxe/fonts/pxepixel.ttf", pxe::PxAssets::FONT_DEFAULT);
    kit::WindowConfig config;
    config.hidden = true;
    config.width = kWidth;
    config.height = kHeight;
    config.resizable = false;
    // A failure or a skip leaves SetUp() at once. The test body does not run then, but TearDown()
    // still does, with `game` empty.
    ASSERT_TRUE(kit::Application::init(config));
    if (kit::Application::renderContextType() != "opengl") GTEST_SKIP() << "no OpenGL context here";
    kit::Application::stage().color = 0xFF000000;
    pxe::PxG::renderContextType = [] { return kit::Application::renderContextType(); };
    // The factory fills `screen`, which buildPage() needs, so the page is built last, after the
    // first frame.
    game = std::make_shared<pxe::PxGame>(kWidth, kHeight, [this] {
      screen = std::make_shared<InboxScreen>();
      return screen;
    }, 1.0, 120, 120, true);
    game->getTimer = [this] { return now; };
    kit::Application::stage().addChild(game);
    kit::Application::frame();
    pxe::PxG::mouse()->set_visible(false);
    buildPage();
  }
  void TearDown() override {
    // Empty if SetUp() stopped early; the application and the shared settings are still put back
    // below.
    if (game) {
      // The game leaves the stage and is released before the engine's globals shut down, and the
      // application that owns the stage goes last.
      kit::Application::stage().removeChildren();
      screen.reset();
      game.reset();
      pxe::PxG::shutdown();
    }
    kit::Application::shutdown();
    kit::Assets::setRoot(oldRoot);
    kit::Mouse::setPosition(0, 0);
  }

  // A menu inside a group, with tabs "A" and "B"; page A holds an unchecked
  // and a checked box, a closed drop-down and a text field.
  void buildPage() {
    // An outer group, so that the menu can also be hidden from one level above.
    holder = std::make_shared<PxUIGroup>();
    menu = std::make_shared<PxUITabMenu>(std::vector<PxUITabInfo>{{"A", "Page A"}, {"B", "Page B"}}, true);
    menu->resize(300, 220);
    holder->add(menu);
    page = std::make_shared<PxUI>(menu);
    // The name ties the page to the tab of the same id.
    page->name = "A";
    unchecked = std::make_shared<PxUICheckBox>(10, 10, "off");
    checked = std::make_shared<PxUICheckBox>(10, 30, "on");
    checked->set_checked(true);
    // With `true` the ids are the positions "0", "1" and "2", not the labels.
    list = std::make_shared<PxUIDropDownMenu>(150, 50, PxUIDropDownMenu::makeStrIdLabelArray({"a", "b", "c"}, true),
                                              [this](const std::string& id) { chosen.push_back(id); });
    field = std::make_shared<PxUIInputText>(10, 60, 80, "typed");
    for (const std::shared_ptr<pxe::PxSprite>& w : std::vector<std::shared_ptr<pxe::PxSprite>>{unchecked, checked, list, field})
      page->add(w);
    auto other = std::make_shared<PxUI>(menu);
    other->name = "B";
    // Joining the menu shifts the page's widgets to their place below the tabs. The tests
    // therefore ask the widgets for x() and y() and do not reuse the numbers given above.
    menu->addGroup(page);
    menu->addGroup(other);
    screen->add(holder);
  }

  void draw() {
    // The step updates the game and the frame then draws the outcome, so a pixel read afterwards
    // shows the new state.
    game->step();
    now += 1;
    kit::Application::frame();
  }
  uint32_t pixel(double x, double y) { return kit::readPixels(int(x), int(y), 1, 1)[0]; }
  void mouse(const char* type) {
    kit::MouseEvent e(type);
    e.stageX = kit::Mouse::stageX();
    e.stageY = kit::Mouse::stageY();
    kit::Application::stage().dispatchEvent(e);
  }
  // Steps the game but draws nothing; call draw() before reading pixels that the click should have
  // changed.
  void click(double x, double y) {
    kit::Mouse::setPosition(x, y);
    game->step();
    mouse(kit::MouseEvent::MOUSE_DOWN);
    game->step();
    mouse(kit::MouseEvent::MOUSE_UP);
    game->step();
  }
  // Where the first entry of the drop-down shows while its list is open.
  double entryX() const { return list->x() + 10; }
  // The closed menu's own row is one entry high, so the first entry starts right below it; 10 more
  // pixels land inside that entry.
  double entryY() const { return list->y() + PxUIDropDownMenu::ENTRY_HEIGHT + 10; }
  // The middle of the box, where the mark is looked for.
  double markX(const PxUICheckBox& box) const { return box.x() + PxUICheckBox::BOX_SIZE / 2; }
  double markY(const PxUICheckBox& box) const { return box.y() + PxUICheckBox::BOX_SIZE / 2; }

  // Everything on page A as it was built: the marks as checked, the list
  // closed in looks and in clicks, the field and its text in place.
  void expectPageAsBuilt(const std::string& after) {
    // Names the toggle in each failure, since the same checks run after all of them.
    SCOPED_TRACE(after);
    EXPECT_FALSE(unchecked->checked());
    EXPECT_FALSE(unchecked->mark->visible());
    EXPECT_TRUE(checked->mark->visible());
    EXPECT_FALSE(list->dropped());
    // Visible and active are separate flags: an entry that is not drawn could still be active.
    for (const auto& entry : list->list) {
      EXPECT_FALSE(entry->visible());
      EXPECT_FALSE(entry->active());
    }
    // The flags above need no drawing, but the pixel checks below read the window.
    draw();
    EXPECT_TRUE(kit::test::nearColor(pixel(markX(*unchecked), markY(*unchecked)), 0xFFFFFFFF, 8))
        << "an unchecked box shows no mark";
    EXPECT_FALSE(kit::test::nearColor(pixel(markX(*checked), markY(*checked)), 0xFFFFFFFF, 8))
        << "a checked box shows its mark";
    // The panel's plain colour must show where the first entry would be.
    EXPECT_TRUE(kit::test::nearColor(pixel(entryX(), entryY()), kPanel, 4)) << "a closed list draws no entries";
    // A point 70 pixels into a field 80 wide, to the right of the short text, so that it meets the
    // white ground and no letter.
    EXPECT_TRUE(kit::test::nearColor(pixel(field->x() + 70, field->y() + 4), 0xFFFFFFFF, 8)) << "the field shows";
    EXPECT_EQ(field->text(), "typed");
    click(entryX(), entryY());
    // The first entry is selected already, so a stray click would leave selectedId() at "0"; the
    // callback's list is what gives it away. That list is not cleared, so call this function only
    // before a test chooses an entry.
    EXPECT_TRUE(chosen.empty()) << "a closed list takes no click";
    EXPECT_EQ(list->selectedId(), "0");
    EXPECT_FALSE(list->dropped());
  }

  // Read when the fixture is constructed, before SetUp() changes the root.
  std::filesystem::path oldRoot = kit::Assets::root();
  std::shared_ptr<pxe::PxGame> game;
  std::shared_ptr<InboxScreen> screen;
  // Moves by one with each draw() and with nothing else.
  int32_t now = 0;
  std::shared_ptr<PxUIGroup> holder;
  std::shared_ptr<PxUITabMenu> menu;
  std::shared_ptr<PxUI> page;
  std::shared_ptr<PxUICheckBox> unchecked, checked;
  std::shared_ptr<PxUIDropDownMenu> list;
  std::shared_ptr<PxUIInputText> field;
  std::vector<std::string> chosen;
};

TEST_F(WidgetPixelsTest, APageHiddenAndShownAgainLooksAndActsAsBefore) {
  // Checked once before any toggle, so that a fault in the page as built is not blamed on hiding
  // it.
  expectPageAsBuilt("as built");
  const std::vector<std::pair<std::string, std::function<void()>>> toggles = {
      {"the other tab, then this one", [&] {
         menu->showTabId("B");
         // A frame is drawn while the page is away, here and in the other toggles, so that the
         // game really passes through the hidden state.
         draw();
         menu->showTabId("A");
       }},
      {"the menu hidden and shown", [&] {
         menu->set_visible(false);
         draw();
         menu->set_visible(true);
       }},
      {"the menu's group hidden, deactivated and brought back", [&] {
         holder->set_visible(false);
         // Hiding stops the drawing and this stops the updates; both are undone before the toggle
         // ends.
         holder->set_active(false);
         draw();
         holder->set_active(true);
         holder->set_visible(true);
       }},
      {"the page itself hidden and shown", [&] {
         page->set_visible(false);
         draw();
         page->set_visible(true);
       }},
  };
  // The toggles share one page and run in turn, so each has to leave it shown for the next.
  for (const auto& [name, toggle] : toggles) {
    toggle();
    expectPageAsBuilt(name);
  }
  // Page B stays hidden through all of it, and the open list still works.
  EXPECT_FALSE(menu->getTabGroup("B")->visible());
  // After a check that nothing opens the list by accident, this opens it the proper way, through
  // its button.
  click(list->dropButton->x() + 5, list->dropButton->y() + 5);
  ASSERT_TRUE(list->dropped());
  draw();
  EXPECT_FALSE(kit::test::nearColor(pixel(entryX(), entryY()), kPanel, 4)) << "an open list draws its entries";
  // One entry height below the first entry is the second, whose id is "1".
  click(entryX(), entryY() + PxUIDropDownMenu::ENTRY_HEIGHT);
  EXPECT_EQ(chosen, std::vector<std::string>{"1"});
}

TEST_F(WidgetPixelsTest, AFieldHiddenWhileFocusedGivesTheFocusBack) {
  click(field->x() + 5, field->y() + 3);
  ASSERT_TRUE(field->hasFocus());
  menu->showTabId("B");
  // Asked of the class and not of this field, right after the tab change: no step runs in between,
  // so switching tabs must itself release the focus.
  EXPECT_FALSE(PxUIInputText::anyHasFocus());
}

}  // namespace
}  // namespace uikit::test
