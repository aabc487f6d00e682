// The chart editor drawn in a real hidden window: every page of both tab
// menus can be read, its steppers clear of their labels and its captions
// dark on their buttons' faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "EditorWindow.h"
#include "pxe/text/PxText.h"
#include "pxe/ui/PxButton.h"
#include "uikit/PxUIInputText.h"
#include "uikit/PxUINumericStepper.h"
#include "uikit/PxUITabMenu.h"

namespace game::test {
namespace {

SongData smallChart() {
  SongData song = SongData::create();
  song.set("song", "drellwinter");
  song.set("bpm", 150);
  song.setEvents({Event("Init BPM", 0, 150, "BPM Change")});
  for (int i = 0; i < 4; ++i) song.addSection(SectionData::create(150, true));
  return song;
}

// Every sprite of a group, and of the groups in it, in drawing order.
void forEachPart(const uikit::PxUIGroup& group, const std::function<void(const std::shared_ptr<pxe::PxSprite>&)>& fn) {
  if (!group.members()) return;
  for (const auto& member : *group.members()) {
    if (!member) continue;
    fn(member);
    if (auto inner = std::dynamic_pointer_cast<uikit::PxUIGroup>(member)) forEachPart(*inner, fn);
  }
}

struct Red {
  int darkest = 255, face = 0;
};
// The darkest red value inside a button (its border left out) and the most
// common one, its face.
Red captionOn(const std::vector<uint32_t>& screen, const pxe::PxButton& b, int width) {
  std::map<int, int> counts;
  Red r;
  const int inset = b.height() >= 20 ? 4 : 1;
  for (int y = int(b.y()) + inset; y < int(b.y() + b.height()) - inset; ++y)
    for (int x = int(b.x()) + inset; x < int(b.x() + b.width()) - inset; ++x) {
      const int red = int((screen[size_t(y * width + x)] >> 16) & 0xFF);
      ++counts[red];
      r.darkest = std::min(r.darkest, red);
    }
  r.face = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  return r;
}

TEST_F(EditorWindowTest, EveryPageCanBeRead) {
  open(smallChart());
  for (const auto& menu : {editor->UI_box, editor->UI_options}) {
    for (int tab = 0; tab < int(menu->tabs.size()); ++tab) {
      menu->set_selected_tab(tab);
      game->step();
      draw();
      const std::string name = menu->selected_tab_id();
      SCOPED_TRACE(name);
      const std::vector<uint32_t> pixels = screen(name);
      auto page = menu->getTabGroup(name);
      ASSERT_TRUE(page);
      std::vector<std::shared_ptr<pxe::PxButton>> buttons(menu->tabs.begin(), menu->tabs.end());
      std::vector<std::shared_ptr<uikit::PxUINumericStepper>> steppers;
      std::vector<std::shared_ptr<pxe::PxText>> labels;
      forEachPart(*page, [&](const std::shared_ptr<pxe::PxSprite>& part) {
        if (!part->visible()) return;
        if (auto b = std::dynamic_pointer_cast<pxe::PxButton>(part); b && b->label()) buttons.push_back(b);
        if (auto s = std::dynamic_pointer_cast<uikit::PxUINumericStepper>(part)) steppers.push_back(s);
        auto t = std::dynamic_pointer_cast<pxe::PxText>(part);
        if (t && !std::dynamic_pointer_cast<uikit::PxUIInputText>(part)) labels.push_back(t);
      });
      // A caption stands out from its face: dark on the light faces.
      for (const auto& b : buttons) {
        const Red r = captionOn(pixels, *b, kWidth);
        EXPECT_LE(r.darkest, r.face - 100) << "caption \"" << b->label()->text() << "\" on its button";
      }
      // A label on a stepper's row starts right of the stepper.
      for (const auto& s : steppers)
        for (const auto& t : labels)
          if (std::abs(t->y() - s->y()) < 1 && t->x() > s->x()) {
            EXPECT_LE(s->x() + s->width(), t->x()) << "the stepper covers \"" << t->text() << "\"";
          }
    }
  }
}

}  // namespace
}  // namespace game::test
