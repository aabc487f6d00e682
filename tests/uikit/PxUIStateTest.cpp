/*
 * Checks where PxUIState::sendEvent delivers a widget event and what it returns. The result is
 * true when the current chain of states holds a UI state, even one that does nothing with events,
 * and false when it holds none. Each test starts a game through GameHarness and runs a frame
 * before it sends anything.
 */
#include <gtest/gtest.h>

#include "pxe/GameHarness.h"
#include "uikit/PxUIState.h"

namespace uikit {
namespace {

struct Received {
  std::string id;
  std::shared_ptr<kit::Object> sender;
  kit::Value data;
  std::vector<kit::Value> params;
};

// The inbox belongs to the test and is held by plain pointer, so it must outlive the screen. The
// test declares it ahead of the harness for that reason.
struct Screen : PxUIState {
  std::vector<Received>* inbox;
  explicit Screen(std::vector<Received>* in) : inbox(in) {}
  void getEvent(const std::string& id, const std::shared_ptr<kit::Object>& sender, const kit::Value& data,
                const std::vector<kit::Value>& params) override {
    inbox->push_back({id, sender, data, params});
  }
};

TEST(PxUIStateTest, WidgetEventsReachTheInnermostUIStateOfTheCurrentChain) {
  std::vector<Received> screenInbox, overlayInbox;
  std::shared_ptr<Screen> screen;
  pxe::test::GameHarness h([&] {
    screen = std::make_shared<Screen>(&screenInbox);
    return screen;
  });
  h.frame(0);
  auto sender = std::make_shared<kit::Object>();
  EXPECT_TRUE(PxUIState::sendEvent("click_check_box", sender, kit::Value(true), {kit::Value(3)}));
  ASSERT_EQ(screenInbox.size(), 1u);
  EXPECT_EQ(screenInbox[0].id, "click_check_box");
  EXPECT_EQ(screenInbox[0].sender, sender);
  EXPECT_TRUE(screenInbox[0].data.asBool());
  ASSERT_EQ(screenInbox[0].params.size(), 1u);
  EXPECT_EQ(screenInbox[0].params[0].asInt(), 3);

  // A plain overlay does not take events; the screen below still does.
  screen->openSubState(std::make_shared<pxe::PxSubState>());
  // Called by hand because no frame runs before the next event, which has to find the overlay in
  // place.
  screen->resetSubState();
  EXPECT_TRUE(PxUIState::sendEvent("change_numeric_stepper", nullptr, kit::Value()));
  EXPECT_EQ(screenInbox.size(), 2u);
}

TEST(PxUIStateTest, WithoutAUIStateNothingReceivesTheEvent) {
  pxe::test::GameHarness h([] { return std::make_shared<pxe::PxState>(); });
  h.frame(0);
  EXPECT_FALSE(PxUIState::sendEvent("click_check_box", nullptr, kit::Value()));
}

TEST(PxUIStateTest, AScreenThatDoesNotListenIgnoresEvents) {
  pxe::test::GameHarness h([] { return std::make_shared<PxUIState>(); });
  h.frame(0);
  // True means that a UI state was found, not that it acted on the event.
  EXPECT_TRUE(PxUIState::sendEvent("anything", nullptr, kit::Value(1.5)));
}

}  // namespace
}  // namespace uikit
