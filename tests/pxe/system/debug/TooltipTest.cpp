/*
 * Checks how a tooltip box is sized, where it appears and which layer holds it. A box belongs to
 * an owner element and is a child of a shared container; mouse moves on the stage show it over the
 * owner and hide it elsewhere. The container is static state, so a box made while there is none
 * has to be attached when one is set.
 */
#include <gtest/gtest.h>

#include "DebugFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayBounds.h"
#include "platform/text/TextField.h"
#include "pxe/system/debug/TooltipOverlay.h"

namespace pxe::test {
namespace {

using Tooltips = DebuggerTest;

// A 20 x 20 element at (x, y); the bitmap child gives the otherwise empty sprite an area to hover.
std::shared_ptr<kit::Sprite> element(double x, double y) {
  auto s = std::make_shared<kit::Sprite>();
  s->x = x;
  s->y = y;
  s->addChild(std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(20, 20)));
  return s;
}

TEST_F(Tooltips, BoxFitsTheTextOrItsFixedSize) {
  TooltipOverlay fit(nullptr, "Pointer");
  const int textW = static_cast<int>(fit.textField->textWidth());
  const int textH = static_cast<int>(fit.textField->textHeight());
  ASSERT_GT(textW, 0);
  struct {
    double w, h;
    int wantW, wantH;
  } cases[] = {{0, 0, textW + 8, textH + 8}, {100, -5, 108, textH + 8}, {30, 40, 38, 48}};
  // A size above zero is used with 8 pixels added, so 30 x 40 becomes 38 x 48. Zero or less falls
  // back to the measured text plus 8, separately for width and height: 100 and -5 give 108 by the
  // text height plus 8.
  for (const auto& c : cases) {
    fit.maxSize = {c.w, c.h};
    fit.updateSize();
    EXPECT_EQ(fit._width, c.wantW);
    EXPECT_EQ(fit._height, c.wantH);
    EXPECT_DOUBLE_EQ(fit._background->scaleX, c.wantW);
    EXPECT_DOUBLE_EQ(fit._background->scaleY, c.wantH);
    EXPECT_DOUBLE_EQ(fit._shadow->scaleX, c.wantW);
    EXPECT_DOUBLE_EQ(fit._shadow->y, c.wantH);
    EXPECT_DOUBLE_EQ(fit.textField->width(), c.wantW);
  }
  EXPECT_FALSE(fit.visible);
}

TEST_F(Tooltips, ShowsBesideThePointerOverItsOwnerAndStaysOnStage) {
  // This owner ends at x = 1280, the stage's right edge, so a box beside the pointer cannot fit
  // there without being moved.
  auto owner = element(1260, 690);
  auto other = element(100, 100);
  layer->addChild(owner);
  layer->addChild(other);
  auto tip = Tooltip::add(owner, "a tip");
  auto sibling = Tooltip::add(other, "another");
  EXPECT_EQ(tip->parent(), tips.get());

  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 1270, 700);
  ASSERT_TRUE(tip->visible);
  const kit::Rectangle measured = kit::getBounds(*tip, tips.get());
  EXPECT_DOUBLE_EQ(tip->x, 1280 - measured.width) << "pushed back onto the stage";
  EXPECT_DOUBLE_EQ(tip->y, 720 - measured.height);
  EXPECT_EQ(tips->getChildAt(tips->numChildren() - 1), tip) << "in front";

  // Moving within the owner neither moves nor re-shows it.
  const double shownX = tip->x;
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 1262, 692);
  EXPECT_DOUBLE_EQ(tip->x, shownX);

  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 105, 105);
  EXPECT_FALSE(tip->visible);
  EXPECT_TRUE(sibling->visible);
  // The pointer is at 105 and the box 10 pixels further on both axes; with room to spare nothing
  // is pushed back.
  EXPECT_DOUBLE_EQ(sibling->x, 115);
  EXPECT_DOUBLE_EQ(sibling->y, 115);
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 1265, 695);
  EXPECT_EQ(tips->getChildAt(tips->numChildren() - 1), tip) << "each showing brings it to the front";

  Tooltip::remove(tip);
  Tooltip::remove(sibling);
  EXPECT_EQ(tip->parent(), nullptr);
  // Removal also takes the hover listeners off the owner, which outlives its tooltip here.
  EXPECT_EQ(owner->listenerCount(kit::MouseEvent::MOUSE_OVER), 0u);
  EXPECT_EQ(owner->listenerCount(kit::MouseEvent::MOUSE_OUT), 0u);
}

TEST_F(Tooltips, BoxesMadeBeforeALayerJoinItLater) {
  Tooltip::set_container(nullptr);
  auto owner = element(10, 10);
  layer->addChild(owner);
  auto early = Tooltip::add(owner, "early");
  EXPECT_EQ(early->parent(), nullptr);
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 15, 15);  // shows nowhere, breaks nothing
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 500, 500);
  // The host sets the layer by name.
  ASSERT_TRUE(kit::ClassRegistry::find("pxe.system.debug.Tooltip")->setStatic("_container", kit::Value(tips)));
  EXPECT_EQ(early->parent(), tips.get());
  mouse(stage(), kit::MouseEvent::MOUSE_MOVE, 15, 15);
  EXPECT_TRUE(early->visible);
  Tooltip::remove(early);
}

}  // namespace
}  // namespace pxe::test
