#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "pxe/graphics/GraphicTestSupport.h"
#include "pxe/system/frontEnds/BitmapPrefetch.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "support/RealTime.h"

namespace pxe::test {
namespace {

using BitmapPrefetchTest = GraphicCacheTest;

// Waits for the decoding thread, for at most a minute however busy the machine.
bool decodedInTime(const BitmapPrefetch& prefetch) {
  return support::waitUntil([&] { return prefetch.decoded(); }, [] {});
}

// What the records of a prefetch become, by who lets go of it and when: a
// prefetch handed to the state switch keeps them through its cache clearing
// for the next state, which finds the very records decoded; whatever nobody
// uses once the last holder lets go leaves the cache at once.
TEST_F(BitmapPrefetchTest, RecordsStayForTheNextStateAndNothingStaysWithoutIt) {
  struct Case {
    const char* name;
    bool handedToTheSwitch;  // keepThroughNextSwitch before the owner lets go
    bool nextStateUsesThem;  // the next state's create takes the first picture
  };
  const Case cases[] = {
      {"the next state takes them", true, true},
      {"the next state takes none", true, false},
      {"the screen goes before the switch", false, false},
  };
  writePng("images/a.png", 12, 8, 0xFFFF0000);
  writePng("images/b.png", 6, 4, 0xFF00FF00);
  const std::vector<std::string> ids = {"images/a.png", "images/b.png", "images/missing.png"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto prefetch = std::make_shared<BitmapPrefetch>(ids);
    ASSERT_TRUE(decodedInTime(*prefetch));
    const auto first = cache().get("images/a.png");
    ASSERT_TRUE(first);
    ASSERT_TRUE(cache().get("images/b.png"));
    EXPECT_FALSE(cache().get("images/missing.png"));
    EXPECT_EQ(first->useCount(), 1);

    if (c.handedToTheSwitch) prefetch->keepThroughNextSwitch();
    prefetch.reset();
    // The state switch, as PxGame runs it: the cache clearing, the next
    // state's create, then the end of the switch.
    cache().clearCache();
    std::shared_ptr<PxGraphic> taken;
    if (c.handedToTheSwitch) {
      ASSERT_TRUE(cache().get("images/a.png"));
      ASSERT_TRUE(cache().get("images/b.png"));
    }
    if (c.nextStateUsesThem) {
      taken = cache().add(std::string("images/a.png"));
      EXPECT_EQ(taken, first) << "decoded again";
      taken->set_useCount(taken->useCount() + 1);
    }
    PxG::signals->postStateSwitch.dispatch();

    EXPECT_EQ(cache().get("images/a.png") != nullptr, c.nextStateUsesThem);
    EXPECT_FALSE(cache().get("images/b.png"));
    if (taken) {
      EXPECT_EQ(taken->useCount(), 1);
      EXPECT_FALSE(taken->bitmap()->isDisposed());
    } else {
      EXPECT_TRUE(first->isDestroyed());
    }
    cache().reset();
  }
}

// A screen that goes while the pictures still decode waits for them and
// leaves none behind; the frame loop's uploads stop once every picture is
// up (here without a renderer: there is nothing to send).
TEST_F(BitmapPrefetchTest, DroppedWhileDecodingLeavesNothingAndUploadsEnd) {
  writePng("images/a.png", 64, 64, 0xFF336699);
  writePng("images/b.png", 32, 32, 0xFF996633);
  std::make_shared<BitmapPrefetch>(std::vector<std::string>{"images/a.png", "images/b.png"}).reset();
  EXPECT_EQ(cache().size(), 0u);

  BitmapPrefetch prefetch({"images/a.png", "images/b.png"});
  ASSERT_TRUE(decodedInTime(prefetch));
  EXPECT_TRUE(prefetch.uploadNext());
  EXPECT_FALSE(prefetch.uploadNext());
  EXPECT_FALSE(prefetch.uploadNext());
}

}  // namespace
}  // namespace pxe::test
