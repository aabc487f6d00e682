/*
 * Builds small display lists and checks which object the pointer is over and which objects hear
 * about it. Mouse events are dispatched straight to a Stage, with no application or SDL queue, so
 * their effects can be checked right after each send. PointerTargets listens on the stage and
 * passes events to the objects, but only while someone holds the pointer that of() returns; each
 * test therefore keeps it in a local variable.
 */
#include "platform/input/PointerTargets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"
#include "platform/input/InputEvent.h"

namespace kit {
namespace {

// A sprite filled by an opaque white bitmap of w by h, so every point inside it can be hit.
// Position and size are in the parent's coordinates.
std::shared_ptr<Sprite> box(double x, double y, int w, int h, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->x = x;
  s->y = y;
  s->addChild(std::make_shared<Bitmap>(std::make_shared<BitmapData>(w, h, true, 0xFFFFFFFF)));
  return s;
}

// Runs the listeners before it returns; the event lives only for this call.
void send(Stage& stage, const char* type, double x, double y) {
  MouseEvent e(type);
  e.stageX = x;
  e.stageY = y;
  stage.dispatchEvent(e);
}

// Writes "type:name" for every pointer event an object gets.
void record(DisplayObject& o, std::vector<std::string>& log) {
  // The listeners keep references to both the object and the log, so the log has to outlive any
  // dispatch to the object.
  for (const char* type : {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP})
    o.addEventListener(type, [&log, &o](Event& e) { log.push_back(e.type + ":" + o.name); });
}

// In stage coordinates back covers 0 to 100 and front 50 to 150 on both axes. The inner box sits
// at 10 inside front, so it covers 60 to 80.
struct Scene {
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
  std::shared_ptr<Sprite> back = box(0, 0, 100, 100, "back");
  std::shared_ptr<Sprite> front = box(50, 50, 100, 100, "front");
  std::shared_ptr<Sprite> inner = box(10, 10, 20, 20, "inner");
  Scene() {
    stage->addChild(back);
    stage->addChild(front);
    front->addChild(inner);
  }
};

TEST(PointerTargets, FindsTheTopmostObjectThatTakesThePointer) {
  Scene s;
  auto targets = PointerTargets::of(*s.stage);
  auto passThrough = box(0, 0, 10, 10, "glass");
  passThrough->mouseEnabled = false;
  s.stage->addChild(passThrough);
  struct {
    double x, y;
    DisplayObject* want;
  } cases[] = {
      {5, 5, s.back.get()},      // under the glass, which lets the pointer through
      {40, 40, s.back.get()},    // the bitmap child makes its sprite the target
      {70, 70, s.inner.get()},   // deepest sprite over its parent
      {120, 120, s.front.get()}, // the front covers the back
      {300, 300, nullptr},       // the stage itself
  };
  for (const auto& c : cases) EXPECT_EQ(targets->targetAt(c.x, c.y), c.want) << c.x << "," << c.y;
  // Hides inner as well, being its child, so the point falls through to back.
  s.front->visible = false;
  EXPECT_EQ(targets->targetAt(70, 70), s.back.get());
  s.back->scaleX = 0.5;
  // At half width back ends at x = 50, so 70 is now outside it.
  EXPECT_EQ(targets->targetAt(70, 10), nullptr) << "hit tests follow the transform";
  s.back->scaleX = 1;
  s.back->scrollRect = Rectangle{20, 20, 30, 30};  // shows (20..50) of its content at (0..30)
  EXPECT_EQ(targets->targetAt(25, 25), s.back.get());
  EXPECT_EQ(targets->targetAt(40, 40), nullptr) << "clipped away";
}

TEST(PointerTargets, OverOutAndPressesTravelUpFromTheTarget) {
  Scene s;
  auto targets = PointerTargets::of(*s.stage);
  std::vector<std::string> log;
  record(*s.back, log);
  record(*s.front, log);
  record(*s.inner, log);
  EventDispatcher* stageTarget = nullptr;
  // Listens on the stage but reads the target, which must still be the deepest object hit.
  s.stage->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event& e) { stageTarget = e.target; });

  send(*s.stage, MouseEvent::MOUSE_MOVE, 10, 10);
  // Goes from back to inner in one step: back is left first, then inner and its parent front are
  // entered, deepest first.
  send(*s.stage, MouseEvent::MOUSE_MOVE, 70, 70);
  send(*s.stage, MouseEvent::MOUSE_DOWN, 70, 70);
  EXPECT_EQ(stageTarget, s.inner.get());
  // Added after the recording listener, so inner still logs its release while front never hears of
  // it.
  s.inner->addEventListener(MouseEvent::MOUSE_UP, [](Event& e) { e.stopPropagation(); });
  send(*s.stage, MouseEvent::MOUSE_UP, 70, 70);
  send(*s.stage, MouseEvent::MOUSE_MOVE, 500, 500);
  EXPECT_EQ(log, (std::vector<std::string>{"mouseOver:back", "mouseOut:back", "mouseOver:inner", "mouseOver:front",
                                           "mouseDown:inner", "mouseDown:front", "mouseUp:inner", "mouseOut:inner",
                                           "mouseOut:front"}));
  EXPECT_EQ(targets->over(), nullptr);
}

TEST(PointerTargets, OneServicePerStageWhileHeld) {
  Scene s;
  // The stage may have move listeners of its own, so the test compares against this count and not
  // against zero.
  const size_t before = s.stage->listenerCount(MouseEvent::MOUSE_MOVE);
  auto a = PointerTargets::of(*s.stage);
  auto b = PointerTargets::of(*s.stage);
  EXPECT_EQ(a, b);
  EXPECT_EQ(s.stage->listenerCount(MouseEvent::MOUSE_MOVE), before + 1);
  // Both holders share one service, so the listener goes only once both have let go.
  a.reset();
  b.reset();
  EXPECT_EQ(s.stage->listenerCount(MouseEvent::MOUSE_MOVE), before);
  std::vector<std::string> log;
  record(*s.back, log);
  send(*s.stage, MouseEvent::MOUSE_MOVE, 10, 10);
  EXPECT_TRUE(log.empty()) << "no targets without a holder";

  // An object taken off the list while the pointer is over it is let go.
  auto c = PointerTargets::of(*s.stage);
  send(*s.stage, MouseEvent::MOUSE_MOVE, 10, 10);
  s.stage->removeChild(s.back.get());
  // Drops the scene's own reference after the stage's, so the service is tested with an object it
  // may no longer reach. The next move, at (20, 20), finds nothing there, as front starts at 50.
  s.back.reset();
  send(*s.stage, MouseEvent::MOUSE_MOVE, 20, 20);
  EXPECT_EQ(c->over(), nullptr);
}

}  // namespace
}  // namespace kit
