#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundCache.h"
#include "platform/core/MainThread.h"
#include "platform/display/Stage.h"
#include "platform/input/InputEvent.h"
#include "platform/storage/SharedObject.h"
#include "pxe/GameHarness.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace pxe::test {

// A sound of `ms` milliseconds of tone, decoded in memory.
inline std::shared_ptr<kit::Sound> toneSound(double ms) { return kit::Sound::fromPcm(audiotest::tone(ms), 1, 44100); }

// A game on a hand-set clock whose sounds follow that clock too, with its
// save slots and asset root in a folder of their own.
class SoundGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::Audio::useManualTime(true);
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder((dir.path() / "saves").string());
    oldAssetRoot = kit::Assets::root();
    kit::Assets::setRoot(dir.path() / "assets");
    std::filesystem::create_directories(dir.path() / "assets");
    kit::SoundCache::shared().clear();
  }
  void TearDown() override {
    harness.reset();
    kit::runMainThreadTasks();
    kit::Audio::useManualTime(false);
    kit::SoundCache::shared().clear();
    kit::SharedObject::closeAll();
    kit::SharedObject::setDataFolder("");
    kit::Assets::setRoot(oldAssetRoot);
  }

  GameHarness& startGame(PxStateFactory initial = nullptr) {
    harness = std::make_unique<GameHarness>(std::move(initial));
    return *harness;
  }

  // `ms` of sound time, the completions it brought, then one frame as long.
  void tick(int ms) {
    kit::Audio::advanceTime(ms);
    kit::runMainThreadTasks();
    harness->frame(ms);
  }
  void ticks(int count, int ms) {
    for (int i = 0; i < count; ++i) tick(ms);
  }

  // Presses and releases a key through the stage, as the platform would.
  void tapKey(int keyCode, int charCode = 0) {
    for (const char* type : {kit::KeyboardEvent::KEY_DOWN, kit::KeyboardEvent::KEY_UP}) {
      kit::KeyboardEvent e(type);
      e.keyCode = keyCode;
      e.charCode = charCode;
      harness->stage->dispatchEvent(e);
    }
  }

  // An OGG file in the asset folder.
  void writeAsset(const std::string& id, double ms) {
    dir.write("assets/" + id, audiotest::encodeOgg(audiotest::tone(ms), 1, 44100));
  }

  audiotest::TempDir dir;
  std::filesystem::path oldAssetRoot;
  std::unique_ptr<GameHarness> harness;
};

}  // namespace pxe::test
