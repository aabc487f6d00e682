/*
 * Checks a save object through its life: binding to a slot, changing data, flushing to disk,
 * switching slots and being destroyed. Slots live in a shared store, so several save objects can
 * see the same data, and a slot outlasts the object that opened it. Each test declares its
 * temporary folder before its save objects, so the folder is destroyed after them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/storage/TempDataFolder.h"
#include "pxe/util/PxSave.h"

namespace pxe::test {
namespace {

using kit::test::TempDataFolder;

TEST(PxSave, BindFlushAndReadBack) {
  TempDataFolder tmp;
  PxSave save;
  EXPECT_FALSE(save.checkBinding());
  EXPECT_FALSE(save.flush());
  ASSERT_TRUE(save.bind("plovik", "zelvorin99"));
  EXPECT_EQ(save.name, "plovik");
  EXPECT_EQ(save.path, "zelvorin99");
  save.data.set("fpsCap", 240);
  save.data.set("scrollSpeed", 1.0);
  std::vector<bool> results;
  EXPECT_TRUE(save.flush(0, [&](bool ok) { results.push_back(ok); }));
  EXPECT_EQ(results, std::vector<bool>{true});

  // Without closing the slots, the second bind would share the live data and prove nothing about
  // the file.
  kit::SharedObject::closeAll();
  PxSave again;
  ASSERT_TRUE(again.bind("plovik", "zelvorin99"));
  EXPECT_TRUE(again.data.get("fpsCap").isInt());
  // The value 1.0 must come back as a float, not as the integer 1, so the stored form has to keep
  // the two kinds apart.
  EXPECT_TRUE(again.data.get("scrollSpeed").isFloat());
}

TEST(PxSave, TwoObjectsOnOneSlotShareTheirData) {
  TempDataFolder tmp;
  PxSave a, b;
  ASSERT_TRUE(a.bind("plovik", "zelvorin99"));
  ASSERT_TRUE(b.bind("plovik", "zelvorin99"));
  a.data.set("downscroll", true);
  EXPECT_TRUE(b.data.get("downscroll").asBool());
  b.data.set("offset", 12.5);
  EXPECT_EQ(a.data.get("offset").asFloat(), 12.5);
}

TEST(PxSave, RebindSwitchesSlotsWithoutWritingTheOld) {
  TempDataFolder tmp;
  PxSave save;
  ASSERT_TRUE(save.bind("pxe"));
  EXPECT_FALSE(save.path);
  save.data.set("volume", 0.3);
  ASSERT_TRUE(save.bind("plovik", "zelvorin99"));
  EXPECT_TRUE(save.data.get("volume").isNull());
  EXPECT_FALSE(std::filesystem::exists(tmp.file("pxe.json")));
  // The old slot keeps its values in memory and is written at exit.
  kit::SharedObject::flushAll();
  EXPECT_TRUE(std::filesystem::exists(tmp.file("pxe.json")));
}

TEST(PxSave, RefusedNameLeavesTheObjectUnbound) {
  TempDataFolder tmp;
  PxSave save;
  ASSERT_TRUE(save.bind("pxe"));
  // A refused bind does not fall back to the slot bound before: name, path and data are all
  // emptied.
  for (const char* name : {"a:b", "a#b", "", "../escape"}) {
    EXPECT_FALSE(save.bind(name)) << name;
    EXPECT_FALSE(save.name);
    EXPECT_FALSE(save.path);
    EXPECT_TRUE(save.data.isNull());
    EXPECT_FALSE(save.checkBinding());
  }
  int calls = 0;
  EXPECT_FALSE(save.flush(0, [&](bool) { ++calls; }));
  // With nothing bound, flush returns false without calling back, unlike a failed write on a bound
  // slot, which calls back once with false.
  EXPECT_EQ(calls, 0);
}

TEST(PxSave, FailedWriteReportsFalse) {
  TempDataFolder tmp;
  TempDataFolder::write(tmp.file("blocked"), "a file where the folder should be");
  PxSave save;
  // Binding still succeeds although the folder cannot be created; the failure only shows at the
  // flush.
  ASSERT_TRUE(save.bind("plovik", "blocked"));
  save.data.set("x", 1);
  std::vector<bool> results;
  EXPECT_FALSE(save.flush(0, [&](bool ok) { results.push_back(ok); }));
  EXPECT_EQ(results, std::vector<bool>{false});
  save.destroy();
  EXPECT_FALSE(save.flush());
}

}  // namespace
}  // namespace pxe::test
