// The music player and its picture buttons.
#include "MenuFixture.h"
#include "game/menus/VorpexTextButton.h"
#include "pxe/PxSprite.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

using pxe::PxKey;

struct MusicMenuTest : MenuTest {
  std::shared_ptr<MusicMenu> player;
  void open() {
    player = h.open(std::make_shared<MusicMenu>());
    ASSERT_TRUE(until([&] { return current<MusicMenu>() == player; }));
  }
  static bool lit(const std::shared_ptr<VorpexTextButton>& button) {
    return button->spriteTwo->alpha() == 1 && button->spriteOne->alpha() == 0;
  }
  std::string label() const { return player->menumusicplays->text(); }
};

TEST_F(MusicMenuTest, FirstVisitPlaysTheFirstTrackWithItsVocals) {
  open();
  EXPECT_TRUE(lit(player->theMen[0]));
  EXPECT_FALSE(lit(player->theMen[1]));
  EXPECT_TRUE(lit(player->belvaneSongs[0]));
  EXPECT_TRUE(player->tapeBelvane->visible());
  EXPECT_FALSE(player->tapeDobrin->visible());
  EXPECT_EQ(label(), "CURRENT MUSIC:  DRELLWINTER");
  EXPECT_EQ(MusicMenu::currentSong, "DRELLWINTER");
  ASSERT_TRUE(MusicMenu::Vocals);
  EXPECT_TRUE(MusicMenu::Vocals->playing());
  ASSERT_TRUE(pxe::PxG::sound->music);
  EXPECT_TRUE(pxe::PxG::sound->music->playing());
  // Four tracks for the second composer until the hidden song is known.
  EXPECT_EQ(player->dobrinSongs.size(), 4u);
}

TEST_F(MusicMenuTest, ComposersAndTracksWrapAndChoosingAPlayingTrackRestartsNothing) {
  SaveSlotData::set("pallowine", true);
  open();
  EXPECT_EQ(player->dobrinSongs.size(), 5u);
  tap(PxKey::RIGHT);
  EXPECT_EQ(MusicMenu::selectedIndex, 1);
  tap(PxKey::RIGHT);  // from the last to the first
  EXPECT_EQ(MusicMenu::selectedIndex, 0);
  EXPECT_TRUE(lit(player->theMen[0]));
  EXPECT_FALSE(lit(player->theMen[1]));

  tap(PxKey::ENTER);
  EXPECT_FALSE(player->selecting);  // the action waits 0.2 s
  seconds(0.25);
  EXPECT_TRUE(player->selecting);
  EXPECT_EQ(MusicMenu::belvaneSelected, 0);
  EXPECT_EQ(MusicMenu::dobrinSelected, -1);
  tap(PxKey::UP);  // from the first track to the last
  EXPECT_EQ(MusicMenu::belvaneSelected, 2);
  EXPECT_TRUE(lit(player->belvaneSongs[2]));
  EXPECT_FALSE(lit(player->belvaneSongs[0]));
  tap(PxKey::DOWN);
  EXPECT_EQ(MusicMenu::belvaneSelected, 0);

  // The track already playing: the label changes, the music does not restart.
  auto vocals = MusicMenu::Vocals;
  tap(PxKey::ENTER);
  seconds(0.25);
  EXPECT_EQ(MusicMenu::Vocals, vocals);
  EXPECT_EQ(label(), "CURRENT MUSIC:  DRELLWINTER");
  EXPECT_DOUBLE_EQ(player->menumusicplays->x(), 455);

  tap(PxKey::DOWN);
  tap(PxKey::ENTER);
  seconds(0.25);
  EXPECT_EQ(MusicMenu::currentSong, "CALVORNE");
  EXPECT_NE(MusicMenu::Vocals, vocals);
  EXPECT_FALSE(vocals->playing());
  EXPECT_EQ(label(), "CURRENT MUSIC:  CALVORNE");

  tap(PxKey::ESCAPE);
  EXPECT_FALSE(player->selecting);
  EXPECT_FALSE(lit(player->belvaneSongs[1]));
  // Leaving silences the vocals but not the music.
  tap(PxKey::ESCAPE);
  EXPECT_FALSE(MusicMenu::Vocals->playing());
  EXPECT_TRUE(pxe::PxG::sound->music->playing());
  ASSERT_TRUE(waitFor<MainMenuState>());

  // The next visit opens on the same track and restarts nothing.
  auto silent = MusicMenu::Vocals;
  open();
  EXPECT_TRUE(lit(player->belvaneSongs[1]));
  EXPECT_EQ(MusicMenu::Vocals, silent);
  EXPECT_FALSE(MusicMenu::Vocals->playing());
}

TEST_F(MusicMenuTest, TheSecondComposerShowsItsTapeAndTracks) {
  open();
  tap(PxKey::LEFT);
  EXPECT_EQ(MusicMenu::selectedIndex, 1);
  tap(PxKey::ENTER);
  seconds(0.25);
  EXPECT_EQ(MusicMenu::belvaneSelected, -1);
  EXPECT_EQ(MusicMenu::dobrinSelected, 0);
  tap(PxKey::DOWN);
  tap(PxKey::ENTER);
  seconds(0.25);
  EXPECT_EQ(MusicMenu::currentSong, "MORQUELL");
  EXPECT_FALSE(player->tapeBelvane->visible());
  EXPECT_TRUE(player->tapeDobrin->visible());
  // The vocals are kept in step with the music.
  MusicMenu::Vocals->set_time(pxe::PxG::sound->music->time() + 500);
  h.update();
  EXPECT_NEAR(MusicMenu::Vocals->time(), pxe::PxG::sound->music->time(), 100);
}

TEST_F(MusicMenuTest, AButtonSwapsItsPicturesAndActsAfterItsDelayOncePerChoice) {
  int acted = 0;
  auto button = std::make_shared<VorpexTextButton>(10, 20, "menuu/musicmenu/buttons/drellwinter_off",
                                                   "menuu/musicmenu/buttons/drellwinter_on", 1.1, [&] { ++acted; });
  EXPECT_EQ(button->pognt, "button");
  EXPECT_DOUBLE_EQ(button->spriteOne->alpha(), 1);
  EXPECT_DOUBLE_EQ(button->spriteTwo->alpha(), 0);
  // Scaled about its centre: drawn 330 wide, its box still the picture's.
  EXPECT_DOUBLE_EQ(button->spriteOne->scale->x(), 1.1);
  EXPECT_DOUBLE_EQ(button->spriteOne->width(), 300);
  button->highlight(false);
  EXPECT_DOUBLE_EQ(button->spriteTwo->alpha(), 1);
  EXPECT_DOUBLE_EQ(button->spriteOne->alpha(), 0);
  button->unHighlight();
  EXPECT_DOUBLE_EQ(button->spriteOne->alpha(), 1);

  auto screen = h.open(std::make_shared<pxe::PxState>());
  screen->add(button);
  button->select();
  button->select();
  seconds(0.1);
  EXPECT_EQ(acted, 0);
  seconds(0.15);
  EXPECT_EQ(acted, 2);
  // The highlighted picture follows the normal one one update later.
  button->spriteOne->set_x(300);
  EXPECT_DOUBLE_EQ(button->spriteTwo->x(), 10);
  h.update();
  EXPECT_DOUBLE_EQ(button->spriteTwo->x(), 300);
}

}  // namespace
}  // namespace game::test
