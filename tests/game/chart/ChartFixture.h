#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/chart/Conductor.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/smTools/SMFile.h"
#include "platform/app/Alert.h"
#include "platform/storage/TempDataFolder.h"
#include "pxe/PxG.h"
#include "pxe/util/PxSave.h"

namespace game::test {

// The game's save slot in a temporary data folder, a clean beat clock and
// tempo list, and the log lines and alerts of the test.
class ChartFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSave_ = pxe::PxG::save;
    pxe::PxG::save = std::make_shared<pxe::PxSave>();
    ASSERT_TRUE(pxe::PxG::save->bind("plovik", "zelvorin99"));
    previousAlert_ = kit::setAlertHandler(
        [this](const std::string& title, const std::string& message) { alerts.push_back({title, message}); });
    Conductor::changeBPM(100);
    Conductor::songPosition = 0;
    Conductor::safeFrames = 10;
    Conductor::safeZoneOffset = 166;
    Conductor::timeScale = 1;
    Conductor::bpmChangeMap = {};
    TimingStruct::clearTimings();
    // Each test reads its StepMania files afresh.
    SMFile::forgetRefusals();
  }
  void TearDown() override {
    kit::setAlertHandler(previousAlert_);
    pxe::PxG::save = previousSave_;
    TimingStruct::clearTimings();
  }

  kit::Value& save() { return pxe::PxG::save->data; }
  const std::vector<std::string>& logged() const { return data_.logged; }

  struct Alert {
    std::string title, message;
  };
  std::vector<Alert> alerts;

 private:
  kit::test::TempDataFolder data_;
  std::shared_ptr<pxe::PxSave> previousSave_;
  kit::AlertHandler previousAlert_;
};

// A fresh folder that is removed with the object.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "chart-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace game::test
