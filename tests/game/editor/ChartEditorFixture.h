#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/chart/SongData.h"
#include "game/editor/ChartingState.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/settings/ScreenHarness.h"
#include "game/shell/Paths.h"
#include "platform/app/Alert.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Mouse.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/input/keyboard/PxKey.h"

namespace game::test {

// A chart of the generated tree's song "drellwinter" (150 BPM, so one
// section is 1600 ms and 640 pixels tall at the starting zoom) with notes
// given by the test.
inline SongData chartWith(const std::vector<std::vector<double>>& notes, int sections = 8, double bpm = 150) {
  SongData song = SongData::create();
  song.set("song", "drellwinter");
  song.set("bpm", bpm);
  song.setEvents({Event("Init BPM", 0, bpm, "BPM Change")});
  for (int i = 0; i < sections; ++i) song.addSection(SectionData::create(bpm, true));
  const double beatMs = 60000 / bpm;
  for (const auto& n : notes) {
    auto all = song.sections();
    const size_t k = size_t(n[0] / (4 * beatMs));
    all[k].addNote(NoteEntry(n[0], int32_t(n[1]), n[2], false, n[0] / beatMs));
  }
  return song;
}

// The chart editor on the generated asset tree, opened as the play screen
// opens it, driven by the harness's keys and the platform mouse.
struct ChartEditorFixture : ::testing::Test {
  ScreenHarness h;
  std::shared_ptr<ChartingState> editor;
  std::vector<std::string> alerts;
  kit::AlertHandler previousAlert;

  void SetUp() override {
    if (!h.haveAssets) GTEST_SKIP() << "the generated asset tree is missing";
    previousAlert = kit::setAlertHandler([this](const std::string&, const std::string& m) { alerts.push_back(m); });
    // As when the play screen opens the editor: the week's and the shared
    // libraries answer for assets asked without a library.
    for (const char* name : {"songs", "shared", "mirelok", "week1", "week6"}) {
      kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
      kit::AssetLibraries::loadLibrary(name);
    }
    Paths::setCurrentLevel("week1");
    ChartingState::lastSection = 0;
    PlayState::storyDifficulty = 1;
    PlayState::isSM = false;
  }
  void TearDown() override {
    kit::setAlertHandler(previousAlert);
    PlayState::SONG = SongData();
    ChartingState::_song = SongData();
    Paths::currentLevel.reset();
  }

  void open(SongData chart) {
    PlayState::SONG = chart;
    editor = h.open(std::make_shared<ChartingState>());
    h.updates(6);  // past the fifth frame, which rebuilds the tempo segments
  }
  // The mouse over a world position of the editor's camera. The pointer
  // stands on whole screen pixels and its world position is cut towards
  // zero, so with the camera's scroll half-way between pixels the screen
  // pixel is the one after, or the world position would be one short.
  void moveToWorld(double x, double y) {
    const auto& cam = pxe::PxG::camera;
    kit::Mouse::setPosition(std::ceil(x - cam->scroll->x()), std::ceil(y - cam->scroll->y()));
    mouseEvent(kit::MouseEvent::MOUSE_MOVE);
    h.update();
  }
  void mouseEvent(const char* type) {
    kit::MouseEvent e(type);
    e.stageX = kit::Mouse::stageX();
    e.stageY = kit::Mouse::stageY();
    h.input.stage->dispatchEvent(e);
  }
  void clickWorld(double x, double y) {
    moveToWorld(x, y);
    mouseEvent(kit::MouseEvent::MOUSE_DOWN);
    h.update();
    mouseEvent(kit::MouseEvent::MOUSE_UP);
    h.update();
  }
  // A click at a position of the screen (where the tab menus stand).
  void clickScreen(double x, double y) {
    kit::Mouse::setPosition(x, y);
    mouseEvent(kit::MouseEvent::MOUSE_MOVE);
    h.update();
    mouseEvent(kit::MouseEvent::MOUSE_DOWN);
    h.update();
    mouseEvent(kit::MouseEvent::MOUSE_UP);
    h.update();
  }
  void typeText(const std::string& text) {
    kit::TextEvent e(kit::TextEvent::TEXT_INPUT);
    e.text = text;
    h.input.stage->dispatchEvent(e);
  }
  void withControl(const std::function<void()>& action) {
    h.press(pxe::PxKey::CONTROL);
    action();
    h.release(pxe::PxKey::CONTROL);
  }
  std::vector<NoteEntry> allNotes() const {
    std::vector<NoteEntry> all;
    for (const auto& s : ChartingState::_song.sections())
      for (const auto& n : s.sectionNotes()) all.push_back(n);
    return all;
  }
};

}  // namespace game::test
